/*
 * Tests parseTypedNumber, which sorts entered text into Blank, Number or Refused with its value,
 * and withLocaleDecimalSeparator, which rewrites a decimal mark into the locale's own. In every
 * locale, parsing accepts '.' or ',' as the mark, as well as the locale's own mark. It skips
 * ordinary, no-break and narrow no-break blanks, whether around the number or between digit
 * groups. It refuses text with more than one mark, and text that does not give a finite double.
 */
#include "TypedNumber.h"

#include <gtest/gtest.h>

namespace {
using Kind = TypedNumber::Kind;
// The two locales use different marks, so cases that pass in both show that the locale's mark does
// not decide which of '.' and ',' is read.
const QLocale ru(QLocale::Russian, QLocale::Russia);
const QLocale en(QLocale::English, QLocale::UnitedStates);
} // namespace

TEST(TypedNumber, ReadsEitherDecimalMarkIgnoresBlanksAndRefusesWhatIsNoFiniteNumber) {
    const struct {
        const QLocale &locale;
        QString text;
        Kind kind;
        double value;
    } cases[] = {
        {ru, QString(), Kind::Blank, 0},
        {ru, QStringLiteral("   "), Kind::Blank, 0},
        {ru, QStringLiteral("\u00A0\u202F\t"), Kind::Blank, 0},
        {ru, QStringLiteral("0"), Kind::Number, 0}, // a typed zero is not a blank
        {ru, QStringLiteral("12,5"), Kind::Number, 12.5},
        {ru, QStringLiteral("12.5"), Kind::Number, 12.5},
        {en, QStringLiteral("12,5"), Kind::Number, 12.5},
        {en, QStringLiteral("12.5"), Kind::Number, 12.5},
        {ru, QStringLiteral("-2,25"), Kind::Number, -2.25},
        {ru, QStringLiteral(",5"), Kind::Number, 0.5},
        {ru, QStringLiteral(" 1 234,5 "), Kind::Number, 1234.5},
        {ru, QStringLiteral("1\u00A0234\u202F567,25"), Kind::Number, 1234567.25},
        {ru, QStringLiteral("\t7\n"), Kind::Number, 7},
        {ru, QStringLiteral("12e3"), Kind::Number, 12000},
        {ru, QStringLiteral("1e307"), Kind::Number, 1e307},
        {ru, QStringLiteral("1,2,3"), Kind::Refused, 0},
        {ru, QStringLiteral("1.234,5"), Kind::Refused, 0}, // two marks: which one is meant is unknown
        {en, QStringLiteral("1,234.5"), Kind::Refused, 0},
        {ru, QStringLiteral("abc"), Kind::Refused, 0},
        {ru, QStringLiteral("-"), Kind::Refused, 0},
        {ru, QStringLiteral("inf"), Kind::Refused, 0},
        {ru, QStringLiteral("-inf"), Kind::Refused, 0},
        {ru, QStringLiteral("nan"), Kind::Refused, 0},
        {ru, QStringLiteral("1e999"), Kind::Refused, 0},
        {ru, QStringLiteral("9").repeated(400), Kind::Refused, 0},
    };
    // Blank and Refused cases expect a value of 0, so a refusal may not leave a partly read value
    // behind. "1e999" and 400 nines both overflow a double and are refused, while 1e307 stays in
    // range.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + c.locale.name().toStdString());
        // The same text can be a Number in one locale and Refused in none of these two: "12,5" and
        // "12.5" both read as 12.5 under either locale.
        const TypedNumber n = parseTypedNumber(c.text, c.locale);
        EXPECT_EQ(n.kind, c.kind);
        EXPECT_DOUBLE_EQ(n.value, c.value);
    }
}

TEST(TypedNumber, TheLocalesOwnMarkIsTakenToo) {
    QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // Both asserts guard the premise: if this locale's mark were '.' or ',' the test would add
    // nothing to the table above.
    ASSERT_NE(arabic.decimalPoint(), QStringLiteral("."));
    ASSERT_NE(arabic.decimalPoint(), QStringLiteral(","));
    const TypedNumber n =
        parseTypedNumber(QStringLiteral("2") + arabic.decimalPoint() + QStringLiteral("5"), arabic);
    EXPECT_TRUE(n.isNumber());
    EXPECT_DOUBLE_EQ(n.value, 2.5);
}

// Only the mark is swapped; blanks and digits stay as typed. So "1 234.50" under ru keeps its
// trailing zero and its group blank, and text with no mark, such as "abc", comes back unchanged.
TEST(TypedNumber, TextFormTakesTheLocalesSeparatorAndKeepsTheRest) {
    const struct {
        const QLocale &locale;
        QString text, out;
    } cases[] = {
        {ru, QStringLiteral("1.5"), QStringLiteral("1,5")},
        {ru, QStringLiteral("1,5"), QStringLiteral("1,5")},
        {en, QStringLiteral("1,5"), QStringLiteral("1.5")},
        {ru, QStringLiteral("1 234.50"), QStringLiteral("1 234,50")},
        {ru, QStringLiteral("abc"), QStringLiteral("abc")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withLocaleDecimalSeparator(c.text, c.locale).toStdString(), c.out.toStdString());
}
