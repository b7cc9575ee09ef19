// The quarterly table in the main window: its totals, adding through the catalogue, storing,
// deleting and clearing a quarter, and the window of the quarter's objects of negative impact.
#include "BalanceRules.h"
#include "DataGrid.h"
#include "QuarterTable.h"
#include "support/AppFixture.h"
#include "support/QtWarnings.h"
#include "tables/ImpactObjectsDialog.h"
#include "tables/QuarterCatalogueDialog.h"
#include "tables/QuarterGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace balance;

namespace {
const QString kBark = QStringLiteral("30510001214");  // class 4
const QString kLamps = QStringLiteral("47110101521"); // class 1

// Columns of the quarterly grid.
constexpr int kName = 5, kClass = 7, kFirstGraph = 8;

// Builds the insert for one quarterly row of organisation 1 and year 7. The last argument fills
// GARBAGEFORPERIOD, which the grid shows as graph 2, so the footer checks below add up these
// values. For example, quarter 1 class 4 is 0.125 + 0.25.
QString row(int quarter, int objectNV, const char *name, const char *code, int dangerClass, double graph2) {
    return QStringLiteral("insert into \"2TP_QUARTERS\" (ID_ORG, ID_YEAR, QUARTER, ID_OBJECTNV, NAME, FKKO, "
                          "DANGERCLASS, GARBAGEFORPERIOD) values (1, 7, %1, %2, '%3', '%4', %5, %6)")
        .arg(quarter)
        .arg(objectNV)
        .arg(QString::fromUtf8(name), QString::fromUtf8(code))
        .arg(dangerClass)
        .arg(graph2);
}

// Seeds three objects of negative impact: 20 and 21 in quarter 1, and 22 in quarter 2, which
// shares ID_NV 20 with object 20. It also seeds four quarter-1 rows and one quarter-2 row. The
// generator is set past the seeded keys so that objects made by the window get fresh keys.
class QuarterGridTest : public AppFixture {
protected:
    FailOnQtWarnings noWarnings;
    void SetUp() override {
        AppFixture::SetUp();
        connectDatabases({
            "insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'ООО Север', 'Север')",
            "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)",
            "set generator GEN_ID_OBJECTNV to 100",
            "insert into ObjectsNV (\"_ID_OBJECTNV\", NAMENV, ID_NV, ID_YEAR, QUARTER, NAME, ADDRESS) "
            "values (20, 'Котельная', 20, 7, 1, 'Котельная', 'ул. Мира, 1')",
            "insert into ObjectsNV (\"_ID_OBJECTNV\", NAMENV, ID_NV, ID_YEAR, QUARTER, NAME, ADDRESS) "
            "values (21, 'Склад', 21, 7, 1, 'Склад', NULL)",
            "insert into ObjectsNV (\"_ID_OBJECTNV\", NAMENV, ID_NV, ID_YEAR, QUARTER, NAME) "
            "values (22, 'Котельная', 20, 7, 2, 'Котельная')",
            row(1, 20, "Кора", "30510001214", 4, 0.125),
            row(1, 21, "Опилки", "30531101434", 4, 0.25),
            row(1, 21, "Шины", "92111001503", 3, 1),
            row(1, 0, "Смесь", "40000000000", 0, 7),
            row(2, 22, "Кора", "30510001214", 4, 5),
        });
        // The organisation is chosen only after the data is in, so the main window opens on
        // quarter 1 with all four rows loaded.
        manager().chooseOrg();
    }
    QuarterGrid &grid() { return mf().quarterGrid(); }
    QuarterTable &table() { return sel().quarterTable(); }
    DataGrid *dataGrid() { return child<DataGrid>("DBGridEh2TPQuarters"); }
    // Maps a graph number to its grid column. For example, graph 2 is column 8 + 2 − 1 = 9. A
    // footer row is the danger class minus one, and row 5 holds the total.
    QString footer(int graph, int footerRow) {
        return dataGrid()->footerText(kFirstGraph + graph - 1, footerRow);
    }
    // Returns the first row in table order with that name, or −1. After a duplicate is added, the
    // older row of the two may be the one found.
    int rowOf(const QString &name) {
        for (int r = 0; r < table().count(); ++r)
            if (table().row(r).name == name) return r;
        return -1;
    }
    // The name of the row's object of negative impact as the grid groups by it.
    QString objectName(int row) { return table().index(row, table().objectNameColumn()).data().toString(); }
    // Counts straight from the database, not from the table, so the checks see what was stored.
    int quarterRows(int quarter) {
        return count(
            QStringLiteral("select count(*) from \"2TP_QUARTERS\" where ID_YEAR = 7 and QUARTER = %1")
                .arg(quarter));
    }
    int impactobjects(int quarter) {
        return count(
            QStringLiteral("select count(*) from ObjectsNV where ID_YEAR = 7 and QUARTER = %1").arg(quarter));
    }
    // The catalogue picker chooses `code` when a command shows it.
    void pickerChooses(const QString &code) {
        // Replaces the modal picker, so a command that shows the catalogue fills in the filter and
        // takes its first match. The code is captured by value because the lambda outlives this
        // call. The ASSERT inside it ends only the lambda, not the test.
        grid().runPicker = [code](QuarterCatalogueDialog &form) {
            form.prepare();
            form.codeFilter->setText(code);
            ASSERT_GE(form.catalogueGrid->model()->rowCount(), 1);
            form.catalogueGrid->setCurrentIndex(form.catalogueGrid->model()->index(0, 0));
            form.addChosenWaste();
        };
    }
    // Reads the first matching row only and returns an empty map if nothing matches. Field names
    // are upper-cased so that lookups such as r["FKKO"] work whatever case the driver reports.
    QVariantMap stored(const QString &where) {
        QSqlQuery q = selectSql(data(), QStringLiteral("select * from \"2TP_QUARTERS\" where ") + where);
        QVariantMap map;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                map[q.record().fieldName(i).toUpper()] = q.value(i);
        return map;
    }
};
} // namespace

