// The waste catalogue picker and the base-code picker of the own waste list, against both
// databases: searching, what a choice writes into the yearly table, and the own list's rules.
#include "BalanceRules.h"
#include "QuarterTable.h"
#include "YearTable.h"
#include "support/AppFixture.h"
#include "tables/BaseCodePicker.h"
#include "tables/CatalogueDialog.h"
#include "tables/QuarterCatalogueDialog.h"
#include "tables/YearGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace balance;

// Failures show texts, not code units.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Column names used to read stored records. They are upper case because recordOf upper-cases every
// field name it copies, so a lookup with these keys finds the column whatever case the driver
// reports.
const QString kFkko = QStringLiteral("FKKO");
const QString kName = QStringLiteral("NAME");
const QString kClass = QStringLiteral("CLASS_DANGER");
// A value of type QString that holds no value. Bound as a parameter, it stores NULL rather than a
// string, so an own-list entry made with it has no base code at all.
const QVariant kNoCode = QVariant(QMetaType::fromType<QString>());

// Catalogue rows of data/fkko.tsv the cases rely on.
const QString kLamps = QStringLiteral("47110101521");   // class 1
const QString kAmalgam = QStringLiteral("47110211523"); // class 3
const QString kCoolant = QStringLiteral("36121101313"); // class 3
const QString kCoolantName = QStringLiteral("Смазочно-охлаждающие масла, отработанные при металлообработке");
const QString kBark = QStringLiteral("30510001214"); // class 4
const QString kBarkName = QStringLiteral("Отходы коры");
const QString kMetalGroup = QStringLiteral("36000000000"); // a group: class 0

// Collects the display text of one column for every row of the grid's model, in model order. The
// result is empty when the grid shows no rows. The search tests compare it against lists worked
// out from the catalogue.
QStringList shown(const QTableView *grid, int column) {
    QStringList texts;
    const QAbstractItemModel *m = grid->model();
    for (int row = 0; row < m->rowCount(); ++row)
        texts << m->index(row, column).data().toString();
    return texts;
}

// Makes the first row whose text in `column` equals `text` the grid's current row. The dialogs'
// choose actions act on the current row, so this must run after the filters have narrowed the
// grid.
void pick(QTableView *grid, int column, const QString &text) {
    // indexOf returns -1 when no row shows the text. The assertion below reports that as a failure
    // instead of setting an invalid index.
    const int row = int(shown(grid, column).indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString() << " is not shown";
    grid->setCurrentIndex(grid->model()->index(row, column));
}

// Copies the query's current row into a map keyed by upper-cased field name. The caller must
// already have positioned the query with next().
QVariantMap recordOf(const QSqlQuery &q) {
    QVariantMap map;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        map[r.fieldName(i).toUpper()] = q.value(i);
    return map;
}

// The parts of either dialog that search the catalogue.
struct SearchUi {
    // A label for SCOPED_TRACE, so a failure names the dialog it came from.
    const char *dialog;
    QLineEdit *code;
    QLineEdit *name;
    QToolButton *clear;
    QTableView *grid;
    MemTable *table;
};

// The fixture builds one organization with one year and two objects of that year. It reads each
// new key back through `returning`, then opens the yearly table and the organization's own waste
// list. Each test therefore starts with both tables open on that selection.
class CatalogueTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        connectDatabases();
        // insert() runs the statement as a query and takes its single returned value as an int
        // key. The year and the objects are inserted only after the key they refer to is known.
        org = insert(QStringLiteral(
            "insert into Organizations (NAME) values ('ООО «Полигон»') returning \"_ID_ORG\""));
        year = insert(
            QStringLiteral("insert into Years (ID_ORG, \"YEAR\") values (%1, 2025) returning \"_ID_YEAR\"")
                .arg(org));
        object =
            insert(QStringLiteral(
                       "insert into Objects (ID_YEAR, NAME) values (%1, 'Цех 1') returning \"_ID_OBJECT\"")
                       .arg(year));
        // A second object in the same year. The repeat test uses it to show that a waste already
        // listed on another object brings no notice.
        otherObject =
            insert(QStringLiteral(
                       "insert into Objects (ID_YEAR, NAME) values (%1, 'Цех 2') returning \"_ID_OBJECT\"")
                       .arg(year));
        // This must come after the keys exist, because the yearly table opens on a year and an
        // object.
        openYearTable();
        openOwnList();
    }

    // Only for statements ending in `returning`: the key is the first column of the only row.
    int insert(const QString &statement) { return selectValue(data(), statement).toInt(); }
    // The catalogue table FKKO_2014 is read and written through this connection, not through
    // data().
    QSqlDatabase reference() { return databases().serviceConnection(); }
    // The organization, year and object that the dialogs write into new yearly rows. Tests change
    // the object with setSelection.
    YearSelection selection() const { return {org, year, object}; }
    // The main window's yearly table: its rules are the ones attached to the rows.
    YearTable &yearTable() { return mf().yearGrid().table(); }

    void openYearTable() { yearTable().open(year, object); }
    // Closes the list, binds the organization as its parameter and opens it again. This is needed
    // after entries are inserted or deleted by SQL, because only then does the list show them.
    void openOwnList() {
        MemTable *g = databases().ownWastes();
        g->close();
        g->setParams({org});
        g->open();
    }
    // Inserts an own-list entry with a key drawn from GEN_ID_GARBAGE and returns that key. The
    // code may be kNoCode and the class may be null. Tests call openOwnList afterwards so the list
    // sees the entry.
    int ownEntry(const QVariant &code, const QString &name, const QVariant &dangerClass) {
        return selectValue(
                   data(),
                   QStringLiteral(
                       "insert into GARBAGE (\"_ID_GARBAGE\", ID_ORG, FKKO, NAME, CLASS_DANGER) values "
                       "(GEN_ID(GEN_ID_GARBAGE, 1), ?, ?, ?, ?) returning \"_ID_GARBAGE\""),
                   {org, code, name, dangerClass})
            .toInt();
    }
    // Returns an empty map when no entry has the key. The deleting test relies on that to tell
    // that an entry is gone from the database.
    QVariantMap ownStored(int key) {
        QSqlQuery q =
            selectSql(data(), QStringLiteral("select * from GARBAGE where \"_ID_GARBAGE\" = ?"), {key});
        return q.next() ? recordOf(q) : QVariantMap();
    }
    // The year's rows as stored, in the order they were added.
    QList<QVariantMap> yearRows() {
        QList<QVariantMap> rows;
        QSqlQuery q = selectSql(
            data(), QStringLiteral("select * from \"2TP\" where ID_YEAR = ? order by \"_ID_2TP\""), {year});
        while (q.next())
            rows << recordOf(q);
        return rows;
    }
    // Catalogue rows (code, name) as the reference database holds them.
    QList<std::pair<QString, QString>> catalogue() {
        QList<std::pair<QString, QString>> rows;
        QSqlQuery q = selectSql(reference(), QStringLiteral("select FKKO, NAME from FKKO_2014"));
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString()});
        return rows;
    }
    QString catalogueName(const QString &code) {
        return selectValue(reference(), QStringLiteral("select NAME from FKKO_2014 where FKKO = ?"), {code})
            .toString();
    }
    // Chooses the catalogue row with `code` in the waste picker.
    void choose(CatalogueDialog &form, const QString &code) {
        form.codeFilter->setText(code);
        pick(form.catalogueGrid, 0, code);
        form.addChosenWaste();
    }
    // Walks graphs 1 to size(); graph n is column n-1. Computed graphs are skipped. Every entered
    // graph must be stored as 0, not left NULL.
    void expectEnteredGraphsZero(const QVariantMap &row) {
        for (int graph = 1; graph <= wasteform::standard().size(); ++graph) {
            SCOPED_TRACE(graph);
            const QVariant v = row.value(wasteform::standard().columns()[graph - 1]);
            if (!wasteform::standard().isComputed(graph - 1)) {
                EXPECT_FALSE(v.isNull());
                EXPECT_EQ(v.toDouble(), 0.0);
            }
        }
    }

    // They stay -1 until SetUp stores the keys it reads back.
    int org = -1, year = -1, object = -1, otherObject = -1;
};

