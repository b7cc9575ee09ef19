// Spreadsheet work in the waste grids: clipboard text pasted and read back from the database,
// refused cells, undo and redo of every kind of step, copy between objects, and find.
#include "DataGrid.h"
#include "Databases.h"
#include "QuarterTable.h"
#include "YearTable.h"
#include "objects/ObjectTree.h"
#include "objects/TransferWasteDialog.h"
#include "support/AppFixture.h"
#include "support/QtWarnings.h"
#include "tables/FindLine.h"
#include "tables/QuarterGrid.h"
#include "tables/TableHistory.h"
#include "tables/YearGrid.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace balance;

namespace {
// Columns of the yearly grid.
constexpr int kName = 3, kCode = 4, kFirstGraph = 7;

class SpreadsheetTest : public AppFixture {
protected:
    FailOnQtWarnings noWarnings;
    void SetUp() override {
        AppFixture::SetUp();
        connectDatabases({
            "insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'ООО Север', 'Север')",
            "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)",
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 7, 'Цех 1')",
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (4, 7, 'Цех 2')",
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (5, 7, 'Цех 3')",
            "set generator GEN_ID_OBJECT to 10",
        });
        // A code whose class it names, and one ending in 0, whose class is chosen by hand.
        code = selectValue(reference(),
                           QStringLiteral("select first 1 FKKO from FKKO_2014 where FKKO like '%4'"))
                   .toString();
        zeroCode = selectValue(reference(),
                               QStringLiteral("select first 1 FKKO from FKKO_2014 where FKKO like '%0'"))
                       .toString();
        ASSERT_FALSE(code.isEmpty());
        ASSERT_FALSE(zeroCode.isEmpty());
        // Object 3: a waste of the own list (its own name with a catalogue code) and one of class 3.
        execSql(data(),
                QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                               "GARBAGEONSTARTPERIOD, GARBAGEFORPERIOD, GARBAGEFROMOTHERORGTOTAL) values "
                               "(1, 7, 3, 'Мусор офисный', ?, 4, 1, 1234.5, 3)"),
                {code});
        execSql(data(),
                QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                               "GARBAGEFORPERIOD) values (1, 7, 3, 'Отходы прочие', ?, 3, 7)"),
                {zeroCode});
        manager().chooseOrg();
        sel().setObject(3);
        ASSERT_EQ(table().count(), 2);
    }
    YearGrid &grid() { return mf().yearGrid(); }
    YearTable &table() { return sel().yearTable(); }
    DataGrid *dataGrid() { return child<DataGrid>("DBGridEh2TP"); }
    QSqlDatabase reference() { return w.DM->serviceConnection(); }
    QString catalogueName(const QString &c) {
        return selectValue(reference(), QStringLiteral("select NAME from FKKO_2014 where FKKO = ?"), {c})
            .toString();
    }
    // The number the grid shows a row with, counting in its order of groups.
    int shownNumber(int sourceRow) {
        const QAbstractItemModel *view = dataGrid()->tableView()->model();
        for (int r = 0, number = 0; r < view->rowCount(); ++r)
            if (dataGrid()->sourceRow(view->index(r, 0)) >= 0) {
                ++number;
                if (dataGrid()->sourceRow(view->index(r, 0)) == sourceRow) return number;
            }
        return -1;
    }
    QString notice() { return child<QLabel>("statusPanel1")->text(); }
    int rowOf(const QString &name) {
        for (int r = 0; r < table().count(); ++r)
            if (table().row(r).name == name) return r;
        return -1;
    }
    // The year's rows as the database holds them, one text per row in key order: key, object,
    // name, code, class, the graphs.
    QStringList storedRows(int object = 0) {
        QStringList rows;
        QSqlQuery q = selectSql(
            data(), QStringLiteral("select \"_ID_2TP\", ID_OBJECT, NAME, FKKO, DANGERCLASS, %1 from \"2TP\" "
                                   "where ID_YEAR = 7 order by 1")
                        .arg(wasteform::standard().columns().join(QLatin1Char(','))));
        while (q.next()) {
            if (object != 0 && q.value(1).toInt() != object) continue;
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.isNull(i) ? QString() : q.value(i).toString());
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    std::string stored(int object = 0) { return storedRows(object).join(u'\n').toStdString(); }
    // The same text of the rows the table shows, in key order.
    std::string shown() {
        std::vector<WasteRow> rows(table().rows().begin(), table().rows().end());
        std::sort(rows.begin(), rows.end(), [](const WasteRow &a, const WasteRow &b) { return a.id < b.id; });
        QStringList texts;
        for (const WasteRow &r : rows) {
            QStringList fields{QString::number(r.id), QString::number(r.objectId), r.name, r.code,
                               QString::number(r.dangerClass)};
            for (int g = 0; g < r.graphs.size(); ++g)
                fields << (r.graphs.isEmpty(g) ? QString() : QVariant(r.graphs.value(g)).toString());
            texts << fields.join(QLatin1Char('|'));
        }
        return texts.join(u'\n').toStdString();
    }
    // The waste and the graphs of the object's rows, without keys: what a copy carries.
    QStringList wastes(int object) {
        QStringList rows;
        // An empty quantity of the yearly table is 0.
        for (const QString &row : storedRows(object)) {
            QStringList fields = row.split(QLatin1Char('|')).mid(2);
            for (int i = 3; i < fields.size(); ++i)
                if (fields[i].isEmpty()) fields[i] = QStringLiteral("0");
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    double graph(const QString &name, int graph) { return table().row(rowOf(name)).graphs.value(graph - 1); }
    void moveTo(int object) {
        QTimer::singleShot(0, [object] {
            auto *d = qobject_cast<TransferWasteDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->objectTree->setCurrentItem(objecttree::find(d->objectTree, objecttree::kObject, object));
            d->acceptChoice();
        });
        grid().transferWaste(0);
    }
    QString code, zeroCode;
};
} // namespace

// Text as LibreOffice Calc and Excel put it on the clipboard, pasted into an empty table from the
// name column on: name, code, class, graphs 1, 2 and 3.
TEST_F(SpreadsheetTest, ClipboardTextsArePastedAsRowsAndReadBackFromTheDatabase) {
    const QString nbsp = QStringLiteral("\u00A0");
    const struct {
        const char *what;
        QString text;
        int rows;
        QString name; // of the first row
        double graph1, graph2, graph3;
    } cases[] = {
        {"Calc, Russian locale", QStringLiteral("Свой мусор\t%1\t4\t1 234,567\t0,5\t\n"), 1, "Свой мусор",
         1234.567, 0.5, 0},
        {"Excel, Windows line ends, point and comma",
         QStringLiteral("\t%1\t\t1234.567\t1,5\t2\r\n\t%1\t\t1\t2\t3\r\n"), 2, "", 1234.567, 1.5, 2},
        {"a trailing empty line adds no row", QStringLiteral("\t%1\t\t1\t2\t3\n\n"), 1, "", 1, 2, 3},
        {"quoted cells with a tab and a line end",
         QStringLiteral("\"Мусор\tсмешанный\"\t%1\t\t\"1") + nbsp + QStringLiteral("000,5\"\t\"2\n\"\t\n"), 1,
         "Мусор\tсмешанный", 1000.5, 2, 0},
        {"a no-break space between thousands, blanks in the code",
         QStringLiteral("\t%2\t4\t12") + nbsp + QStringLiteral("345,678\t\t0\n"), 1, "", 12345.678, 0, 0},
    };
    QString spaced = code;
    spaced.insert(3, u' ').insert(7, u' ');
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        execSql(data(), QStringLiteral("delete from \"2TP\" where ID_OBJECT = 5"));
        sel().setObject(5);
        ASSERT_TRUE(table().isEmpty());
        grid().pasteText(
            QString(c.text).replace(QStringLiteral("%1"), code).replace(QStringLiteral("%2"), spaced));
        EXPECT_TRUE(t.boxes.texts().isEmpty()) << t.boxes.texts().join(u'\n').toStdString();
        ASSERT_EQ(table().count(), c.rows);
        EXPECT_EQ(shown(), stored(5));
        const WasteRow &row = table().row(0);
        EXPECT_EQ(row.name, c.name.isEmpty() ? catalogueName(code) : c.name);
        EXPECT_EQ(row.code, code);
        EXPECT_EQ(row.dangerClass, 4);
        EXPECT_DOUBLE_EQ(row.graphs.value(0), c.graph1);
        EXPECT_DOUBLE_EQ(row.graphs.value(1), c.graph2);
        EXPECT_DOUBLE_EQ(row.graphs.value(2), c.graph3);
        // Graph 15 = 1 + 2 + 3 − 5 − 6 − 7 − 14, and the footers follow.
        EXPECT_DOUBLE_EQ(row.graphs.value(14), c.graph1 + c.graph2 + c.graph3);
        EXPECT_EQ(dataGrid()->footerText(kFirstGraph, 5), formatTotal(table().totals()[5].value(0)));
        t.boxes.shown.clear();
    }
}

