/*
 * Checks that the settings dialog reads settings.ini at start-up, applies its values to the yearly
 * and quarterly grids and to the change-not-zero option, and writes the file only when the dialog
 * is accepted. The fixture can plant a stored settings file before AppFixture builds the windows.
 * runDialog opens the dialog through the ribbon button and drives it from a queued callback. The
 * tests compare grid state, checkbox state, the dialog's applied() values and the exact bytes
 * written back.
 */
#include "DataGrid.h"
#include "IniFile.h"
#include "YearTable.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsTarget.h"
#include "support/AppFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

namespace {
QString readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// ASSERT_TRUE inside this void helper returns only from the helper on failure, so the caller
// carries on, although the test is still marked as failed.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// The settings file is written before the windows are made, as a previous run left it.
class SettingsTest : public AppFixture {
protected:
    void SetUp() override {
        // The file is written before AppFixture::SetUp so the start-up finds it. An empty `stored`
        // writes no file at all, which is the no-file case the first test checks.
        if (!stored.isEmpty()) writeFile(t.file(QStringLiteral("settings.ini")), stored);
        AppFixture::SetUp();
    }
    DataGrid *grid() { return child<DataGrid>("DBGridEh2TP"); }
    SettingsDialog &form() { return mf().settingsWindow(); }
    // Looks a checkbox up by object name inside the dialog; EXPECT rather than ASSERT reports a
    // missing box with its name in the message.
    QCheckBox *box(const char *name) {
        auto *b = form().findChild<QCheckBox *>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Opens "Настройки" as the ribbon does, lets `change` tick boxes, then presses `button`.
    void runDialog(const std::function<void()> &change, const char *button) {
        // The zero-delay callback is queued before press and runs once the dialog is showing. The
        // button click closes the dialog, and after that press returns and the dialog must be
        // hidden.
        QTimer::singleShot(0, [this, change, button] {
            ASSERT_TRUE(form().isVisible());
            change();
            form().findChild<QPushButton *>(QLatin1String(button))->click();
        });
        press("sB_Settings");
        EXPECT_FALSE(form().isVisible());
    }
    // Raw bytes of settings.ini as a previous run would have left them.
    QByteArray stored;
};

// Without a file: footers are on, 7 columns are frozen and change-not-zero is off. Cancel discards
// the unticked group box, so no file appears and applied() keeps showGroup on.
TEST_F(SettingsTest, WithoutAFileEverythingIsOnButTheFreeClassAndNothingIsWritten) {
    EXPECT_TRUE(grid()->footersVisible());
    EXPECT_EQ(grid()->frozenColumnCount(), 7);
    EXPECT_FALSE(mf().enableChangeNotZero());
    EXPECT_FALSE(box("sCheckEnableChangeNotZero")->isChecked());
    for (const char *name : {"sCheckVisibleFooters", "sCheckVisibleGroups", "sCheckFrozeColumns",
                             "sCheckVisibleFootersQ", "sCheckVisibleGroupsQ", "sCheckFrozeColumnsQ"})
        EXPECT_TRUE(box(name)->isChecked()) << name;
    runDialog([this] { box("sCheckVisibleGroups")->setChecked(false); }, "sB_cancel");
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("settings.ini"))));
    EXPECT_TRUE(form().applied().year.showGroup);
}

class StoredSettingsTest : public SettingsTest {
protected:
    void SetUp() override {
        // Keys the dialog does not know ([Diagnostics], [LastExecution]) must survive a rewrite
        // untouched. ShowGroup=abc falls back to its default, and EnableChangeNotZero=2 reads as
        // on.
        stored = "[Diagnostics]\r\nEventLog=0\r\n\r\n[2TP_Form]\r\nShowSum=0\r\nShowGroup=abc\r\nLockColumn="
                 "0\r\n\r\n"
                 "[LastExecution]\r\nVersion=6.0.0.0\r\n\r\n[Common]\r\nEnableChangeNotZero=2\r\n";
        SettingsTest::SetUp();
    }
};

