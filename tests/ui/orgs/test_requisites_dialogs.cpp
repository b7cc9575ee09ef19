// The requisites dialogs of an organization and of a year, against real databases.
#include "DateField.h"
#include "RpnTable.h"
#include "orgs/AuthorityPicker.h"
#include "orgs/OrgRequisitesDialog.h"
#include "orgs/RequisitesFields.h"
#include "orgs/TerritoryPicker.h"
#include "orgs/YearRequisitesDialog.h"
#include "support/AppFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

namespace {
// Seed data for every test: organization 1 and its reporting year 5. The tests below rely on these
// values: ORG_SCALE 2 is combo index 2, REG_DATE '2003-05-14' is shown as 14.05.2003, FINDIVID 0
// leaves a box unchecked and SEP_DIV 1 checks one. The generators are set to 10 so any row created
// during a test gets an id past the seeded ones.
const QStringList kOrganization = {
    "insert into Organizations (\"_ID_ORG\", Name, SName, INN, KPP, ADDJ_INDEX, ADDRESS, ADDJ_STREET, "
    "PHONENUMBER, "
    "DIRECTOR, ORG_SCALE, REG_DATE, FINDIVID, SEP_DIV, OKPO, OKVED, OKONH, OKATO, OKOGU, OKOPF, OKFS, OKTMO) "
    "values "
    "(1, 'ООО Север', 'Север', '7707083893', '773601001', 162600, 'г Череповец', 'ул. Мира, 30', '22-33', "
    "'Иванов И. И.', 2, '2003-05-14', 0, 1, '00186217', '24.10', '1', '19430000000', '4210014', '12300', "
    "'16', "
    "'19730000001')",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", ROSPRIR, DOCUMENTDATE) values (5, 1, 2025, "
    "'УРПН по Вологодской области', '2026-01-20')",
    "set generator GEN_ID_ORG to 10",
    "set generator GEN_ID_YEAR to 10",
};

// Each test starts with databases seeded by kOrganization and with the organization already chosen
// through the manager, so sel() can be handed to a dialog straight away.
class Requisites : public AppFixture {
protected:
    // A single directory of bodies, shared by every year dialog built in a test and by the
    // authority picker it opens.
    const RpnTable authorities;
    void SetUp() override {
        AppFixture::SetUp();
        connectDatabases(kOrganization);
        manager().chooseOrg();
    }
    // Reads one column of organization 1 straight from the data database, so assertions see what
    // was actually stored rather than what a dialog shows.
    QVariant org(const char *column) {
        return selectValue(
            data(),
            QStringLiteral("select %1 from Organizations where \"_ID_ORG\" = 1").arg(QLatin1String(column)));
    }
    // Clears a date as the user does, with the field's own button.
    static void clearWithItsButton(DateField *date) {
        // The button is found by its accessible name, so the test fails with "no clear button" if
        // the field's button is renamed.
        for (QToolButton *b : date->findChildren<QToolButton *>())
            if (b->accessibleName() == QStringLiteral("Очистить дату")) {
                // The button need only be visible when the field itself is visible, because
                // several tests build dialogs without showing them.
                ASSERT_TRUE(b->isVisible() || !date->isVisible());
                b->click();
                // A fatal assertion here ends only this helper, not the calling test, so the
                // caller goes on even after a failure.
                ASSERT_TRUE(date->date().isNull());
                return;
            }
        FAIL() << "no clear button";
    }
    // The same as org(), for year 5 of the seed.
    QVariant year(const char *column) {
        return selectValue(
            data(), QStringLiteral("select %1 from Years where \"_ID_YEAR\" = 5").arg(QLatin1String(column)));
    }
};
} // namespace

