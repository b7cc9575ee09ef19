// The grid widget: group rows and the current cell, frozen columns, editing and footers.
#include "GridRig.h"
#include "GroupingProxy.h"
#include "MultiLevelHeader.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>

#include <functional>

using namespace gridrig;

namespace {

QWidget *openEditor(DataGrid &grid) {
    for (QTableView *v : {grid.tableView(), grid.frozenView()})
        for (QWidget *w : v->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))) return w;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Grid: grouping, current cell, signals

TEST(DataGrid, GroupRowsComeFirstNumbersSkipThemAndTheCurrentCellSurvivesRegrouping) {
    Rig rig(12);
    rig.grid.setGroupFields({"KIND"});
    rig.grid.setGroupingActive(true);
    QAbstractItemModel *m = rig.grid.tableView()->model();
    GroupingProxy *p = rig.grid.groupingProxy();
    ASSERT_TRUE(p->isGroupRow(0));
    EXPECT_EQ(m->index(0, NPP).data(Qt::AccessibleTextRole).toString(), QStringLiteral("a"));
    EXPECT_EQ(m->index(0, NPP).data().toString(), QStringLiteral("a")); // the first shown column carries it
    EXPECT_FALSE(m->index(0, NAME).data().isValid());
    QStringList numbers;
    for (int r = 0; r < 6; ++r)
        numbers << m->headerData(r, Qt::Vertical).toString();
    EXPECT_EQ(numbers, QStringList({"", "1", "2", "3", "4", ""}));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(rig.grid.tableView());
    ASSERT_TRUE(table && table->tableInterface());
    // The table's columns are the shown ones: the two hidden key columns are not among them.
    EXPECT_EQ(table->tableInterface()->cellAt(0, QTY - 2)->text(QAccessible::Name), QStringLiteral("a"));

    // Wherever the view put the cell when it was shown, the signals start from there.
    rig.grid.setCurrentCell(0, NAME);
    QSignalSpy cells(&rig.grid, &DataGrid::currentCellChanged);
    QSignalSpy entered(&rig.grid, &DataGrid::columnEntered);
    QSignalSpy exited(&rig.grid, &DataGrid::columnExited);
    rig.grid.setCurrentCell(4, QTY);
    rig.grid.setCurrentCell(5, QTY);
    rig.grid.setCurrentCell(5, NAME);
    ASSERT_EQ(cells.count(), 3);
    EXPECT_EQ(cells[0], QVariantList({4, int(QTY), 0, int(NAME)}));
    EXPECT_EQ(cells[1], QVariantList({5, int(QTY), 4, int(QTY)}));
    EXPECT_EQ(cells[2], QVariantList({5, int(NAME), 5, int(QTY)}));
    ASSERT_EQ(entered.count(), 2);
    EXPECT_EQ(entered[0][0].toInt(), int(QTY));
    EXPECT_EQ(entered[1][0].toInt(), int(NAME));
    ASSERT_EQ(exited.count(), 2);
    EXPECT_EQ(exited[0][0].toInt(), int(NAME));
    EXPECT_EQ(exited[1][0].toInt(), int(QTY));

    // Regrouping because another row changed group, or because this one did, keeps the cell.
    rig.model.setData(rig.model.index(1, KIND), "a");
    rig.model.setData(rig.model.index(5, KIND), "c");
    EXPECT_EQ(rig.grid.currentSourceRow(), 5);
    EXPECT_EQ(rig.grid.currentColumn(), int(NAME));
    EXPECT_EQ(cells.count(), 3);
    const int row = p->rowOfSource(5);
    EXPECT_TRUE(p->isGroupRow(row - 1));
    EXPECT_EQ(p->index(row - 1, 0).data(GroupingProxy::GroupTextRole).toString(), QStringLiteral("c"));
    // Removing rows above moves the current row up with its data.
    rig.model.removeRow(0);
    EXPECT_EQ(rig.grid.currentSourceRow(), 4);
    EXPECT_EQ(rig.at(4, NAME).data().toString(), QStringLiteral("Name 5"));
    EXPECT_EQ(cells.count(), 4);
    EXPECT_EQ(cells.last(), QVariantList({4, int(NAME), 5, int(NAME)}));
}

