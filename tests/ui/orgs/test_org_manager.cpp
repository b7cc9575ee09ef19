// The organization manager against real databases: connecting, adding, deleting, choosing,
// closing, and the selection that choosing loads.
#include "YearTable.h"
#include "orgs/OrgRequisitesDialog.h"
#include "support/AppFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

namespace {
// Expected text of the single box whenever the working database cannot be opened, whether the file
// is missing, damaged or held by another running program.
const QString kConnect = QStringLiteral(
    "Не удалось установить соединение с базой данных. Проверьте правильность имени и типа файла.");

// Two organizations: A with years 2014-2016 and rows under 2015, B with one year and rows.
const QStringList kTwoOrganizations = {
    "insert into Organizations (\"_ID_ORG\", Name, INN) values (1, 'A', '7707083893')",
    "insert into Organizations (\"_ID_ORG\", Name) values (2, 'B')",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (11, 1, 2015)",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", ADDRESS) values (12, 1, 2016, 'Тула')",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (10, 1, 2014)",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (21, 2, 2016)",
    "insert into OBJECTS (ID_YEAR, NAME) values (11, 'A obj')",
    "insert into OBJECTS (ID_YEAR, NAME) values (21, 'B obj')",
    "insert into ObjectsNV (ID_YEAR, QUARTER) values (11, 1)",
    "insert into ObjectsNV (ID_YEAR, QUARTER) values (21, 1)",
    "insert into \"2TP\" (ID_ORG, ID_YEAR, FKKO) values (1, 11, '1')",
    "insert into \"2TP\" (ID_ORG, ID_YEAR, FKKO) values (2, 21, '2')",
    "insert into \"2TP_QUARTERS\" (ID_ORG, ID_YEAR, QUARTER) values (1, 11, 1)",
    "insert into \"2TP_QUARTERS\" (ID_ORG, ID_YEAR, QUARTER) values (2, 21, 1)",
    "insert into GARBAGE (ID_ORG, NAME) values (1, 'own')",
    "insert into GARBAGE (ID_ORG, NAME) values (2, 'own')",
    // Keys given above must not be made again.
    "set generator GEN_ID_ORG to 100",
    "set generator GEN_ID_YEAR to 100",
};

using OrgManager = AppFixture;
} // namespace

// The first connection writes one FILES row for the working database; connecting a second time
// must not add a duplicate.
TEST_F(OrgManager, ConnectingListsOrganizationsAndRecordsTheWorkingVersionOnce) {
    connectDatabases(kTwoOrganizations);
    EXPECT_TRUE(t.boxes.shown.isEmpty());
    EXPECT_EQ(databases().organizations()->recordCount(), 2);
    EXPECT_EQ(manager().fullNameLabel->text(), QStringLiteral("A"));
    EXPECT_EQ(manager().orgList->currentIndex().row(), 0);
    // A non-empty reference version shows the service database was read during the same
    // connection.
    EXPECT_FALSE(startup::referenceVersion(databases().serviceConnection()).isEmpty());
    EXPECT_EQ(count("select count(*) from FILES where FILENAME = '2TP_DATA.FDB'"), 1);
    manager().connectToBase();
    EXPECT_EQ(count("select count(*) from FILES where FILENAME = '2TP_DATA.FDB'"), 1);
}