TEST_F(Requisites, OrganizationDialogLoadsTheRow) {
    // Every expected value is the seed row after conversion: the scale number becomes a combo
    // index, the ISO date becomes dd.MM.yyyy, and the 0/1 flags become check states.
    OrgRequisitesDialog d(t.env, databases(), sel());
    EXPECT_EQ(d.nameEdit->text(), QStringLiteral("ООО Север"));
    EXPECT_EQ(d.postcodeEdit->text(), QStringLiteral("162600"));
    EXPECT_EQ(d.scaleCombo->currentIndex(), 2);
    EXPECT_EQ(d.regDateField->text(), QStringLiteral("14.05.2003"));
    EXPECT_FALSE(d.individualCheck->isChecked());
    EXPECT_TRUE(d.separateDivisionCheck->isChecked());
    EXPECT_EQ(d.okoguEdit->text(), QStringLiteral("4210014"));
    // OKATO is not editable here; FieldsTakeOnlyWhatTheirColumnsHold shows that keys put nothing
    // into it.
    EXPECT_TRUE(d.okatoEdit->isReadOnly());
}

TEST_F(Requisites, BlankNameIsRefusedAloneAndOtherProblemsAreAskedAbout) {
    OrgRequisitesDialog d(t.env, databases(), sel());
    // A name of spaces only counts as blank.
    d.nameEdit->setText(QStringLiteral("   "));
    d.shortNameEdit->clear();
    // The scripted answers go to the message boxes in the order the boxes appear. A blank name
    // gives a single Critical box with Ok, and no problem list.
    t.boxes.answers = {QMessageBox::Ok};
    d.acceptRequisites();
    EXPECT_EQ(t.boxes.texts(),
              QStringList{QStringLiteral("Поле {Наименование организации} не может быть пустым.")});
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(org("NAME").toString(), QStringLiteral("ООО Север"));

    // The second round makes two gaps at once. The short name is empty, and a 12-digit INN makes
    // the seeded 9-digit KPP invalid.
    t.boxes.shown.clear();
    d.nameEdit->setText(QStringLiteral("Новое д'имя"));
    d.innEdit->setText(QStringLiteral("500100732259")); // 12 digits: the KPP must be empty
    // The first answer, No, leaves the dialog unaccepted and the row untouched. The second call
    // runs the same checks again and gets Yes.
    t.boxes.answers = {QMessageBox::No, QMessageBox::Yes};
    d.acceptRequisites();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(org("NAME").toString(), QStringLiteral("ООО Север"));
    d.acceptRequisites(); // the checks run again
    // The box of the No round sits at index 0, so the Yes round is checked at index 1. The list
    // puts "\r\n" after each entry and ends with a blank line and the question.
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_EQ(t.boxes.shown[1].text,
              QStringLiteral("Обнаружены следующие ошибки:\nПоле {Краткое наименование}: не "
                             "заполнено\r\nПоле {КПП организации}: некорректное значение\r\n"
                             "\nСохранить изменения?"));
    EXPECT_EQ(t.boxes.shown[1].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(t.boxes.shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(org("NAME").toString(), QStringLiteral("Новое д'имя"));
    // A cleared short name is written as an empty string, not as NULL.
    EXPECT_EQ(org("SNAME").toString(), QString()); // empty text, not NULL
    EXPECT_FALSE(org("SNAME").isNull());
    EXPECT_EQ(mf().statusText(), QStringLiteral("Данные организации изменены"));
}

TEST_F(Requisites, OrganizationStatementStoresIndexDateAndFlags) {
    OrgRequisitesDialog d(t.env, databases(), sel());
    // The postcode is stored as a number, so the leading zero of "012345" is lost. Both the column
    // and the reloaded field then hold 12345.
    d.postcodeEdit->setText(QStringLiteral("012345"));
    d.individualCheck->setChecked(true);
    d.scaleCombo->setCurrentIndex(4);
    d.acceptRequisites();
    EXPECT_EQ(org("ADDJ_INDEX").toLongLong(), 12345);
    EXPECT_EQ(org("FINDIVID").toInt(), 1);
    EXPECT_EQ(org("ORG_SCALE").toInt(), 4);
    // The registration date was not touched, so it keeps its seeded value.
    EXPECT_EQ(org("REG_DATE").toDate(), QDate(2003, 5, 14));

    sel().reloadOrg(); // as the command does after the dialog was accepted
    OrgRequisitesDialog reloaded(t.env, databases(), sel());
    EXPECT_EQ(reloaded.postcodeEdit->text(), QStringLiteral("12345"));
    reloaded.postcodeEdit->clear();
    // Clearing the postcode and the date makes gaps in the problem list, and the single Yes answer
    // stores despite them. Both columns become NULL.
    clearWithItsButton(reloaded.regDateField);
    t.boxes.answers = {QMessageBox::Yes};
    reloaded.acceptRequisites();
    EXPECT_TRUE(org("ADDJ_INDEX").isNull());
    EXPECT_TRUE(org("REG_DATE").isNull()); // cleared, and stays cleared
    sel().reloadOrg();
    EXPECT_TRUE(OrgRequisitesDialog(t.env, databases(), sel()).regDateField->date().isNull());
}

TEST_F(Requisites, SavedOrganizationRefreshesThePageAndCaption) {
    // With a zero delay the lambda runs once the modal loop opened by press() is spinning. It
    // finds the dialog as the active modal widget and saves it, which lets press() return.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<OrgRequisitesDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The embedded double quotes check that quoting survives the save, the page field and the
        // window caption.
        d->nameEdit->setText(QStringLiteral("АО \"Юг\""));
        d->shortNameEdit->setText(QStringLiteral("Юг"));
        d->acceptRequisites();
    });
    press("sBB_Edit");
    EXPECT_EQ(field("OrgNameEdit")->text(), QStringLiteral("АО \"Юг\""));
    EXPECT_EQ(field("OrgYearSNameEdit")->text(), QStringLiteral("Юг"));
    EXPECT_EQ(mf().windowTitle(), QStringLiteral("Valdor Форма 2-ТП (отходы) - [АО \"Юг\"]"));
}