TEST(DataGrid, GroupRowArrowAndKeysCollapseAndExpand) {
    Rig rig(12);
    rig.grid.setGroupFields({"KIND"});
    QTableView *view = rig.grid.tableView();
    GroupingProxy *p = rig.grid.groupingProxy();
    const int rows = view->model()->rowCount();

    // A click on the text of a group row selects it and leaves it open ...
    QRect r = view->visualRect(view->model()->index(0, NAME));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(p->isExpanded(0));
    EXPECT_EQ(view->currentIndex().row(), 0);
    // ... a click on its arrow closes it.
    const QRect first = view->visualRect(view->model()->index(0, NPP));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 8, first.center().y()));
    EXPECT_FALSE(p->isExpanded(0));
    EXPECT_LT(view->model()->rowCount(), rows);

    struct Key {
        Qt::Key key;
        bool expandedAfter;
    };
    for (const Key &k : {Key{Qt::Key_Right, true}, Key{Qt::Key_Right, true}, Key{Qt::Key_Left, false},
                         Key{Qt::Key_Space, true}, Key{Qt::Key_Space, false}}) {
        QTest::keyClick(view, k.key);
        EXPECT_EQ(p->isExpanded(0), k.expandedAfter) << k.key;
        EXPECT_EQ(view->currentIndex().row(), 0) << k.key;
    }
    // Asking for a row inside a closed group opens it.
    ASSERT_FALSE(p->isExpanded(0));
    rig.grid.setCurrentCell(3, QTY);
    EXPECT_TRUE(p->isExpanded(0));
    EXPECT_EQ(rig.grid.currentSourceRow(), 3);
    EXPECT_EQ(view->currentIndex().row(), p->rowOfSource(3));
}

TEST(DataGrid, ClicksDoubleClicksAndButtonsReportSourceRows) {
    Rig rig(6);
    rig.grid.setGroupFields({"KIND"});
    QTableView *view = rig.grid.tableView();
    QSignalSpy buttons(&rig.grid, &DataGrid::buttonClicked);
    QSignalSpy clicks(&rig.grid, &DataGrid::cellClicked);
    QSignalSpy doubles(&rig.grid, &DataGrid::cellDoubleClicked);

    // Source row 4 is the second of group "b", several rows down from its place in the model.
    const QRect button = rig.rectIn(view, 4, BTN);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons[0][0].toInt(), 4);
    rig.grid.setCurrentCell(1, BTN);
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_EQ(buttons.count(), 2);
    EXPECT_EQ(buttons[1][0].toInt(), 1);
    // A press that ends outside the button is no click.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, button.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rig.rectIn(view, 4, QTY).center());
    EXPECT_EQ(buttons.count(), 2);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rig.rectIn(view, 2, QTY).center());
    ASSERT_GE(clicks.count(), 1);
    EXPECT_EQ(clicks.last(), QVariantList({2, int(QTY)}));

    struct Case {
        const char *name;
        QPoint pos;
        int sourceRow;
        int column;
    };
    const int lastBottom =
        view->visualRect(view->model()->index(view->model()->rowCount() - 1, QTY)).bottom();
    ASSERT_LT(lastBottom + 30, view->viewport()->height());
    const QList<Case> cases = {
        {"data cell", rig.rectIn(view, 3, QTY).center(), 3, QTY},
        {"below the last row", QPoint(rig.rectIn(view, 3, QTY).center().x(), lastBottom + 20), -1, QTY},
        {"group row", view->visualRect(view->model()->index(0, NAME)).center(), -1, NAME},
    };
    for (const Case &c : cases) {
        doubles.clear();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, c.pos);
        ASSERT_EQ(doubles.count(), 1) << c.name;
        EXPECT_EQ(doubles[0], QVariantList({c.sourceRow, c.column})) << c.name;
        if (QWidget *e = openEditor(rig.grid)) QTest::keyClick(e, Qt::Key_Escape);
    }
}

TEST(DataGrid, KeyHandlerSeesKeysFirst) {
    Rig rig(5);
    QList<int> seen;
    rig.grid.setKeyHandler([&](QKeyEvent *e) {
        seen << e->key();
        return e->key() == Qt::Key_X || e->key() == Qt::Key_Down;
    });
    rig.grid.setCurrentCell(1, NAME);
    QTest::keyClick(rig.grid.tableView(), Qt::Key_X);
    QTest::keyClick(rig.grid.tableView(), Qt::Key_Down);
    EXPECT_EQ(openEditor(rig.grid), nullptr);
    EXPECT_EQ(rig.grid.currentSourceRow(), 1);
    QTest::keyClick(rig.grid.tableView(), Qt::Key_Up);
    EXPECT_EQ(rig.grid.currentSourceRow(), 0);
    EXPECT_EQ(seen, QList<int>({Qt::Key_X, Qt::Key_Down, Qt::Key_Up}));
}

