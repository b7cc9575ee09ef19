// The yearly table in the main window: views, colours, totals, commands, object picking and
// moving rows between objects.
#include "BalanceRules.h"
#include "DataGrid.h"
#include "LiveChanges.h"
#include "Selection.h"
#include "YearTable.h"
#include "objects/ObjectPicker.h"
#include "objects/TransferWasteDialog.h"
#include "support/AppFixture.h"
#include "support/QtWarnings.h"
#include "tables/CatalogueDialog.h"
#include "tables/YearGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace balance;

namespace {
const QStringList kYear = {
    "insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'ООО Север', 'Север')",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)",
    "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 7, 'Цех 1')",
    "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (4, 7, 'Цех 2')",
    "set generator GEN_ID_ORG to 10",
    "set generator GEN_ID_YEAR to 10",
    "set generator GEN_ID_OBJECT to 10",
};

// Columns of the yearly grid.
constexpr int kName = 3, kClass = 5, kFirstGraph = 7;

class YearGridTest : public AppFixture {
protected:
    FailOnQtWarnings noWarnings;
    void SetUp() override {
        AppFixture::SetUp();
        QStringList seed = kYear;
        // Object 3: a class-4 row and a class-0 row; object 4: a class-3 row.
        seed << "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD, "
                "GARBAGEFROMOTHERORGTOTAL, GARBAGEFROMOTHERORGIMPORT, GARBAGETOOTHERORGTOUSING) values "
                "(1, 7, 3, 'Мусор', '73310001724', 4, 1234.5, 3, 5, 2000)"
             << "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD) "
                "values "
                "(1, 7, 3, 'Отходы', '40000000000', 0, 7)"
             << "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD) "
                "values "
                "(1, 7, 4, 'Шины', '92111001504', 3, 2)";
        connectDatabases(seed);
        manager().chooseOrg();
    }
    YearGrid &grid() { return mf().yearGrid(); }
    YearTable &table() { return sel().yearTable(); }
    int rowOf(const QString &name) {
        for (int r = 0; r < table().count(); ++r)
            if (table().row(r).name == name) return r;
        return -1;
    }
    // Runs work and records every modal window it opens, closing each at once: a window that must
    // not open fails the test instead of waiting for a hand that never comes.
    QList<QWidget *> modalsDuring(const std::function<void()> &work,
                                  const std::function<void(QWidget *)> &inspect = {}) {
        QList<QWidget *> seen;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || seen.contains(modal)) return;
            seen << modal;
            if (inspect) inspect(modal);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        watcher.start();
        work();
        watcher.stop();
        return seen;
    }
    DataGrid *dataGrid() { return child<DataGrid>("DBGridEh2TP"); }
    bool editable(int row, int column) {
        return dataGrid()->viewIndex(row, column).flags().testFlag(Qt::ItemIsEditable);
    }
    QString footer(int graph, int row) {
        return child<DataGrid>("DBGridEh2TP")->footerText(kFirstGraph + graph - 1, row);
    }
};
} // namespace

TEST_F(YearGridTest, WholeOrganizationViewIsLightBlueAndReadOnly) {
    ASSERT_EQ(sel().objectId(), 0);
    EXPECT_EQ(table().count(), 3);
    EXPECT_TRUE(child<DataGrid>("DBGridEh2TP")->isReadOnly());
    for (int column : {kName, kClass, kFirstGraph + 3, kFirstGraph + 14})
        EXPECT_EQ(grid().cellBackground(rowOf(QStringLiteral("Отходы")), column, false),
                  QColor(204, 224, 247));
    EXPECT_EQ(footer(2, 5), QStringLiteral("1\u00A0243,500")); // every object of the year

    const QString viewOnly = QStringLiteral("В режиме «по организации» информация представлена только для "
                                            "просмотра. Для ввода данных выберите объект.");
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    press("b_addGarbage");
    press("b_delGarbage");
    grid().replaceWasteAt(0, kName);
    QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    EXPECT_TRUE(grid().handleKey(&digit));
    EXPECT_EQ(t.boxes.texts(), (QStringList{viewOnly, viewOnly, viewOnly, viewOnly}));
    EXPECT_EQ(table().count(), 3);
}

