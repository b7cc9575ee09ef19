#pragma once
// The arithmetic of a waste balance row: the form's quantities in tonnes, some of them computed,
// all kept to three decimal places. No database and no widgets here.
#include "TypedNumber.h"
#include "WasteRow.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <span>

namespace balance {

// Times 1000, to the nearest integer with ties to the even neighbour, times 0.001, in extended
// precision: 0.0625 → 0.062, 0.1875 → 0.188.
double roundTo3(double value);

// The computed graphs of a row from the others, as the form defines them, kept as a table of
// `kind` keeps them.
void recalc(const wasteform::Form &form, Quantities &graphs, wasteform::TableKind kind);

// Totals of every graph per hazard class I..V (0..4) and of every row (5); no graph is empty.
using ClassTotals = std::array<Quantities, 6>;
// Every graph 0 on every line.
ClassTotals zeroTotals(const wasteform::Form &form);
// The totals of `rows` added up as the database's grouped sum adds them: per class (0 or out of
// range counting as none) in row order, an empty graph read as 0; the overall line is the sum of
// the class lines in class order, in extended precision.
ClassTotals classTotals(const wasteform::Form &form, std::span<const WasteRow> rows);

// Times 10^10, to the nearest integer with ties to the even neighbour, times 10^-10, in extended
// precision.
double roundTo10(double value);

// A typed quantity (see TypedNumber), empty meaning 0. Text that is not a finite number gives
// nothing (the field keeps its value): "abc", "inf", "nan", "1e999", and a number too large to
// be kept to three places.
std::optional<double> parseQuantity(const QString &text, const QLocale &locale = QLocale());

// The burial-site figures of a year as the burial panel takes them: from 0 to 10^12, the counts
// whole, the area in hectares with at most two decimals.
inline constexpr double kBurialFigureMax = 1e12;
inline constexpr int kBurialAreaDecimals = 2;

// The text form a quantity is stored from: "0" when empty; "," (or else ".") becomes the
// locale's decimal separator; with toThreePlaces the number is rounded and written in the
// shortest general form (up to 15 significant digits, no group separators).
QString normalizeNumber(const QString &text, bool toThreePlaces, const QLocale &locale = QLocale());

// A footer or report total: group separators and exactly three decimals ("1 234,500").
QString formatTotal(double value, const QLocale &locale = QLocale());

// A quarterly total: up to 15 significant digits, no group separators ("0,375", "1234,5").
QString formatQuarterTotal(double value, const QLocale &locale = QLocale());

// The hazard class a catalogue code gives: its last digit, 0 when there is none.
int classFromCode(const QString &code);
// The class may be chosen by hand only for a code ending in 0 (or an empty one); never without
// a code at all.
bool classEditable(const QVariant &code);

// Cells shown red.
inline bool classInvalid(const QVariant &dangerClass) {
    return dangerClass.toInt() == 0;
}
inline bool importInvalid(double graph3, double graph4) {
    return graph4 > graph3;
}
inline bool computedInvalid(double value) {
    return value < 0;
}

} // namespace balance
