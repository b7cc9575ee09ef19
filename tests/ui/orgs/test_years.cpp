// Reporting years: adding with the first object, deleting everything of one year, choosing.
#include "orgs/AddYearDialog.h"
#include "orgs/ChooseYearDialog.h"
#include "orgs/DeleteYearDialog.h"
#include "support/AppFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
// Seed rows for both databases. Organization 1 has an address, OKATO, OKTMO and a director, so a
// year copied from it can be checked field by field. Its SName holds a doubled quote, which SQL
// reads as one apostrophe, so the copy must keep "Север д'Арк" intact. Organization 2 owns year 21
// (2020), so duplicate checks and deletions can be shown to stay within one organization. The
// generators start above the seeded ids.
const QStringList kOrganizations = {
    "insert into Organizations (\"_ID_ORG\", Name, SName, ADDJ_INDEX, ADDRESS, ADDJ_STREET, OKATO, OKTMO, "
    "DIRECTOR) "
    "values (1, 'ООО Север', 'Север д''Арк', NULL, 'г Череповец', 'ул. Мира, 30', '19430000000', "
    "'19730000001', 'Иванов')",
    "insert into Organizations (\"_ID_ORG\", Name) values (2, 'Другая')",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (21, 2, 2020)",
    "set generator GEN_ID_ORG to 10",
    "set generator GEN_ID_YEAR to 100",
};

// Each test starts with both databases filled from the seed and an organization chosen through the
// manager. The queries below expect that organization to be 1.
class Years : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        connectDatabases(kOrganizations);
        manager().chooseOrg();
    }
    // Fills the add-year dialog as a user would, with the year text and the copy-from-organization
    // box, then accepts. Any message box this raises takes its answer from t.boxes.answers, so
    // callers set those answers first.
    void addYear(const QString &text, bool copy) {
        w.addYearDialog->yearEdit->setText(text);
        w.addYearDialog->copyFromOrgCheck->setChecked(copy);
        w.addYearDialog->acceptYear();
    }
    QVariant value(const QString &sql) { return selectValue(data(), sql); }
};
} // namespace

// The accept button depends only on the field being non-empty. Even "2004" enables it, so the
// range is checked on accept and not while typing.
TEST_F(Years, RangeAndDuplicatesAreRefused) {
    EXPECT_FALSE(w.addYearDialog->acceptButton->isEnabled());
    w.addYearDialog->yearEdit->setText(QStringLiteral("2004"));
    EXPECT_TRUE(w.addYearDialog->acceptButton->isEnabled());
    const QString range =
        QStringLiteral("Указанный год выходит за границы допустимого диапазона [2005-2050]");
    const QString duplicate = QStringLiteral("Указанный год уже есть в списках для данной организации");
    // One Ok for each box expected: two range errors and one duplicate.
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    // Trace: 2004 and 2051 fall outside [2005-2050]. 2005 and 2050 are accepted because both
    // bounds are inclusive. The second 2050 is a duplicate. 2020 is accepted although organization
    // 2 already has 2020, because duplicates are looked up per organization.
    for (const char *y : {"2004", "2051", "2005", "2050", "2050", "2020"})
        addYear(QString::fromLatin1(y), false);
    EXPECT_EQ(t.boxes.texts(), (QStringList{range, range, duplicate}));
    EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(value("select count(*) from Years where ID_ORG = 1").toInt(), 3); // 2005, 2050 and 2020
    // Organization 2 keeps only its seeded year.
    EXPECT_EQ(value("select count(*) from Years where ID_ORG = 2").toInt(), 1);
}

TEST_F(Years, NewYearBecomesCurrentWithItsFirstObject) {
    // With the copy box checked, the year's own fields are filled from the organization's row.
    addYear(QStringLiteral("2024"), true);
    const int id = value("select \"_ID_YEAR\" from Years where ID_ORG = 1 and \"YEAR\" = 2024").toInt();
    EXPECT_EQ(sel().yearId(), id);
    EXPECT_EQ(child<QLabel>("sL_currentYear")->text(), QStringLiteral("2024"));
    EXPECT_EQ(field("OrgYearAdrEdit")->text(), QStringLiteral("г Череповец"));
    EXPECT_TRUE(w.addYearDialog->yearEdit->text().isEmpty());
    // A NULL ADDJ_INDEX in the organization stays NULL in the year; it does not become 0 or an
    // empty string.
    EXPECT_TRUE(
        value(QStringLiteral("select ADDJ_INDEX from Years where \"_ID_YEAR\" = %1").arg(id)).isNull());
    EXPECT_EQ(value(QStringLiteral("select DIRECTOR from Years where \"_ID_YEAR\" = %1").arg(id)).toString(),
              QStringLiteral("Иванов"));
    // The year's first object is built from the organization: its name from SName, its address as
    // ADDRESS and ADDJ_STREET joined by ", ", and OKATO and OKTMO as they are.
    QSqlQuery o = selectSql(
        data(), QStringLiteral("select NAME, ADDRESS, OKATO, OKTMO from OBJECTS where ID_YEAR = %1").arg(id));
    ASSERT_TRUE(o.next());
    EXPECT_EQ(o.value(0).toString(), QStringLiteral("Север д'Арк"));
    EXPECT_EQ(o.value(1).toString(), QStringLiteral("г Череповец, ул. Мира, 30"));
    EXPECT_EQ(o.value(2).toString(), QStringLiteral("19430000000"));
    EXPECT_EQ(o.value(3).toString(), QStringLiteral("19730000001"));
    EXPECT_FALSE(o.next());
    // The object model on screen holds just the new year's single object.
    EXPECT_EQ(databases().allObjects()->recordCount(), 1);

    // Without copying, the year gets no address. It still gets an object named after SName, with
    // an empty address and OKATO.
    addYear(QStringLiteral("2025"), false);
    const int bare = value("select \"_ID_YEAR\" from Years where ID_ORG = 1 and \"YEAR\" = 2025").toInt();
    EXPECT_TRUE(
        value(QStringLiteral("select ADDRESS from Years where \"_ID_YEAR\" = %1").arg(bare)).isNull());
    QSqlQuery b = selectSql(
        data(), QStringLiteral("select NAME, ADDRESS, OKATO from OBJECTS where ID_YEAR = %1").arg(bare));
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.value(0).toString(), QStringLiteral("Север д'Арк"));
    EXPECT_EQ(b.value(1).toString(), QString());
    EXPECT_EQ(b.value(2).toString(), QString());
    EXPECT_TRUE(button("sB_changeYear")->isEnabled());
}