TEST_F(StoredSettingsTest, TheStartAppliesTheStoredValues) {
    EXPECT_FALSE(grid()->footersVisible());
    // LockColumn=0 leaves no frozen columns, where the default is 7.
    EXPECT_EQ(grid()->frozenColumnCount(), 0);
    // No [Quarters] section: the quarterly grid keeps its defaults.
    EXPECT_TRUE(child<DataGrid>("DBGridEh2TPQuarters")->footersVisible());
    EXPECT_EQ(child<DataGrid>("DBGridEh2TPQuarters")->frozenColumnCount(), 8);
    EXPECT_TRUE(form().applied().year.showGroup); // "abc" is no integer: the default
    EXPECT_TRUE(mf().enableChangeNotZero());
    EXPECT_TRUE(box("sCheckEnableChangeNotZero")->isChecked());
    EXPECT_FALSE(box("sCheckVisibleFooters")->isChecked());
}

TEST_F(StoredSettingsTest, AcceptAppliesAtOnceWritesAllKeysAndKeepsOtherSections) {
    connectDatabases(
        {QStringLiteral(
             "insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'ООО Север', 'Север')"),
         QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)"),
         QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 7, 'Цех 1')"),
         QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                        "GARBAGEFORPERIOD) values (1, 7, 3, 'Шины', '92111001504', 2, 1.5)")});
    // Choosing the organisation opens the year table with the one inserted row, so the footer has
    // a total to compute.
    manager().chooseOrg();
    ASSERT_TRUE(sel().yearTable().isOpen());
    ASSERT_EQ(sel().yearTable().count(), 1);
    // Planting text in column 8, row 5 proves that accepting re-computes the footers rather than
    // only showing them.
    grid()->setFooterText(8, 5, QStringLiteral("stale")); // only a fresh refresh replaces it

    // The changes go both ways: footers and frozen columns on; groups, change-not-zero and the
    // quarterly frozen columns off.
    runDialog(
        [this] {
            box("sCheckVisibleFooters")->setChecked(true);
            box("sCheckFrozeColumns")->setChecked(true);
            box("sCheckVisibleGroups")->setChecked(false);
            box("sCheckEnableChangeNotZero")->setChecked(false);
            box("sCheckFrozeColumnsQ")->setChecked(false);
        },
        "sB_apply");

    EXPECT_TRUE(grid()->footersVisible());
    // "1,500" is the row's GARBAGEFORPERIOD of 1.5, shown with three decimals and a comma.
    EXPECT_EQ(grid()->footerText(8, 5), QStringLiteral("1,500")); // graph 2, "ВСЕГО"
    EXPECT_EQ(grid()->frozenColumnCount(), 7);
    EXPECT_FALSE(grid()->isGroupingActive());
    EXPECT_FALSE(mf().enableChangeNotZero());
    // The quarterly grid takes its own half: only its frozen columns were switched off.
    DataGrid *quarters = child<DataGrid>("DBGridEh2TPQuarters");
    EXPECT_EQ(quarters->frozenColumnCount(), 0);
    EXPECT_TRUE(quarters->footersVisible());
    // The written file keeps the sections in their original order, rewrites [2TP_Form] and
    // [Common] in place with all their keys, and appends [Quarters] with three keys. Every line
    // ends with CR LF.
    EXPECT_EQ(
        readFile(t.file(QStringLiteral("settings.ini"))),
        QStringLiteral("[Diagnostics]\r\nEventLog=0\r\n\r\n[2TP_Form]\r\nShowSum=1\r\nShowGroup="
                       "0\r\nLockColumn=1\r\n\r\n"
                       "[LastExecution]\r\nVersion=6.0.0.0\r\n\r\n[Common]\r\nEnableChangeNotZero=0\r\n\r\n"
                       "[Quarters]\r\nShowSum=1\r\nShowGroup=1\r\nLockColumn=0\r\n"));

    // Groups stay off when the table is opened again, and the next start reads what was written.
    sel().setObject(3);
    EXPECT_FALSE(grid()->isGroupingActive());
    // The spy captures what a freshly loaded dialog hands its target, so comparing it with
    // applied() shows that loading reads back exactly what accept wrote.
    struct Spy : SettingsTarget {
        UserSettings got;
        void applySettings(const UserSettings &s) override { got = s; }
    } spy;
    SettingsDialog next(t.env);
    next.addTarget(&spy);
    next.load();
    EXPECT_EQ(spy.got, form().applied());
}
