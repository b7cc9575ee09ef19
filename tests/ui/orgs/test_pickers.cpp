// The territory and OKOGU pickers against the reference database: filters, the row chosen,
// and what reaches the caller.
#include "orgs/OkoguPicker.h"
#include "orgs/TerritoryPicker.h"
#include "support/AppFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// The texts a grid shows in one column, top to bottom.
QStringList shown(const QTableView *grid, int column) {
    // Reads the model's display data row by row, so it reports exactly what the grid's model
    // currently holds after any filtering.
    QStringList texts;
    const QAbstractItemModel *m = grid->model();
    for (int row = 0; row < m->rowCount(); ++row)
        texts << m->index(row, column).data().toString();
    return texts;
}

// Header texts of the grid's horizontal columns, left to right.
QStringList titles(const QTableView *grid) {
    QStringList texts;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        texts << grid->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

// Makes the row that shows `text` in `column` the grid's current one.
void pick(QTableView *grid, int column, const QString &text) {
    // indexOf gives -1 when the text is absent. The fatal assertion then returns from pick only;
    // the calling test carries on and fails its later checks.
    const int row = int(shown(grid, column).indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString() << " is not shown";
    // The current index is set in the column searched, which is also the column a later keyboard
    // search or click works on.
    grid->setCurrentIndex(grid->model()->index(row, column));
}

// Every test starts connected to databases that hold no organizations. reference() is the service
// connection that holds the OKTMO and OKOGU tables.
class Pickers : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        connectDatabases();
    }
    QSqlDatabase reference() { return databases().serviceConnection(); }
    void addTerritory(const QString &name, const QString &okato, const QString &oktmo) {
        // Values are bound to ? placeholders, so apostrophes in names and codes are stored exactly
        // as written.
        execSql(reference(),
                QStringLiteral("insert into OKTMO (OKATO_NAME, OKATO_CODE, OKTMO_CODE) values (?, ?, ?)"),
                {name, okato, oktmo});
    }
};

using TerritoryPickerTest = Pickers;
using OkoguPickerTest = Pickers;

// Matches the column order the title check expects: 0 OKATO, 1 OKTMO, 2 name.
enum Column { Okato, Oktmo, Name };
using Filter = QLineEdit *TerritoryPicker::*;