TEST_F(QuarterGridTest, FootersTotalTheCurrentQuarterByClassAndFollowTheSwitch) {
    ASSERT_EQ(sel().quarter(), 1);
    ASSERT_EQ(table().count(), 4);
    // Footer row 3 is class 4. Row 2 is class 3 and holds only Шины's 1. Row 0 is class 1, which
    // no row has, so it shows 0 rather than blank.
    EXPECT_EQ(footer(2, 3), QStringLiteral("0,375")); // class IV: 0.125 + 0.25, not filled up to 0,375000
    EXPECT_EQ(footer(2, 2), QStringLiteral("1"));
    EXPECT_EQ(footer(2, 0), QStringLiteral("0"));
    // The total is 0.125 + 0.25 + 1 + 7. Смесь, of class 0, has no class row of its own.
    EXPECT_EQ(footer(2, 5), QStringLiteral("8,375")); // class 0 counts only in the total
    EXPECT_EQ(dataGrid()->footerText(kName, 5), QStringLiteral("ВСЕГО"));
    // Rows show the name of their object of negative impact, and none without one.
    EXPECT_EQ(objectName(rowOf(QStringLiteral("Шины"))), QStringLiteral("Склад"));
    // Смесь points at object 0, and no object has that key, so the name is null.
    EXPECT_TRUE(objectName(rowOf(QStringLiteral("Смесь"))).isNull());

    // The quarter buttons reload the table and the footers. Quarter 2 holds only Кора of object
    // 22, and quarter 3 holds nothing, where the total shows 0.
    button("sSB_Q2")->click();
    ASSERT_EQ(table().count(), 1);
    EXPECT_EQ(objectName(0), QStringLiteral("Котельная"));
    EXPECT_EQ(footer(2, 3), QStringLiteral("5"));
    EXPECT_EQ(footer(2, 5), QStringLiteral("5"));
    button("sSB_Q3")->click();
    EXPECT_EQ(table().count(), 0);
    EXPECT_EQ(footer(2, 5), QStringLiteral("0"));
    button("sSB_Q1")->click();
    EXPECT_EQ(table().count(), 4);
    EXPECT_EQ(footer(2, 3), QStringLiteral("0,375"));
}