using CatalogueSearchTest = CatalogueTest;
using AddingTest = CatalogueTest;
using ReplacingTest = CatalogueTest;
using OwnListTest = CatalogueTest;

// ---- Searching

TEST_F(CatalogueSearchTest, BothBoxesNarrowTogetherWhateverTheLetterCaseAndClearingListsAll) {
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    form.prepare();
    BaseCodePicker picker(t.env, databases());
    picker.openAll();
    const auto all = catalogue();
    // More than 100 rows shows the full catalogue is loaded, so every case below can both find
    // rows and narrow the list.
    ASSERT_GT(all.size(), 100);
    const SearchUi dialogs[] = {
        {"waste picker", form.codeFilter, form.nameFilter, form.clearFilterButton, form.catalogueGrid,
         databases().catalogue()},
        {"base-code picker", picker.codeFilter, picker.nameFilter, picker.clearFilterButton,
         picker.catalogueGrid, databases().baseCodes()},
    };
    // Each case fills the code box, the name box or both. The expected rows are those whose code
    // contains the code text and whose name contains the name text, ignoring letter case. For
    // example, "361" with "масла" keeps 36121101313, whose name contains "масла".
    const struct {
        const char *code;
        const char *name;
    } cases[] = {
        {"3612", ""}, {"", "МАСЛА"}, {"", "лампы"}, {"361", "масла"}, {"4711", "ЛАМПЫ амальгамные"},
    };
    for (const SearchUi &ui : dialogs) {
        SCOPED_TRACE(ui.dialog);
        EXPECT_EQ(ui.grid->model()->rowCount(), all.size()) << "opens on the whole catalogue";
        for (const auto &c : cases) {
            SCOPED_TRACE(c.code + std::string(" / ") + c.name);
            const QString code = QString::fromUtf8(c.code), name = QString::fromUtf8(c.name);
            QStringList expected;
            for (const auto &[rowCode, rowName] : all)
                if (rowCode.contains(code, Qt::CaseInsensitive) &&
                    rowName.contains(name, Qt::CaseInsensitive))
                    expected << rowCode;
            // These two checks make sure every case finds something and also removes something;
            // otherwise it could not tell a filter from no filter.
            ASSERT_FALSE(expected.isEmpty());
            ASSERT_LT(expected.size(), all.size());
            ui.code->setText(code);
            ui.name->setText(name);
            // Both lists are sorted, because the order of the shown rows is not part of what is
            // tested.
            QStringList codes = shown(ui.grid, 0);
            codes.sort();
            expected.sort();
            EXPECT_EQ(codes, expected);
        }
        // The search runs in memory: the table is filtered (reset) once and not read again.
        int resets = 0;
        const int openings = ui.table->openings();
        // The connection is held so it can be cut before the loop pass ends; otherwise a later
        // reset would still increment `resets`, a local that no longer exists.
        const QMetaObject::Connection counting =
            QObject::connect(ui.table, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
        ui.clear->click();
        QObject::disconnect(counting);
        EXPECT_EQ(ui.code->text(), QString());
        EXPECT_EQ(ui.name->text(), QString());
        EXPECT_EQ(ui.grid->model()->rowCount(), all.size());
        // Clearing both boxes must refilter once, not once per box.
        EXPECT_EQ(resets, 1) << "clearing searches once";
        EXPECT_EQ(ui.table->openings(), openings) << "a search does not read the database";
    }
}

TEST_F(CatalogueSearchTest, BlanksInTheCodeAreIgnoredHoweverTheyWereTyped) {
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    form.prepare();
    BaseCodePicker picker(t.env, databases());
    picker.openAll();
    const auto all = catalogue();
    // The "start of a grouped code" case expects every code containing 4711, because "4 71 1"
    // without blanks is "4711".
    QStringList lampKinds; // codes containing 4711
    for (const auto &row : all)
        if (row.first.contains(QStringLiteral("4711"))) lampKinds << row.first;
    lampKinds.sort();
    // With more than one lamp kind, the grouped-start case can be told apart from an exact match
    // on kLamps.
    ASSERT_GT(lampKinds.size(), 1);
    const SearchUi dialogs[] = {
        {"waste picker", form.codeFilter, form.nameFilter, form.clearFilterButton, form.catalogueGrid,
         databases().catalogue()},
        {"base-code picker", picker.codeFilter, picker.nameFilter, picker.clearFilterButton,
         picker.catalogueGrid, databases().baseCodes()},
    };
    // Every way of typing the lamp code collapses to 47110101521 once ordinary, no-break and
    // narrow no-break spaces and tabs are removed. A code of blanks alone counts as no filter, so
    // the grid shows the whole catalogue.
    const struct {
        const char *what;
        QString code;
        QStringList found; // empty: the whole catalogue
    } cases[] = {
        {"digits only", QStringLiteral("47110101521"), {kLamps}},
        {"grouped as printed", QStringLiteral("4 71 101 01 52 1"), {kLamps}},
        {"no-break spaces", QStringLiteral("4\u00A071\u00A0101\u00A001\u00A052\u00A01"), {kLamps}},
        {"narrow no-break spaces", QStringLiteral("4\u202F71\u202F101\u202F01\u202F52\u202F1"), {kLamps}},
        {"blanks around and doubled", QStringLiteral("  4  71 101\t01 52 1 "), {kLamps}},
        {"the start of a grouped code", QStringLiteral("4 71 1"), lampKinds},
        {"blanks only", QStringLiteral(" \u00A0 "), {}},
    };
    for (const SearchUi &ui : dialogs) {
        SCOPED_TRACE(ui.dialog);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            ui.code->setText(c.code);
            QStringList codes = shown(ui.grid, 0);
            codes.sort();
            // An empty `found` list stands for the whole catalogue, so only the number of rows is
            // compared.
            if (c.found.isEmpty())
                EXPECT_EQ(codes.size(), all.size());
            else
                EXPECT_EQ(codes, c.found);
        }
    }
}