TEST(DataGrid, ForgetsAModelThatIsDeleted) {
    auto model = std::make_unique<QStandardItemModel>();
    fill(*model, {"k"}, {{"a"}, {"b"}, {"a"}});
    DataGrid grid;
    grid.setModel(model.get());
    QList<GridColumn> cols(1);
    cols[0].field = QStringLiteral("k");
    cols[0].title = QStringLiteral("K|1");
    grid.setColumns(cols);
    grid.setGroupFields({"k"});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(1, 0);
    QSignalSpy cells(&grid, &DataGrid::currentCellChanged);
    model.reset();
    EXPECT_EQ(grid.model(), nullptr);
    EXPECT_EQ(grid.tableView()->model()->rowCount(), 0);
    EXPECT_EQ(grid.currentSourceRow(), -1);
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells[0], QVariantList({-1, -1, 1, 0}));
    EXPECT_FALSE(grid.grab().isNull());
}

TEST(DataGrid, PaintingHookGetsTheCellStateAndItsColourShows) {
    Rig rig(5);
    QList<std::tuple<int, int, DataGrid::CellState>> calls;
    rig.grid.setCellBackground([&](int row, int column, const DataGrid::CellState &s) {
        calls.append({row, column, s});
        return row == 2 && column == QTY ? QColor(Qt::red) : QColor();
    });
    rig.grid.setFocus();
    rig.grid.setCurrentCell(2, V1);
    calls.clear();
    const QImage image = rig.grid.grab().toImage();
    int focused = 0;
    for (const auto &[row, column, s] : calls) {
        EXPECT_EQ(s.currentRow, row == 2) << row << "," << column;
        EXPECT_EQ(s.focusedCell, row == 2 && column == V1) << row << "," << column;
        focused += s.focusedCell;
    }
    EXPECT_GE(focused, 1);
    // The owner's red shows as given, in the current row too; cells left alone are drawn as
    // usual: the grid's background, tinted in the current row.
    QTableView *view = rig.grid.tableView();
    auto pixel = [&](int row, int column) {
        const QPoint p =
            view->viewport()->mapTo(&rig.grid, rig.rectIn(view, row, column).topLeft() + QPoint(3, 3));
        return image.pixelColor(p * image.devicePixelRatio());
    };
    EXPECT_EQ(pixel(2, QTY), QColor(Qt::red));
    EXPECT_EQ(pixel(1, QTY), QColor(247, 247, 247));
    const QColor tinted = pixel(2, NAME);
    EXPECT_NE(tinted, QColor(247, 247, 247));
    EXPECT_GT(tinted.blue(), tinted.red()); // a soft blue, not a solid highlight
    EXPECT_GT(tinted.lightness(), 180);
}

// ---------------------------------------------------------------------------
// Grid: frozen columns

TEST(DataGrid, FrozenPartShowsTheLeadingColumnsAndStaysWithTheRows) {
    Rig rig(200);
    rig.grid.setFrozenColumnCount(5); // ID and KIND are hidden: NPP, NAME, CLASS show
    QTableView *view = rig.grid.tableView(), *frozen = rig.grid.frozenView();
    ASSERT_TRUE(frozen->isVisible());
    QList<int> shown;
    for (int c = 0; c < ColCount; ++c)
        if (!frozen->isColumnHidden(c)) shown << c;
    EXPECT_EQ(shown, QList<int>({NPP, NAME, CLASS}));
    const int width = view->columnWidth(NPP) + view->columnWidth(NAME) + view->columnWidth(CLASS);
    EXPECT_EQ(frozen->width(), width);
    EXPECT_EQ(frozen->x(), view->verticalHeader()->width());
    EXPECT_EQ(frozen->horizontalHeader()->height(), view->horizontalHeader()->height());

    // Rows line up after the current row moves far down, and sideways scrolling leaves the part be.
    rig.grid.setCurrentCell(150, V6);
    QApplication::processEvents();
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), view->verticalScrollBar()->value());
    EXPECT_EQ(rig.rectIn(frozen, 150, NAME).top(), rig.rectIn(view, 150, V6).top());
    EXPECT_GT(view->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->columnViewportPosition(NPP), 0);

    // A column that would be under the frozen part is scrolled out from under it.
    rig.grid.setCurrentCell(150, QTY);
    EXPECT_GE(view->columnViewportPosition(QTY), width);
    // Going back to a frozen column does not scroll sideways.
    const int h = view->horizontalScrollBar()->value();
    view->horizontalScrollBar()->setValue(h + 40);
    rig.grid.setCurrentCell(150, NAME);
    EXPECT_EQ(view->horizontalScrollBar()->value(), h + 40);

    // Widths set on either part reach the other.
    view->setColumnWidth(NAME, 150);
    EXPECT_EQ(frozen->columnWidth(NAME), 150);
    EXPECT_EQ(frozen->width(), width - 50);
    frozen->setColumnWidth(CLASS, 100);
    EXPECT_EQ(view->columnWidth(CLASS), 100);

    // The band header of the main part does not run bands across the edge.
    auto *header = static_cast<MultiLevelHeader *>(view->horizontalHeader());
    for (const MultiLevelHeader::Band &b : header->bands())
        EXPECT_FALSE(b.first < 5 && b.last >= 5);

    rig.grid.setFrozenColumnCount(2); // only hidden columns: nothing to show
    EXPECT_FALSE(frozen->isVisible());
    rig.grid.setFrozenColumnCount(0);
    EXPECT_FALSE(frozen->isVisible());
}