// Each case removes one required table from a fresh copy of one database before any window exists.
// Connecting must then show exactly one critical box that names which database is incomplete, and
// leave nothing connected.
TEST_F(OrgManager, MissingTablesAreReportedAndNothingCanBeChosen) {
    const struct {
        const char *database;
        const char *drop;
        QString message;
    } cases[] = {
        {"2TP_DATA.FDB", "drop table OBJECTSNV", // YEARS: the live triggers of other tables use it
         QStringLiteral("В рабочей базе данных отсутствует одна или несколько необходимых таблиц.")},
        {"2TP_SERVICE.FDB", "drop table OKOGU",
         QStringLiteral("В сервисной базе данных отсутствует одна или несколько необходимых таблиц.")},
    };
    // A new TestEnv for each case, so the table dropped in the first case is back for the second.
    for (const auto &c : cases) {
        TestEnv env;
        {
            // The drop runs on a connection of its own. It is closed and unregistered inside the
            // block, before the application's windows are created and connect to the same file.
            ASSERT_TRUE(openFirebird(QStringLiteral("dropper"), env.file(QLatin1String(c.database))));
            execSql(QSqlDatabase::database(QStringLiteral("dropper")), QLatin1String(c.drop));
            QSqlDatabase::database(QStringLiteral("dropper")).close();
            QSqlDatabase::removeDatabase(QStringLiteral("dropper"));
        }
        AppWindows app;
        createWindows(env.env, app);
        // One Ok is queued because exactly one error box is expected.
        env.boxes.answers = {QMessageBox::Ok};
        app.organizationsDialog->connectToBase();
        ASSERT_EQ(env.boxes.shown.size(), 1);
        EXPECT_EQ(env.boxes.shown[0].text, c.message);
        EXPECT_EQ(env.boxes.shown[0].caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(env.boxes.shown[0].icon, QMessageBox::Critical);
        EXPECT_FALSE(app.DM->dataConnected());
        // With no connection both calls are no-ops: the selection keeps orgId -1, and the
        // empty-list hint stays empty because it appears only once connected.
        app.organizationsDialog->chooseOrg(); // does nothing without connections
        EXPECT_EQ(app.currentSelection->orgId(), -1);
        EXPECT_EQ(app.organizationsDialog->emptyListHint(), QString()); // nothing could be added either
    }
}

// The hint is shown only while connected and the list is empty. It goes away after the first add
// and comes back when the last organization is deleted.
TEST_F(OrgManager, AnEmptyListSaysHowToBeginUntilAnOrganizationIsAdded) {
    const QString hint = QStringLiteral("Организаций пока нет. Нажмите «Добавить организацию».");
    EXPECT_EQ(manager().emptyListHint(), QString()); // not connected yet
    connectDatabases();
    EXPECT_EQ(manager().emptyListHint(), hint);
    // The same hint is set as the list's accessible description, so it reaches screen readers as
    // well as the label.
    EXPECT_EQ(manager().orgList->accessibleDescription(), hint);
    w.addOrganizationDialog->nameEdit->setText(QStringLiteral("Первая"));
    w.addOrganizationDialog->acceptName();
    EXPECT_EQ(manager().emptyListHint(), QString());
    highlight(QStringLiteral("Первая"));
    // This Ok answers the deletion question.
    t.boxes.answers = {QMessageBox::Ok};
    manager().deleteOrganization();
    EXPECT_EQ(manager().emptyListHint(), hint);
}

// Two cases: no file at all, and a file of 8192 'x' bytes. Both must give only the connection
// message. Its details must begin with the path and a newline, with the engine's reason after it.
// They must not use the "held by another program" wording, and the file must stay exactly as it
// was.
TEST_F(OrgManager, UnopenableWorkingDatabaseGivesTheConnectionMessageAndIsLeftAlone) {
    const struct {
        const char *what;
        QByteArray content; // null: no file at all
    } cases[] = {{"missing", QByteArray()}, {"damaged", QByteArray(8192, 'x')}};
    for (const auto &c : cases) {
        TestEnv env;
        const QString path = env.file(QStringLiteral("2TP_DATA.FDB"));
        // The copy is removed first, so the missing case really has no file and the damaged case
        // writes into a new file.
        QFile::remove(path);
        // A default QByteArray is null and means no file; an empty but non-null array would still
        // create an empty file.
        if (!c.content.isNull()) {
            // The file is closed when the block ends, so its bytes are flushed before the
            // application tries to open it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        AppWindows app;
        createWindows(env.env, app);
        env.boxes.answers = {QMessageBox::Ok};
        app.organizationsDialog->connectToBase();
        EXPECT_EQ(env.boxes.texts(), QStringList{kConnect}) << c.what;
        // The details name the file and the engine's reason; nobody else holds it.
        const QString details = env.boxes.shown.value(0).details;
        EXPECT_TRUE(details.startsWith(path + u'\n')) << details.toStdString();
        // A length above path.size() + 1 proves some reason text follows the newline.
        EXPECT_GT(details.size(), path.size() + 1) << c.what;
        EXPECT_FALSE(details.contains(QStringLiteral("другой"))) << details.toStdString();
        // Connecting must neither create the missing file nor delete or rewrite the damaged one.
        EXPECT_EQ(QFile::exists(path), !c.content.isNull()) << c.what;
        if (!c.content.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.content) << c.what;
        }
    }
}

// A second copy of this test executable is started with --hold-database and the path. The line
// "holding", awaited for up to 10 s, means that process has the working database open. While it
// does, connectToBase must fail with the connection message.
TEST_F(OrgManager, DatabaseOpenInAnotherCopyOfTheProgramIsNotShared) {
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--hold-database"), t.file(QStringLiteral("2TP_DATA.FDB"))});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("holding"));
    t.boxes.answers = {QMessageBox::Ok};
    manager().connectToBase();
    // The holder's input is closed and its exit awaited before the checks, so the second process
    // does not outlive the test.
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
    EXPECT_EQ(t.boxes.texts(), QStringList{kConnect});
    const QString details = t.boxes.shown.value(0).details;
    // The details are the path, a newline, the explanation that another running program holds the
    // file, then a blank line before the rest.
    EXPECT_TRUE(details.startsWith(
        t.file(QStringLiteral("2TP_DATA.FDB")) +
        QStringLiteral("\nФайл базы данных открыт другой запущенной программой, вероятно, другой копией "
                       "Valdor 2-ТП (отходы). Базу данных может открыть только одна программа: закройте "
                       "другую копию и запустите программу снова.\n\n")))
        << details.toStdString();
    EXPECT_FALSE(databases().dataConnected());
}

// B is chosen first and must stay current: adding an organization highlights it in the list but
// never changes the selection.
TEST_F(OrgManager, AddingStoresTheNameExactlyAndHighlightsIt) {
    connectDatabases(kTwoOrganizations);
    highlight(QStringLiteral("B"));
    manager().chooseOrg();
    // Both names contain quotes. The second also holds a statement terminator and a comment
    // marker; the Years count of 4 at the end shows it was stored as text and not run.
    const QString names[] = {QStringLiteral("ООО \"Ромашка\" д'Артаньян"),
                             QStringLiteral("x'); DELETE FROM Years; --")};
    for (const QString &name : names) {
        w.addOrganizationDialog->nameEdit->setText(name);
        w.addOrganizationDialog->acceptName();
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from Organizations where Name = ") + quoteSqlText(name)),
            1);
        EXPECT_EQ(manager().fullNameLabel->text(), name);
        // The new organization becomes the last record. For example, after the first add there are
        // 3 records and recNo is 2.
        EXPECT_EQ(databases().organizations()->recNo(), databases().organizations()->recordCount() - 1);
        EXPECT_TRUE(w.addOrganizationDialog->nameEdit->text().isEmpty());
    }
    // All 4 Years rows come from the fixture, so adding an organization creates no year.
    EXPECT_EQ(count("select count(*) from Years"), 4);
    EXPECT_EQ(mf().statusText(), QStringLiteral("Организация добавлена"));
    EXPECT_EQ(sel().orgId(), 2);

    // The edit was cleared by the previous add, so this accept sees an empty name. The count stays
    // 4: the 2 fixture rows plus the 2 added.
    w.addOrganizationDialog->acceptName(); // empty name: nothing happens
    EXPECT_EQ(count("select count(*) from Organizations"), 4);
}