// The added row has an apostrophe in both its code and its name. Each case must find only that
// row, so no other catalogue row may contain an apostrophe. For example, "9'01" matches the code
// "99'0100000", and "Д'АРТ" matches the name ignoring letter case.
TEST_F(CatalogueSearchTest, AnApostropheIsSearchedLiterally) {
    execSql(reference(), QStringLiteral("insert into FKKO_2014 (FKKO, NAME, CLASS_DANGER) values (?, ?, ?)"),
            {QStringLiteral("99'0100000"), QStringLiteral("Остатки д'Артаньяна"), QStringLiteral("0")});
    // The dialogs are prepared only after the row is inserted.
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    form.prepare();
    BaseCodePicker picker(t.env, databases());
    picker.openAll();
    const SearchUi dialogs[] = {
        {"waste picker", form.codeFilter, form.nameFilter, form.clearFilterButton, form.catalogueGrid,
         databases().catalogue()},
        {"base-code picker", picker.codeFilter, picker.nameFilter, picker.clearFilterButton,
         picker.catalogueGrid, databases().baseCodes()},
    };
    const struct {
        const char *code;
        const char *name;
    } cases[] = {{"9'01", ""}, {"", "Д'АРТ"}, {"", "'"}, {"'", "'"}};
    for (const SearchUi &ui : dialogs) {
        SCOPED_TRACE(ui.dialog);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.code + std::string(" / ") + c.name);
            ASSERT_NO_THROW({
                ui.code->setText(QString::fromUtf8(c.code));
                ui.name->setText(QString::fromUtf8(c.name));
            });
            EXPECT_EQ(shown(ui.grid, 1), QStringList{QStringLiteral("Остатки д'Артаньяна")});
            // Clearing after each case keeps the previous case's text in the other box from
            // narrowing the next case.
            ui.clear->click();
        }
    }
}

// ---- Adding to the yearly table

