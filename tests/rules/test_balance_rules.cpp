/*
 * Pins down the arithmetic and text rules of the waste balance. These cover three-place rounding
 * with ties to even, recalc filling the computed graphs 7, 12 and 15 of a yearly or quarterly row,
 * and reading, normalising and formatting numbers under a Russian locale. They also cover taking
 * the hazard class from a waste code. Cases use 1-based graph numbers while Quantities is indexed
 * from 0, so graph N lives at index N - 1 throughout.
 */
#include "BalanceRules.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace balance;

// A tie that is exact in binary, such as 0.0625 or 0.1875, goes to the even last digit (0.062,
// 0.188) on both signs; other values go to the nearest, so 1.23451 gives 1.235 while 1.2345 gives
// 1.234, and 999999.9995 carries up to 1000000. Small negatives end as -0.0, which
// EXPECT_DOUBLE_EQ counts equal to 0.0.
TEST(Balance, RoundsToThreePlacesWithTiesToEven) {
    const struct {
        double in, out;
    } cases[] = {
        // Exact binary ties go to the even neighbour; 0.0005 is a hair above its tie as a double.
        {0.0625, 0.062},
        {0.1875, 0.188},
        {0.3125, 0.312},
        {0.4375, 0.438},
        {1.0625, 1.062},
        {0.0005, 0.001},
        {-0.0625, -0.062},
        {-0.1875, -0.188},
        {1.2345, 1.234},
        {1.23451, 1.235},
        {2.5, 2.5},
        {0.1 + 0.2, 0.3},
        {123456789.0625, 123456789.062},
        {1e12 + 0.0005, 1e12},
        {0.0, 0.0},
        {-0.0004, -0.0},
        {999999.9995, 1000000.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(roundTo3(c.in), c.out) << c.in;
}

namespace {
// A row of the standard form, every graph 0.
Quantities zeroRow() {
    const wasteform::Form &form = wasteform::standard();
    // Sized from the standard form, so every index the form has exists in the row.
    Quantities g(form.size());
    for (int i = 0; i < form.size(); ++i)
        g.set(i, 0.0);
    return g;
}
} // namespace

// Graph 7 adds graphs 8, 9 and 11 here (graph 10 is 0) and graph 12 adds graphs 13 and 14. Graph
// 15 is graphs 1, 2 and 3 less graphs 5, 6, 7 and 14, so graphs 4 and 13 never enter it.
TEST(Balance, ComputesGraphs7_12And15) {
    const wasteform::Form &form = wasteform::standard();
    // Binds the form and the yearly table kind, so each recalc below differs only in the row it
    // gets.
    const auto recalcYear = [&form](Quantities &q) { recalc(form, q, wasteform::TableKind::Year); };
    Quantities g = zeroRow();
    // Takes the form's 1-based graph number and writes index graph - 1.
    auto set = [&g](int graph, double v) { g.set(graph - 1, v); };
    set(8, 1.2), set(9, 0.3), set(10, 0), set(11, 0.5);
    set(13, 1), set(14, 2);
    set(1, 10), set(2, 5), set(3, 1), set(5, 2), set(6, 1);
    set(4, 100); // the import share never enters graph 15
    // Yearly trace: graph 7 = 1.2 + 0.3 + 0 + 0.5 = 2.0, and graph 12 = 1 + 2 = 3.
    recalcYear(g);
    EXPECT_DOUBLE_EQ(g.value(6), 2.0);
    EXPECT_DOUBLE_EQ(g.value(11), 3.0);
    EXPECT_DOUBLE_EQ(g.value(14), 9.0); // 10 + 5 + 1 - 2 - 1 - 2 - 2

    set(13, 50); // stored on own objects: stays in the stock
    // recalc overwrites the computed graphs from the current entries, so a second call on an
    // edited row does not add to the earlier totals; graph 15 stays 9 although graph 13 grew.
    recalcYear(g);
    EXPECT_DOUBLE_EQ(g.value(14), 9.0);
    set(14, 20); // buried: leaves it, and more leaves than there is
    // 16 - 2 - 1 - 2 - 20 = -9: a negative balance is kept as computed, not clamped to 0, and
    // computedInvalid reports it.
    recalcYear(g);
    EXPECT_DOUBLE_EQ(g.value(14), -9.0);
    EXPECT_TRUE(computedInvalid(g.value(14)));

    Quantities small = zeroRow();
    small.set(7, 0.0004), small.set(8, 0.0004); // 0.0008 rounds to 0.001
    recalcYear(small);
    // Each entry alone would round to 0.000, yet graph 7 is 0.001, so the yearly row rounds the
    // sum of the entries, not each entry.
    EXPECT_DOUBLE_EQ(small.value(6), 0.001);
}

// The quarterly row keeps its entries as typed and rounds only graph 15, to ten places; each
// case names the graphs it sets and the graphs 7, 12 and 15 it must give.
TEST(Balance, QuarterlyRowKeepsEntriesAndRoundsOnlyGraph15ToTenPlaces) {
    const wasteform::Form &form = wasteform::standard();
    // Case traces: 0.3 - 0.1 - 0.2 leaves a binary remainder that ten-place rounding turns into 0,
    // and 1.00000000004 loses its eleventh place. 0.0625 + 0.0001 stays 0.0626 where three places
    // would give 0.063, and graph 15 may go negative, as 1 - 3 = -2.
    const struct {
        const char *what;
        std::initializer_list<std::pair<int, double>> set;
        double g7, g12, g15;
    } cases[] = {
        {"entries below the yearly rounding", {{8, 0.0004}, {9, 0.0003}}, 0.0007, 0, -0.0007},
        {"the yearly example",
         {{1, 10}, {2, 5}, {3, 1}, {5, 2}, {6, 1}, {8, 1.2}, {9, 0.3}, {11, 0.5}, {13, 1}, {14, 2}},
         2.0,
         3.0,
         9.0},
        {"import and storage stay out of graph 15", {{2, 5}, {4, 100}, {13, 50}}, 0, 50, 5},
        {"binary noise of the sum is dropped", {{2, 0.3}, {5, 0.1}, {6, 0.2}}, 0, 0, 0},
        {"ten places kept", {{2, 1.00000000004}}, 0, 0, 1.0},
        {"ten places kept, not three", {{2, 0.0625}, {3, 0.0001}}, 0, 0, 0.0626},
        {"more leaves than there is", {{2, 1}, {14, 3}}, 0, 3, -2},
        {"an empty row", {}, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Quantities g = zeroRow();
        for (const auto &[graph, value] : c.set)
            g.set(graph - 1, value);
        // A copy of the entries taken before recalc, so the loop below can prove no entered graph
        // was touched.
        const Quantities entered = g;
        recalc(form, g, wasteform::TableKind::Quarter);
        EXPECT_DOUBLE_EQ(g.value(6), c.g7);
        EXPECT_DOUBLE_EQ(g.value(11), c.g12);
        EXPECT_DOUBLE_EQ(g.value(14), c.g15);
        for (int i = 0; i < form.size(); ++i) {
            if (!form.isComputed(i)) {
                // EXPECT_EQ rather than EXPECT_DOUBLE_EQ: entered graphs must come back bit for
                // bit, with no rounding at all.
                EXPECT_EQ(g.value(i), entered.value(i)) << "graph " << i + 1;
            }
        }
    }
    // Exact equality: the remainder of 0.1 + 0.2 - 0.3, about 5.6e-17, becomes a true 0.0.
    EXPECT_EQ(roundTo10(0.1 + 0.2 - 0.3), 0.0);
    // The value is cut after its tenth decimal, which is 0, so 0.123456789 remains.
    EXPECT_DOUBLE_EQ(roundTo10(0.12345678901234), 0.123456789);
}

// Under the Russian locale a blank field reads as 0 rather than as an error. Comma and point both
// serve as decimal mark, a space groups thousands, and exponents are allowed. Two decimal marks,
// infinity, NaN, an overflow and even the finite 1e307 give nullopt, so there is a magnitude bound
// below the double range.
TEST(Balance, ParsesTypedQuantities) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const struct {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"", 0.0},
        {"  ", 0.0},
        {"1,5", 1.5},
        {"1.5", 1.5},
        {"-2,25", -2.25},
        {"1 234,5", 1234.5},
        {"0,0625", 0.0625},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"1e307", std::nullopt},
        {"12e3", 12000.0},
    };
    for (const auto &c : cases) {
        const std::optional<double> v = parseQuantity(QString::fromUtf8(c.text), ru);
        // Checks presence first and stops the test on a mismatch, so *v and *c.value are only read
        // when both hold a number.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

// normalizeNumber turns an empty field into 0 and writes a comma as the decimal mark. With round
// set it applies the three-place ties-to-even rule and drops trailing zeros, so 1234567,0004
// becomes 1234567 with no group separator.
TEST(Balance, NormalizesTextAndFormatsTotals) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const struct {
        const char *text;
        bool round;
        const char *out;
    } cases[] = {
        {"", true, "0"},
        {"", false, "0"},
        {"1.5", false, "1,5"},
        {"1,5", false, "1,5"},
        {"0.1875", true, "0,188"},
        {"2,0625", true, "2,062"},
        {"1234567,0004", true, "1234567"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeNumber(QString::fromUtf8(c.text), c.round, ru), QString::fromUtf8(c.out))
            << c.text;
    // formatTotal always shows three decimals and groups thousands with a no-break space (U+00A0).
    EXPECT_EQ(formatTotal(1234.5, ru), QStringLiteral("1\u00A0234,500"));
    EXPECT_EQ(formatTotal(0, ru), QStringLiteral("0,000"));
    // Quarterly totals are not filled up to three decimals.
    EXPECT_EQ(formatQuarterTotal(0.125 + 0.25, ru), QStringLiteral("0,375"));
    // Unlike formatTotal there is no thousands grouping and no padding: 1234.5 prints as 1234,5.
    EXPECT_EQ(formatQuarterTotal(1234.5, ru), QStringLiteral("1234,5"));
    EXPECT_EQ(formatQuarterTotal(0, ru), QStringLiteral("0"));
    EXPECT_EQ(formatQuarterTotal(0.0007, ru), QStringLiteral("0,0007"));
    EXPECT_EQ(formatQuarterTotal(0.00001, ru), QStringLiteral("0,00001"));        // never an exponent
    // 0.5762 + 0.1459 is not exactly 0.7221 as a double, yet only the meaningful digits are
    // printed.
    EXPECT_EQ(formatQuarterTotal(0.5762 + 0.1459, ru), QStringLiteral("0,7221")); // no binary noise
    // Negative zero prints as a plain 0, with no minus sign.
    EXPECT_EQ(formatQuarterTotal(-0.0, ru), QStringLiteral("0"));
}

// The class is the last digit of the code: ...1521 gives 1 and ...1724 gives 4. A code ending in
// 0, or an empty code, gives 0, the undetermined class.
TEST(Balance, ClassComesFromTheCodeAndIsEditableOnlyForCodesEndingInZero) {
    EXPECT_EQ(classFromCode(QStringLiteral("47110101521")), 1);
    EXPECT_EQ(classFromCode(QStringLiteral("73310001724")), 4);
    EXPECT_EQ(classFromCode(QStringLiteral("40000000000")), 0);
    EXPECT_EQ(classFromCode(QString()), 0);
    // Only a code ending in 0 or an empty string lets the user set the class; a null QVariant is
    // not an empty string and stays locked.
    EXPECT_TRUE(classEditable(QStringLiteral("40000000000")));
    EXPECT_TRUE(classEditable(QString(""))); // a blank row started from the keyboard
    EXPECT_FALSE(classEditable(QStringLiteral("47110101521")));
    EXPECT_FALSE(classEditable(QVariant()));
    // importInvalid is true when its first number is below the second (3 against 5) and false when
    // they are equal; classInvalid rejects a null value and class 0 but accepts 3.
    EXPECT_TRUE(importInvalid(3, 5));
    EXPECT_FALSE(importInvalid(3, 3));
    EXPECT_TRUE(classInvalid(QVariant()));
    EXPECT_TRUE(classInvalid(0));
    EXPECT_FALSE(classInvalid(3));
}