TEST_F(SpreadsheetTest, RefusedCellsAreListedWithRowGraphAndReasonAndNotWritten) {
    const std::string before = stored();
    const int row = rowOf(QStringLiteral("Мусор офисный"));
    const int other = rowOf(QStringLiteral("Отходы прочие"));
    // The grid shows class 3 before class 4: the paste goes down the rows as shown, from
    // "Отходы прочие" to "Мусор офисный" (in the table's order the second line would add a row).
    ASSERT_EQ(shownNumber(other), 1);
    ASSERT_EQ(shownNumber(row), 2);
    dataGrid()->setCurrentCell(other, kCode);
    // Code, class, graphs 1..7 onto both rows; then a name without a code onto the first. A line
    // with a refused cell does not also speak of its computed graphs, which differ because of it.
    t.boxes.answers = {QMessageBox::Ok};
    grid().pasteText(QStringLiteral("\t\t\t7\t\t\t\t\t99\n999 999 999 99\t3\t5\tмного\t-1\t\t\t\t42\n"));
    dataGrid()->setCurrentCell(other, kName);
    t.boxes.answers << QMessageBox::Ok;
    grid().pasteText(QStringLiteral("Другое имя\t\t6\n"));
    ASSERT_EQ(t.boxes.texts().size(), 2);
    EXPECT_EQ(t.boxes.texts()[0].toStdString(),
              "Не вставлены значения ячеек (5):\n"
              "Строка 1, графа 7 («99»): графа вычисляется, в нее не вводят.\n"
              "Строка 2, код ФККО («999 999 999 99»): кода нет в каталоге ФККО.\n"
              "Строка 2, класс опасности («3»): класс опасности определяется кодом ФККО.\n"
              "Строка 2, графа 2 («много»): не число.\n"
              "Строка 2, графа 3 («-1»): отрицательное количество.");
    EXPECT_EQ(t.boxes.texts()[1].toStdString(),
              "Не вставлены значения ячеек (2):\n"
              "Строка 1, наименование («Другое имя»): наименование берется из каталога по коду ФККО.\n"
              "Строка 1, класс опасности («6»): класс опасности — число от 1 до 5.");
    // What was right went in: graph 1, the emptied graphs 4..6; the refused cells kept their values.
    EXPECT_DOUBLE_EQ(graph(QStringLiteral("Мусор офисный"), 1), 5);
    EXPECT_DOUBLE_EQ(graph(QStringLiteral("Мусор офисный"), 2), 1234.5);
    EXPECT_DOUBLE_EQ(graph(QStringLiteral("Мусор офисный"), 3), 3);
    EXPECT_EQ(table().row(rowOf(QStringLiteral("Мусор офисный"))).code, code);
    EXPECT_EQ(table().row(rowOf(QStringLiteral("Мусор офисный"))).dangerClass, 4);
    EXPECT_EQ(table().count(), 2);
    EXPECT_EQ(shown(), stored(3));
    EXPECT_NE(stored(), before);
    // The second paste wrote nothing at all.
    EXPECT_EQ(grid().history().count(), 1);
}

