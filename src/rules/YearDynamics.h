#pragma once
// The organization's reporting years side by side ("Динамика"): the totals by hazard class of the
// main graphs for each year. Which graphs these are is said by their keys in the form; the rest
// (titles, columns) comes from the form. No database here: storage sums the rows.
#include "BalanceRules.h"
#include "WasteForm.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace dynamics {

// The graphs shown: generated, received, used, neutralised, handed over, placed on own sites,
// stock at the end.
const QStringList &mainGraphKeys();
// Their indexes in `form`, in the form's order; a key the form lacks is left out.
QList<int> mainGraphs(const wasteform::Form &form);
// A graph as the list and the table name it: "2. Образование отходов за отчетный год".
QString graphLabel(const wasteform::Graph &graph);

// One reporting year's totals: lines 0..4 are classes I..V, line 5 every row; only the main
// graphs are filled, the others stay 0.
struct YearTotals {
    int year = 0;
    int yearId = -1;
    balance::ClassTotals totals{};
};
using Years = QList<YearTotals>;

// The hazard classes' names as the chart's sets and the table's columns name them: "I" .. "V".
const QStringList &classNames();

// The table of every main graph by year, as the window's table and the workbook's sheet show it:
// year, graph, classes I..V, total. The first line is the head.
QList<QVariantList> table(const wasteform::Form &form, const Years &years);

} // namespace dynamics