TEST_F(AddingTest, ANewRowTakesTheWasteTheSelectionAndZerosAndTheClassFromTheLastDigit) {
    // One code for each of class 1, the group class 0 and class 4. The expected class is the
    // code's last digit.
    const struct {
        QString code;
        int dangerClass;
    } cases[] = {{kLamps, 1}, {kMetalGroup, 0}, {kBark, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Rows already added by earlier cases stay in the table, so each case counts what was
        // there before it.
        const qsizetype before = yearRows().size();
        CatalogueDialog form(t.env, databases(), yearTable(), selection());
        form.prepare();
        // A freshly prepared dialog starts in Add mode.
        EXPECT_EQ(form.mode(), CatalogueDialog::Mode::Add);
        choose(form, c.code);
        EXPECT_EQ(form.result(), QDialog::Accepted) << "\"Закрывать при добавлении\" is on";
        const QList<QVariantMap> rows = yearRows();
        ASSERT_EQ(rows.size(), before + 1);
        const QVariantMap &row = rows.last();
        EXPECT_EQ(row[kFkko].toString(), c.code);
        EXPECT_EQ(row[kName].toString(), catalogueName(c.code));
        EXPECT_EQ(row["DANGERCLASS"].toInt(), c.dangerClass);
        EXPECT_EQ(row["ID_ORG"].toInt(), org);
        EXPECT_EQ(row["ID_YEAR"].toInt(), year);
        EXPECT_EQ(row["ID_OBJECT"].toInt(), object);
        expectEnteredGraphsZero(row);
        // The open yearly model must gain the row too, not only the database.
        EXPECT_EQ(yearTable().count(), before + 1);
    }
    // The codes differ from case to case, so no repeat notice may appear.
    EXPECT_TRUE(t.boxes.shown.isEmpty());
}

TEST_F(AddingTest, WithoutClosingOnAddEveryWayOfChoosingAddsARowAndTheDialogStays) {
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    // The window must be shown and exposed: the double click needs the visual rectangle of a cell,
    // and the Enter key needs the grid to take focus.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // With closing on add turned off, each choice must leave the dialog open, so all three ways
    // can be tried in turn.
    form.hideOnAddCheck->setChecked(false);
    const struct {
        const char *way;
        QString code;
        std::function<void()> choose;
    } ways[] = {
        {"button", kLamps, [&] { form.addWasteButton->click(); }},
        {"double click", kCoolant,
         [&] {
             // The double click is aimed at the centre of the current cell that pick selected. The
             // single click first puts that cell under the pointer.
             const QRect cell = form.catalogueGrid->visualRect(form.catalogueGrid->currentIndex());
             QTest::mouseClick(form.catalogueGrid->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(form.catalogueGrid->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"Enter on the row", kBark,
         [&] {
             form.catalogueGrid->setFocus();
             QTest::keyClick(form.catalogueGrid, Qt::Key_Return);
         }},
    };
    QStringList expected;
    // `expected` grows by one code per way, and yearRows is ordered by key. So after the n-th way
    // exactly the first n codes must be stored, in order.
    for (const auto &choice : ways) {
        SCOPED_TRACE(choice.way);
        form.codeFilter->setText(choice.code);
        pick(form.catalogueGrid, 0, choice.code);
        choice.choose();
        expected << choice.code;
        QStringList codes;
        for (const QVariantMap &row : yearRows())
            codes << row[kFkko].toString();
        EXPECT_EQ(codes, expected);
        EXPECT_TRUE(form.isVisible());
    }
    // The filter matches no catalogue row, so addChosenWaste has no row to add. The count stays at
    // the three added above.
    form.codeFilter->setText(QStringLiteral("нет такого кода"));
    form.addChosenWaste();
    EXPECT_EQ(yearRows().size(), 3) << "an empty search result chooses nothing";
    form.closeDialogButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(t.boxes.shown.isEmpty());
}

TEST_F(AddingTest, AWasteAlreadyListedIsNoticedAndAddedAgain) {
    // The second choice uses the same object, the other object, or object 0, which stands for the
    // whole organization.
    enum Second { SameObject, OtherObject, WholeOrganization };
    const struct {
        const char *second;
        Second where; // of the second choice's selection
        bool notice;
    } cases[] = {
        {"the same object", SameObject, true},
        {"another object", OtherObject, false},
        {"the whole organization", WholeOrganization, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        // Each case empties the yearly rows and reopens the table, so the first choice is never a
        // repeat of an earlier case.
        execSql(data(), QStringLiteral("delete from \"2TP\""));
        openYearTable();
        t.boxes.shown.clear();
        CatalogueDialog form(t.env, databases(), yearTable(), selection());
        form.prepare();
        form.hideOnAddCheck->setChecked(false);
        choose(form, kCoolant);
        EXPECT_TRUE(t.boxes.shown.isEmpty()) << "the first is no repeat";
        // The notice is expected for the same object and for the whole organization, but not for
        // the other object. In every case the second row is still stored, with the second
        // selection's object.
        const int second = c.where == SameObject ? object : c.where == OtherObject ? otherObject : 0;
        form.setSelection({org, year, second});
        // An answer is queued only when the notice box is expected to appear.
        if (c.notice) t.boxes.answers = {QMessageBox::Ok};
        choose(form, kCoolant);
        if (c.notice) {
            ASSERT_EQ(t.boxes.shown.size(), 1);
            EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Указанный отход уже есть в списках."));
            EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Сообщение"));
            EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Information);
        } else {
            EXPECT_TRUE(t.boxes.shown.isEmpty());
        }
        const QList<QVariantMap> rows = yearRows();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[1][kFkko].toString(), kCoolant);
        EXPECT_EQ(rows[1]["ID_OBJECT"].toInt(), second);
    }
}

// ---- Replacing the current row's waste

TEST_F(ReplacingTest, TheCurrentRowChangesItsWasteAndKeepsItsQuantities) {
    // A row that must stay untouched, with graphs 1, 2 and 5.5 filled in, next to the row that
    // will be replaced.
    const int kept =
        insert(QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                              "GARBAGEONSTARTPERIOD, GARBAGEFORPERIOD, GARBAGEUSING) values "
                              "(%1, %2, %3, 'Лампы', '%4', 1, 12.5, 3, 1.25) returning \"_ID_2TP\"")
                   .arg(org)
                   .arg(year)
                   .arg(object)
                   .arg(kLamps));
    const int target =
        insert(QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                              "GARBAGEONSTARTPERIOD, GARBAGEFORPERIOD) values "
                              "(%1, %2, %3, 'Ветошь', '40000000000', 0, 7, 0.5) returning \"_ID_2TP\"")
                   .arg(org)
                   .arg(year)
                   .arg(object));
    openYearTable();
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    // The target row must be loaded in the table before setRow can point the dialog at it.
    ASSERT_GE(yearTable().rowOfId(target), 0);
    // The row and the Replace mode are set before prepare, which is what the dialog reads when it
    // starts.
    form.setRow(yearTable().rowOfId(target));
    form.setMode(CatalogueDialog::Mode::Replace);
    form.prepare();
    choose(form, kCoolant);
    // After one replacement the dialog has switched back to Add, so a further choice would add a
    // row.
    EXPECT_EQ(form.mode(), CatalogueDialog::Mode::Add);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const QList<QVariantMap> rows = yearRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["_ID_2TP"].toInt(), kept);
    EXPECT_EQ(rows[0][kFkko].toString(), kLamps);
    EXPECT_EQ(rows[0]["GARBAGEONSTARTPERIOD"].toDouble(), 12.5);
    const QVariantMap &row = rows[1];
    // The replaced row keeps its key and its quantities (7 and 0.5). Its name, code and class 3
    // come from the catalogue row for 36121101313.
    EXPECT_EQ(row["_ID_2TP"].toInt(), target);
    EXPECT_EQ(row[kName].toString(), kCoolantName);
    EXPECT_EQ(row[kFkko].toString(), kCoolant);
    EXPECT_EQ(row["DANGERCLASS"].toInt(), 3);
    EXPECT_EQ(row["GARBAGEONSTARTPERIOD"].toDouble(), 7.0);
    EXPECT_EQ(row["GARBAGEFORPERIOD"].toDouble(), 0.5);
}