// Cancel on the question must delete nothing. Only then is A made current and deleted with Ok.
TEST_F(OrgManager, DeletingRemovesEverythingOfThatOrganizationOnly) {
    connectDatabases(kTwoOrganizations);
    highlight(QStringLiteral("A"));
    t.boxes.answers = {QMessageBox::Cancel};
    manager().deleteOrganization();
    EXPECT_EQ(count("select count(*) from Organizations"), 2);

    manager().chooseOrg();
    ASSERT_EQ(sel().orgId(), 1);
    highlight(QStringLiteral("A"));
    t.boxes.answers = {QMessageBox::Ok};
    manager().deleteOrganization();
    EXPECT_EQ(t.boxes.shown.last().text,
              QStringLiteral("Вы действительно хотите удалить выбранную организацию?"));
    EXPECT_EQ(t.boxes.shown.last().caption, QStringLiteral("Сообщение"));
    // A had three Years rows and one row in every other table, while B had one row everywhere. So
    // each table ends at 1 only if all of A's rows, and none of B's, were deleted.
    for (const char *table :
         {"Organizations", "Years", "\"2TP\"", "\"2TP_QUARTERS\"", "OBJECTS", "ObjectsNV", "GARBAGE"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 1) << table;
    EXPECT_EQ(count("select count(*) from Years where ID_ORG = 2"), 1);
    EXPECT_EQ(count("select count(*) from OBJECTS where NAME = 'B obj'"), 1);
    // The deleted organization was the current one, so the selection, the name field and the
    // caption all fall back to their no-organization state.
    EXPECT_EQ(sel().orgId(), -1);
    EXPECT_EQ(sel().yearId(), -1);
    EXPECT_TRUE(field("OrgNameEdit")->text().isEmpty());
    EXPECT_EQ(manager().fullNameLabel->text(), QStringLiteral("B"));
    // The caption no longer names the deleted organization; Enter on the question deletes nothing.
    EXPECT_EQ(mf().windowTitle(), QStringLiteral("Valdor. 2-ТП (отходы) (ФККО-2016)"));
    EXPECT_EQ(t.boxes.shown.last().defaultButton, QMessageBox::Cancel);
}

// A is made current (year 12, its 2016 year), then B is deleted. Every panel must still show A and
// its year, exactly as after the choice.
TEST_F(OrgManager, DeletingAnotherOrganizationKeepsTheCurrentOneOnEveryPanel) {
    connectDatabases(kTwoOrganizations);
    highlight(QStringLiteral("A"));
    manager().chooseOrg();
    ASSERT_EQ(sel().yearId(), 12);
    highlight(QStringLiteral("B"));
    t.boxes.answers = {QMessageBox::Ok};
    manager().deleteOrganization();
    EXPECT_EQ(count("select count(*) from Organizations where Name = 'B'"), 0);
    EXPECT_EQ(count("select count(*) from \"2TP\" where ID_ORG = 1"), 1);

    EXPECT_EQ(sel().orgId(), 1);
    EXPECT_EQ(sel().yearId(), 12);
    EXPECT_EQ(mf().windowTitle(), QStringLiteral("Valdor Форма 2-ТП (отходы) - [A]"));
    EXPECT_EQ(child<QLabel>("sL_currentYear")->text(), QStringLiteral("2016"));
    EXPECT_EQ(field("OrgInnEdit")->text(), QStringLiteral("7707083893"));
    // The address comes from Years row 12, so this checks that the year's row was reloaded, not
    // just the organization's.
    EXPECT_EQ(field("OrgYearAdrEdit")->text(), QStringLiteral("Тула"));
    EXPECT_EQ(child<QListView>("DBLookupListOrgYears")->currentIndex().data().toString(),
              QStringLiteral("2016"));
    EXPECT_TRUE(sel().yearTable().isOpen());
    EXPECT_TRUE(databases().allObjects()->isOpen());
    EXPECT_TRUE(button("b_delYear")->isEnabled());
    // The list highlights what took B's place, and the manager may be closed without a choice.
    EXPECT_EQ(manager().fullNameLabel->text(), QStringLiteral("A"));
    // A is still current, so closing the manager now must not ask the program to end.
    manager().closeManager();
    EXPECT_FALSE(manager().terminateRequested());
}

// The trigger raises E_NO on any delete from ORGANIZATIONS, so the organization row itself cannot
// be removed.
TEST_F(OrgManager, FailedDeletionLeavesTheOrganizationWhole) {
    connectDatabases(kTwoOrganizations);
    highlight(QStringLiteral("A"));
    // A trigger makes the last statement fail after the others ran.
    execSql(data(), QStringLiteral("create exception E_NO 'no'"));
    execSql(
        data(),
        QStringLiteral("create trigger ORG_BD for ORGANIZATIONS before delete as begin exception E_NO; end"));
    t.boxes.answers = {QMessageBox::Ok};
    // The DbError reaches the caller instead of becoming a box. Afterwards A's three years and its
    // 2TP row are still there, and the list still holds 2 records.
    EXPECT_THROW(manager().deleteOrganization(), DbError);
    EXPECT_EQ(count("select count(*) from Years where ID_ORG = 1"), 3);
    EXPECT_EQ(count("select count(*) from \"2TP\" where ID_ORG = 1"), 1);
    EXPECT_EQ(databases().organizations()->recordCount(), 2);
}

// A's years were inserted as 2015, 2016, 2014 (ids 11, 12, 10). Ending on id 12 shows the latest
// is picked by YEAR value, not by insertion order or by id.
TEST_F(OrgManager, ChoosingLoadsTheOrganizationAndItsLatestYear) {
    connectDatabases(kTwoOrganizations);
    highlight(QStringLiteral("A"));
    // Opening the yearly table recomputes every row: a choice must do it once, not per listener.
    int yearTableOpenings = 0;
    // Only refreshes that leave the table open are counted, so a close during the reload does not
    // count as an opening.
    QObject::connect(&sel().yearTable(), &WasteTable::refreshed, [&] {
        if (sel().yearTable().isOpen()) ++yearTableOpenings;
    });
    manager().chooseOrg();
    EXPECT_EQ(yearTableOpenings, 1);
    EXPECT_EQ(sel().orgId(), 1);
    EXPECT_EQ(sel().yearId(), 12);
    EXPECT_EQ(child<QLabel>("sL_currentYear")->text(), QStringLiteral("2016"));
    EXPECT_EQ(child<QListView>("DBLookupListOrgYears")->currentIndex().data().toString(),
              QStringLiteral("2016"));
    EXPECT_EQ(field("OrgYearAdrEdit")->text(), QStringLiteral("Тула"));
    EXPECT_EQ(field("OrgInnEdit")->text(), QStringLiteral("7707083893"));
    EXPECT_TRUE(button("sB_changeYear")->isEnabled());
    EXPECT_TRUE(button("b_delYear")->isEnabled());
    EXPECT_FALSE(button("sRB_exportToXML")->isEnabled());
    // No object is selected yet, so objectId is 0; the number edit is enabled because a year is
    // current.
    EXPECT_EQ(sel().objectId(), 0);
    EXPECT_TRUE(field("DBNumberEditEhNumber")->isEnabled());
    EXPECT_EQ(mf().windowTitle(), QStringLiteral("Valdor Форма 2-ТП (отходы) - [A]"));
    EXPECT_FALSE(mf().isInvisible());
    EXPECT_TRUE(mf().isMaximized());

    // A year highlighted that is not among the organization's years: the earliest becomes current.
    sel().loadYear(999);
    // 999 is not one of A's year ids, so the year with the earliest YEAR, 2014 with id 10, becomes
    // current.
    EXPECT_EQ(sel().yearId(), 10);

    // B has one year: current, but "Установить год" is off. A later choice keeps the window's state.
    mf().showNormal();
    highlight(QStringLiteral("B"));
    manager().chooseOrg();
    // B's single year 21 becomes current, and with only one year the change-year button is
    // disabled.
    EXPECT_EQ(sel().yearId(), 21);
    EXPECT_FALSE(button("sB_changeYear")->isEnabled());
    EXPECT_FALSE(mf().isMaximized());
    EXPECT_EQ(mf().windowTitle(), QStringLiteral("Valdor Форма 2-ТП (отходы) - [B]"));
}

// The organization gets its key from the generator, so any orgId other than -1 means it was
// chosen.
TEST_F(OrgManager, OrganizationWithoutYearsHasNoCurrentYear) {
    connectDatabases({"insert into Organizations (Name) values ('Без лет')"});
    manager().chooseOrg();
    EXPECT_NE(sel().orgId(), -1);
    EXPECT_EQ(sel().yearId(), -1);
    EXPECT_FALSE(button("b_delYear")->isEnabled());
    EXPECT_FALSE(field("DBNumberEditEhNumber")->isEnabled());
    t.boxes.answers = {QMessageBox::Ok};
    // With no current year, the change-year button shows a box instead of opening anything.
    press("sB_changeYear");
    EXPECT_EQ(t.boxes.texts(), QStringList{QStringLiteral("Не выбран год отчетности.")});
}

// Closing the manager ends the program before the first choice. After a choice it does not, and
// the current organization stays 1.
TEST_F(OrgManager, ClosingEndsTheProgramOnlyBeforeAChoiceOrWhenNoOrganizationIsLeft) {
    connectDatabases(kTwoOrganizations);
    manager().closeManager();
    EXPECT_TRUE(manager().terminateRequested());

    manager().chooseOrg();
    EXPECT_FALSE(manager().terminateRequested());
    manager().closeManager();
    EXPECT_FALSE(manager().terminateRequested());
    EXPECT_EQ(sel().orgId(), 1);

    // Two Oks answer the two deletion questions. Each deletion removes the highlighted
    // organization, so A and then B go. With none left, closing the manager requests termination
    // again.
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    manager().deleteOrganization();
    manager().deleteOrganization();
    manager().closeManager();
    EXPECT_TRUE(manager().terminateRequested());
}

// The dialog is built from the selection (A), not from the list highlight (B). Saving renames only
// row 1 and leaves B's row untouched.
TEST_F(OrgManager, RequisitesEditTheCurrentOrganizationWhateverTheListHighlights) {
    connectDatabases(kTwoOrganizations);
    manager().chooseOrg();          // A
    highlight(QStringLiteral("B")); // then the manager was closed without choosing
    OrgRequisitesDialog dialog(t.env, databases(), sel());
    EXPECT_EQ(dialog.nameEdit->text(), QStringLiteral("A"));
    EXPECT_EQ(dialog.innEdit->text(), QStringLiteral("7707083893"));
    dialog.nameEdit->setText(QStringLiteral("A2"));
    t.boxes.answers = {QMessageBox::Yes}; // the requisites are incomplete: store them anyway
    dialog.acceptRequisites();
    EXPECT_EQ(count("select count(*) from Organizations where \"_ID_ORG\" = 1 and Name = 'A2'"), 1);
    EXPECT_EQ(count("select count(*) from Organizations where \"_ID_ORG\" = 2 and Name = 'B'"), 1);
}
