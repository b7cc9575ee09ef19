// The year against the one before it: which kinds are listed, with what values, on a table of
// cases.
#include "YearCheck.h"
#include "YearDynamics.h"

#include <gtest/gtest.h>

using namespace yearcheck;

namespace {

// Builds one waste kind of an object with a fixed waste name. The fields are, in order: object
// name and id, row id (0 unless given), code, name, then stock at the start, amount generated and
// stock at the end.
KindLine line(const char *object, int objectId, const char *code, double start, double generated, double end,
              int rowId = 0) {
    return {QString::fromUtf8(object), objectId, rowId,     QString::fromUtf8(code),
            QStringLiteral("Отход"),   start,    generated, end};
}

// A finding as one line: problem, object, this year's object key, code, last year's value, this year's.
QString said(const Finding &f) {
    // Any problem other than StockDiffers and StockMissing is printed as "jump".
    const char *problem = f.problem == Problem::StockDiffers   ? "differs"
                          : f.problem == Problem::StockMissing ? "missing"
                                                               : "jump";
    // QString::arg prints a double in its shortest form, so 5.0 prints as "5" and 4.5 as "4.5".
    return QStringLiteral("%1 %2 #%3 %4 %5 %6")
        .arg(QLatin1String(problem), f.object)
        .arg(f.objectId)
        .arg(f.code)
        .arg(f.previous)
        .arg(f.current);
}

struct Case {
    const char *what;
    QList<KindLine> previous, current;
    QStringList expected;
};

} // namespace

// Kinds are matched by trimmed object name and by code with blanks removed, and rows of one kind
// are summed, e.g. ends of 2 and 3 match a start of 5. This year's start must equal last year's
// end within half a thousandth. A kind in stock last year but absent now is missing, shown with
// object id 0 and a current value of 0. Generation changing more than tenfold either way is a
// jump, but never from or to zero.
TEST(YearCheck, ListsWhatDiffersFromLastYear) {
    const Case cases[] = {
        {"equal stock and steady generation",
         {line("Цех", 1, "111", 0, 4, 5)},
         {line("Цех", 2, "111", 5, 6, 3)},
         {}},
        {"stock at the start differs from last year's end",
         {line("Цех", 1, "111", 0, 4, 5)},
         {line("Цех", 2, "111", 4.5, 4, 3)},
         {QStringLiteral("differs Цех #2 111 5 4.5")}},
        {"a kind in stock last year is missing",
         {line("Цех", 1, "111", 0, 4, 5), line("Цех", 1, "222", 0, 1, 0)},
         {line("Цех", 2, "333", 0, 1, 0)},
         {QStringLiteral("missing Цех #2 111 5 0")}},
        {"generation more than tenfold up and down; exactly tenfold is no jump",
         {line("Цех", 1, "111", 0, 1, 0), line("Цех", 1, "222", 0, 20, 0), line("Цех", 1, "333", 0, 2, 0)},
         {line("Цех", 2, "111", 0, 10.5, 0), line("Цех", 2, "222", 0, 1.9, 0),
          line("Цех", 2, "333", 0, 20, 0)},
         {QStringLiteral("jump Цех #2 111 1 10.5"), QStringLiteral("jump Цех #2 222 20 1.9")}},
        {"generation from or to zero has no ratio",
         {line("Цех", 1, "111", 0, 0, 0), line("Цех", 1, "222", 0, 100, 0)},
         {line("Цех", 2, "111", 0, 100, 0), line("Цех", 2, "222", 0, 0, 0)},
         {}},
        {"an object new this year starts from no stock",
         {line("Цех", 1, "111", 0, 4, 0)},
         {line("Цех", 2, "111", 0, 4, 0), line("Склад", 3, "111", 3, 0, 3)},
         {QStringLiteral("differs Склад #3 111 0 3")}},
        {"an object renamed between the years is missing under the old name, new under the new one",
         {line("Цех 1", 1, "111", 0, 4, 5)},
         {line("Цех №1", 2, "111", 5, 4, 5)},
         {QStringLiteral("missing Цех 1 #0 111 5 0"), QStringLiteral("differs Цех №1 #2 111 0 5")}},
        {"an object deleted this year leaves its stock missing",
         {line("Цех", 1, "111", 0, 4, 0), line("Склад", 5, "222", 0, 0, 2)},
         {line("Цех", 2, "111", 0, 4, 0)},
         {QStringLiteral("missing Склад #0 222 2 0")}},
        {"blanks around names and inside codes do not count",
         {line(" Цех ", 1, "4 71 101 01 52 1", 0, 4, 5)},
         {line("Цех", 2, "47110101521", 5, 4, 5)},
         {}},
        {"rows of one kind are added up",
         {line("Цех", 1, "111", 0, 1, 2), line("Цех", 1, "111", 0, 1, 3)},
         {line("Цех", 2, "111", 5, 3, 5)},
         {}},
        {"less than half a thousandth is equal",
         {line("Цех", 1, "111", 0, 4, 5)},
         {line("Цех", 2, "111", 5.0004, 4, 5)},
         {}},
    };
    for (const Case &c : cases) {
        QStringList found;
        for (const Finding &f : compare(c.previous, c.current))
            found << said(f);
        // Findings are compared as an ordered list, so in the rename case the missing kind under
        // the old name must come before the difference under the new one.
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST(YearCheck, OnlyADifferingStockMakesTheExportAsk) {
    // Kind 222 is new this year and kind 111 went missing, so the only finding is StockMissing.
    const auto missing = compare({line("Цех", 1, "111", 0, 1, 5)}, {line("Цех", 2, "222", 0, 100, 0)});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_FALSE(stockDiffers(missing));
    const auto differs = compare({line("Цех", 1, "111", 0, 1, 5)}, {line("Цех", 2, "111", 1, 1, 0)});
    // This year's start of 1 against last year's end of 5 is a StockDiffers finding.
    EXPECT_TRUE(stockDiffers(differs));
}

// The graphs of the years come from the form's keys: a form whose graphs are numbered otherwise
// shows its own.
TEST(YearDynamics, MainGraphsAreFoundByKey) {
    QList<int> numbers;
    // mainGraphs gives indices into the form; they are turned into graph numbers here.
    for (int g : dynamics::mainGraphs(wasteform::standard()))
        numbers << wasteform::standard().graph(g).number;
    EXPECT_EQ(numbers, (QList<int>{2, 3, 5, 6, 7, 12, 15}));
    // Index 6 holds graph 7, and graphLabel writes it as the number, a dot and the graph's name.
    EXPECT_EQ(dynamics::graphLabel(wasteform::standard().graph(6)),
              QStringLiteral("7. Передача отходов другим организациям"));
}