// With no rows at all there is nothing to replace, so Replace falls back to adding a new row with
// the selection and zeros.
TEST_F(ReplacingTest, AnEmptyTableGetsANewRowWithTheSelectionAndZeros) {
    execSql(data(), QStringLiteral("delete from \"2TP\""));
    openYearTable();
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    form.setMode(CatalogueDialog::Mode::Replace);
    form.prepare();
    choose(form, kAmalgam);
    EXPECT_EQ(form.mode(), CatalogueDialog::Mode::Add);
    const QList<QVariantMap> rows = yearRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][kFkko].toString(), kAmalgam);
    EXPECT_EQ(rows[0]["DANGERCLASS"].toInt(), 3);
    EXPECT_EQ(rows[0]["ID_ORG"].toInt(), org);
    EXPECT_EQ(rows[0]["ID_YEAR"].toInt(), year);
    EXPECT_EQ(rows[0]["ID_OBJECT"].toInt(), object);
    expectEnteredGraphsZero(rows[0]);
    EXPECT_EQ(yearTable().count(), 1);
}

TEST_F(ReplacingTest, WithTheYearlyRulesARowAddedEarlierKeepsItsQuantitiesWhenReplaced) {
    YearTable &m = yearTable();
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    form.prepare();
    choose(form, kLamps);
    ASSERT_EQ(m.count(), 1);
    // Graph 1 is set through the model, so the row's rules run. With graph 1 at 4.5 and the other
    // entered graphs 0, graph 15 is computed as 4.5.
    ASSERT_TRUE(m.setData(m.index(0, m.graphColumn(0)), 4.5));
    // Points the dialog at the row added above, which is row 0, before it switches to Replace.
    form.setRow(0);

    form.setMode(CatalogueDialog::Mode::Replace);
    form.prepare();
    choose(form, kCoolant);
    const QList<QVariantMap> rows = yearRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][kFkko].toString(), kCoolant);
    // Columns 0 and 14 are graphs 1 and 15. Both must keep 4.5 after the code changes, so
    // replacing does not reset quantities that the rules computed.
    EXPECT_EQ(rows[0][wasteform::standard().columns()[0]].toDouble(), 4.5);
    EXPECT_EQ(rows[0][wasteform::standard().columns()[14]].toDouble(), 4.5)
        << "graph 15 computed by the rules";
}

// ---- The own list

