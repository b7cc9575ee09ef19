#pragma once
// The chart of "Динамика": one graph over the organization's years, a bar per year stacked by
// hazard class. The window shows it; the window and the terminal save it as PNG or SVG.
#include "YearDynamics.h"

#include <QSize>
#include <QString>

class QChart;

namespace dynamics {

// A new chart of graph `graph` (an index of `form`) over `years`, titled with `subject` (the
// organization's or the object's name) and the graph. The bar sets are classes I..V in order,
// their values the years in order.
QChart *makeChart(const wasteform::Form &form, const Years &years, int graph, const QString &subject);

// Whether the path names a format the chart is saved in (".png" or ".svg", any letter case).
bool savableChart(const QString &path);

// The chart drawn into `path`, PNG or SVG by its ending, the file written whole or not at all.
// Empty when written, otherwise why not.
QString saveChart(const wasteform::Form &form, const Years &years, int graph, const QString &subject,
                  const QString &path, QSize size = {1000, 600});

} // namespace dynamics