// The status bar names what the tables show; a notice goes when the selection moves elsewhere,
// not when the same selection is read again.
TEST_F(YearGridTest, TheStatusBarSaysWhatIsShownAndNoticesGoWithTheirSelection) {
    auto *shown = child<QLabel>("statusShown");
    const QString whole =
        QStringLiteral("Вся организация — только просмотр; чтобы вводить данные, выберите объект");
    EXPECT_EQ(shown->text(), whole);
    struct Step {
        const char *what;
        std::function<void()> act;
        QString shown;
        bool noticeKept;
    };
    const Step steps[] = {
        {"an object", [&] { sel().setObject(3); }, QStringLiteral("Объект: Цех 1"), false},
        {"the same object again", [&] { sel().setObject(3); }, QStringLiteral("Объект: Цех 1"), true},
        {"the organization read again", [&] { sel().reloadOrg(); }, QStringLiteral("Объект: Цех 1"), true},
        {"another object", [&] { sel().setObject(4); }, QStringLiteral("Объект: Цех 2"), false},
        {"another quarter", [&] { sel().setQuarter(2); }, QStringLiteral("Объект: Цех 2"), false},
        {"the whole organization", [&] { sel().setObject(0); }, whole, false},
        {"no year", [&] { sel().forgetYear(); }, QString(), false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        sel().postNotice(QStringLiteral("Данные организации изменены"));
        s.act();
        EXPECT_EQ(shown->text(), s.shown);
        EXPECT_EQ(mf().statusText(),
                  s.noticeKept ? QStringLiteral("Данные организации изменены") : QString());
    }
}

TEST_F(YearGridTest, ObjectViewPaintsImpossibleValuesRed) {
    sel().setObject(3);
    EXPECT_FALSE(child<DataGrid>("DBGridEh2TP")->isReadOnly());
    EXPECT_TRUE(button("sRB_exportToXML")->isEnabled());
    EXPECT_EQ(table().count(), 2);
    const int waste = rowOf(QStringLiteral("Мусор")), undetermined = rowOf(QStringLiteral("Отходы"));
    const QColor red(255, 128, 128), lightRed(255, 153, 153);
    EXPECT_EQ(grid().cellBackground(undetermined, kClass, false), red);
    EXPECT_FALSE(grid().cellBackground(waste, kClass, false).isValid());
    EXPECT_EQ(grid().cellBackground(waste, kFirstGraph + 3, false), red);      // import 5 above total 3
    EXPECT_EQ(grid().cellBackground(waste, kFirstGraph + 14, true), lightRed); // 1234.5 + 3 - 2000 < 0
    EXPECT_EQ(grid().cellBackground(waste, kFirstGraph + 6, false), QColor()); // graph 7 = 2000, fine
    EXPECT_FALSE(grid().cellBackground(undetermined, kFirstGraph + 14, false).isValid());
    // Totals of this object only; class 0 only in the last row.
    EXPECT_EQ(footer(2, 3), QStringLiteral("1\u00A0234,500"));
    EXPECT_EQ(footer(2, 5), QStringLiteral("1\u00A0241,500"));
    EXPECT_EQ(footer(2, 2), QStringLiteral("0,000"));
    EXPECT_EQ(child<DataGrid>("DBGridEh2TP")->footerText(kName, 5), QStringLiteral("ВСЕГО"));
    // The grid lets the class be chosen by hand only for a code ending in 0; quantities are typed,
    // computed graphs are not.
    EXPECT_TRUE(editable(undetermined, kClass));
    EXPECT_FALSE(editable(waste, kClass));
    EXPECT_TRUE(editable(waste, kFirstGraph));
    EXPECT_FALSE(editable(waste, kFirstGraph + 6));
    EXPECT_FALSE(editable(waste, kName));
}

TEST_F(YearGridTest, StoringARowRefreshesTheTotals) {
    sel().setObject(3);
    const int row = rowOf(QStringLiteral("Отходы"));
    WasteRow changed = table().row(row);
    changed.dangerClass = 4;
    changed.graphs.set(1, 0.0625);
    ASSERT_TRUE(table().store(row, changed).isStored());
    EXPECT_EQ(footer(2, 3), QStringLiteral("1\u00A0234,562")); // 1234.5 + 0.062
    EXPECT_EQ(grid().cellBackground(rowOf(QStringLiteral("Отходы")), kClass, false), QColor());
}

// The footers add up the rows the view shows: a row another workstation added since the view
// was read stays out of them, as it stays out of the rows, until the view is read again.
TEST_F(YearGridTest, FootersAfterAStoreAddUpTheRowsShown) {
    sel().setObject(3);
    execSql(data(),
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                           "GARBAGEFORPERIOD) values (1, 7, 3, 'Чужое', '40000000001', 4, 100)"));
    const int row = rowOf(QStringLiteral("Мусор"));
    WasteRow changed = table().row(row);
    changed.graphs.set(1, 1000.0);
    ASSERT_TRUE(table().store(row, changed).isStored());
    EXPECT_EQ(footer(2, 3), QStringLiteral("1\u00A0000,000"));
    EXPECT_EQ(footer(2, 5), QStringLiteral("1\u00A0007,000"));
    sel().setObject(3);
    EXPECT_EQ(footer(2, 3), QStringLiteral("1\u00A0100,000"));
}