TEST_F(OwnListTest, AnEntryWithoutABaseCodeCanNeitherBeChosenNorLeftUntilItGetsOne) {
    // The rules take the organization key from the first function. The second function returns
    // false, so a class that a code would lock stays locked.
    databases().attachOwnListRules([this] { return org; }, [] { return false; });
    const int entry = ownEntry(kNoCode, QStringLiteral("Ветошь промасленная"), 0);
    openOwnList();
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Page 1 holds the own list; only there is the button for adding own entries shown.
    form.pages->setCurrentIndex(1);
    EXPECT_TRUE(form.addOwnButton->isVisible());

    t.boxes.answers = {QMessageBox::Ok};
    // Choosing an entry that has no base code stores nothing and shows an error box.
    form.addWasteButton->click();
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Для выбранного отхода не задан базовый код ФККО. "));
    EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(yearRows().isEmpty());

    t.boxes.answers = {QMessageBox::Ok};
    // Closing is refused while any entry lacks a code. The same check shows a second error box.
    form.closeDialogButton->click();
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_EQ(t.boxes.shown[1].text, QStringLiteral("В таблице содержатся отходы без базового кода ФККО. Для "
                                                    "продолжения работы укажите код для каждого отхода."));
    EXPECT_EQ(t.boxes.shown[1].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(t.boxes.shown[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(form.isVisible()) << "the close is refused";

    // The "…" button of the code cell.
    int pickers = 0;
    // Instead of showing the base-code picker, the dialog hands it to this function, which works
    // it and returns its result. `pickers` counts how often the cell button opened it.
    form.runBasePicker = [&](BaseCodePicker &picker) {
        ++pickers;
        EXPECT_EQ(picker.catalogueGrid->model()->rowCount(), catalogue().size()) << "the whole catalogue";
        picker.codeFilter->setText(kAmalgam);
        // The name is not copied, so the entry keeps its own name while the code, and class 3, are
        // stored.
        picker.copyNameCheck->setChecked(false);
        picker.acceptButton->click();
        return picker.result();
    };
    // A click in the middle of the code cell must not open the picker. A click 10 pixels from its
    // right edge hits the cell's "…" button.
    const QRect cell = form.ownListGrid->visualRect(form.ownListGrid->model()->index(0, 0));
    QTest::mouseClick(form.ownListGrid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(pickers, 0) << "the cell itself is no button";
    QTest::mouseClick(form.ownListGrid->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 10, cell.center().y()));
    EXPECT_EQ(pickers, 1);
    const QVariantMap stored = ownStored(entry);
    EXPECT_EQ(stored[kFkko].toString(), kAmalgam);
    EXPECT_EQ(stored[kName].toString(), QStringLiteral("Ветошь промасленная"));
    EXPECT_EQ(stored[kClass].toInt(), 3);

    // Now that every entry has a code, closing succeeds and no further box appears, so the count
    // stays at two.
    form.closeDialogButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(t.boxes.shown.size(), 2);
}

TEST_F(OwnListTest, TheBasePickerSetsTheCodeAndCopiesWhatItIsAskedToEvenIntoALockedClass) {
    databases().attachOwnListRules([this] { return org; }, [] { return false; });
    // Each case sets the copy-name and copy-class boxes. The name and class stored afterwards are
    // those of the catalogue row when the box is checked, and the entry's own when it is not.
    // Example: with copying of the class, 3 becomes 4.
    const struct {
        bool copyName, copyClass;
        QString name;
        int dangerClass;
    } cases[] = {
        {true, true, kBarkName, 4},
        {false, true, QStringLiteral("Кора с песком"), 4},
        {true, false, kBarkName, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.copyName << c.copyClass);
        // Every case adds a fresh entry with code 36121101313, which ends in 3, so its class
        // starts out read-only.
        const int entry = ownEntry(kCoolant, QStringLiteral("Кора с песком"), 3);
        openOwnList();
        // The picker acts on the current own-list entry, so the new entry is located first.
        ASSERT_TRUE(databases().ownWastes()->locate(QStringLiteral("_ID_GARBAGE"), entry));
        ASSERT_TRUE(databases().ownWastes()->fieldReadOnly(kClass)) << "a code ending in 3 locks the class";
        BaseCodePicker picker(t.env, databases());
        picker.openAll();
        picker.nameFilter->setText(QStringLiteral("коры"));
        pick(picker.catalogueGrid, 0, kBark);
        picker.copyNameCheck->setChecked(c.copyName);
        picker.copyClassCheck->setChecked(c.copyClass);
        picker.acceptButton->click();
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        const QVariantMap stored = ownStored(entry);
        EXPECT_EQ(stored[kFkko].toString(), kBark);
        EXPECT_EQ(stored[kName].toString(), c.name);
        EXPECT_EQ(stored[kClass].toInt(), c.dangerClass);
        // Bark's code ends in 4, so the class is read-only again after the change.
        EXPECT_TRUE(databases().ownWastes()->fieldReadOnly(kClass)) << "the lock is back";
    }
}

TEST_F(OwnListTest, AddingAnEntryGoesThroughTheBasePickerAndClosingItDropsTheEntry) {
    databases().attachOwnListRules([this] { return org; }, [] { return false; });
    ownEntry(kLamps, QStringLiteral("Лампы из склада"), 1);
    openOwnList();
    const struct {
        const char *end;
        bool apply;
    } cases[] = {{"chosen", true}, {"closed", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end);
        // `before` counts the stored entries, so the "closed" case can show that cancelling leaves
        // both the database and the list unchanged.
        const int before = count(QStringLiteral("select count(*) from GARBAGE"));
        // The test expects the new entry's key to be one past the key drawn here.
        const int nextKey = databases().newKey(Databases::Generator::Garbage) + 1;
        CatalogueDialog form(t.env, databases(), yearTable(), selection());
        form.prepare();
        form.pages->setCurrentIndex(1);
        // While the picker runs, the new entry is still being inserted. Accepting the picker fills
        // and stores it; cancelling drops it.
        form.runBasePicker = [&](BaseCodePicker &picker) {
            EXPECT_EQ(databases().ownWastes()->state(), MemTable::State::Insert);
            picker.nameFilter->setText(QStringLiteral("масла"));
            pick(picker.catalogueGrid, 0, kCoolant);
            (c.apply ? picker.acceptButton : picker.cancelButton)->click();
            return picker.result();
        };
        form.addOwnButton->click();
        MemTable *own = databases().ownWastes();
        // Either way the list is back in Browse state, with no entry left half inserted.
        EXPECT_EQ(own->state(), MemTable::State::Browse);
        if (c.apply) {
            EXPECT_EQ(own->recordCount(), before + 1);
            const QVariantMap stored = ownStored(nextKey);
            EXPECT_EQ(stored["ID_ORG"].toInt(), org);
            EXPECT_EQ(stored[kFkko].toString(), kCoolant);
            EXPECT_EQ(stored[kName].toString(), kCoolantName);
            EXPECT_EQ(stored[kClass].toInt(), 3);
            // After acceptance the new entry is the current row.
            EXPECT_EQ(own->value(kFkko).toString(), kCoolant) << "the new entry is the current one";
        } else {
            EXPECT_EQ(own->recordCount(), before);
            EXPECT_EQ(count(QStringLiteral("select count(*) from GARBAGE")), before);
        }
        form.closeDialogButton->click();
        EXPECT_TRUE(t.boxes.shown.isEmpty());
    }
}

// No own-list rules are attached here. The yearly row takes the entry's name, code and class 2
// exactly as stored, not the class 1 that the code's last digit would give.
TEST_F(OwnListTest, ChoosingAnEntryPutsItsOwnNameCodeAndClassIntoTheYearlyTable) {
    ownEntry(kLamps, QStringLiteral("Лампы с нашего склада"), 2);
    openOwnList();
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    form.prepare();
    form.pages->setCurrentIndex(1);
    form.addWasteButton->click();
    const QList<QVariantMap> rows = yearRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][kName].toString(), QStringLiteral("Лампы с нашего склада"));
    EXPECT_EQ(rows[0][kFkko].toString(), kLamps);
    EXPECT_EQ(rows[0]["DANGERCLASS"].toInt(), 2) << "the entry's class, not the code's";
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(OwnListTest, DeletingAsksFirst) {
    const struct {
        QMessageBox::StandardButton answer;
        bool removed;
    } cases[] = {{QMessageBox::Ok, true}, {QMessageBox::Cancel, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.removed);
        t.boxes.shown.clear();
        const int entry = ownEntry(kLamps, QStringLiteral("Лампы"), 1);
        openOwnList();
        ASSERT_TRUE(databases().ownWastes()->locate(QStringLiteral("_ID_GARBAGE"), entry));
        CatalogueDialog form(t.env, databases(), yearTable(), selection());
        form.prepare();
        form.pages->setCurrentIndex(1);
        // The answer is appended to the queue, so the message box helper returns it when the
        // delete question is shown.
        t.boxes.answers << c.answer;
        form.deleteOwnButton->click();
        ASSERT_EQ(t.boxes.shown.size(), 1);
        EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Удалить загрязняющее вещество?"));
        EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Сообщение"));
        EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Warning);
        EXPECT_EQ(t.boxes.shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        // Ok removes the entry both from the database and from the open list; Cancel leaves it in
        // both.
        EXPECT_EQ(ownStored(entry).isEmpty(), c.removed);
        EXPECT_EQ(databases().ownWastes()->locate(QStringLiteral("_ID_GARBAGE"), entry), !c.removed);
    }
    // With an empty list there is no current entry, so deleting shows no question at all.
    execSql(data(), QStringLiteral("delete from GARBAGE"));
    openOwnList();
    t.boxes.shown.clear();
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    form.deleteOwnWaste();
    EXPECT_TRUE(t.boxes.shown.isEmpty()) << "nothing to delete, nothing asked";
}

// In the quarterly dialog the own list's grid itself adds (Insert) and deletes (Ctrl+Delete, after
// the question with the information icon); the yearly dialog's grid only edits.
TEST_F(OwnListTest, TheQuarterlyDialogsGridAddsAndDeletesEntries) {
    // The quarterly dialog is built on this table, for quarter 2.
    QuarterTable quarter(databases(), sel());
    for (const bool quarterly : {false, true}) {
        SCOPED_TRACE(quarterly ? "quarterly" : "yearly");
        t.boxes.shown.clear();
        execSql(data(), QStringLiteral("delete from GARBAGE"));
        const int entry = ownEntry(kLamps, QStringLiteral("Лампы"), 1);
        openOwnList();
        // Both dialogs are handled through a CatalogueDialog pointer, so the same key presses test
        // each one.
        std::unique_ptr<CatalogueDialog> form =
            quarterly ? std::make_unique<QuarterCatalogueDialog>(t.env, databases(), selection(), 2, quarter)
                      : std::make_unique<CatalogueDialog>(t.env, databases(), yearTable(), selection());
        form->prepare();
        form->pages->setCurrentIndex(1);
        int basePickerShown = 0;
        form->runBasePicker = [&](BaseCodePicker &picker) {
            ++basePickerShown;
            picker.cancelButton->click(); // closed without a choice: the new entry is dropped
            return picker.result();
        };
        // Insert opens the base picker only in the quarterly dialog. The picker is cancelled, so
        // the new entry is dropped and the list keeps its single entry.
        QTest::keyClick(form->ownListGrid, Qt::Key_Insert);
        EXPECT_EQ(basePickerShown, quarterly ? 1 : 0);
        EXPECT_EQ(databases().ownWastes()->recordCount(), 1);

        t.boxes.answers << QMessageBox::Ok;
        // Ctrl+Delete asks first and deletes only in the quarterly dialog. In the yearly grid
        // nothing is asked and the entry stays.
        QTest::keyClick(form->ownListGrid, Qt::Key_Delete, Qt::ControlModifier);
        if (quarterly) {
            ASSERT_EQ(t.boxes.shown.size(), 1);
            EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Удалить загрязняющее вещество?"));
            EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Information);
            EXPECT_TRUE(ownStored(entry).isEmpty());
        } else {
            // The queued answer was not used in the yearly case, so it is removed before the next
            // pass.
            t.boxes.answers.clear();
            EXPECT_TRUE(t.boxes.shown.isEmpty());
            EXPECT_FALSE(ownStored(entry).isEmpty());
        }
    }
}

TEST_F(OwnListTest, AnEditedEntryIsStoredByEnterOrByTheSaveButton) {
    const int entry = ownEntry(kLamps, QStringLiteral("Лампы"), 1);
    openOwnList();
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.pages->setCurrentIndex(1);
    const struct {
        const char *way;
        std::function<void(QLineEdit *)> store; // given the open cell editor
    } ways[] = {
        {"Enter in the cell", [](QLineEdit *editor) { QTest::keyClick(editor, Qt::Key_Return); }},
        {"Enter on the grid",
         [&](QLineEdit *editor) {
             // Tab commits the cell but leaves the entry in Edit state. Enter on the grid, or the
             // save button, must then store it.
             QTest::keyClick(editor, Qt::Key_Tab); // leaves the cell, the entry still being edited
             ASSERT_EQ(databases().ownWastes()->state(), MemTable::State::Edit);
             form.ownListGrid->setFocus();
             QTest::keyClick(form.ownListGrid, Qt::Key_Return);
         }},
        {"save button",
         [&](QLineEdit *editor) {
             QTest::keyClick(editor, Qt::Key_Tab);
             ASSERT_EQ(databases().ownWastes()->state(), MemTable::State::Edit);
             form.storeOwnButton->click();
         }},
    };
    for (const auto &choice : ways) {
        SCOPED_TRACE(choice.way);
        const QString name = QStringLiteral("Лампы: ") + QString::fromUtf8(choice.way);
        // Column 1 holds the entry's name.
        const QModelIndex cell = form.ownListGrid->model()->index(0, 1);
        form.ownListGrid->setFocus();
        form.ownListGrid->setCurrentIndex(cell);
        // Opening the editor moves focus to it, which is how the line edit is found.
        form.ownListGrid->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        choice.store(editor);
        // The editor commits its text to the model from the event loop, so the events are run
        // before the state is checked.
        QApplication::processEvents(); // the editor commits from the event loop
        EXPECT_EQ(databases().ownWastes()->state(), MemTable::State::Browse);
        EXPECT_EQ(ownStored(entry)[kName].toString(), name);
    }
    // Storing an entry neither closes the dialog nor adds a yearly row.
    EXPECT_TRUE(form.isVisible()) << "storing an entry is no choice";
    EXPECT_TRUE(yearRows().isEmpty());
}

TEST_F(OwnListTest, TheClassIsOpenForCodesEndingInZeroOrByTheSetting) {
    // The class is editable when the code ends in 0, when the any-class setting is on, or, only
    // while scrolling, when there is no code. After a post, an entry with no code is locked unless
    // the setting allows any class.
    const struct {
        const char *when;
        QVariant code;
        bool anyClass; // enableChangeNotZero
        bool afterPost;
        bool editable;
    } cases[] = {
        {"scrolled: ends in 3", kCoolant, false, false, false},
        {"scrolled: ends in 3, any class allowed", kCoolant, true, false, true},
        {"scrolled: ends in 0", kMetalGroup, false, false, true},
        {"scrolled: no code", kNoCode, false, false, true},
        {"posted: ends in 3", kCoolant, false, true, false},
        {"posted: ends in 0", kMetalGroup, false, true, true},
        {"posted: no code", kNoCode, false, true, false},
        {"posted: no code, any class allowed", kNoCode, true, true, true},
    };
    CatalogueDialog form(t.env, databases(), yearTable(), selection());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        const bool anyClass = c.anyClass;
        // The rules are attached again for every case, with the flag copied into the function, so
        // each case reads its own setting.
        databases().attachOwnListRules([this] { return org; }, [anyClass] { return anyClass; });
        execSql(data(), QStringLiteral("delete from GARBAGE"));
        // Neighbour entries: one whose code ends in 3, so its class is locked, and one whose code
        // ends in 0, so its class is open.
        const int locked = ownEntry(kAmalgam, QStringLiteral("Соседняя запись"), 3);
        const int open = ownEntry(kMetalGroup, QStringLiteral("Другая соседняя запись"), 2);
        const int entry = ownEntry(c.code, QStringLiteral("Проверяемая запись"), 2);
        openOwnList();
        MemTable *own = databases().ownWastes();
        // Come from a neighbour whose mark is the opposite of the expected one.
        ASSERT_TRUE(own->locate(QStringLiteral("_ID_GARBAGE"), c.editable && !anyClass ? locked : open));
        ASSERT_TRUE(own->locate(QStringLiteral("_ID_GARBAGE"), entry));
        // The post cases store an edit to the name, so the mark is worked out again after posting,
        // not only when moving to the entry.
        if (c.afterPost) {
            own->edit();
            own->setValue(kName, QStringLiteral("Проверяемая запись, исправлена"));
            own->post();
        }
        EXPECT_EQ(own->fieldReadOnly(kClass), !c.editable);
        // Column 2 of the grid is the class. Its cell must be editable exactly when the field is
        // not read-only.
        const QModelIndex classCell = form.ownListGrid->model()->index(own->recNo(), 2);
        EXPECT_EQ(bool(classCell.flags() & Qt::ItemIsEditable), c.editable) << "the grid's class cell";
    }
}

TEST_F(OwnListTest, AStoredEntryGetsAKeyTheOrganizationAndClassZeroWhenItHasNone) {
    databases().attachOwnListRules([this] { return org; }, [] { return false; });
    const struct {
        QVariant dangerClass;
        int stored;
    } cases[] = {{QVariant(QMetaType::fromType<int>()), 0}, {5, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        MemTable *own = databases().ownWastes();
        const int nextKey = databases().newKey(Databases::Generator::Garbage) + 1;
        own->append();
        own->setValue(kName, QStringLiteral("Смёт с территории"));
        own->setRuleValue(kClass, c.dangerClass);
        own->post();
        // The stored entry takes the next generator key and the organization that the rules
        // return.
        EXPECT_EQ(own->value(QStringLiteral("_ID_GARBAGE")).toInt(), nextKey);
        const QVariantMap stored = ownStored(nextKey);
        EXPECT_EQ(stored["ID_ORG"].toInt(), org);
        EXPECT_FALSE(stored[kClass].isNull());
        EXPECT_EQ(stored[kClass].toInt(), c.stored);
    }
}

} // namespace
