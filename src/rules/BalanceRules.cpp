#include "BalanceRules.h"

#include <cfenv>
#include <cmath>

namespace balance {

const QStringList &graphColumns() {
    static const QStringList columns = {QStringLiteral("GARBAGEONSTARTPERIOD"),
                                        QStringLiteral("GARBAGEFORPERIOD"),
                                        QStringLiteral("GARBAGEFROMOTHERORGTOTAL"),
                                        QStringLiteral("GARBAGEFROMOTHERORGIMPORT"),
                                        QStringLiteral("GARBAGEUSING"),
                                        QStringLiteral("GARBAGEINACTIVE"),
                                        QStringLiteral("GARBAGETOOTHERORGTOTAL"),
                                        QStringLiteral("GARBAGETOOTHERORGTOUSING"),
                                        QStringLiteral("GARBAGETOOTHERORGTOINACTIVE"),
                                        QStringLiteral("GARBAGETOOTHERORGTOSTORAGE"),
                                        QStringLiteral("GARBAGETOOTHERORGTOBURIAL"),
                                        QStringLiteral("GARBAGEONOWNOBJECTSTOTAL"),
                                        QStringLiteral("GARBAGEONOWNOBJECTSTOSTORAGE"),
                                        QStringLiteral("GARBAGEONOWNOBJECTSTOBURIAL"),
                                        QStringLiteral("GARBAGEONENDPERIOD")};
    return columns;
}

bool isComputed(int graph) {
    return graph == 7 || graph == 12 || graph == 15;
}

namespace {
long double roundScaled(long double value, long double scale, long double inverse) {
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const long double result = std::rintl(value * scale) * inverse;
    if (mode != FE_TONEAREST) std::fesetround(mode);
    return result;
}
} // namespace

double roundTo3(double value) {
    // rintl rounds in the current mode, which is to-nearest-even unless someone changed it. It
    // gives what nearbyintl gives without saving and restoring the floating-point environment,
    // which made opening a large year noticeably slower.
    return static_cast<double>(roundScaled(value, 1000.0L, 0.001L));
}

void recalc(Graphs &g) {
    auto at = [&g](int graph) -> long double { return g[graph - 1]; };
    g[6] = roundTo3(static_cast<double>(at(8) + at(9) + at(10) + at(11)));
    g[11] = roundTo3(static_cast<double>(at(13) + at(14)));
    g[14] = roundTo3(static_cast<double>(at(1) + at(2) + at(3) - at(5) - at(6) - at(7) - at(14)));
}

double roundTo10(double value) {
    return static_cast<double>(roundScaled(value, 1e10L, 1e-10L));
}

void recalcQuarter(Graphs &g) {
    auto at = [&g](int graph) -> long double { return g[graph - 1]; };
    g[6] = static_cast<double>(at(8) + at(9) + at(10) + at(11));
    g[11] = static_cast<double>(at(13) + at(14));
    g[14] = static_cast<double>(
        roundScaled(at(1) + at(2) + at(3) - at(5) - at(6) - at(7) - at(14), 1e10L, 1e-10L));
}

std::optional<double> parseQuantity(const QString &text, const QLocale &locale) {
    const TypedNumber typed = parseTypedNumber(text, locale);
    // A quantity is kept to three places: one that overflows at that scale is no quantity either.
    if (typed.isRefused() || !std::isfinite(typed.value * 1000.0)) return std::nullopt;
    return typed.value;
}

QString normalizeNumber(const QString &text, bool toThreePlaces, const QLocale &locale) {
    if (text.isEmpty()) return QStringLiteral("0");
    if (!toThreePlaces) return withLocaleDecimalSeparator(text, locale);
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(roundTo3(parseQuantity(text, locale).value_or(0.0)), 'g', 15);
}

QString formatTotal(double value, const QLocale &locale) {
    return locale.toString(value, 'f', 3);
}

QString formatQuarterTotal(double value, const QLocale &locale) {
    return shownNumber(value, locale);
}

int classFromCode(const QString &code) {
    const QString t = code.trimmed();
    return !t.isEmpty() && t.back().isDigit() ? t.back().digitValue() : 0;
}

bool classEditable(const QVariant &code) {
    if (code.isNull() || !code.isValid()) return false;
    const QString t = code.toString();
    return t.isEmpty() || t.endsWith(QLatin1Char('0'));
}

} // namespace balance