// Unfiltered, the grid lists over 1000 territories. Each case types into one filter and expects a
// smaller grid that includes the given row. Every value left in that column must contain the typed
// text, ignoring case: for example, "ГОРНО-алтайск" still finds "г Горно-Алтайск".
TEST_F(TerritoryPickerTest, EachFilterSearchesItsOwnColumnWhateverTheLetterCase) {
    TerritoryPicker picker(t.env, databases());
    EXPECT_EQ(titles(picker.territoryGrid), QStringList({"ОКАТО", "ОКТМО", "Наименование ОКАТО"}));
    const int all = picker.territoryGrid->model()->rowCount();
    ASSERT_GT(all, 1000);
    const struct {
        Filter field;
        const char *text;
        Column column;
        const char *among; // a row that must be found, in the filtered column
    } cases[] = {
        {&TerritoryPicker::filterOKATOName, "адыгея", Name, "Респ Адыгея"},
        {&TerritoryPicker::filterOKATOName, "ГОРНО-алтайск", Name, "г Горно-Алтайск"},
        {&TerritoryPicker::filterOKATOCode, "79401", Okato, "79401000000"},
        {&TerritoryPicker::filterOKTMOCode, "84701", Oktmo, "84701000001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        (picker.*c.field)->setText(QString::fromUtf8(c.text));
        const QStringList values = shown(picker.territoryGrid, c.column);
        EXPECT_LT(values.size(), all);
        EXPECT_TRUE(values.contains(QString::fromUtf8(c.among)));
        for (const QString &v : values)
            EXPECT_TRUE(v.contains(QString::fromUtf8(c.text), Qt::CaseInsensitive)) << v.toStdString();
        (picker.*c.field)->clear();
        // Clearing the filter must bring back exactly the full row count.
        EXPECT_EQ(picker.territoryGrid->model()->rowCount(), all) << "an empty filter lists every territory";
    }
}

// After the OKTMO filter "84" is typed, "Респ Алтай" is listed even though its name does not
// contain "адыгея". So the earlier name filter no longer applies, though its edit keeps the text.
TEST_F(TerritoryPickerTest, TheLastEditedFilterAloneDecides) {
    TerritoryPicker picker(t.env, databases());
    picker.filterOKATOName->setText(QStringLiteral("адыгея"));
    picker.filterOKTMOCode->setText(QStringLiteral("84"));
    const QStringList oktmo = shown(picker.territoryGrid, Oktmo);
    for (const QString &code : oktmo)
        EXPECT_TRUE(code.contains(QStringLiteral("84"))) << code.toStdString();
    EXPECT_TRUE(shown(picker.territoryGrid, Name).contains(QStringLiteral("Респ Алтай")))
        << "the name filter still applied";
    EXPECT_EQ(picker.filterOKATOName->text(), QStringLiteral("адыгея"));

    // And the name, edited again, drops the code filter in turn.
    picker.filterOKATOName->setText(QStringLiteral("адыге"));
    // 79000000 is Adygea's OKTMO and does not contain "84". Its return shows that retyping the
    // name removed the code filter.
    EXPECT_TRUE(shown(picker.territoryGrid, Oktmo).contains(QStringLiteral("79000000")));
}

// The added row has an apostrophe in all three columns. Each filter must accept an apostrophe,
// even one standing alone and in a different letter case, without throwing, and must list just
// that row.
TEST_F(TerritoryPickerTest, AnApostropheInAFilterIsSearchedLiterally) {
    addTerritory(QStringLiteral("Кот д'Ивуар"), QStringLiteral("99'1"), QStringLiteral("98'2"));
    TerritoryPicker picker(t.env, databases());
    const struct {
        Filter field;
        const char *text;
    } cases[] = {
        {&TerritoryPicker::filterOKATOCode, "9'1"},
        {&TerritoryPicker::filterOKTMOCode, "8'2"},
        {&TerritoryPicker::filterOKATOName, "Д'ИВ"},
        {&TerritoryPicker::filterOKATOName, "'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NO_THROW((picker.*c.field)->setText(QString::fromUtf8(c.text)));
        EXPECT_EQ(shown(picker.territoryGrid, Name), QStringList{QStringLiteral("Кот д'Ивуар")});
        (picker.*c.field)->clear();
    }
}

// Six ways of accepting. Each must end Accepted with Maikop's codes, 79401000000 and 79701000001,
// and with the territories dataset closed again.
TEST_F(TerritoryPickerTest, EveryWayOfChoosingReturnsTheCodesOfTheRowOnTheGrid) {
    const struct {
        const char *way;
        bool shown; // keys and the mouse need the dialog on screen
        std::function<void(TerritoryPicker &)> choose;
    } cases[] = {
        {"button", false,
         [](TerritoryPicker &p) {
             pick(p.territoryGrid, Name, QStringLiteral("г Майкоп"));
             p.acceptChoice();
         }},
        {"typing in the grid", false,
         [](TerritoryPicker &p) {
             p.territoryGrid->setCurrentIndex(p.territoryGrid->model()->index(0, Name));
             // Typing searches the grid from the current cell in the name column,
             // case-insensitively, and moves the current row to the match.
             p.territoryGrid->keyboardSearch(QStringLiteral("г майк"));
             p.acceptChoice();
         }},
        {"a filter, then the button", false,
         [](TerritoryPicker &p) {
             // "797" narrows the grid by OKTMO first, so the pick must still find Maikop among the
             // filtered rows.
             p.filterOKTMOCode->setText(QStringLiteral("797"));
             pick(p.territoryGrid, Name, QStringLiteral("г Майкоп"));
             p.acceptChoice();
         }},
        {"Enter in the grid", true,
         [](TerritoryPicker &p) {
             pick(p.territoryGrid, Name, QStringLiteral("г Майкоп"));
             p.territoryGrid->setFocus();
             QTest::keyClick(p.territoryGrid, Qt::Key_Return);
         }},
        {"Enter in a filter", true,
         [](TerritoryPicker &p) {
             p.filterOKATOName->setText(QStringLiteral("майкоп"));
             QTest::keyClick(p.filterOKATOName, Qt::Key_Return);
         }},
        {"double click", true,
         [](TerritoryPicker &p) {
             pick(p.territoryGrid, Name, QStringLiteral("г Майкоп"));
             // The cell is scrolled into view so its visual rectangle is on screen. The single
             // click makes it current before the double click.
             p.territoryGrid->scrollTo(p.territoryGrid->currentIndex());
             const QRect cell = p.territoryGrid->visualRect(p.territoryGrid->currentIndex());
             QTest::mouseClick(p.territoryGrid->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(p.territoryGrid->viewport(), Qt::LeftButton, {}, cell.center());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        TerritoryPicker picker(t.env, databases());
        // Key and mouse events reach the dialog only once it is shown and exposed; the other ways
        // call its methods directly.
        if (c.shown) {
            picker.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        }
        c.choose(picker);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.okato(), QStringLiteral("79401000000"));
        EXPECT_EQ(picker.oktmo(), QStringLiteral("79701000001"));
        EXPECT_FALSE(databases().territories()->isOpen()) << "closing leaves the dataset closed";
    }
}

// A row is current before the filter empties the grid. Accepting then gives two empty codes, so
// the earlier row is not remembered.
TEST_F(TerritoryPickerTest, ChoosingFromAnEmptyGridGivesTwoEmptyCodes) {
    TerritoryPicker picker(t.env, databases());
    pick(picker.territoryGrid, Name, QStringLiteral("г Майкоп"));
    picker.filterOKATOName->setText(QStringLiteral("нет такой территории"));
    ASSERT_EQ(picker.territoryGrid->model()->rowCount(), 0);
    picker.acceptChoice();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.okato(), QString());
    EXPECT_EQ(picker.oktmo(), QString());
}

// Cancelling rejects with no code even though a row was current. Showing the dialog again clears
// the filter and restores every row.
TEST_F(TerritoryPickerTest, ClosingChoosesNothingAndShowingAgainStartsOver) {
    TerritoryPicker picker(t.env, databases());
    const int all = picker.territoryGrid->model()->rowCount();
    picker.filterOKATOName->setText(QStringLiteral("адыгея"));
    pick(picker.territoryGrid, Name, QStringLiteral("Респ Адыгея"));
    picker.cancelChoice();
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_EQ(picker.okato(), QString());
    EXPECT_FALSE(databases().territories()->isOpen());

    picker.show();
    EXPECT_EQ(picker.filterOKATOName->text(), QString());
    EXPECT_EQ(picker.territoryGrid->model()->rowCount(), all);
    picker.hide();
}

// The typed codes: what reaches the caller, the name shown under each field, the box for a wrong
// length (the window then stays open).
TEST_F(TerritoryPickerTest, TypedCodesAreChosenInsteadOfTheRowAndNamedWhenTheListKnowsThem) {
    const QString unknown = QStringLiteral("Кода нет в списке; он будет записан, как введен.");
    const QString okatoWrong = QStringLiteral("Код ОКАТО должен состоять из 11 цифр.");
    const QString oktmoWrong = QStringLiteral("Код ОКТМО должен состоять из 8 или 11 цифр.");
    // Typed codes win over the current grid row. OKATO must have 11 digits and OKTMO 8 or 11. A
    // code the list knows shows the territory's name, a valid unknown one shows the unknown-code
    // note, and a wrong one shows nothing. When both are wrong, the box holds both messages, OKATO
    // first, joined by a newline.
    const struct {
        const char *what;
        QString okato, oktmo;
        QString okatoName, oktmoName; // under the fields
        QString box;                  // empty: chosen without a box
    } cases[] = {
        {"a city the list knows", "79401000000", "79701000001", "г Майкоп", "г Майкоп", {}},
        {"a subject with an 8-digit OKTMO", "79000000000", "79000000", "Респ Адыгея", "Респ Адыгея", {}},
        {"a village the list lacks", "19256816001", "19616416101", unknown, unknown, {}},
        {"a known OKATO with an unknown OKTMO", "79401000000", "79701000", "г Майкоп", unknown, {}},
        {"OKATO of 10 digits", "7940100000", "79701000001", {}, "г Майкоп", okatoWrong},
        {"OKTMO of 9 digits", "79401000000", "797010000", "г Майкоп", {}, oktmoWrong},
        {"OKTMO of 10 digits", "79401000000", "7970100000", "г Майкоп", {}, oktmoWrong},
        {"OKTMO left empty", "79401000000", {}, "г Майкоп", {}, oktmoWrong},
        {"OKATO left empty", {}, "79701000001", {}, "г Майкоп", okatoWrong},
        {"both short", "794", "797", {}, {}, okatoWrong + QStringLiteral("\n") + oktmoWrong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TerritoryPicker picker(t.env, databases());
        bool finished = false;
        // finished fires only when the dialog closes, so it tells an accepted choice from the
        // window staying open behind an error box.
        QObject::connect(&picker, &QDialog::finished, [&finished] { finished = true; });
        pick(picker.territoryGrid, Name,
             QStringLiteral("Респ Адыгея, г Адыгейск")); // a row the codes win over
        picker.typedOkato->setText(c.okato);
        picker.typedOktmo->setText(c.oktmo);
        EXPECT_EQ(picker.typedOkatoName->text(), c.okatoName);
        EXPECT_EQ(picker.typedOktmoName->text(), c.oktmoName);
        // An answer is queued only for the cases that expect the error box.
        if (!c.box.isEmpty()) t.boxes.answers = {QMessageBox::Ok};
        picker.acceptChoice();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(t.boxes.shown.isEmpty());
            EXPECT_TRUE(finished);
            EXPECT_EQ(picker.result(), QDialog::Accepted);
            EXPECT_EQ(picker.okato(), c.okato);
            EXPECT_EQ(picker.oktmo(), c.oktmo);
        } else {
            ASSERT_EQ(t.boxes.shown.size(), 1);
            EXPECT_EQ(t.boxes.shown[0].text, c.box);
            EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Ошибка"));
            EXPECT_FALSE(finished) << "the window stays open";
            EXPECT_EQ(picker.okato(), QString());
            EXPECT_EQ(picker.oktmo(), QString());
        }
        // The box list belongs to the fixture and outlives each picker, so it is cleared before
        // the next case checks that no box appeared.
        t.boxes.shown.clear();
    }
}

// Typed or pasted into the code fields: digits stay, blanks of any kind are dropped, anything else
// and a twelfth digit are refused.
TEST_F(TerritoryPickerTest, TypedCodeFieldsTakeDigitsOnly) {
    // Each case types key by key, then inserts a paste at the cursor, and is run on both code
    // fields. A twelfth keystroke is refused, leaving 11 digits. Ordinary, no-break and narrow
    // no-break spaces are dropped. A paste with a letter, or one that would make 12 digits, is
    // refused whole and leaves the field as it was.
    TerritoryPicker picker(t.env, databases());
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    const struct {
        const char *what;
        QString typed, pasted; // typed key by key, then pasted at the end
        QString field;
    } cases[] = {
        {"digits", QStringLiteral("79401000000"), {}, QStringLiteral("79401000000")},
        {"letters and signs", QStringLiteral("7a9Z4-0.1,"), {}, QStringLiteral("79401")},
        {"a twelfth digit", QStringLiteral("794010000001"), {}, QStringLiteral("79401000000")},
        {"pasted with no-break spaces",
         {},
         QStringLiteral("79\u00A0401\u202F000 000"),
         QStringLiteral("79401000000")},
        {"pasted with a letter", QStringLiteral("79"), QStringLiteral("401б"), QStringLiteral("79")},
        {"pasted too long", {}, QStringLiteral("79 401 000 000 1"), QString()},
    };
    for (QLineEdit *field : {picker.typedOkato, picker.typedOktmo}) {
        SCOPED_TRACE(field->objectName().toStdString());
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            field->clear();
            QTest::keyClicks(field, c.typed);
            if (!c.pasted.isEmpty()) field->insert(c.pasted);
            EXPECT_EQ(field->text(), c.field);
        }
    }
    picker.hide();
}

// Typing a code and then clearing it also clears its name label, so the grid row decides again.
// Showing the dialog later empties a leftover typed code and its label.
TEST_F(TerritoryPickerTest, EmptiedTypedFieldsLeaveTheChoiceToTheGridAndShowingAgainEmptiesThem) {
    TerritoryPicker picker(t.env, databases());
    picker.typedOkato->setText(QStringLiteral("7940100000"));
    picker.typedOkato->clear();
    EXPECT_EQ(picker.typedOkatoName->text(), QString());
    pick(picker.territoryGrid, Name, QStringLiteral("г Майкоп"));
    picker.acceptChoice();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.okato(), QStringLiteral("79401000000"));
    EXPECT_EQ(picker.oktmo(), QStringLiteral("79701000001"));

    picker.typedOktmo->setText(QStringLiteral("79000000"));
    picker.show();
    EXPECT_EQ(picker.typedOktmo->text(), QString());
    EXPECT_EQ(picker.typedOktmoName->text(), QString());
    picker.hide();
}

// OKOGU rows of both sections in place of the shipped ones.
const QStringList kOkogu = {
    "delete from OKOGU",
    "insert into OKOGU (\"_ID_OKOGU\", SECTION, POSITIONCODE, NAME) values (101, 1, '1100001', 'Один-один')",
    "insert into OKOGU (\"_ID_OKOGU\", SECTION, POSITIONCODE, NAME) values (102, 1, '1200002', 'Один-два')",
    "insert into OKOGU (\"_ID_OKOGU\", SECTION, POSITIONCODE, NAME) values (103, 2, '1100003', 'Два-один')",
    "insert into OKOGU (\"_ID_OKOGU\", SECTION, POSITIONCODE, NAME) values (104, 2, '2100004', 'Два-два')",
    "insert into OKOGU (\"_ID_OKOGU\", SECTION, POSITIONCODE, NAME) values (105, 2, '3''100', 'С "
    "апострофом')",
};

// The codes are sorted so the checks do not depend on the grid's row order.
QStringList sortedCodes(const QTableView *grid) {
    QStringList codes = shown(grid, 1);
    codes.sort();
    return codes;
}

// In the section list, row 0 means all sections and rows 1 and 2 are the sections of those
// numbers. The section and the code filter narrow the grid together. Each step changes one of
// them, and the listed codes are what must remain.
TEST_F(OkoguPickerTest, SectionAndCodeNarrowTogetherAndAllSectionsLiftsTheSection) {
    for (const QString &s : kOkogu)
        execSql(reference(), s);
    QLineEdit target;
    OkoguPicker picker(t.env, databases(), &target);
    EXPECT_EQ(titles(picker.okoguGrid),
              QStringList({"Раздел", "Код позиции", "Наименование", "Сокр. наименование", "Описание"}));
    EXPECT_EQ(picker.sectionList->currentRow(), 0);
    EXPECT_EQ(sortedCodes(picker.okoguGrid),
              QStringList({"1100001", "1100003", "1200002", "2100004", "3'100"}));

    const struct {
        int section; // -1: the code changes instead
        const char *code;
        QStringList codes;
    } steps[] = {
        {2, "", {"1100003", "2100004", "3'100"}},
        {-1, "11", {"1100003"}},
        {0, "11", {"1100001", "1100003"}},
        {1, "11", {"1100001"}},
        {-1, "", {"1100001", "1200002"}},
        {0, "", {"1100001", "1100003", "1200002", "2100004", "3'100"}},
        {-1, "3'1", {"3'100"}},
        {1, "3'1", {}},
    };
    // Tracks the section that should be current; steps that change only the code leave it as it
    // was.
    int section = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(testing::Message() << "section " << s.section << ", code " << s.code);
        if (s.section >= 0) {
            section = s.section;
            picker.showSection(section);
        } else {
            // The code filter must take an apostrophe without throwing; the row stored as 3'100
            // must then be the one found.
            ASSERT_NO_THROW(picker.codeFilter->setText(QString::fromUtf8(s.code)));
        }
        EXPECT_EQ(picker.sectionList->currentRow(), section);
        EXPECT_EQ(sortedCodes(picker.okoguGrid), s.codes);
    }
}

