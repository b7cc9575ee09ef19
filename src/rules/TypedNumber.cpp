#include "TypedNumber.h"

#include <cmath>

TypedNumber parseTypedNumber(const QString &text, const QLocale &locale) {
    QString t = text;
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    t = t.trimmed(); // tabs and line ends at either end
    if (t.isEmpty()) return {};
    // Either mark is taken, people type what their keypad gives; the C locale then reads one
    // point, digits and an exponent, and no group separators.
    t.replace(locale.decimalPoint(), QLatin1String("."));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    // A NaN or an infinity stored or summed is a plainly wrong result: such text is no number.
    if (!ok || !std::isfinite(value)) return {TypedNumber::Kind::Refused, 0};
    return {TypedNumber::Kind::Number, value};
}

QString withLocaleDecimalSeparator(const QString &text, const QLocale &locale) {
    QString t = text;
    const QString separator = locale.decimalPoint();
    if (t.contains(QLatin1Char(',')))
        t.replace(QLatin1Char(','), separator);
    else
        t.replace(QLatin1Char('.'), separator);
    return t;
}

QString shownNumber(double value, const QLocale &locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounded to 15 significant digits first, then written as the shortest text of that double.
    const double rounded = QString::number(value, 'g', kKeptDigits).toDouble();
    return plain.toString(rounded == 0 ? 0.0 : rounded, 'f', QLocale::FloatingPointShortest);
}

int significantDigits(const QString &plainNumber) {
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < plainNumber.size(); ++i) {
        const QChar c = plainNumber.at(i);
        if (c < u'1' || c > u'9') continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return 0;
    int digits = 0;
    for (qsizetype i = first; i <= last; ++i)
        digits += plainNumber.at(i) >= u'0' && plainNumber.at(i) <= u'9' ? 1 : 0;
    return digits;
}