TEST_F(YearGridTest, DeleteAndClearAskFirst) {
    sel().setObject(3);
    dataGrid()->setCurrentCell(rowOf(QStringLiteral("Отходы")), kFirstGraph);
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    press("b_delGarbage");
    EXPECT_EQ(table().count(), 2);
    press("b_delGarbage");
    EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Удалить вещество?"));
    EXPECT_EQ(table().count(), 1);
    EXPECT_EQ(count("select count(*) from \"2TP\" where NAME = 'Отходы'"), 0);
    EXPECT_EQ(footer(2, 5), QStringLiteral("1\u00A0234,500"));

    t.boxes.answers = {QMessageBox::Ok};
    press("sSB_clearTable");
    EXPECT_EQ(t.boxes.shown.last().text, QStringLiteral("Очистить таблицу за текущий отчетный период?"));
    EXPECT_EQ(count("select count(*) from \"2TP\""), 0); // every object of the year
    EXPECT_EQ(footer(2, 5), QStringLiteral("0,000"));
    // Enter on any of these questions deletes nothing.
    for (const ShownBox &box : t.boxes.shown)
        EXPECT_EQ(box.defaultButton, QMessageBox::Cancel) << box.text.toStdString();
}

TEST_F(YearGridTest, AddingNeedsAnObjectInTheYear) {
    execSql(data(), QStringLiteral("delete from OBJECTS"));
    sel().loadYear(sel().yearId());
    t.boxes.answers = {QMessageBox::Ok};
    press("b_addGarbage");
    EXPECT_EQ(t.boxes.texts(), QStringList{QStringLiteral("Перед вводом веществ необходимо создать объект с "
                                                          "помощью менеджера объектов.")});
}

TEST_F(YearGridTest, PickingAnObjectChoosesTheView) {
    ObjectPicker atStart(databases(), QStringLiteral("ООО Север"), 7, 0);
    ASSERT_NE(atStart.objectTree->currentItem(), nullptr);
    EXPECT_EQ(objecttree::dataOf(atStart.objectTree->currentItem()).kind, objecttree::kRoot);
    EXPECT_EQ(atStart.objectTree->topLevelItem(0)->childCount(), 2);
    atStart.objectTree->setCurrentItem(objecttree::find(atStart.objectTree, objecttree::kObject, 4));
    atStart.acceptChoice();
    EXPECT_EQ(atStart.result.kind, objecttree::kObject);
    EXPECT_EQ(atStart.result.key, 4);

    ObjectPicker inObject(databases(), QStringLiteral("ООО Север"), 7, 4);
    EXPECT_EQ(objecttree::dataOf(inObject.objectTree->currentItem()).key, 4);
    ObjectPicker gone(databases(), QStringLiteral("ООО Север"), 7, 99); // the shown object was deleted
    EXPECT_TRUE(gone.objectTree->selectedItems().isEmpty());
    gone.acceptChoice();
    EXPECT_EQ(gone.result.kind, objecttree::kRoot);
    EXPECT_EQ(gone.result.key, 7);

    QTimer::singleShot(0, [] {
        auto *p = qobject_cast<ObjectPicker *>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        p->objectTree->setCurrentItem(objecttree::find(p->objectTree, objecttree::kObject, 3));
        p->acceptChoice();
    });
    press("sB_pickObjects");
    EXPECT_EQ(sel().objectId(), 3);
    EXPECT_EQ(table().count(), 2);
    QTimer::singleShot(0, [] {
        auto *p = qobject_cast<ObjectPicker *>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        p->objectTree->setCurrentItem(p->objectTree->topLevelItem(0));
        p->acceptChoice();
    });
    press("sB_pickObjects");
    EXPECT_EQ(sel().objectId(), 0);
    EXPECT_TRUE(child<DataGrid>("DBGridEh2TP")->isReadOnly());
    EXPECT_FALSE(button("sRB_exportToXML")->isEnabled());
}