// The target field starts as "старый". Only Accepted with a current row writes that row's position
// code. Accepting an empty grid, or cancelling, leaves the old text.
TEST_F(OkoguPickerTest, OnlyChoosingARowWritesItsCodeIntoTheField) {
    for (const QString &s : kOkogu)
        execSql(reference(), s);
    const struct {
        const char *what;
        const char *code; // typed into the code field
        const char *row;  // made current; nullptr when none is
        bool apply;
        QDialog::DialogCode result;
        const char *target;
    } cases[] = {
        {"apply", "", "2100004", true, QDialog::Accepted, "2100004"},
        {"apply after a filter", "1", "1200002", true, QDialog::Accepted, "1200002"},
        {"apply with no rows", "9", nullptr, true, QDialog::Accepted, "старый"},
        {"cancel", "", "2100004", false, QDialog::Rejected, "старый"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit target(QStringLiteral("старый"));
        OkoguPicker picker(t.env, databases(), &target);
        picker.codeFilter->setText(QString::fromUtf8(c.code));
        if (c.row)
            pick(picker.okoguGrid, 1, QString::fromUtf8(c.row));
        else
            ASSERT_EQ(picker.okoguGrid->model()->rowCount(), 0);
        // The conditional is used only for its effect: it accepts or cancels the dialog.
        c.apply ? picker.acceptChoice() : picker.cancelChoice();
        EXPECT_EQ(picker.result(), c.result);
        EXPECT_EQ(target.text(), QString::fromUtf8(c.target));
    }
}

} // namespace
