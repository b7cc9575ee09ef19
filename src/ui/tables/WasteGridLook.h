#pragma once
// What the yearly and the quarterly grid share: colours, the catalogue and class columns, the
// titles of the quantities, the footer labels, the group text of the class level and why a cell
// takes no typing.
#include "BalanceRules.h"
#include "GridModel.h"
#include "WasteForm.h"

#include <QColor>
#include <QStringList>

namespace wastegrid {

inline const QColor kComputed(204, 224, 247);
inline const QColor kGridBackground(247, 247, 247);
inline const QList<QColor> kGroupColors = {QColor(221, 231, 244), QColor(240, 244, 251)};

// Name, code and class columns, titled as the form words them.
QList<GridColumn> catalogueColumns(const wasteform::Form &form);
// The column of the form's graph at `index`; the quarterly grid names its period "квартал".
GridColumn quantityColumn(const wasteform::Form &form, int index, wasteform::TableKind kind);
const QStringList &footerLabels();
// "Класс опасности: 3 [4]" on the class level; the object levels show the object's name.
QString groupRowText(int level, const QVariant &value, int count, const QString &withoutObject);

// What the status bar says while the whole organization is shown.
inline const QString kWholeOrganizationShown =
    QStringLiteral("Вся организация — только просмотр; чтобы вводить данные, выберите объект");

// Why a cell took no typed key, for the status bar. graph is 1..15 for a quantity column and 0
// otherwise; wholeView is the whole organization's read-only table.
enum class CellKind { Catalogue, Class, Quantity, Other };
QString readOnlyNote(CellKind kind, int graph, bool quarterly, bool wholeView);

} // namespace wastegrid
