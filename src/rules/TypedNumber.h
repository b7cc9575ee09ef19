#pragma once
// A number as a user types it into a field or a grid cell: a comma or a point is the decimal
// separator, blanks of any kind (typed, no-break, narrow no-break) are ignored, and text that is
// not a finite number ("abc", "inf", "nan", "1e999") is refused. What blank text stands for is
// the caller's to say.
#include <QLocale>
#include <QString>

struct TypedNumber {
    enum class Kind {
        Blank,   // nothing but blanks
        Number,  // `value` holds it
        Refused, // not a finite number
    };
    Kind kind = Kind::Blank;
    double value = 0; // 0 unless a number

    bool isBlank() const { return kind == Kind::Blank; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isRefused() const { return kind == Kind::Refused; }
};

// The locale's own decimal separator is taken too, whatever it is.
TypedNumber parseTypedNumber(const QString &text, const QLocale &locale = QLocale());

// The text with its decimal separator, a comma (or else a point), written as the locale writes
// it; nothing else changes.
QString withLocaleDecimalSeparator(const QString &text, const QLocale &locale = QLocale());

// The significant digits a number keeps digit for digit through a double, and the most a number
// is shown with.
inline constexpr int kKeptDigits = 15;

// The digits of a plain decimal text ("-0012.3400") from its first non-zero digit to its last
// non-zero one (4 here); 0 for zero. Characters other than digits are passed over.
int significantDigits(const QString &plainNumber);

// A number as a person reads it: at most 15 significant digits, so that the binary noise of a
// sum (0.1 + 0.2 = 0.30000000000000004) is not shown; no group separators, never an exponent.
QString shownNumber(double value, const QLocale &locale = QLocale());