// graphs.set takes a zero-based index, so 7, 8 and 13 are graphs 8, 9 and 14. Graph 7 is then
// 0.0004 + 0.0003, and graph 15 is 0.125 − 0.0007 − 0.1 = 0.0243.
TEST_F(QuarterGridTest, StoredRowsKeepTheirEntriesAndGetGraphs7_12And15) {
    const int bark = rowOf(QStringLiteral("Кора"));
    WasteRow changed = table().row(bark);
    changed.graphs.set(7, 0.0004);
    changed.graphs.set(8, 0.0003);
    changed.graphs.set(13, 0.1);
    ASSERT_TRUE(table().store(bark, changed).isStored());
    const QVariantMap r = stored(QStringLiteral("NAME = 'Кора' and QUARTER = 1"));
    // The yearly table would store 0 in this column; the quarterly table keeps the typed value.
    EXPECT_DOUBLE_EQ(r["GARBAGETOOTHERORGTOUSING"].toDouble(), 0.0004); // the yearly table would keep 0
    EXPECT_DOUBLE_EQ(r["GARBAGETOOTHERORGTOTAL"].toDouble(), 0.0007);
    EXPECT_DOUBLE_EQ(r["GARBAGEONOWNOBJECTSTOTAL"].toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(r["GARBAGEONENDPERIOD"].toDouble(), 0.0243); // 0.125 − 0.0007 − 0.1
    // Кора is the only class-4 row with graph 7, so the footer equals its 0.0007.
    EXPECT_EQ(footer(7, 3), QStringLiteral("0,0007"));
    // The other class IV row was written without the table and has no graph 15: opening a quarter
    // computes nothing.
    EXPECT_EQ(footer(15, 3), QStringLiteral("0,0243"));
    // Graph 1 and the computed graphs are not typed into; the class only for a code ending in 0.
    for (int graph : {1, 7, 12, 15})
        EXPECT_FALSE(dataGrid()->viewIndex(0, kFirstGraph + graph - 1).flags().testFlag(Qt::ItemIsEditable))
            << graph;
    // Кора's code ends in 4, so its class comes from the code and the cell is locked.
    EXPECT_FALSE(
        dataGrid()->viewIndex(rowOf(QStringLiteral("Кора")), kClass).flags().testFlag(Qt::ItemIsEditable));
}

// This test types nothing; it drives the click handler directly.
TEST_F(QuarterGridTest, ClickingAQuantityCellOpensItsEditorWithTheWholeValueSelected) {
    child<QStackedWidget>("sCentralArea")->setCurrentIndex(2);
    // The window is shown so that the view can create an editor widget for the cell.
    mf().show();
    const int bark = rowOf(QStringLiteral("Кора"));
    // The column kFirstGraph + 1 is graph 2, which holds 0.125 and is shown with a decimal comma.
    dataGrid()->setCurrentCell(bark, kFirstGraph + 1);
    grid().editClickedCell(bark, kFirstGraph + 1);
    const QModelIndex index = dataGrid()->viewIndex(bark, kFirstGraph + 1);
    auto *editor = qobject_cast<QLineEdit *>(dataGrid()->tableView()->indexWidget(index));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("0,125"));
    // Cells that are not typed into open nothing.
    grid().editClickedCell(bark, kFirstGraph + 14);
    EXPECT_EQ(dataGrid()->tableView()->indexWidget(dataGrid()->viewIndex(bark, kFirstGraph + 14)), nullptr);
}