TEST_F(YearGridTest, MovedRowLeavesTheViewWithItsQuantities) {
    sel().setObject(3);
    const int row = rowOf(QStringLiteral("Мусор"));
    const int key = table().row(row).id;
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TransferWasteDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(objecttree::dataOf(d->objectTree->currentItem()).key, 3); // its own object
        d->objectTree->setCurrentItem(d->objectTree->topLevelItem(0));
        EXPECT_FALSE(d->acceptButton->isEnabled()); // the root is no object
        d->objectTree->setCurrentItem(objecttree::find(d->objectTree, objecttree::kObject, 4));
        EXPECT_TRUE(d->acceptButton->isEnabled());
        d->acceptChoice();
    });
    grid().transferWaste(row);
    EXPECT_EQ(table().count(), 1);
    EXPECT_EQ(rowOf(QStringLiteral("Мусор")), -1);
    EXPECT_EQ(count(QStringLiteral("select ID_OBJECT from \"2TP\" where \"_ID_2TP\" = %1").arg(key)), 4);
    EXPECT_DOUBLE_EQ(
        selectValue(data(),
                    QStringLiteral("select GARBAGEFORPERIOD from \"2TP\" where \"_ID_2TP\" = %1").arg(key))
            .toDouble(),
        1234.5);

    sel().setObject(0);
    EXPECT_TRUE(modalsDuring([&] { grid().transferWaste(0); }).isEmpty()); // the view is read-only
}

TEST_F(YearGridTest, ClassGroupRowsCountTheirRows) {
    GroupingProxy *groups = child<DataGrid>("DBGridEh2TP")->groupingProxy();
    ASSERT_NE(groups, nullptr);
    QStringList texts;
    for (int r = 0; r < groups->rowCount(); ++r)
        if (groups->isGroupRow(r)) texts << groups->index(r, 0).data(GroupingProxy::GroupTextRole).toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Класс опасности: 4 [1]")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Цех 1")));
}

TEST_F(YearGridTest, FailedStoresEndInTheErrorBoxAndNothingEscapes) {
    // The database refuses every change to a yearly row.
    execSql(data(), QStringLiteral("create exception REFUSED 'отказано'"));
    execSql(data(), QStringLiteral("create trigger REFUSE_2TP for \"2TP\" before update or delete as "
                                   "begin exception REFUSED; end"));
    sel().setObject(3);
    QAbstractItemModel &model = table();
    const int column = table().graphColumn(1);
    const int edited = rowOf(QStringLiteral("Мусор"));

    // Typed into a row: the store fails inside the view, which says why; the row keeps its value.
    t.boxes.answers = {QMessageBox::Ok};
    EXPECT_FALSE(model.setData(model.index(edited, column), 5.0));
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(QStringLiteral("Ошибка базы данных: ")));
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QStringLiteral("отказано")));
    EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_DOUBLE_EQ(table().row(edited).graphs.value(1), 1234.5);

    // A command whose statement fails: the same box, and the rows stay.
    t.boxes.shown.clear();
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok}; // the question, then the error
    press("sSB_clearTable");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[1].text.startsWith(QStringLiteral("Ошибка базы данных: ")));
    EXPECT_EQ(count("select count(*) from \"2TP\""), 3);
}

// Another workstation changed the row after this one read it: what was typed here is not stored,
// the user is told so as a conflict, and the row shows the other's value.
TEST_F(YearGridTest, ARowChangedElsewhereIsToldAndShowsTheStoredValues) {
    sel().setObject(3);
    const int row = rowOf(QStringLiteral("Мусор"));
    execSql(data(), QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = 9 where NAME = 'Мусор'"));
    QAbstractItemModel &model = table();
    t.boxes.answers = {QMessageBox::Ok};
    EXPECT_FALSE(model.setData(model.index(row, table().graphColumn(1)), 5.0));
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(QStringLiteral("Запись изменена другим пользователем.")));
    EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Warning);
    EXPECT_DOUBLE_EQ(table().row(row).graphs.value(1), 9.0);
    EXPECT_EQ(footer(2, 3), QStringLiteral("9,000")); // the totals follow what is stored
}

