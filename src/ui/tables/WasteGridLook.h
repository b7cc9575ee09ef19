#pragma once
// What the yearly and the quarterly grid share: colours, the catalogue and class columns, the
// titles of the quantities, the footer labels, the group text of the class level and the red of
// impossible values.
#include "BalanceRules.h"
#include "GridModel.h"

#include <QColor>
#include <QStringList>
#include <functional>

class DataGrid;
class MemTable;
class QKeyEvent;
class QObject;
class QWidget;
class Selection;
struct Env;

namespace wastegrid {

inline const QColor kComputed(204, 224, 247);
inline const QColor kGridBackground(247, 247, 247);
inline const QList<QColor> kGroupColors = {QColor(221, 231, 244), QColor(240, 244, 251)};

// Name, code and class columns.
QList<GridColumn> catalogueColumns();
// The quantity column of a graph (1..15); the quarterly grid names its period "квартал".
GridColumn quantityColumn(int graph, bool quarterly);
const QStringList &footerLabels();
// "Класс опасности: 3 [4]" on the class level; the object levels show the object's name.
QString groupRowText(int level, const QVariant &value, int count, const QString &withoutObject);

// The background of an impossible value (invalid when the cell is drawn as usual): a class of 0,
// an import above its total, a negative computed graph. graph is 0 for the class column.
QColor redWhenInvalid(const MemTable &table, int row, int graph, bool classColumn, bool lighter);

// What the status bar says while the whole organization is shown.
inline const QString kWholeOrganizationShown =
    QStringLiteral("Вся организация — только просмотр; чтобы вводить данные, выберите объект");

// Why a cell took no typed key, for the status bar. graph is 1..15 for a quantity column and 0
// otherwise; wholeView is the whole organization's read-only table.
enum class CellKind { Catalogue, Class, Quantity, Other };
QString readOnlyNote(CellKind kind, int graph, bool quarterly, bool wholeView);

// Where a grid has its catalogue, class and first quantity columns.
struct ColumnsOfKind {
    int name, fkko, dangerClass, firstGraph;
};
// Enter in a cell editor stores the row inside the error boundary, so the computed graphs and
// the totals follow at once; a key typed where nothing can be typed is explained in the status
// bar. wholeView tells whether the whole organization is shown.
void storeOnEnterAndExplainRefusals(DataGrid &grid, MemTable &table, Env &env, QWidget *dialogParent,
                                    Selection &selection, ColumnsOfKind columns, bool quarterly,
                                    std::function<bool()> wholeView);

// What the yearly and the quarterly grid do alike with their table, their parts given here.
struct GridBinding {
    ColumnsOfKind columns;
    int frozenColumns = 0;
    QString objectField;   // the first group level
    QString withoutObject; // its group text for rows without an object
    bool quarterly = false;
    std::function<bool()> wholeView;
    std::function<QColor(int sourceRow, int column, bool lighter)> cellBackground;
    std::function<bool(QKeyEvent *event)> handleKey;
    std::function<void(int sourceRow, int column)> replaceWasteAt;
    // Runs before the row is stored on the way to another cell.
    std::function<void()> beforeCellLeft = [] {};
};
// The look both grids share (background, frozen columns, footer rows and labels, groups, red
// cells, the editable class) and their ways of storing rows: keys, a double click on the name or
// code, Enter in an editor, leaving a column or a row; each inside the error boundary. The grid's
// columns are set before; its model after, once the owner has connected its own signals.
void bindGrid(QObject *owner, DataGrid &grid, MemTable &table, Env &env, QWidget *dialogParent,
              Selection &selection, const GridBinding &binding);

// The refresh command (F5) of both grids: stores the row being edited, reads the table again with
// `reopen` (what other workstations stored shows up) and returns to the row that was current.
void reread(MemTable &table, const QString &keyField, const std::function<void()> &reopen);

} // namespace wastegrid