// Enter in a quantity editor stores the row: graph 7 and its footer follow without leaving the cell.
TEST_F(QuarterGridTest, EnterInAQuantityEditorStoresTheRowAndGraph7Follows) {
    child<QStackedWidget>("sCentralArea")->setCurrentIndex(2);
    mf().show();
    // Key clicks reach the editor only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf()));
    const int bark = rowOf(QStringLiteral("Кора"));
    dataGrid()->setFocus();
    // The column kFirstGraph + 7 is graph 8. Kора has no graph 9, so graph 7 becomes 0.05 + 0.
    dataGrid()->setCurrentCell(bark, kFirstGraph + 7); // graph 8
    QTest::keyClick(dataGrid()->tableView(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // selectAll makes the typed text replace the old value instead of adding to it.
    QTest::keyClicks(editor, QStringLiteral("0,05"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets the store triggered by Return finish before the database is read.
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(
        stored(QStringLiteral("NAME = 'Кора' and QUARTER = 1"))["GARBAGETOOTHERORGTOTAL"].toDouble(), 0.05);
    EXPECT_EQ(footer(7, 3), QStringLiteral("0,05"));
}

TEST_F(QuarterGridTest, AddedRowsJoinTheObjectOfTheCurrentRowOrNoneInAnEmptyQuarter) {
    // The current row is Шины of object 21, so the new row joins object 21. Its code ends in 1,
    // which gives class 1.
    pickerChooses(kLamps);
    dataGrid()->setCurrentCell(rowOf(QStringLiteral("Шины")), kFirstGraph); // object 21
    press("sSB_addGarbageQ");
    QVariantMap r = stored(QStringLiteral("FKKO = '47110101521'"));
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r["ID_OBJECTNV"].toInt(), 21);
    EXPECT_EQ(r["QUARTER"].toInt(), 1);
    EXPECT_EQ(r["ID_ORG"].toInt(), 1);
    EXPECT_EQ(r["ID_YEAR"].toInt(), 7);
    EXPECT_EQ(r["DANGERCLASS"].toInt(), 1);
    // Each standard graph, reached by its column name, starts at zero.
    for (int graph = 1; graph <= wasteform::standard().size(); ++graph)
        EXPECT_EQ(r[wasteform::standard().columns()[graph - 1]].toDouble(), 0.0) << graph;
    EXPECT_EQ(table().count(), 5);
    int added = -1;
    for (int i = 0; i < table().count(); ++i)
        if (table().row(i).code == kLamps) added = i;
    EXPECT_EQ(objectName(added), QStringLiteral("Склад"));

    // The code is already in the quarter: a notice, and the row is added all the same.
    t.boxes.answers = {QMessageBox::Ok};
    // Kора already exists for object 20 in quarter 1. The notice is answered with the queued Ok,
    // and a second row is still stored.
    pickerChooses(kBark);
    dataGrid()->setCurrentCell(rowOf(QStringLiteral("Кора")), kFirstGraph); // object 20
    press("sSB_addGarbageQ");
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Указанный отход уже есть в списках."));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Information);
    EXPECT_EQ(count(QStringLiteral("select count(*) from \"2TP_QUARTERS\" where QUARTER = 1 and FKKO = "
                                   "'30510001214' and ID_OBJECTNV = 20")),
              2);
    // The added row's quantities are zero, so the class-4 total stays 0.375.
    EXPECT_EQ(footer(2, 3), QStringLiteral("0,375")); // the totals follow

    // Quarter 4 is empty, so there is no current row to take an object from. toInt reads a null as
    // 0 too, so the check accepts either.
    button("sSB_Q4")->click();
    pickerChooses(kBark); // not in the fourth quarter: no notice
    press("sSB_addGarbageQ");
    EXPECT_EQ(stored(QStringLiteral("QUARTER = 4"))["ID_OBJECTNV"].toInt(), 0);
}

TEST_F(QuarterGridTest, ALaterSaveOfARowKeepsItsOwnObject) {
    // A row without object, as lists prepared by other programs may hold.
    execSql(data(), QStringLiteral("insert into \"2TP_QUARTERS\" (ID_ORG, ID_YEAR, QUARTER, NAME, FKKO, "
                                   "DANGERCLASS) values (1, 7, 1, 'Без объекта', '40000000001', 0)"));
    // Reloads the quarter so the directly inserted row appears in the table.
    sel().reopenQuarter();
    // A current row of object 21 is chosen, so a save that took the current row's object would
    // store 21.
    dataGrid()->setCurrentCell(rowOf(QStringLiteral("Шины")), kFirstGraph);
    const int row = rowOf(QStringLiteral("Без объекта"));
    // The value is written through the model and stored at once.
    ASSERT_TRUE(table().setData(table().index(row, table().graphColumn(1)), 2.0));
    EXPECT_TRUE(stored(QStringLiteral("NAME = 'Без объекта'"))["ID_OBJECTNV"].isNull());
}

TEST_F(QuarterGridTest, ReplacingTheKindKeepsQuantitiesAndObjectAndWarnsOfADuplicate) {
    // The queued Ok answers the warning about the duplicate code.
    t.boxes.answers = {QMessageBox::Ok};
    pickerChooses(kBark);
    const int shiny = rowOf(QStringLiteral("Шины"));
    // Шины is replaced by Кора's code. The row is found afterwards by excluding the other names,
    // since its new name is not fixed by the test.
    grid().replaceWasteAt(shiny, kName);
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Warning);
    const QVariantMap r =
        stored(QStringLiteral("NAME <> 'Кора' and NAME <> 'Опилки' and NAME <> 'Смесь' and QUARTER = 1"));
    EXPECT_EQ(r["FKKO"].toString(), kBark);
    EXPECT_EQ(r["DANGERCLASS"].toInt(), 4);
    EXPECT_EQ(r["ID_OBJECTNV"].toInt(), 21);
    EXPECT_DOUBLE_EQ(r["GARBAGEFORPERIOD"].toDouble(), 1.0);
    // The row is changed in place: there are still four rows, and the quantity 1 and object 21 are
    // kept.
    EXPECT_EQ(quarterRows(1), 4);
}

TEST_F(QuarterGridTest, DeleteAsksFirstAndTheTotalsFollow) {
    dataGrid()->setCurrentCell(rowOf(QStringLiteral("Смесь")), kFirstGraph);
    // The first press is cancelled and the second is confirmed. Both show the same question.
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    press("sSB_delGarbageQ");
    EXPECT_EQ(quarterRows(1), 4);
    press("sSB_delGarbageQ");
    EXPECT_EQ(t.boxes.texts(),
              (QStringList{QStringLiteral("Удалить вещество?"), QStringLiteral("Удалить вещество?")}));
    EXPECT_EQ(quarterRows(1), 3);
    EXPECT_EQ(rowOf(QStringLiteral("Смесь")), -1);
    // 8.375 minus Смесь's 7 gives 1.375.
    EXPECT_EQ(footer(2, 5), QStringLiteral("1,375"));
}

TEST_F(QuarterGridTest, ClearingAQuarterRemovesItsRowsAndObjectsTogetherAndNothingElse) {
    t.boxes.answers = {QMessageBox::Cancel};
    press("sSB_clearTableQ");
    EXPECT_EQ(t.boxes.texts(), QStringList{QStringLiteral("Очистить таблицу за текущий квартал?")});
    EXPECT_EQ(quarterRows(1), 4);

    // When the objects cannot be deleted, the rows stay too.
    execSql(data(), QStringLiteral("create exception NO_DELETE 'locked'"));
    // Any delete from the objects table now raises the exception. Because the rows are left too,
    // removing rows and objects succeeds or fails as one unit.
    execSql(data(), QStringLiteral("create trigger OBJECTSNV_LOCK for OBJECTSNV before delete as begin "
                                   "exception NO_DELETE; end"));
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    press("sSB_clearTableQ");
    // The third box is the error. The first is the confirmation.
    ASSERT_EQ(t.boxes.shown.size(), 3);
    EXPECT_EQ(t.boxes.shown[2].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(quarterRows(1), 4);
    EXPECT_EQ(impactobjects(1), 2);

    execSql(data(), QStringLiteral("drop trigger OBJECTSNV_LOCK"));
    t.boxes.answers = {QMessageBox::Ok};
    press("sSB_clearTableQ");
    EXPECT_EQ(quarterRows(1), 0);
    EXPECT_EQ(impactobjects(1), 0);
    EXPECT_EQ(table().count(), 0);
    EXPECT_EQ(footer(2, 5), QStringLiteral("0"));
    // Quarter 2's row and object are untouched.
    EXPECT_EQ(quarterRows(2), 1);
    EXPECT_EQ(impactobjects(2), 1);
}

// ---- The window "Объекты НВ"

class ObjectsNVTest : public QuarterGridTest {
protected:
    // Answers the name-and-address question with the next pair; none left = cancelled.
    void answer(ImpactObjectsDialog &form, QList<std::pair<QString, QString>> replies) {
        // A shared list lets every copy of the lambda consume the same queue of replies, one pair
        // per question.
        auto left = std::make_shared<QList<std::pair<QString, QString>>>(std::move(replies));
        // The name and address the question opened with are recorded before they are overwritten.
        // Returning false means the question was cancelled.
        form.askObject = [this, left](QWidget *, const QString &, QString &name, QString &address) {
            asked << std::make_pair(name, address);
            if (left->isEmpty()) return false;
            std::tie(name, address) = left->takeFirst();
            return true;
        };
    }
    QStringList names(const ImpactObjectsDialog &form) {
        QStringList list;
        for (const impactobjects::ObjectNV &o : form.objects())
            list << o.name;
        return list;
    }
    QList<std::pair<QString, QString>> asked;
};

TEST_F(ObjectsNVTest, AddedAndRenamedObjectsAreStoredWithTheirAddressAndShownInTheTable) {
    ImpactObjectsDialog form(t.env, databases(), sel());
    EXPECT_EQ(names(form), (QStringList{QStringLiteral("Котельная"), QStringLiteral("Склад")}));
    // A name is required; the address may stay empty.
    t.boxes.answers = {QMessageBox::Ok};
    // The blank name is refused with the notice and asked again. The second pair, whose apostrophe
    // must survive, is then stored.
    answer(form, {{QStringLiteral("  "), QStringLiteral("ул. Ленина, 5")},
                  {QStringLiteral("Цех O'Нил"), QStringLiteral("ул. Ленина, 5")}});
    form.addButton->click();
    EXPECT_EQ(t.boxes.texts(), QStringList{QStringLiteral("Не указано наименование объекта.")});
    QSqlQuery q = selectSql(data(),
                            QStringLiteral("select NAMENV, NAME, ADDRESS, ID_NV, \"_ID_OBJECTNV\", QUARTER, "
                                           "ID_YEAR from ObjectsNV where NAMENV = ?"),
                            {QStringLiteral("Цех O'Нил")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Цех O'Нил"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("ул. Ленина, 5"));
    // A new object's ID_NV equals its own key, and it joins the current quarter 1 and year 7.
    EXPECT_EQ(q.value(3).toInt(), q.value(4).toInt()); // a new object names itself
    EXPECT_EQ(q.value(5).toInt(), 1);
    EXPECT_EQ(q.value(6).toInt(), 7);
    // The new object comes third and is made current.
    EXPECT_EQ(form.gridObjectsNV->currentRow(), 2);

    // Renaming: the question starts from the present name and address; the grid shows the new name.
    form.setCurrentObject(1);
    answer(form, {{QStringLiteral("Склад ГСМ"), QStringLiteral("промзона")}});
    // Clearing the record makes its first entry the start of this rename.
    asked.clear();
    form.editButton->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, QStringLiteral("Склад"));
    EXPECT_EQ(names(form), (QStringList{QStringLiteral("Котельная"), QStringLiteral("Склад ГСМ"),
                                        QStringLiteral("Цех O'Нил")}));
    // The quarterly table's object names follow the rename.
    EXPECT_EQ(objectName(rowOf(QStringLiteral("Шины"))), QStringLiteral("Склад ГСМ"));
    // Cancelling changes nothing.
    answer(form, {});
    // An empty reply list cancels at once.
    form.editButton->click();
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from ObjectsNV where NAMENV = 'Склад ГСМ' and ADDRESS = 'промзона'")),
              1);
}

TEST_F(ObjectsNVTest, AnObjectIsDeletedOnlyWhenNoRowOfTheQuarterRefersToIt) {
    ImpactObjectsDialog form(t.env, databases(), sel());
    // Object 21 has two rows, Опилки and Шины, so the delete is refused with that count.
    form.setCurrentObject(1); // "Склад": two rows
    t.boxes.answers = {QMessageBox::Ok};
    form.deleteButton->click();
    EXPECT_EQ(t.boxes.texts(),
              QStringList{QStringLiteral("Объект «Склад» нельзя удалить: к нему относятся отходы "
                                         "квартальной таблицы (строк: 2). Сначала удалите эти строки.")});
    EXPECT_EQ(impactobjects(1), 2);

    // Once its rows are gone it may go, after a question.
    execSql(data(), QStringLiteral("delete from \"2TP_QUARTERS\" where ID_OBJECTNV = 21"));
    // With the rows gone, the first question is cancelled and the second is confirmed.
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    form.deleteButton->click();
    EXPECT_EQ(impactobjects(1), 2);
    form.deleteButton->click();
    EXPECT_EQ(t.boxes.shown.last().text, QStringLiteral("Удалить объект «Склад»?"));
    EXPECT_EQ(names(form), QStringList{QStringLiteral("Котельная")});
}

TEST_F(ObjectsNVTest, TheListIsCopiedFromThePreviousQuarterOnceByObject) {
    // Quarter 3 is empty. Its previous quarter, 2, has one object.
    button("sSB_Q3")->click();
    {
        // The block closes this dialog before quarters are switched.
        ImpactObjectsDialog form(t.env, databases(), sel());
        EXPECT_TRUE(form.objects().isEmpty());
        t.boxes.answers = {QMessageBox::Ok};
        form.copyButton->click(); // the second quarter's one object
        EXPECT_EQ(names(form), QStringList{QStringLiteral("Котельная")});
        EXPECT_EQ(t.boxes.shown.size(), 0);
        // A second copy finds nothing new and only says so.
        form.copyButton->click();
        EXPECT_EQ(t.boxes.texts(),
                  QStringList{QStringLiteral("Все объекты НВ 2 квартала уже есть в текущем квартале.")});
        EXPECT_EQ(impactobjects(3), 1);
        // The helper returns the single value the query selects, here the copied ID_NV 20.
        EXPECT_EQ(count(QStringLiteral("select ID_NV from ObjectsNV where QUARTER = 3")), 20);
    }
    button("sSB_Q2")->click();
    ImpactObjectsDialog second(t.env, databases(), sel());
    // Only what the quarter lacks: the boiler house (ID_NV 20) is there, the store is not.
    second.copyButton->click();
    EXPECT_EQ(names(second), (QStringList{QStringLiteral("Котельная"), QStringLiteral("Склад")}));
    button("sSB_Q1")->click();
    ImpactObjectsDialog first(t.env, databases(), sel());
    // Quarter 1 has no previous quarter, so the copy button is disabled.
    EXPECT_FALSE(first.copyButton->isEnabled());
}

TEST_F(ObjectsNVTest, ARenameReachesTheObjectInEveryQuarterAndAConflictAsksAgainWithTheTypedText) {
    ImpactObjectsDialog form(t.env, databases(), sel());
    form.setCurrentObject(0); // "Котельная", also in the second quarter (same ID_NV)
    answer(form, {{QStringLiteral("Котельная №1"), QStringLiteral("ул. Мира, 1")}});
    form.editButton->click();
    const auto object = [this](int key) {
        QSqlQuery q = selectSql(
            data(), QStringLiteral("select NAMENV, NAME, ADDRESS from ObjectsNV where \"_ID_OBJECTNV\" = ?"),
            {key});
        EXPECT_TRUE(q.next());
        return QStringList{q.value(0).toString(), q.value(1).toString(),
                           q.value(2).isNull() ? QStringLiteral("NULL") : q.value(2).toString()};
    };
    // Only what changed is carried: the second quarter's address stays its own.
    EXPECT_EQ(object(22), (QStringList{QStringLiteral("Котельная №1"), QStringLiteral("Котельная №1"),
                                       QStringLiteral("NULL")}));
    EXPECT_EQ(object(21),
              (QStringList{QStringLiteral("Склад"), QStringLiteral("Склад"), QStringLiteral("NULL")}));

    // Another workstation changes the address while this one edits it: told, asked again with
    // what was typed, and the second answer is stored.
    form.setCurrentObject(0);
    // On the first question the callback writes another address to object 20, as a second
    // workstation would, and answers with a new name and address. On the second question the
    // counter is 1, so the typed text is returned as it was. The check below shows that the text
    // offered again is the typed one.
    auto left = std::make_shared<int>(2);
    form.askObject = [&](QWidget *, const QString &, QString &name, QString &address) {
        asked << std::make_pair(name, address);
        if (*left == 2)
            execSql(data(),
                    QStringLiteral("update ObjectsNV set ADDRESS = 'ул. Чужая' where \"_ID_OBJECTNV\" = 20"));
        if ((*left)-- == 0) return false;
        if (*left == 1) {
            name = QStringLiteral("Котельная №2");
            address = QStringLiteral("ул. Своя");
        }
        return true;
    };
    asked.clear();
    t.boxes.answers = {QMessageBox::Ok};
    form.editButton->click();
    ASSERT_EQ(t.boxes.shown.size(), 1);
    // The notice shows the address the other workstation stored.
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QStringLiteral("Адрес: «ул. Чужая»")))
        << t.boxes.shown[0].text.toStdString();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], std::make_pair(QStringLiteral("Котельная №2"), QStringLiteral("ул. Своя")));
    EXPECT_EQ(object(20), (QStringList{QStringLiteral("Котельная №2"), QStringLiteral("Котельная №2"),
                                       QStringLiteral("ул. Своя")}));
    // The address changed this time, so it reaches quarter 2's object too.
    EXPECT_EQ(object(22), (QStringList{QStringLiteral("Котельная №2"), QStringLiteral("Котельная №2"),
                                       QStringLiteral("ул. Своя")}));
}