// Quantities typed into a cell as a user types them: the editor's text goes through the grid to
// the table and the database, and the totals follow.
TEST_F(YearGridTest, TypedQuantitiesReachTheDatabaseAndTheTotals) {
    sel().setObject(3);
    mf().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf()));
    DataGrid *g = child<DataGrid>("DBGridEh2TP");
    QTableView *view = g->tableView();
    const QString stored = QStringLiteral("select GARBAGEONSTARTPERIOD from \"2TP\" where NAME = 'Мусор'");
    const struct {
        const char *way;
        QString typed;
        double value; // in the database afterwards
        const char *total;
    } cases[] = {
        {"a comma", QStringLiteral("12,5"), 12.5, "12,500"},
        {"a point", QStringLiteral("3.75"), 3.75, "3,750"},
        {"blanks between digit groups", QStringLiteral("1 234,5678"), 1234.568, "1\u00A0234,568"},
        {"a number no sum can hold is refused", QStringLiteral("9").repeated(400), 1234.568,
         "1\u00A0234,568"},
        {"nothing is 0", QString(), 0.0, "0,000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        g->setFocus();
        g->setCurrentCell(rowOf(QStringLiteral("Мусор")), kFirstGraph);
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QTest::keyClick(view, Qt::Key_Return); // Enter once more, out of the editor: stored once
        EXPECT_DOUBLE_EQ(selectValue(data(), stored).toDouble(), c.value);
        EXPECT_EQ(footer(1, 3).toStdString(), c.total); // class IV
        EXPECT_EQ(footer(1, 5).toStdString(), c.total);
    }
}

// Enter in a quantity editor stores the row at once: the computed graphs, the database and the
// totals follow without leaving the cell.
TEST_F(YearGridTest, EnterInAQuantityEditorStoresTheRowAndTheComputedGraphsFollow) {
    sel().setObject(3);
    mf().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf()));
    DataGrid *g = child<DataGrid>("DBGridEh2TP");
    const int waste = rowOf(QStringLiteral("Мусор")); // 2: 1234.5, 3: 3, 8: 2000
    const struct {
        int typedGraph;
        QString typed;
        int computedGraph;
        double computed;
        const char *footerClassIV;
    } cases[] = {
        {9, QStringLiteral("10"), 7, 2010, "2\u00A0010,000"},          // 8 + 9 + 10 + 11
        {13, QStringLiteral("4,5"), 12, 4.5, "4,500"},                 // 13 + 14
        {1, QStringLiteral("1000"), 15, 227.5, "227,500"},             // 1 + 2 + 3 − 5 − 6 − 7 − 14
        {11, QStringLiteral("0,0625"), 7, 2010.062, "2\u00A0010,062"}, // typed to three places first
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typedGraph);
        g->setFocus();
        g->setCurrentCell(waste, kFirstGraph + c.typedGraph - 1);
        QTest::keyClick(g->tableView(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(g->currentColumn(), kFirstGraph + c.typedGraph - 1); // Enter does not move on
        const QString field = wasteform::standard().columns()[c.computedGraph - 1];
        EXPECT_DOUBLE_EQ(table().row(waste).graphs.value(c.computedGraph - 1), c.computed);
        EXPECT_DOUBLE_EQ(
            selectValue(data(), QStringLiteral("select %1 from \"2TP\" where NAME = 'Мусор'").arg(field))
                .toDouble(),
            c.computed);
        EXPECT_EQ(footer(c.computedGraph, 3).toStdString(), QString::fromUtf8(c.footerClassIV).toStdString());
    }
}