TEST_F(Years, DeletingRemovesOneYearWithEverythingUnderIt) {
    addYear(QStringLiteral("2023"), false);
    addYear(QStringLiteral("2024"), false);
    const int y23 = value("select \"_ID_YEAR\" from Years where ID_ORG = 1 and \"YEAR\" = 2023").toInt();
    const int y24 = sel().yearId();
    // Each of 2023, 2024 and organization 2's year 21 gets one row in 2TP, 2TP_QUARTERS and
    // ObjectsNV, so the deletion can be shown to remove only the chosen year's rows.
    for (int y : {y23, y24, 21}) {
        execSql(data(), QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR) values (1, %1)").arg(y));
        execSql(data(),
                QStringLiteral("insert into \"2TP_QUARTERS\" (ID_ORG, ID_YEAR, QUARTER) values (1, %1, 1)")
                    .arg(y));
        execSql(data(), QStringLiteral("insert into ObjectsNV (ID_YEAR, QUARTER) values (%1, 1)").arg(y));
    }
    // press opens the dialog modally and blocks. The zero-delay timer fires inside the dialog's
    // event loop, records whether the delete dialog is the active modal widget, and rejects it so
    // that press returns.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget() == w.deleteYearDialog.get();
        w.deleteYearDialog->reject();
    });
    press("b_delYear");
    EXPECT_TRUE(shown);
    // The dialog highlights the current year, 2024, because the last year added became current.
    EXPECT_EQ(w.deleteYearDialog->yearList.highlightedKey().toInt(), y24);
    EXPECT_TRUE(w.deleteYearDialog->deleteButton->isEnabled());
    // The first deleteYear is answered Cancel and must delete nothing. The second is answered Ok
    // and deletes.
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    w.deleteYearDialog->deleteYear();
    EXPECT_EQ(value(QStringLiteral("select count(*) from Years where \"_ID_YEAR\" = %1").arg(y24)).toInt(),
              1);
    w.deleteYearDialog->deleteYear();
    EXPECT_EQ(t.boxes.shown.last().text, QStringLiteral("Удалить данные выбранного года?"));
    // Every table is counted by its year column: 2024 must have no rows left, and 2023 must keep
    // exactly one row each, including the OBJECTS row that addYear created.
    for (const char *table :
         {"Years where \"_ID_YEAR\"", "\"2TP\" where ID_YEAR", "\"2TP_QUARTERS\" where ID_YEAR",
          "ObjectsNV where ID_YEAR", "OBJECTS where ID_YEAR"}) {
        EXPECT_EQ(
            value(QStringLiteral("select count(*) from %1 = %2").arg(QLatin1String(table)).arg(y24)).toInt(),
            0)
            << table;
        EXPECT_EQ(
            value(QStringLiteral("select count(*) from %1 = %2").arg(QLatin1String(table)).arg(y23)).toInt(),
            1)
            << table;
    }
    // Organization 2's year is untouched.
    EXPECT_EQ(value("select count(*) from \"2TP\" where ID_YEAR = 21").toInt(), 1);
    EXPECT_EQ(sel().yearId(), y23); // the remaining (earliest) year becomes current
    EXPECT_FALSE(w.deleteYearDialog->deleteButton->isEnabled());
}

// prepare highlights the current year. cancelChoice leaves the current year alone and moves the
// highlight back to it. chooseYear makes the highlighted year current and updates the label.
TEST_F(Years, ChooserMakesTheHighlightedYearCurrentOrChangesNothing) {
    addYear(QStringLiteral("2023"), false);
    addYear(QStringLiteral("2024"), false);
    const int y23 = value("select \"_ID_YEAR\" from Years where ID_ORG = 1 and \"YEAR\" = 2023").toInt();
    const int y24 = sel().yearId();
    ChooseYearDialog &chooser = *w.chooseYearDialog;
    chooser.prepare();
    EXPECT_EQ(chooser.yearList.highlightedKey().toInt(), y24);
    chooser.yearList.highlightKey(y23);
    chooser.cancelChoice();
    EXPECT_EQ(sel().yearId(), y24);
    EXPECT_EQ(chooser.yearList.highlightedKey().toInt(), y24);
    chooser.yearList.highlightKey(y23);
    chooser.chooseYear();
    EXPECT_EQ(sel().yearId(), y23);
    EXPECT_EQ(child<QLabel>("sL_currentYear")->text(), QStringLiteral("2023"));
}
