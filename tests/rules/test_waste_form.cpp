/*
 * Tests the waste form definition and the balance rules over it. A wasteform::Form is a numbered
 * list of graphs; some are entered and others are the sum of terms over other graphs. The
 * constructor checks that all computed graphs can be filled in one pass in order. balance::recalc
 * fills the computed graphs of one row's Quantities with the rounding of a year or quarter table,
 * and balance::classTotals adds rows up by danger class and overall.
 */
#include "BalanceRules.h"
#include "WasteForm.h"

#include <gtest/gtest.h>

using namespace wasteform;

namespace {

// Builds a graph whose key, column and element come from its number, e.g. graph(3) gives "g3",
// "C3" and "E3", so names never repeat in a test form. Each term pairs a graph number with a
// factor, so {{2, 1}, {15, -1}} means graph 2 minus graph 15.
Graph graph(int number, QList<Term> sumOf = {}) {
    Graph g;
    g.number = number;
    g.key = QStringLiteral("g%1").arg(number);
    g.column = QStringLiteral("C%1").arg(number);
    g.element = QStringLiteral("E%1").arg(number);
    g.sumOf = std::move(sumOf);
    return g;
}

} // namespace

TEST(WasteForm, RefusesADefinitionThatCannotBeComputedInOnePass) {
    const struct {
        const char *what;
        QList<Graph> graphs;
    } cases[] = {
        {"numbers out of order", {graph(1), graph(3)}},
        {"a term naming no graph", {graph(1), graph(2, {{3, 1}})}},
        {"a term naming itself", {graph(1), graph(2, {{2, 1}})}},
        {"a term naming a later computed graph", {graph(1), graph(2, {{3, 1}}), graph(3, {{1, 1}})}},
    };
    // The constructor throws std::invalid_argument for numbers that skip, and for a term naming no
    // graph, the graph itself, or a computed graph that comes later. recalc would read such a
    // later graph before filling it.
    for (const auto &c : cases)
        EXPECT_THROW(Form{c.graphs}, std::invalid_argument) << c.what;
    // A later entered graph may be a term.
    EXPECT_NO_THROW(Form({graph(1, {{2, 1}}), graph(2)}));
}

TEST(WasteForm, StandardFormNamesEachGraphOnce) {
    const Form &form = standard();
    // Indices are zero-based, so the computed indices 6, 11 and 14 are graphs 7, 12 and 15.
    // indexOfColumn and indexOfKey give -1 for a name they do not hold, and key lookup tells
    // letter case apart.
    ASSERT_EQ(form.size(), 15);
    QStringList keys, elements;
    for (const Graph &g : form.graphs()) {
        EXPECT_FALSE(keys.contains(g.key)) << qPrintable(g.key);
        EXPECT_FALSE(elements.contains(g.element)) << qPrintable(g.element);
        keys << g.key;
        elements << g.element;
    }
    EXPECT_EQ(form.computed(), (QList<int>{6, 11, 14}));
    EXPECT_EQ(form.indexOfColumn(QStringLiteral("garbageOnEndPeriod")), 14);
    EXPECT_EQ(form.indexOfColumn(QStringLiteral("NAME")), -1);
    // The carry-over and the report's checks find their graphs by these keys.
    const struct {
        const char *key;
        int index;
    } roles[] = {{"stockAtStart", 0},
                 {"received", 2},
                 {"receivedByImport", 3},
                 {"stockAtEnd", 14},
                 {"STOCKATEND", -1}};
    for (const auto &r : roles)
        EXPECT_EQ(form.indexOfKey(QLatin1String(r.key)), r.index) << r.key;
}

// A revision of the form is a new definition: a graph more is computed like the others.
TEST(WasteForm, AGraphMoreIsComputedAndTotalled) {
    QList<Graph> graphs = standard().graphs();
    Graph extra = graph(16, {{2, 1}, {15, -1}});
    extra.yearRounding = Rounding::ThreePlaces;
    graphs << extra;
    const Form form(graphs);

    WasteRow row(form.size());
    row.dangerClass = 2;
    row.graphs.set(0, 1.0);    // stock at the start
    row.graphs.set(1, 2.0004); // generated
    row.graphs.set(4, 0.5);    // used
    balance::recalc(form, row.graphs, TableKind::Year);
    EXPECT_DOUBLE_EQ(row.graphs.value(14), 2.5); // 1 + 2.0004 − 0.5, to three places
    // Graph 16 is graph 2 minus graph 15: 2.0004 − 2.5 = −0.4996, which rounds to −0.5 at three
    // places.
    EXPECT_DOUBLE_EQ(row.graphs.value(15), -0.5);
    EXPECT_TRUE(row.graphs.isEmpty(2)) << "an entered graph left alone stays empty";

    WasteRow other(form.size());
    other.graphs.set(1, 1.0);
    balance::recalc(form, other.graphs, TableKind::Year);
    const WasteRow rows[] = {row, other};
    const balance::ClassTotals totals = balance::classTotals(form, rows);
    EXPECT_DOUBLE_EQ(totals[1].value(15), -0.5);  // class II
    // The second row has no class; its graph 16 is 1 − 1 = 0. The overall total therefore stays
    // −0.5, and class 0's total holds that zero rather than an empty value.
    EXPECT_DOUBLE_EQ(totals[5].value(15), -0.5);  // overall: class II plus the row of no class (0)
    EXPECT_DOUBLE_EQ(totals[5].value(1), 3.0004); // generated, unrounded as the database sums it
    EXPECT_FALSE(totals[0].isEmpty(15));
}

TEST(WasteForm, QuarterlyTableKeepsSumsUnroundedButTheStocksNoise) {
    const Form &form = standard();
    Quantities g(form.size());
    g.set(0, 0.3);
    g.set(4, 0.1);
    g.set(5, 0.2);
    balance::recalc(form, g, TableKind::Quarter);
    // Exact equality, not EXPECT_DOUBLE_EQ: recalc must clear the tiny remainder that plain double
    // subtraction of these values leaves.
    EXPECT_EQ(g.value(14), 0.0) << "0.3 − 0.1 − 0.2 leaves no binary noise";
    g.set(7, 0.0004);
    balance::recalc(form, g, TableKind::Quarter);
    EXPECT_DOUBLE_EQ(g.value(6), 0.0004) << "graph 7 of a quarter is not rounded to three places";
    balance::recalc(form, g, TableKind::Year);
    EXPECT_DOUBLE_EQ(g.value(6), 0.0);
}