// Tab and Shift+Tab step over the computed graphs; a key typed where nothing can be typed says why.
TEST_F(YearGridTest, TabSkipsComputedGraphsAndReadOnlyCellsSayWhyTheyTakeNoKey) {
    sel().setObject(3);
    mf().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf()));
    DataGrid *g = child<DataGrid>("DBGridEh2TP");
    const int waste = rowOf(QStringLiteral("Мусор"));
    const struct {
        int from;
        Qt::Key key;
        int to;
    } steps[] = {
        {6, Qt::Key_Tab, 8}, {8, Qt::Key_Backtab, 6}, {11, Qt::Key_Tab, 13}, {13, Qt::Key_Backtab, 11}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.from);
        g->setFocus();
        g->setCurrentCell(waste, kFirstGraph + s.from - 1);
        QTest::keyClick(g->tableView(), Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit *>(editor), nullptr);
        QTest::keyClick(editor, s.key);
        EXPECT_EQ(g->currentColumn(), kFirstGraph + s.to - 1);
        EXPECT_EQ(g->currentSourceRow(), waste);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }

    const struct {
        int column;
        QString note;
    } refusals[] = {
        {kFirstGraph + 6, QStringLiteral("Графа 7 вычисляется по другим графам и не вводится.")},
        {kFirstGraph + 14, QStringLiteral("Графа 15 вычисляется по другим графам и не вводится.")},
        {kName, QStringLiteral("Отход выбирается из каталога: нажмите Enter или дважды щелкните ячейку.")},
        {kClass, QStringLiteral("Класс опасности этого отхода задан его кодом по каталогу и не меняется.")},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.column);
        g->setFocus();
        g->setCurrentCell(waste, r.column);
        QTest::keyClicks(g->tableView(), QStringLiteral("5"));
        EXPECT_EQ(mf().statusText(), r.note);
    }
}

// Insert and Ctrl+Delete in the grid run "Добавить отход" and "Удалить отход".
TEST_F(YearGridTest, RowsAreAddedAndDeletedFromTheKeyboard) {
    const QString viewOnly = QStringLiteral("В режиме «по организации» информация представлена только для "
                                            "просмотра. Для ввода данных выберите объект.");
    mf().show();
    QTableView *view = dataGrid()->tableView();

    // The whole organization: both keys say why not, nothing opens, nothing goes.
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    EXPECT_TRUE(modalsDuring([&] {
                    QTest::keyClick(view, Qt::Key_Insert);
                    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
                }).isEmpty());
    EXPECT_EQ(t.boxes.texts(), (QStringList{viewOnly, viewOnly}));
    EXPECT_EQ(table().count(), 3);

    sel().setObject(3);
    t.boxes.shown.clear();
    QList<CatalogueDialog::Mode> modes;
    const QList<QWidget *> opened = modalsDuring([&] { QTest::keyClick(view, Qt::Key_Insert); },
                                                 [&](QWidget *modal) {
                                                     if (auto *p = qobject_cast<CatalogueDialog *>(modal))
                                                         modes << p->mode();
                                                 });
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(modes, QList<CatalogueDialog::Mode>{CatalogueDialog::Mode::Add});

    // Delete alone is no command; Ctrl+Delete asks first.
    dataGrid()->setCurrentCell(rowOf(QStringLiteral("Отходы")), kFirstGraph);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(t.boxes.shown.isEmpty());
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(table().count(), 2);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(t.boxes.texts(), (QStringList{"Удалить вещество?", "Удалить вещество?"}));
    EXPECT_EQ(rowOf(QStringLiteral("Отходы")), -1);
    EXPECT_EQ(count("select count(*) from \"2TP\" where NAME = 'Отходы'"), 0);
}

// Enter or a double-click on the name or the code opens the catalogue to replace that row's waste;
// other cells and the space below the last row open nothing.
TEST_F(YearGridTest, NameOrCodeCellsOpenTheCatalogueToReplaceTheirRow) {
    sel().setObject(3);
    mf().show();
    QTableView *view = dataGrid()->tableView();
    const int waste = rowOf(QStringLiteral("Мусор")), other = rowOf(QStringLiteral("Отходы"));
    const struct {
        const char *way;
        int row, column;
        bool enter;
        bool opens;
    } cases[] = {
        {"Enter on the name", waste, kName, true, true},
        {"Enter on the code", other, kName + 1, true, true},
        {"double-click on the name", other, kName, false, true},
        {"double-click on the code", waste, kName + 1, false, true},
        {"Enter on a quantity", waste, kFirstGraph, true, false},
        {"double-click on the class", waste, kClass, false, false},
        {"double-click below the last row", -1, kName, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        if (c.row >= 0) dataGrid()->setCurrentCell(c.row, c.column);
        int replacedRow = -2;
        QList<CatalogueDialog::Mode> modes;
        const QList<QWidget *> opened = modalsDuring(
            [&] {
                if (c.enter)
                    QTest::keyClick(view, Qt::Key_Return);
                else
                    grid().replaceWasteAt(c.row, c.column);
            },
            [&](QWidget *modal) {
                if (auto *p = qobject_cast<CatalogueDialog *>(modal)) modes << p->mode();
                if (auto *p = qobject_cast<CatalogueDialog *>(modal)) replacedRow = p->row();
            });
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(modes, QList<CatalogueDialog::Mode>{CatalogueDialog::Mode::Replace});
            EXPECT_EQ(replacedRow, c.row);
        }
    }
}

