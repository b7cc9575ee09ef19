#include "tables/WasteGridLook.h"

#include "WasteTitles.h"

#include "DataGrid.h"
#include "MemTable.h"
#include "Selection.h"
#include "common/ErrorBoundary.h"

#include <QKeyEvent>

using namespace balance;

namespace wastegrid {

namespace {
const QColor kCatalogue(253, 254, 168);
const QColor kClass(170, 250, 175);
const QColor kRed(255, 128, 128);
const QColor kLightRed(255, 153, 153);

double number(const QVariant &v) {
    return v.isNull() ? 0.0 : v.toDouble();
}
} // namespace

QList<GridColumn> catalogueColumns() {
    GridColumn name;
    name.field = QStringLiteral("NAME");
    name.title = wastetitles::name();
    name.width = 200;
    name.readOnly = true;
    name.background = kCatalogue;
    GridColumn fkko;
    fkko.field = QStringLiteral("FKKO");
    fkko.title = wastetitles::code();
    fkko.width = 120;
    fkko.readOnly = true;
    fkko.background = kCatalogue;
    GridColumn cls;
    cls.field = QStringLiteral("DANGERCLASS");
    cls.title = wastetitles::dangerClass();
    cls.width = 100;
    cls.background = kClass;
    cls.pickList = cls.keyList = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    cls.alignment = Qt::AlignCenter;
    return {name, fkko, cls};
}

GridColumn quantityColumn(int graph, bool quarterly) {
    GridColumn g;
    g.field = graphColumns()[graph - 1];
    g.title = wastetitles::graph(graph, quarterly);
    g.width = 100;
    if (isComputed(graph)) {
        g.readOnly = true;
        g.background = kComputed;
    }
    return g;
}

const QStringList &footerLabels() {
    return wastetitles::totalLabels();
}

QString groupRowText(int level, const QVariant &value, int count, const QString &withoutObject) {
    if (level == 1)
        return QStringLiteral("Класс опасности: ") + value.toString() + QStringLiteral(" [") +
               QString::number(count) + QStringLiteral("]");
    return value.isNull() ? withoutObject : value.toString();
}

QColor redWhenInvalid(const MemTable &t, int row, int graph, bool classColumn, bool lighter) {
    const QColor red = lighter ? kLightRed : kRed;
    auto value = [&t, row](int g) { return number(t.valueAt(row, graphColumns()[g - 1])); };
    if (classColumn) return classInvalid(t.valueAt(row, QStringLiteral("DANGERCLASS"))) ? red : QColor();
    if (graph == 4) return importInvalid(value(3), value(4)) ? red : QColor();
    if (graph == 7 || graph == 12 || graph == 15) return computedInvalid(value(graph)) ? red : QColor();
    return {};
}

void reread(MemTable &table, const QString &keyField, const std::function<void()> &reopen) {
    if (table.state() == MemTable::State::Edit || table.state() == MemTable::State::Insert) table.post();
    const QVariant key = table.isOpen() && table.recNo() >= 0 ? table.value(keyField) : QVariant();
    reopen();
    if (key.isValid() && table.isOpen()) table.locate(keyField, key);
}

QString readOnlyNote(CellKind kind, int graph, bool quarterly, bool wholeView) {
    if (wholeView) return kWholeOrganizationShown;
    switch (kind) {
    case CellKind::Catalogue:
        return QStringLiteral("Отход выбирается из каталога: нажмите Enter или дважды щелкните ячейку.");
    case CellKind::Class:
        return QStringLiteral("Класс опасности этого отхода задан его кодом по каталогу и не меняется.");
    case CellKind::Quantity:
        if (graph == 1 && quarterly)
            return QStringLiteral("Графа 1 переходит из предыдущего квартала и не вводится.");
        return QStringLiteral("Графа %1 вычисляется по другим графам и не вводится.").arg(graph);
    case CellKind::Other:
        break;
    }
    return QStringLiteral("Эта ячейка не редактируется.");
}

void storeOnEnterAndExplainRefusals(DataGrid &grid, MemTable &table, Env &env, QWidget *dialogParent,
                                    Selection &selection, ColumnsOfKind columns, bool quarterly,
                                    std::function<bool()> wholeView) {
    QObject::connect(&grid, &DataGrid::editSubmitted, &grid, [&table, &env, dialogParent] {
        guarded(env, dialogParent, [&table] {
            if (table.state() == MemTable::State::Edit) table.post();
        });
    });
    QObject::connect(&grid, &DataGrid::readOnlyCellTyped, &grid,
                     [&selection, columns, quarterly, wholeView = std::move(wholeView)](int, int column) {
                         const int graph = column - columns.firstGraph + 1;
                         const CellKind kind = column == columns.name || column == columns.fkko
                                                   ? CellKind::Catalogue
                                               : column == columns.dangerClass  ? CellKind::Class
                                               : graph >= 1 && graph <= kGraphs ? CellKind::Quantity
                                                                                : CellKind::Other;
                         selection.postNotice(readOnlyNote(kind, graph, quarterly, wholeView()));
                     });
}

void bindGrid(QObject *owner, DataGrid &grid, MemTable &table, Env &env, QWidget *dialogParent,
              Selection &selection, const GridBinding &binding) {
    const ColumnsOfKind columns = binding.columns;
    grid.setGridBackground(kGridBackground);
    grid.setFrozenColumnCount(binding.frozenColumns);
    grid.setFooterRowCount(6);
    grid.setFooterBackground(kComputed);
    grid.setFooterRowBold(5, true);
    for (int row = 0; row < 6; ++row)
        grid.setFooterText(columns.name, row, footerLabels()[row]);
    grid.setGroupFields({binding.objectField, QStringLiteral("DANGERCLASS")});
    grid.setGroupLevelColors(kGroupColors);
    grid.setGroupRowText(
        [withoutObject = binding.withoutObject](int level, const QVariant &value, int count) {
            return groupRowText(level, value, count, withoutObject);
        });
    grid.setCellBackground(
        [background = binding.cellBackground](int row, int column, const DataGrid::CellState &s) {
            return background(row, column, s.currentRow && !s.focusedCell && s.gridHasFocus);
        });
    grid.setCanEdit([&table, columns](int row, int column) {
        if (column != columns.dangerClass) return true;
        return classEditable(table.valueAt(row, QStringLiteral("FKKO")));
    });
    // Every grid signal that may store a row or open a window runs inside the error boundary.
    grid.setKeyHandler([&env, dialogParent, handleKey = binding.handleKey](QKeyEvent *e) {
        bool handled = true;
        guarded(env, dialogParent, [&] { handled = handleKey(e); });
        return handled;
    });
    QObject::connect(&grid, &DataGrid::cellDoubleClicked, owner,
                     [&env, dialogParent, replace = binding.replaceWasteAt](int row, int column) {
                         guarded(env, dialogParent, [&] { replace(row, column); });
                     });
    storeOnEnterAndExplainRefusals(grid, table, env, dialogParent, selection, columns, binding.quarterly,
                                   binding.wholeView);
    QObject::connect(&grid, &DataGrid::columnExited, owner,
                     [&table, &env, dialogParent, before = binding.beforeCellLeft](int) {
                         guarded(env, dialogParent, [&] {
                             before();
                             if (table.state() == MemTable::State::Edit) table.post();
                         });
                     });
    QObject::connect(&grid, &DataGrid::currentCellChanged, owner,
                     [&table, &env, dialogParent, before = binding.beforeCellLeft](int row) {
                         before();
                         guarded(env, dialogParent, [&] {
                             // leaving a row stores it
                             if (row >= 0 && table.isOpen() && row != table.recNo()) table.moveTo(row);
                         });
                     });
}

} // namespace wastegrid
