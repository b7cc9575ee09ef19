#pragma once
// The titles of the waste tables' columns and total lines, as the authority's blank words them:
// the grids show them and the form on paper repeats them. A title's levels are separated by "|",
// the column's letter or graph number last.
#include <QString>
#include <QStringList>

namespace wastetitles {

QString name();
QString code();
QString dangerClass();
// Graph 1..15 of the yearly table, or of a quarterly one where the period is named.
QString graph(int graph, bool quarterly);
// "Всего по I классу опасности" .. "Всего по V классу опасности", "ВСЕГО".
const QStringList &totalLabels();

} // namespace wastetitles