// Another workstation changes the organization (here: a statement on the same database) after it was
// chosen and while the dialog is open.
TEST_F(Requisites, OrganizationDialogOpensWithWhatIsStoredAndNeverOverwritesSilently) {
    // The change is made before the dialog is built, so the dialog must read the row at
    // construction.
    execSql(data(), QStringLiteral("update Organizations set PHONENUMBER = '99-99' where \"_ID_ORG\" = 1"));
    OrgRequisitesDialog d(t.env, databases(), sel());
    EXPECT_EQ(d.phoneEdit->text(), QStringLiteral("99-99")); // not the copy taken when chosen
    // These changes land after the dialog has loaded. NAME collides with the user's edit below,
    // and DIRECTOR does not.
    execSql(data(), QStringLiteral("update Organizations set NAME = 'ООО Юг', DIRECTOR = 'Петров П. П.' "
                                   "where \"_ID_ORG\" = 1"));
    d.nameEdit->setText(QStringLiteral("ООО Север-2"));
    d.phoneEdit->setText(QStringLiteral("11-11"));
    t.boxes.answers = {QMessageBox::Ok};
    // The first save meets the changed name, so it shows one Warning box listing the stored value,
    // answered Ok, and writes nothing.
    d.acceptButton->click();
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QStringLiteral("Наименование организации: «ООО Юг»")))
        << t.boxes.shown[0].text.toStdString();
    EXPECT_FALSE(t.boxes.shown[0].text.contains(QStringLiteral("Руководитель"))); // not changed here
    // The phone was also edited, but it is not listed because it was not changed elsewhere after
    // the dialog opened.
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Warning);
    // Nothing written, the dialog open with what the user typed.
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.nameEdit->text(), QStringLiteral("ООО Север-2"));
    EXPECT_EQ(org("NAME").toString(), QStringLiteral("ООО Юг"));
    EXPECT_EQ(org("PHONENUMBER").toString(), QStringLiteral("99-99"));
    // Saved again, the user's changes go in; the director the user never touched stays the other's.
    d.acceptButton->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(org("NAME").toString(), QStringLiteral("ООО Север-2"));
    EXPECT_EQ(org("PHONENUMBER").toString(), QStringLiteral("11-11"));
    EXPECT_EQ(org("DIRECTOR").toString(), QStringLiteral("Петров П. П."));
}