// ---------------------------------------------------------------------------
// Grid: editing

TEST(DataGrid, EditingWritesToTheSourceThroughTheRightEditor) {
    Rig rig(8);
    rig.grid.setFrozenColumnCount(4); // NPP and NAME frozen
    rig.grid.setFocus();
    QTableView *view = rig.grid.tableView();

    // Typing starts the editor with what was typed; Enter writes text as text.
    rig.grid.setCurrentCell(1, NAME);
    QTest::keyClick(view, 'z');
    auto *edit = qobject_cast<QLineEdit *>(openEditor(rig.grid));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->parentWidget(), rig.grid.frozenView()->viewport()); // in sight, over the frozen part
    QTest::keyClicks(edit, "ed");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rig.source(1, NAME), QVariant(QStringLiteral("zed")));

    // A number: the editor shows the raw value; either decimal mark is taken.
    rig.grid.setCurrentCell(1, QTY);
    QTest::keyClick(view, Qt::Key_F2);
    edit = qobject_cast<QLineEdit *>(openEditor(rig.grid));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("1001,5"));
    EXPECT_EQ(edit->parentWidget(), view->viewport());
    edit->setText(QStringLiteral("2.25"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rig.source(1, QTY).metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(rig.source(1, QTY).toDouble(), 2.25);
    // Letters are refused in a number.
    QTest::keyClick(view, Qt::Key_F2);
    edit = qobject_cast<QLineEdit *>(openEditor(rig.grid));
    ASSERT_TRUE(edit);
    edit->clear();
    QTest::keyClicks(edit, "1x2,5");
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(rig.source(1, QTY).toDouble(), 12.5);
    // A whole-number field stays whole.
    rig.grid.setCurrentCell(1, V1);
    QTest::keyClick(view, Qt::Key_F2);
    edit = qobject_cast<QLineEdit *>(openEditor(rig.grid));
    ASSERT_TRUE(edit);
    edit->setText(QStringLiteral("77"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rig.source(1, V1), QVariant(77));

    // A pick list shows texts and stores keys.
    rig.grid.setCurrentCell(2, CLASS);
    QTest::keyClick(view, Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(openEditor(rig.grid));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("III"));
    combo->setCurrentIndex(4);
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rig.source(2, CLASS), QVariant(QStringLiteral("5")));
    EXPECT_EQ(rig.at(2, CLASS).data().toString(), QStringLiteral("V"));

    // The grid may go away with an editor open, in either part.
    rig.grid.setCurrentCell(3, NAME);
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_TRUE(openEditor(rig.grid));
}

TEST(DataGrid, TabMovesAcrossBothPartsAndOverGroupRows) {
    Rig rig(8);
    rig.grid.setFrozenColumnCount(5);
    rig.grid.setGroupFields({"KIND"}); // a: 0 3 6, b: 1 2 4 5 7
    rig.grid.setFocus();
    QTableView *view = rig.grid.tableView();

    rig.grid.setCurrentCell(3, NAME);
    QTest::keyClick(view, Qt::Key_F2);
    QWidget *e = openEditor(rig.grid);
    ASSERT_TRUE(e);
    QTest::keyClick(e, Qt::Key_Tab); // frozen NAME -> frozen CLASS
    EXPECT_EQ(rig.grid.currentColumn(), int(CLASS));
    e = openEditor(rig.grid);
    ASSERT_TRUE(qobject_cast<QComboBox *>(e));
    QTest::keyClick(e, Qt::Key_Tab); // over the edge into the main part
    EXPECT_EQ(rig.grid.currentColumn(), int(QTY));
    e = openEditor(rig.grid);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->parentWidget(), view->viewport());
    QTest::keyClick(e, Qt::Key_Backtab);
    EXPECT_EQ(rig.grid.currentColumn(), int(CLASS));
    ASSERT_TRUE(openEditor(rig.grid));
    QTest::keyClick(openEditor(rig.grid), Qt::Key_Escape);

    // From the last cell of the last "a" row Tab goes past the "b" group row to its first row,
    // and past its read-only number to the first cell that takes input.
    rig.grid.setCurrentCell(6, V6);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(rig.grid.currentSourceRow(), 1);
    EXPECT_EQ(rig.grid.currentColumn(), int(NAME));
    QTest::keyClick(view, Qt::Key_Backtab);
    EXPECT_EQ(rig.grid.currentSourceRow(), 6);
    EXPECT_EQ(rig.grid.currentColumn(), int(V6));

    // Tab stops at cells that take input and at buttons: not at a read-only column, a column
    // without a field or a cell the owner keeps closed; a read-only grid stops everywhere.
    rig.grid.setCanEdit([](int row, int column) { return !(row == 5 && column == V1); });
    struct Step {
        const char *what;
        bool readOnly;
        int row;
        int from;
        Qt::Key key;
        int to;
    };
    const Step steps[] = {
        {"over the column without a field", false, 5, QTY, Qt::Key_Tab, BTN},
        {"over the cell the owner keeps closed", false, 5, BTN, Qt::Key_Tab, V2},
        {"back over both", false, 5, V2, Qt::Key_Backtab, BTN},
        {"read-only grid: the next column", true, 5, QTY, Qt::Key_Tab, NOTE},
        {"read-only grid: the read-only one too", true, 5, NAME, Qt::Key_Backtab, NPP},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        rig.grid.setReadOnly(s.readOnly);
        rig.grid.setCurrentCell(s.row, s.from);
        QTest::keyClick(view, s.key);
        EXPECT_EQ(rig.grid.currentSourceRow(), s.row);
        EXPECT_EQ(rig.grid.currentColumn(), s.to);
    }
    rig.grid.setReadOnly(false);
}