// Groups appear with the first row of an empty view, not only when it is opened again.
TEST_F(YearGridTest, TheFirstRowOfAnEmptyViewIsGrouped) {
    execSql(data(), QStringLiteral("delete from \"2TP\" where ID_OBJECT = 4"));
    sel().setObject(4);
    ASSERT_TRUE(table().isEmpty());
    EXPECT_FALSE(dataGrid()->isGroupingActive());

    // as the catalogue picker adds a row
    ASSERT_TRUE(
        table()
            .putChoice({QStringLiteral("Шины"), QStringLiteral("92111001504"), 4}, -1, false, {1, 7, 4})
            .isStored());
    EXPECT_TRUE(dataGrid()->isGroupingActive());
    GroupingProxy *groups = dataGrid()->groupingProxy();
    QStringList texts;
    for (int r = 0; r < groups->rowCount(); ++r)
        if (groups->isGroupRow(r)) texts << groups->index(r, 0).data(GroupingProxy::GroupTextRole).toString();
    EXPECT_EQ(texts, (QStringList{"Цех 2", "Класс опасности: 4 [1]"}));
}

// The burial objects of the year: typed, stored on leaving a field, the count of objects not
// meeting the requirements marked when it exceeds the count of all.
TEST_F(YearGridTest, BurialFiguresAreStoredAndAnExcessIsMarked) {
    mf().show();
    auto *all = field("DBNumberEditEhNumber");
    auto *notStd = field("DBNumberEditEhNumberNotStandart");
    auto *area = field("DBNumberEditEhAreaOfBurial");
    EXPECT_EQ(notStd->toolTip(),
              QStringLiteral("Количество эксплуатируемых респондентом объектов захоронения "
                             "отходов,<br>не отвечающих установленным требованиям"));
    EXPECT_TRUE(Qt::mightBeRichText(notStd->toolTip())); // the break is shown as a break

    const struct {
        const char *allText, *notStdText;
        bool marked;
    } cases[] = {
        {"2", "3", true},
        {"2", "2", false},
        {"5", "", false},
        {"", "1", true}, // no objects at all, yet one below the requirements
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.allText) + " / " + c.notStdText);
        for (auto [edit, text] : {std::pair{all, c.allText}, std::pair{notStd, c.notStdText}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromUtf8(text));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        EXPECT_EQ(notStd->property("exceeds").toBool(), c.marked);
    }
    area->setFocus();
    QTest::keyClicks(area, QStringLiteral("12,5"));
    QTest::keyClick(area, Qt::Key_Return);
    auto stored = [this](const char *column) {
        return selectValue(
            data(), QStringLiteral("select %1 from Years where \"_ID_YEAR\" = 7").arg(QLatin1String(column)));
    };
    EXPECT_TRUE(stored("NUMBEROFBURIALOBJECTS").isNull()); // cleared is stored as empty
    EXPECT_EQ(stored("NUMBEROFBURIALOBJECTSNOTSTD").toInt(), 1);
    EXPECT_DOUBLE_EQ(stored("AREAOFBURIALOBJETS").toDouble(), 12.5);
}

// Another workstation stores a burial figure while this one shows the year: a figure typed here is
// stored alone, and one both changed is named instead of overwritten.
TEST_F(YearGridTest, BurialFiguresStoreOnlyWhatWasTypedHere) {
    mf().show();
    auto *all = field("DBNumberEditEhNumber");
    auto stored = [this](const char *column) {
        return selectValue(
            data(), QStringLiteral("select %1 from Years where \"_ID_YEAR\" = 7").arg(QLatin1String(column)));
    };
    const auto type = [](QLineEdit *edit, const char *text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    execSql(data(), QStringLiteral("update Years set AREAOFBURIALOBJETS = 3.5, NUMBEROFBURIALOBJECTS = 1 "
                                   "where \"_ID_YEAR\" = 7"));
    type(field("DBNumberEditEhNumberNotStandart"), "2");
    EXPECT_EQ(stored("NUMBEROFBURIALOBJECTSNOTSTD").toInt(), 2);
    EXPECT_DOUBLE_EQ(stored("AREAOFBURIALOBJETS").toDouble(), 3.5); // the other's, not the empty shown here
    EXPECT_EQ(stored("NUMBEROFBURIALOBJECTS").toInt(), 1);

    t.boxes.answers = {QMessageBox::Ok};
    type(all, "4");
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QStringLiteral("Количество объектов: 1")))
        << t.boxes.shown[0].text.toStdString();
    EXPECT_EQ(stored("NUMBEROFBURIALOBJECTS").toInt(), 1);
    EXPECT_EQ(all->text(), QStringLiteral("4")); // what the user typed stays on screen
}