TEST_F(SpreadsheetTest, EveryKindOfStepIsUndoneAndRedoneInTheDatabase) {
    const struct {
        const char *what;
        std::function<void()> step;
    } steps[] = {
        {"a cell",
         [&] { table().setData(table().index(0, table().graphColumn(1)), QStringLiteral("12,5")); }},
        {"the class of a code ending in 0",
         [&] {
             table().setData(table().index(rowOf(QStringLiteral("Отходы прочие")), WasteTable::ClassColumn),
                             2);
         }},
        {"a row added",
         [&] {
             table().putChoice({QStringLiteral("Новый"), code, 4}, 0, false, {1, 7, 3});
         }},
        {"a row deleted", [&] { table().remove(0); }},
        {"a paste over two rows adding a third",
         [&] {
             dataGrid()->setCurrentCell(0, kFirstGraph + 1);
             grid().pasteText(QStringLiteral("5\n6\n7\n"));
         }},
        {"a waste moved to another object", [&] { moveTo(4); }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        const std::string before = stored();
        s.step();
        const std::string after = stored();
        ASSERT_NE(after, before);
        ASSERT_TRUE(grid().history().canUndo());
        press("undoTableStep");
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(shown(), stored(3));
        EXPECT_EQ(dataGrid()->footerText(kFirstGraph + 1, 5), formatTotal(table().totals()[5].value(1)));
        press("redoTableStep");
        EXPECT_EQ(stored(), after);
        EXPECT_EQ(shown(), stored(3));
        // And back once more by the keys, so that the next step starts from the seeded rows.
        QKeyEvent undoKey(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(grid().handleKey(&undoKey));
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(shown(), stored(3));
    }
    EXPECT_TRUE(t.boxes.texts().isEmpty()) << t.boxes.texts().join(u'\n').toStdString();
    // Every step is still there to be done again, newest first.
    QKeyEvent redoKey(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(grid().handleKey(&redoKey));
    EXPECT_EQ(table().count(), 1); // the waste moved away again
}

TEST_F(SpreadsheetTest, AnUndoThatFindsTheRowChangedElsewhereIsRefusedAndTheHistoryDropped) {
    const int row = rowOf(QStringLiteral("Мусор офисный"));
    const int key = table().row(row).id;
    ASSERT_TRUE(table().setData(table().index(row, table().graphColumn(1)), QStringLiteral("12,5")));
    ASSERT_TRUE(table().setData(table().index(row, table().graphColumn(2)), QStringLiteral("1")));
    // Another workstation changes graph 3 after it was typed here.
    execSql(data(), QStringLiteral("update \"2TP\" set GARBAGEFROMOTHERORGTOTAL = 99 where \"_ID_2TP\" = ?"),
            {key});
    t.boxes.answers = {QMessageBox::Ok};
    grid().undo();
    EXPECT_EQ(t.boxes.texts(), QStringList{QStringLiteral(
                                   "Действие не выполнено: запись изменена или удалена другим пользователем. "
                                   "Таблица прочитана заново, история изменений очищена.")});
    EXPECT_FALSE(grid().history().canUndo());
    EXPECT_FALSE(grid().history().canRedo());
    EXPECT_DOUBLE_EQ(graph(QStringLiteral("Мусор офисный"), 3), 99); // what the other one stored is shown
    EXPECT_DOUBLE_EQ(graph(QStringLiteral("Мусор офисный"), 2), 12.5);
    EXPECT_EQ(shown(), stored(3));

    // Deleted elsewhere: bringing back an added row's deletion is refused the same way.
    table().putChoice({QStringLiteral("Новый"), code, 4}, 0, false, {1, 7, 3});
    execSql(data(), QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = 1 where NAME = 'Новый'"));
    t.boxes.answers = {QMessageBox::Ok};
    grid().undo();
    EXPECT_EQ(t.boxes.texts().size(), 2);
    EXPECT_NE(rowOf(QStringLiteral("Новый")), -1);
}

TEST_F(SpreadsheetTest, TheHistoryBelongsToTheObjectShown) {
    ASSERT_TRUE(table().setData(table().index(0, table().graphColumn(1)), QStringLiteral("2")));
    grid().refresh(); // the same rows read again keep it
    EXPECT_TRUE(grid().history().canUndo());
    sel().setObject(4);
    EXPECT_FALSE(grid().history().canUndo());
    sel().setObject(3);
    EXPECT_FALSE(grid().history().canUndo());
    grid().undo();
    EXPECT_EQ(notice(), QStringLiteral("Нечего отменять"));
}

// Whole rows copied with their titles, as text and HTML, pasted into another object: the same rows.
TEST_F(SpreadsheetTest, ACopyPastedIntoASecondObjectGivesTheSameRows) {
    dataGrid()->tableView()->selectAll();
    grid().copySelection();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const QStringList lines = copied->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Наименование")));
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("1\u00A0234,500"))); // as the grid shows it
    EXPECT_TRUE(copied->html().contains(QStringLiteral("<td>1\u00A0234,500</td>")));
    EXPECT_TRUE(copied->html().contains(QStringLiteral("<th>Наименование")));

    sel().setObject(5);
    grid().paste();
    EXPECT_TRUE(t.boxes.texts().isEmpty()) << t.boxes.texts().join(u'\n').toStdString();
    QStringList copy = wastes(5), original = wastes(3);
    copy.sort();
    original.sort();
    EXPECT_EQ(copy, original);
    EXPECT_EQ(notice(), QStringLiteral("Вставлено строк: 2"));
    // As new rows, from wherever the cursor is: the same two rows once more.
    dataGrid()->setCurrentCell(0, kFirstGraph);
    grid().paste(true);
    EXPECT_EQ(table().count(), 4);
    EXPECT_EQ(wastes(5).mid(0, 2), wastes(5).mid(2, 2));

    // A rectangle of cells: the values alone, no titles.
    sel().setObject(3);
    QTableView *view = dataGrid()->tableView();
    const QModelIndex from = dataGrid()->viewIndex(rowOf(QStringLiteral("Мусор офисный")), kFirstGraph);
    view->selectionModel()->select(QItemSelection(from, from.siblingAtColumn(kFirstGraph + 1)),
                                   QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(grid().selectedBlock(),
              (sheet::Block{{QStringLiteral("1,000"), QStringLiteral("1\u00A0234,500")}}));
}

TEST_F(SpreadsheetTest, FindGoesFromMatchToMatchByCodeOrWordsAndWraps) {
    table().putChoice({QStringLiteral("Мусор строительный"), code, 4}, 0, false, {1, 7, 3});
    grid().showFind();
    FindLine *line = grid().findLine();
    EXPECT_EQ(line->objectName(), QStringLiteral("FindLine"));
    EXPECT_TRUE(line->isVisibleTo(dataGrid()));
    QString grouped = code;
    grouped.insert(3, u' ').insert(8, u' ');
    dataGrid()->setCurrentCell(rowOf(QStringLiteral("Отходы прочие")), kName);
    const struct {
        QString query;
        Qt::Key key;
        QString at;
        QString notice;
    } steps[] = {
        {grouped, Qt::Key_Return, QStringLiteral("Мусор строительный"), QStringLiteral("2 из 2")},
        {grouped, Qt::Key_F3, QStringLiteral("Мусор офисный"), QStringLiteral("1 из 2")}, // wrapped
        {QStringLiteral("ПРОЧИЕ отходы"), Qt::Key_Return, QStringLiteral("Отходы прочие"),
         QStringLiteral("1 из 1")},
        {QStringLiteral("ПРОЧИЕ отходы"), Qt::Key_F3, QStringLiteral("Отходы прочие"),
         QStringLiteral("1 из 1")},
        {QStringLiteral("прочие мусор"), Qt::Key_Return, QStringLiteral("Отходы прочие"),
         QStringLiteral("Не найдено: «прочие мусор»")},
    };
    for (const auto &s : steps) {
        line->setText(s.query);
        QTest::keyClick(line, s.key);
        EXPECT_EQ(table().row(dataGrid()->currentSourceRow()).name, s.at) << s.query.toStdString();
        EXPECT_EQ(notice(), s.notice);
    }
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_FALSE(line->isVisibleTo(dataGrid()));
}

// The quarterly table: graph 1 comes from the previous quarter, a row added by a paste joins the
// object of negative impact of the current row, and the paste is undone as one step.
TEST_F(SpreadsheetTest, AQuarterlyPasteRefusesGraph1AndIsUndoneAsOneStep) {
    execSql(data(),
            QStringLiteral("insert into ObjectsNV (\"_ID_OBJECTNV\", NAMENV, ID_NV, ID_YEAR, QUARTER, NAME) "
                           "values (20, 'Котельная', 20, 7, 1, 'Котельная')"));
    execSql(data(),
            QStringLiteral("insert into \"2TP_QUARTERS\" (ID_ORG, ID_YEAR, QUARTER, ID_OBJECTNV, NAME, FKKO, "
                           "DANGERCLASS, GARBAGEFORPERIOD) values (1, 7, 1, 20, 'Кора', ?, 4, 0.125)"),
            {code});
    sel().reopenQuarter();
    QuarterGrid &quarters = mf().quarterGrid();
    QuarterTable &quarter = sel().quarterTable();
    ASSERT_EQ(quarter.count(), 1);
    auto rows = [&] {
        return count(
            QStringLiteral("select count(*) from \"2TP_QUARTERS\" where ID_YEAR = 7 and QUARTER = 1"));
    };
    child<DataGrid>("DBGridEh2TPQuarters")->setCurrentCell(0, 8); // graph 1
    t.boxes.answers = {QMessageBox::Ok};
    quarters.pasteText(QStringLiteral("3\t0,5\n\t2\n"));
    EXPECT_EQ(t.boxes.texts().join(u'|').toStdString(),
              // The added row, of no class, is shown first in the object's group.
              QStringLiteral("Не вставлены значения ячеек (1):\nСтрока 2, графа 1 («3»): "
                             "графа переносится из предыдущего периода, в нее не вводят.")
                  .toStdString());
    ASSERT_EQ(quarter.count(), 2);
    EXPECT_EQ(rows(), 2);
    EXPECT_DOUBLE_EQ(quarter.row(0).graphs.value(0), 0);
    EXPECT_DOUBLE_EQ(quarter.row(0).graphs.value(1), 0.5);
    EXPECT_DOUBLE_EQ(quarter.row(1).graphs.value(1), 2);
    EXPECT_EQ(quarter.row(1).objectId, 20);

    quarters.undo();
    ASSERT_EQ(quarter.count(), 1);
    EXPECT_EQ(rows(), 1);
    EXPECT_DOUBLE_EQ(quarter.row(0).graphs.value(1), 0.125);
    quarters.redo();
    EXPECT_EQ(quarter.count(), 2);
    EXPECT_EQ(rows(), 2);
}