// A grouped value changed in its editor moves the row to its new group only once no editor is
// open: regrouping earlier took the editor from under its view (Qt warned about it).
TEST(DataGrid, AGroupedValueEditedMovesItsRowOnceTheEditorIsDone) {
    struct Way {
        const char *what;
        Qt::Key key;
    };
    const Way ways[] = {{"Enter", Qt::Key_Return}, {"Tab, then Escape in the next cell", Qt::Key_Tab}};
    for (const Way &w : ways) {
        SCOPED_TRACE(w.what);
        Rig rig(8); // classes 1 2 3 4 5 1 2 3
        rig.grid.setFrozenColumnCount(5);
        rig.grid.setGroupFields({"CLASS"});
        rig.grid.setFocus();
        QTableView *view = rig.grid.tableView();
        rig.grid.setCurrentCell(2, CLASS);
        QTest::keyClick(view, Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(openEditor(rig.grid));
        ASSERT_TRUE(combo);
        combo->setCurrentIndex(0); // "I"
        QTest::keyClick(combo, w.key);
        QApplication::processEvents(); // the editor closes,
        QApplication::processEvents(); // then the row moves
        if (QWidget *next = openEditor(rig.grid)) {
            EXPECT_EQ(rig.grid.currentColumn(), int(QTY));
            EXPECT_EQ(rig.grid.currentSourceRow(), 2); // still in its old group while editing
            QTest::keyClick(next, Qt::Key_Escape);
            QApplication::processEvents();
            QApplication::processEvents();
        }
        EXPECT_EQ(rig.source(2, CLASS), QVariant(QStringLiteral("1")));
        EXPECT_EQ(rig.grid.currentSourceRow(), 2);
        // Group "1" now holds rows 0, 2 and 5: row 2 is its second data row.
        const QModelIndex at = rig.at(2, CLASS);
        ASSERT_TRUE(at.isValid());
        EXPECT_EQ(rig.grid.sourceRow(at.siblingAtRow(at.row() - 1)), 0);
        EXPECT_EQ(rig.grid.sourceRow(at.siblingAtRow(at.row() + 1)), 5);
    }
}

TEST(DataGrid, EnterStoresAndReadOnlyCellsReportTypedKeys) {
    Rig rig(6);
    rig.grid.setFrozenColumnCount(5);
    rig.grid.setFocus();
    QTableView *view = rig.grid.tableView();
    int submitted = 0;
    QList<QPair<int, int>> refused;
    QObject::connect(&rig.grid, &DataGrid::editSubmitted, [&] { ++submitted; });
    QObject::connect(&rig.grid, &DataGrid::readOnlyCellTyped, [&](int row, int column) {
        refused.append({row, column});
    });

    // Enter in an editor of either part hands the text over and tells the owner; Escape and Tab
    // do not.
    struct Close {
        const char *what;
        int column;
        Qt::Key key;
        int submits;
    };
    const Close closes[] = {
        {"Enter, main part", QTY, Qt::Key_Return, 1},
        {"Enter on the keypad", V2, Qt::Key_Enter, 1},
        {"Enter, frozen part", NAME, Qt::Key_Return, 1},
        {"Escape", QTY, Qt::Key_Escape, 0},
        {"Tab", V1, Qt::Key_Tab, 0},
    };
    for (const Close &c : closes) {
        SCOPED_TRACE(c.what);
        submitted = 0;
        rig.grid.setCurrentCell(2, c.column);
        QTest::keyClick(view, Qt::Key_F2);
        QWidget *e = openEditor(rig.grid);
        ASSERT_TRUE(e);
        QTest::keyClick(e, c.key);
        QApplication::processEvents();
        EXPECT_EQ(submitted, c.submits);
        if (QWidget *still = openEditor(rig.grid)) QTest::keyClick(still, Qt::Key_Escape);
    }

    // Characters typed where nothing can be typed are reported; other keys are not.
    struct Key {
        const char *what;
        int column;
        QString text;
        bool reported;
    };
    const Key keys[] = {
        {"digit on a read-only column", NPP, QStringLiteral("7"), true},
        {"letter on a column without field", NOTE, QStringLiteral("a"), true},
        {"digit on an editable cell opens its editor", QTY, QStringLiteral("7"), false},
        {"space on a button presses it", BTN, QStringLiteral(" "), false},
    };
    for (const Key &k : keys) {
        SCOPED_TRACE(k.what);
        refused.clear();
        rig.grid.setCurrentCell(3, k.column);
        QTest::keyClicks(view, k.text);
        using Cells = QList<QPair<int, int>>;
        const Cells expected = k.reported ? Cells{{3, k.column}} : Cells{};
        EXPECT_EQ(refused, expected);
        if (QWidget *e = openEditor(rig.grid)) QTest::keyClick(e, Qt::Key_Escape);
    }
}

TEST(DataGrid, NoEditingWhereTheGridTheColumnOrTheOwnerSaysNo) {
    struct Case {
        const char *name;
        std::function<void(DataGrid &)> setUp;
        int sourceRow; // -1: the first group row
        int column;
        bool editable;
    };
    const QList<Case> cases = {
        {"an ordinary cell", [](DataGrid &) {}, 1, NAME, true},
        {"the grid is read-only", [](DataGrid &g) { g.setReadOnly(true); }, 1, NAME, false},
        {"the column is read-only", [](DataGrid &) {}, 1, NPP, false},
        {"the owner refuses this row",
         [](DataGrid &g) { g.setCanEdit([](int row, int column) { return !(row == 1 && column == NAME); }); },
         1, NAME, false},
        {"the owner allows the next row",
         [](DataGrid &g) { g.setCanEdit([](int row, int column) { return !(row == 1 && column == NAME); }); },
         2, NAME, true},
        {"a button column", [](DataGrid &) {}, 1, BTN, false},
        {"a column with no field", [](DataGrid &) {}, 1, NOTE, false},
        {"a hidden column", [](DataGrid &) {}, 1, KIND, false},
        {"a group row", [](DataGrid &g) { g.setGroupFields({"KIND"}); }, -1, NAME, false},
    };
    for (const Case &c : cases) {
        Rig rig(5);
        c.setUp(rig.grid);
        QTableView *view = rig.grid.tableView();
        const QModelIndex index =
            c.sourceRow >= 0 ? rig.at(c.sourceRow, c.column) : view->model()->index(0, c.column);
        ASSERT_TRUE(index.isValid()) << c.name;
        view->setCurrentIndex(index);
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsEditable), c.editable) << c.name;
        const QVariant before = index.data(Qt::EditRole);
        QTest::keyClick(view, 'w');
        QWidget *editor = openEditor(rig.grid);
        EXPECT_EQ(editor != nullptr, c.editable) << c.name;
        if (editor) QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_FALSE(view->model()->setData(index, QStringLiteral("w")) && !c.editable) << c.name;
        if (!c.editable) {
            EXPECT_EQ(index.data(Qt::EditRole), before) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Grid: footers

TEST(DataGrid, FooterTextsRowsAndVisibility) {
    Rig rig(3);
    EXPECT_FALSE(rig.grid.footerWidget()->isVisible());
    rig.grid.setFooterRowCount(9);
    EXPECT_EQ(rig.grid.footerRowCount(), DataGrid::MaxFooterRows);
    EXPECT_TRUE(rig.grid.footerWidget()->isVisible());
    EXPECT_EQ(rig.grid.footerWidget()->sizeHint().height(), 1 + 6 * DataGrid::RowHeight);
    rig.grid.setFooterRowCount(2);
    rig.grid.setFooterText(NAME, 1, QStringLiteral("Итого"));
    rig.grid.setFooterText(QTY, 0, QStringLiteral("1 234,500"));
    rig.grid.setFooterText(QTY, 6, QStringLiteral("out of range"));
    rig.grid.setFooterText(-1, 0, QStringLiteral("out of range"));
    rig.grid.setFooterRowBold(1, true);
    EXPECT_EQ(rig.grid.footerText(NAME, 1), QStringLiteral("Итого"));
    EXPECT_EQ(rig.grid.footerText(QTY, 0), QStringLiteral("1 234,500"));
    EXPECT_EQ(rig.grid.footerText(QTY, 6), QString());
    EXPECT_EQ(rig.grid.footerText(V6, 0), QString());
    EXPECT_TRUE(rig.grid.isFooterRowBold(1));
    EXPECT_FALSE(rig.grid.isFooterRowBold(0));
    rig.grid.setFootersVisible(false);
    EXPECT_FALSE(rig.grid.footerWidget()->isVisible());
    rig.grid.setFootersVisible(true);
    EXPECT_TRUE(rig.grid.footerWidget()->isVisible());
    rig.grid.setFooterRowCount(0);
    EXPECT_FALSE(rig.grid.footerWidget()->isVisible());
}

TEST(DataGrid, FooterCellsStayUnderTheirColumnsThroughResizingAndScrolling) {
    Rig rig(3);
    rig.grid.setFrozenColumnCount(4);
    rig.grid.setFooterRowCount(3);
    QApplication::processEvents();
    QTableView *view = rig.grid.tableView();
    QWidget *footer = rig.grid.footerWidget();
    // Where the column is shown (frozen ones by the frozen part), in grid coordinates, against
    // where its footer cell is.
    auto columnX = [&](int c) {
        QTableView *v = c < 4 ? rig.grid.frozenView() : view;
        return v->viewport()->mapTo(&rig.grid, QPoint(v->columnViewportPosition(c), 0)).x();
    };
    auto footerX = [&](int c) {
        return footer->mapTo(&rig.grid, rig.grid.footerCellRect(c, 2).topLeft()).x();
    };
    auto expectAligned = [&](const char *when) {
        for (int c : {NPP, NAME, QTY, V3, V6}) {
            EXPECT_EQ(footerX(c), columnX(c)) << when << " column " << c;
            EXPECT_EQ(rig.grid.footerCellRect(c, 2).width(), view->columnWidth(c)) << when << " column " << c;
        }
    };
    expectAligned("at first");
    EXPECT_EQ(rig.grid.footerCellRect(QTY, 2).top(), 1 + 2 * DataGrid::RowHeight);
    EXPECT_TRUE(rig.grid.footerCellRect(ID, 0).isEmpty());
    EXPECT_TRUE(rig.grid.footerCellRect(QTY, 3).isEmpty());

    view->setColumnWidth(QTY, 140);
    view->setColumnWidth(NAME, 120);
    expectAligned("after resizing");
    const int frozenX = footerX(NAME), v3 = footerX(V3);
    view->horizontalScrollBar()->setValue(60);
    expectAligned("after scrolling");
    EXPECT_EQ(footerX(NAME), frozenX);
    EXPECT_EQ(footerX(V3), v3 - 60);
}

TEST(DataGrid, FooterTextsReachScreenReadersAndLabelsUseTheRoomBesideThem) {
    Rig rig(3);
    rig.grid.setFooterRowCount(2);
    const QString label = QStringLiteral("Всего по III классу опасности, включая очень длинное пояснение");
    rig.grid.setFooterText(NAME, 0, label);
    rig.grid.setFooterText(QTY, 0, QStringLiteral("12,000"));
    rig.grid.setFooterText(KIND, 0, QStringLiteral("hidden column"));
    rig.grid.setFooterText(V2, 1, QStringLiteral("7"));
    QApplication::processEvents();

    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(rig.grid.footerWidget());
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->childCount(), 3);
    QStringList names, descriptions;
    for (int i = 0; i < strip->childCount(); ++i) {
        QAccessibleInterface *cell = strip->child(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->role(), QAccessible::StaticText);
        EXPECT_EQ(strip->indexOfChild(cell), i);
        EXPECT_EQ(cell->parent(), strip);
        names << cell->text(QAccessible::Name);
        descriptions << cell->text(QAccessible::Description);
    }
    EXPECT_EQ(names, QStringList({label, "12,000", "7"}));
    EXPECT_EQ(descriptions, QStringList({"Графа / 3", "Графа / 5", "Графа / 9"}));
    // The label runs on over the empty cells to its right, up to the next text.
    const QRect labelRect = strip->child(0)->rect();
    EXPECT_GT(labelRect.width(), rig.grid.tableView()->columnWidth(NAME));
    const QRect qty = strip->child(1)->rect();
    EXPECT_LE(labelRect.right(), qty.left());
}

// A screen reader reads a row cell by cell through the table: hidden key columns are not there,
// and the cell it is told has the focus is the current one.
TEST(DataGrid, AssistiveToolsSeeOnlyTheShownColumns) {
    Rig rig(3);
    rig.grid.setFrozenColumnCount(4);
    QApplication::processEvents();
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(rig.grid.tableView());
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleTableInterface *t = table->tableInterface();
    ASSERT_EQ(t->columnCount(), ColCount - 2);
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(table->childCount(), (ColCount - 2) * 4); // the titles, then three rows

    QStringList row, titles;
    for (int c = 0; c < t->columnCount(); ++c) {
        QAccessibleInterface *cell = t->cellAt(1, c);
        ASSERT_TRUE(cell);
        row << cell->text(QAccessible::Name);
        QAccessibleTableCellInterface *ci = cell->tableCellInterface();
        ASSERT_TRUE(ci);
        EXPECT_EQ(ci->columnIndex(), c);
        EXPECT_EQ(ci->rowIndex(), 1);
        EXPECT_EQ(table->child(table->indexOfChild(cell)), cell);
        EXPECT_EQ(cell->parent(), table);
        ASSERT_EQ(ci->columnHeaderCells().size(), 1);
        titles << ci->columnHeaderCells()[0]->text(QAccessible::Name);
    }
    EXPECT_EQ(row.mid(0, 4), QStringList({"2", "Name 1", "II", QStringLiteral("1\u00a0001,500")}));
    EXPECT_EQ(row.mid(6), QStringList({"10", "11", "12", "13", "14", "15"}));
    EXPECT_EQ(titles.first(), QStringLiteral("Графа / 2"));
    EXPECT_FALSE(titles.contains(QStringLiteral("Графа / 0")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Графа / 1")));

    // A cell the user points at, and one that is hidden, which is no child.
    QAccessibleInterface *name = t->cellAt(2, 1);
    EXPECT_EQ(table->childAt(name->rect().center().x(), name->rect().center().y()), name);
    EXPECT_EQ(t->cellAt(0, ColCount - 2), nullptr);

    // The current cell is the table's focused child (the announcement of its move needs a platform
    // with assistive tools, which the AT-SPI walk has).
    rig.grid.setCurrentCell(2, NAME);
    EXPECT_EQ(table->focusChild(), name);

    // A column hidden later leaves the table too.
    rig.grid.tableView()->setColumnHidden(CLASS, true);
    EXPECT_EQ(t->columnCount(), ColCount - 3);
    EXPECT_EQ(t->cellAt(1, 2)->text(QAccessible::Name), QStringLiteral("1\u00a0001,500"));
}