TEST_F(Requisites, SavingRequisitesOfARowDeletedElsewhereSaysSo) {
    // Both dialogs load their rows before the rows are deleted.
    OrgRequisitesDialog org(t.env, databases(), sel());
    YearRequisitesDialog year(t.env, databases(), sel(), authorities);
    execSql(data(), QStringLiteral("delete from Years"));
    execSql(data(), QStringLiteral("delete from Organizations"));
    org.phoneEdit->setText(QStringLiteral("11-11"));
    year.phoneEdit->setText(QStringLiteral("11-11"));
    // The answers run in this order: Ok for the organization's box, Yes for the year's gap list,
    // then Ok for the year's deleted box. The year's gaps are shown before its save finds the row
    // gone.
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Ok};
    org.acceptButton->click();
    year.acceptButton->click(); // the year's gaps are asked about first
    EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Организация удалена другим пользователем."));
    EXPECT_EQ(t.boxes.shown.last().text, QStringLiteral("Отчетный год удален другим пользователем."));
    EXPECT_NE(org.result(), QDialog::Accepted);
    EXPECT_NE(year.result(), QDialog::Accepted);
}

TEST_F(Requisites, YearDialogKeepsAFieldChangedElsewhere) {
    YearRequisitesDialog d(t.env, databases(), sel(), authorities);
    // The authority changes elsewhere while the dialog is open and the user edits it too. DIRECTOR
    // changes elsewhere only.
    execSql(data(), QStringLiteral("update Years set ROSPRIR = 'УРПН по Тульской области', DIRECTOR = "
                                   "'Петров П. П.' where \"_ID_YEAR\" = 5"));
    d.authorityEdit->setText(QStringLiteral("УРПН по Тверской области"));
    // Yes answers the gap list, and Ok answers the changed-elsewhere warning, which is why the
    // warning is box 1.
    t.boxes.answers = {QMessageBox::Yes, QMessageBox::Ok};
    d.acceptButton->click();
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[1].text.contains(QStringLiteral("Орган РПН: «УРПН по Тульской области»")))
        << t.boxes.shown[1].text.toStdString();
    // Only the conflicting field is kept from being overwritten. The database keeps the other
    // value, and the edit keeps the user's text for a later save.
    EXPECT_EQ(year("ROSPRIR").toString(), QStringLiteral("УРПН по Тульской области"));
    EXPECT_EQ(d.authorityEdit->text(), QStringLiteral("УРПН по Тверской области"));
    EXPECT_EQ(year("DIRECTOR").toString(), QStringLiteral("Петров П. П."));
}

TEST_F(Requisites, WheelNeverChangesTheSize) {
    OrgRequisitesDialog d(t.env, databases(), sel());
    d.scaleCombo->setFocus();
    // The angle delta (0, -120) is one notch of a wheel turned down. The index must stay at the
    // seeded 2 even though the combo has the focus.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(d.scaleCombo, &wheel);
    EXPECT_EQ(d.scaleCombo->currentIndex(), 2);
}