// Another workstation's work shows up on F5 (rows added, a row changed), the current row stays;
// what it deleted under the selection is said on the next command instead of being worked on.
TEST_F(YearGridTest, RefreshShowsOthersWorkAndADeletedYearIsSaidOnTheNextCommand) {
    sel().setObject(3);
    dataGrid()->setCurrentCell(rowOf(QStringLiteral("Отходы")), kFirstGraph);
    const int current = table().row(rowOf(QStringLiteral("Отходы"))).id;
    // What the other workstation stores.
    execSql(data(),
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS) "
                           "values (1, 7, 3, 'Ветошь', '91920401603', 3)"));
    execSql(data(), QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = 9 where NAME = 'Отходы'"));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_TRUE(grid().handleKey(&f5));
    EXPECT_EQ(table().count(), 3);
    EXPECT_GE(rowOf(QStringLiteral("Ветошь")), 0);
    ASSERT_GE(dataGrid()->currentSourceRow(), 0);
    EXPECT_EQ(table().row(dataGrid()->currentSourceRow()).id, current);
    EXPECT_EQ(table().row(dataGrid()->currentSourceRow()).graphs.value(1), 9.0);

    execSql(data(), QStringLiteral("delete from \"2TP\" where ID_YEAR = 7"));
    execSql(data(), QStringLiteral("delete from OBJECTS where ID_YEAR = 7"));
    execSql(data(), QStringLiteral("delete from Years where \"_ID_YEAR\" = 7"));
    t.boxes.answers = {QMessageBox::Ok};
    press("b_addGarbage");
    EXPECT_EQ(t.boxes.texts(), QStringList{QStringLiteral("Отчетный год удален другим пользователем.")});
    EXPECT_FALSE(sel().hasYear());
    EXPECT_TRUE(sel().hasOrg());
    EXPECT_FALSE(table().isOpen());
}

// Reading again after a change stored elsewhere (on a server, at another workstation's event):
// only what differs changes, row by row, and the cursor stays. Embedded, nothing is listened to.
TEST_F(YearGridTest, ReadingAgainShowsOnlyWhatDiffersAndKeepsTheCursor) {
    EXPECT_TRUE(sel().liveChanges().subscribed().isEmpty());
    sel().setObject(3);
    DataGrid *g = grid().grid();
    g->setCurrentCell(rowOf(QStringLiteral("Отходы")), kFirstGraph);
    const int cursorId = table().row(rowOf(QStringLiteral("Отходы"))).id;
    QSignalSpy resets(&table(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&table(), &QAbstractItemModel::dataChanged);

    execSql(data(), QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = 42 where NAME = 'Мусор'"));
    execSql(data(),
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS) "
                           "values (1, 7, 3, 'Ветошь', '40000000000', 4)"));
    execSql(data(),
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, DANGERCLASS) values "
                           "(1, 7, 4, 'Чужой объект', 4)"));
    table().readAgain();
    ASSERT_EQ(table().count(), 3);
    EXPECT_EQ(table().row(rowOf(QStringLiteral("Мусор"))).graphs.value(1), 42);
    EXPECT_GE(rowOf(QStringLiteral("Ветошь")), 0);
    EXPECT_EQ(changed.count(), 1) << "only the changed row";
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(table().row(g->currentSourceRow()).id, cursorId);

    execSql(data(), QStringLiteral("delete from \"2TP\" where NAME = 'Мусор'"));
    table().readAgain();
    EXPECT_EQ(table().count(), 2);
    EXPECT_EQ(rowOf(QStringLiteral("Мусор")), -1);
    EXPECT_EQ(table().row(g->currentSourceRow()).id, cursorId);

    // Nothing changed since: reading again (a workstation's own echo) touches nothing.
    changed.clear();
    table().readAgain();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(resets.count(), 0);
}
