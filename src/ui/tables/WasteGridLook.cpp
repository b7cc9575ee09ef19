/*
 * Builds the parts of a waste grid that do not depend on which table is shown: the catalogue
 * columns (name and code, which take no typing, and an editable class column), one quantity column
 * per form graph, the footer labels, the text of a group row, and the status-bar note for a cell
 * that refused a key. Every title comes from the wasteform::Form passed in. Each grid adds its own
 * hidden and button columns around these.
 */
#include "tables/WasteGridLook.h"

using namespace balance;

namespace wastegrid {

namespace {
// Background of the name and code columns, which can be filled only through the catalogue, never
// by typing.
const QColor kCatalogue(253, 254, 168);
const QColor kClass(170, 250, 175);
} // namespace

QList<GridColumn> catalogueColumns(const wasteform::Form &form) {
    GridColumn name;
    name.field = QStringLiteral("NAME");
    name.title = form.nameTitle();
    name.width = 200;
    name.readOnly = true;
    name.background = kCatalogue;
    GridColumn fkko;
    fkko.field = QStringLiteral("FKKO");
    fkko.title = form.codeTitle();
    fkko.width = 120;
    fkko.readOnly = true;
    fkko.background = kCatalogue;
    GridColumn cls;
    cls.field = QStringLiteral("DANGERCLASS");
    cls.title = form.classTitle();
    cls.width = 100;
    cls.background = kClass;
    cls.pickList = cls.keyList = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    cls.alignment = Qt::AlignCenter;
    return {name, fkko, cls};
}

GridColumn quantityColumn(const wasteform::Form &form, int index, wasteform::TableKind kind) {
    const wasteform::Graph &graph = form.graph(index);
    GridColumn g;
    g.field = graph.column;
    g.title = graph.titleFor(kind);
    g.width = 100;
    // A computed graph is read-only and painted kComputed. A typed graph keeps the grid's default
    // background.
    if (graph.computed()) {
        g.readOnly = true;
        g.background = kComputed;
    }
    return g;
}

const QStringList &footerLabels() {
    return wasteform::Form::totalLabels();
}

QString groupRowText(int level, const QVariant &value, int count, const QString &withoutObject) {
    // Level 1 is the class level. For example, value 3 with count 4 gives "Класс опасности: 3
    // [4]". Any other level is an object level, where a null value stands for rows without an
    // object and shows `withoutObject`.
    if (level == 1)
        return QStringLiteral("Класс опасности: ") + value.toString() + QStringLiteral(" [") +
               QString::number(count) + QStringLiteral("]");
    return value.isNull() ? withoutObject : value.toString();
}

QString readOnlyNote(CellKind kind, int graph, bool quarterly, bool wholeView) {
    // The whole organization's note wins over the cell's kind, because no cell takes typing in
    // that view.
    if (wholeView) return kWholeOrganizationShown;
    switch (kind) {
    case CellKind::Catalogue:
        return QStringLiteral("Отход выбирается из каталога: нажмите Enter или дважды щелкните ячейку.");
    case CellKind::Class:
        return QStringLiteral("Класс опасности этого отхода задан его кодом по каталогу и не меняется.");
    case CellKind::Quantity:
        // Graph 1 gets the carried-over text only in the quarterly table. In the yearly table it
        // falls to the generic computed text below.
        if (graph == 1 && quarterly)
            return QStringLiteral("Графа 1 переходит из предыдущего квартала и не вводится.");
        return QStringLiteral("Графа %1 вычисляется по другим графам и не вводится.").arg(graph);
    case CellKind::Other:
        break;
    }
    // Other, and any value outside the enum, ends here with the generic note.
    return QStringLiteral("Эта ячейка не редактируется.");
}

} // namespace wastegrid