TEST_F(Requisites, YearDialogListsEveryGapAndStoresWhatTheUserAccepts) {
    YearRequisitesDialog d(t.env, databases(), sel(), authorities);
    EXPECT_EQ(d.authorityEdit->text(), QStringLiteral("УРПН по Вологодской области"));
    EXPECT_EQ(d.innEdit->text(), QStringLiteral("7707083893"));
    clearWithItsButton(d.documentDateField);
    // The leading zero and the apostrophe check number conversion and quote handling in the year
    // statement.
    d.postcodeEdit->setText(QStringLiteral("012345"));
    d.preparerNameEdit->setText(QStringLiteral("О'Нил"));
    t.boxes.answers = {QMessageBox::Yes};
    d.acceptRequisites();
    // All of the year's gaps come in one box. This box starts with the address and ends with the
    // cleared document date, and one Yes stores them.
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(
        QStringLiteral("Обнаружены следующие ошибки:\nПоле {Адрес}: не заполнено\r\n")));
    EXPECT_TRUE(t.boxes.shown[0].text.contains(
        QStringLiteral("Поле {Дата заполнения}: не заполнено\r\n\nСохранить изменения?")));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(year("ADDJ_INDEX").toLongLong(), 12345);
    EXPECT_EQ(year("COMPILEDFORMNAME").toString(), QStringLiteral("О'Нил"));
    // The cleared date is written as NULL.
    EXPECT_TRUE(year("DOCUMENTDATE").isNull()); // cleared, and stays cleared
    // The authority is not among the fields edited here, so it keeps its seeded value.
    EXPECT_EQ(year("ROSPRIR").toString(), QStringLiteral("УРПН по Вологодской области"));
}

// Staying to mend the listed problems: the fields they name are framed until changed, the
// first takes the focus, and the list's texts stay as they are.
TEST_F(Requisites, ProblemsTheUserStaysToMendAreFramedAndTheFirstHasTheFocus) {
    OrgRequisitesDialog org(t.env, databases(), sel());
    org.show();
    // The dialog has to be shown and active, or the focus checks below mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&org));
    org.shortNameEdit->clear();
    org.streetEdit->clear();
    t.boxes.answers = {QMessageBox::No};
    org.acceptRequisites();
    EXPECT_EQ(t.boxes.shown.last().text,
              QStringLiteral("Обнаружены следующие ошибки:\nПоле {Краткое наименование}: не заполнено\r\n"
                             "Поле {Улица}: не заполнено\r\n\nСохранить изменения?"));
    EXPECT_TRUE(requisites::isMarked(org.shortNameEdit));
    EXPECT_TRUE(requisites::isMarked(org.streetEdit));
    // A field that is filled and valid gets no frame.
    EXPECT_FALSE(requisites::isMarked(org.innEdit));
    EXPECT_EQ(QApplication::focusWidget(), org.shortNameEdit);
    // A frame goes as soon as its field's text changes. insert() stands in for typing.
    org.shortNameEdit->insert(QStringLiteral("Север"));    // as typed
    EXPECT_FALSE(requisites::isMarked(org.shortNameEdit)); // mended
    EXPECT_TRUE(requisites::isMarked(org.streetEdit));
    t.boxes.answers = {QMessageBox::No};
    // Each try frames only the problems it lists and moves the focus to the first of them, which
    // here is the street.
    org.acceptRequisites();
    EXPECT_EQ(QApplication::focusWidget(), org.streetEdit);
    EXPECT_FALSE(requisites::isMarked(org.shortNameEdit)); // the frames of this try only
    org.hide();

    YearRequisitesDialog year(t.env, databases(), sel(), authorities);
    year.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&year));
    // The document date is cleared by hand. The postcode, locality and preparer's phone are framed
    // because they are empty in the seeded year row, and the seeded authority is not.
    clearWithItsButton(year.documentDateField);
    t.boxes.answers = {QMessageBox::No};
    year.acceptRequisites();
    EXPECT_TRUE(requisites::isMarked(year.postcodeEdit));
    EXPECT_TRUE(requisites::isMarked(year.localityEdit));
    EXPECT_TRUE(requisites::isMarked(year.documentDateField));
    EXPECT_TRUE(requisites::isMarked(year.preparerPhoneEdit));
    EXPECT_FALSE(requisites::isMarked(year.authorityEdit));
    EXPECT_EQ(QApplication::focusWidget(), year.postcodeEdit); // the first in the list
    // Setting a date clears the frame just as typing does for a line edit.
    year.documentDateField->setDate(QDate(2026, 1, 21));
    EXPECT_FALSE(requisites::isMarked(year.documentDateField));
    // Storing despite the problems closes the dialog as before.
    t.boxes.answers = {QMessageBox::Yes};
    year.acceptRequisites();
    EXPECT_EQ(year.result(), QDialog::Accepted);
}

