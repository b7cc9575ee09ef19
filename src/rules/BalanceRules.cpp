#include "BalanceRules.h"

#include <cfenv>
#include <cmath>

namespace balance {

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

void recalc(const wasteform::Form &form, Quantities &graphs, wasteform::TableKind kind) {
    for (const int index : form.computed()) {
        const wasteform::Graph &g = form.graph(index);
        // Left to right in extended precision; negating is exact, so a term taken away gives
        // what a subtraction gives.
        long double sum = 0.0L;
        for (const wasteform::Term &t : g.sumOf)
            sum += t.sign * static_cast<long double>(graphs.value(t.graph - 1));
        switch (g.rounding(kind)) {
        case wasteform::Rounding::None:
            graphs.set(index, static_cast<double>(sum));
            break;
        case wasteform::Rounding::ThreePlaces:
            graphs.set(index, roundTo3(static_cast<double>(sum)));
            break;
        case wasteform::Rounding::TenPlaces:
            graphs.set(index, static_cast<double>(roundScaled(sum, 1e10L, 1e-10L)));
            break;
        }
    }
}

ClassTotals zeroTotals(const wasteform::Form &form) {
    ClassTotals totals;
    for (Quantities &line : totals) {
        line = Quantities(form.size());
        for (int i = 0; i < form.size(); ++i)
            line.set(i, 0.0);
    }
    return totals;
}

ClassTotals classTotals(const wasteform::Form &form, std::span<const WasteRow> rows) {
    const int n = form.size();
    // Slot 0 gathers the rows of no class; it enters the overall line only.
    std::array<QVarLengthArray<double, 16>, 6> byClass;
    std::array<bool, 6> present{};
    for (auto &sums : byClass)
        sums.resize(n, 0.0);
    for (const WasteRow &row : rows) {
        const int slot = row.dangerClass >= 1 && row.dangerClass <= 5 ? row.dangerClass : 0;
        present[slot] = true;
        for (int i = 0; i < n; ++i)
            byClass[slot][i] += row.graphs.value(i);
    }
    ClassTotals totals = zeroTotals(form);
    QVarLengthArray<long double, 16> overall(n, 0.0L);
    for (int slot = 0; slot < 6; ++slot) {
        if (!present[slot]) continue;
        for (int i = 0; i < n; ++i) {
            overall[i] += byClass[slot][i];
            if (slot >= 1) totals[slot - 1].set(i, byClass[slot][i]);
        }
    }
    for (int i = 0; i < n; ++i)
        totals[5].set(i, static_cast<double>(overall[i]));
    return totals;
}

double roundTo10(double value) {
    return static_cast<double>(roundScaled(value, 1e10L, 1e-10L));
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