TEST_F(Requisites, FillingFromTheOrganizationAsksFirst) {
    YearRequisitesDialog d(t.env, databases(), sel(), authorities);
    d.okpoEdit->setText(QStringLiteral("111"));
    d.documentIdEdit->setText(QStringLiteral("ID1"));
    // Cancel leaves every field as it was. Ok then copies the organization's seeded codes and
    // postcode over the typed values.
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    d.fillFromOrg();
    EXPECT_EQ(d.okpoEdit->text(), QStringLiteral("111"));
    EXPECT_EQ(t.boxes.shown[0].text,
              QStringLiteral("При заполнении данных на основе инфомации по организации "
                             "произойдет замена уже заполненных полей. Продолжить?"));
    d.fillFromOrg();
    EXPECT_EQ(d.okpoEdit->text(), QStringLiteral("00186217"));
    EXPECT_EQ(d.postcodeEdit->text(), QStringLiteral("162600"));
    EXPECT_EQ(d.oktmoEdit->text(), QStringLiteral("19730000001"));
    EXPECT_EQ(d.okoguEdit->text(), QStringLiteral("4210014"));
    // Fields that have no counterpart in the organization keep what the user typed.
    EXPECT_EQ(d.documentIdEdit->text(), QStringLiteral("ID1")); // not the organization's to give
}

// Both dialogs take the territory picker's two codes into their OKATO and OKTMO fields, whether
// a row of the list was chosen or the codes were typed.
TEST_F(Requisites, TheTerritoryPickerFillsBothCodeFields) {
    OrgRequisitesDialog org(t.env, databases(), sel());
    YearRequisitesDialog year(t.env, databases(), sel(), authorities);
    // The two dialogs are crossed with the two ways of choosing, which gives four runs. Each run
    // opens the picker through the dialog's own slot.
    const struct {
        const char *dialog;
        QLineEdit *okato, *oktmo;
        std::function<void()> openPicker;
    } dialogs[] = {
        {"organization", org.okatoEdit, org.oktmoEdit, [&org] { org.pickOkato(); }},
        {"year", year.okatoEdit, year.oktmoEdit, [&year] { year.pickOkato(); }},
    };
    const struct {
        const char *way;
        std::function<void(TerritoryPicker &)> choose;
        const char *okato, *oktmo;
    } ways[] = {
        {"a row of the list",
         [](TerritoryPicker &p) {
             // The lower-case filter has to narrow the list to exactly one row, Maykop, before
             // acceptChoice takes that row.
             p.filterOKATOName->setText(QStringLiteral("г майкоп"));
             ASSERT_EQ(p.territoryGrid->model()->rowCount(), 1);
             p.acceptChoice();
         },
         "79401000000", "79701000001"},
        {"typed codes",
         [](TerritoryPicker &p) {
             p.typedOkato->setText(QStringLiteral("19256816001"));
             p.typedOktmo->setText(QStringLiteral("19616416101"));
             p.acceptChoice();
         },
         "19256816001", "19616416101"},
    };
    for (const auto &d : dialogs) {
        for (const auto &choice : ways) {
            SCOPED_TRACE(std::string(d.dialog) + ", " + choice.way);
            // Before each run both fields get the seeded codes, so the expected codes can only
            // come from the picker.
            d.okato->setText(QStringLiteral("19430000000"));
            d.oktmo->setText(QStringLiteral("19730000001"));
            bool picked = false;
            QTimer::singleShot(0, [&choice, &picked] {
                auto *p = qobject_cast<TerritoryPicker *>(QApplication::activeModalWidget());
                ASSERT_NE(p, nullptr);
                choice.choose(*p);
                // If the choice did not accept, the picker is rejected so that openPicker()
                // returns and the test cannot hang in the modal loop.
                picked = p->result() == QDialog::Accepted;
                if (!picked) p->reject();
            });
            d.openPicker();
            EXPECT_TRUE(picked);
            EXPECT_EQ(d.okato->text(), QString::fromUtf8(choice.okato));
            EXPECT_EQ(d.oktmo->text(), QString::fromUtf8(choice.oktmo));
        }
    }
}

TEST_F(Requisites, AuthorityIsPickedByShortName) {
    YearRequisitesDialog d(t.env, databases(), sel(), authorities);
    // The picker opens with the year's current authority highlighted, and a different entry is
    // then chosen by its exact short name.
    QTimer::singleShot(0, [] {
        auto *p = qobject_cast<AuthorityPicker *>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->authorityList->currentItem()->text(), QStringLiteral("УРПН по Вологодской области"));
        p->authorityList->setCurrentItem(
            p->authorityList->findItems(QStringLiteral("УРПН по Тульской области"), Qt::MatchExactly)
                .first());
        p->acceptChoice();
    });
    d.pickAuthority();
    EXPECT_EQ(d.authorityEdit->text(), QStringLiteral("УРПН по Тульской области"));
}

TEST_F(Requisites, SavedYearRefreshesTheYearPage) {
    // The lambda answers Yes to the gap list because the seeded year row still has gaps.
    QTimer::singleShot(0, [this] {
        auto *d = qobject_cast<YearRequisitesDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->localityEdit->setText(QStringLiteral("г Вологда"));
        t.boxes.answers = {QMessageBox::Yes};
        d->acceptRequisites();
    });
    press("sBB_YearEdit");
    EXPECT_EQ(field("OrgYearAdrEdit")->text(), QStringLiteral("г Вологда"));
    // Refreshing after the save keeps year 5 selected.
    EXPECT_EQ(sel().yearId(), 5);
}

// What the keyboard can put into the fields of both dialogs: digits only where a code is digits,
// lengths cut where the table's column ends, picked codes not typed at all.
TEST_F(Requisites, FieldsTakeOnlyWhatTheirColumnsHold) {
    OrgRequisitesDialog org(t.env, databases(), sel());
    YearRequisitesDialog year(t.env, databases(), sel(), authorities);
    // 300 characters, made long enough to pass every length limit listed below.
    const QString longText = QStringLiteral("Юг").repeated(150);
    const struct {
        QLineEdit *field;
        QString typed;
        QString kept;
    } cases[] = {
        {org.innEdit, QStringLiteral("77 07-08a3893 123"), QStringLiteral("770708389312")},
        {org.kppEdit, QStringLiteral("7736 01001 99"), QStringLiteral("773601001")},
        {org.postcodeEdit, QStringLiteral("162-600 1"), QStringLiteral("162600")},
        {org.okpoEdit, QStringLiteral("0018б6217"), QStringLiteral("00186217")},
        {org.nameEdit, longText, longText.left(150)},
        {org.localityEdit, longText, longText.left(255)},
        {org.streetEdit, longText, longText.left(128)},
        {org.okatoEdit, QStringLiteral("19430000000"), QString()}, // picked, never typed
        {org.oktmoEdit, QStringLiteral("19730000"), QString()},
        {year.postcodeEdit, QStringLiteral("16 26 00 7"), QStringLiteral("162600")},
        {year.okpoEdit, QStringLiteral("x0018-6217"), QStringLiteral("00186217")},
        {year.documentIdEdit, QStringLiteral("ABCDEFGHIJ"), QStringLiteral("ABCDEFGH")},
        {year.preparerNameEdit, longText, longText.left(150)},
    };
    // Each field is cleared first because it holds a seeded value. Key code 0 with a text means
    // only the text matters to the field.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        c.field->clear();
        // Character by character as a keyboard sends them, Cyrillic included.
        for (const QChar ch : c.typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(c.field, &press);
        }
        EXPECT_EQ(c.field->text(), c.kept);
    }
}
