// The main window's commands, panels and exit rules.
#include "Ribbon.h"
#include "common/WebAddresses.h"
#include "maintenance/FormGetReader.h"
#include "support/AppFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {
using MainWindow = AppFixture;
const QString kNoOrg = QStringLiteral("Не выбрана организация.");
const QString kNoYear = QStringLiteral("Не выбран год отчетности.");
const QString kWholeOrg =
    QStringLiteral("Нельзя выгрузить отчет по всей организации. Выберите конкретный объект.");
} // namespace

TEST_F(MainWindow, StartsInvisibleWithItsCreationState) {
    EXPECT_TRUE(mf().isInvisible());
    EXPECT_FALSE(mf().isVisible());
    EXPECT_EQ(mf().windowTitle(), QStringLiteral("Valdor. 2-ТП (отходы) (ФККО-2016)"));
    EXPECT_EQ(mf().sMenu->tabText(0), QStringLiteral("Valdor 2-ТП (отходы)   "));
    EXPECT_EQ(mf().sMenu->currentIndex(), 1);
    EXPECT_EQ(mf().sCentralArea->currentIndex(), 0);
    EXPECT_FALSE(mf().sRB_exportToExcel->isEnabled());
    EXPECT_FALSE(mf().actUpdate->isEnabled());
    EXPECT_TRUE(mf().sB_UpdateProgram->isEnabled());
    EXPECT_FALSE(mf().DBNumberEditEhNumber->isEnabled());
    EXPECT_TRUE(mf().sSB_Q[0]->isChecked());
    EXPECT_FALSE(mf().log.enabled);
    EXPECT_FALSE(dm().log.enabled);
}

TEST_F(MainWindow, RibbonTabsChooseTheWorkPage) {
    const int pages[][2] = {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {1, 0}};
    for (const auto &p : pages) {
        mf().sMenu->setCurrentIndex(p[0]);
        EXPECT_EQ(mf().sCentralArea->currentIndex(), p[1]) << "tab " << p[0];
    }
}

TEST_F(MainWindow, CommandsReportAMissingSelectionAndDoNothingElse) {
    connectDatabases({"insert into Organizations (Name) values ('Без лет')"});
    const struct {
        QToolButton *button;
        QStringList withoutOrg;    // messages with nothing selected
        QStringList withoutYear;   // messages with an organization that has no year
        bool needsOnlyOrg = false; // with an organization it opens its dialog
    } commands[] = {
        {mf().sBB_Edit, {kNoOrg}, {}, true},
        {mf().b_addYear, {kNoOrg}, {}, true},
        {mf().b_delYear, {kNoOrg}, {kNoYear}},
        {mf().sB_changeYear, {kNoOrg}, {kNoYear}},
        {mf().sBB_YearEdit, {kNoOrg}, {kNoYear}},
        {mf().sSB_MakeTable2TP, {kNoYear}, {kNoYear}},
        {mf().sSB_addGarbageQ, {kNoYear}, {kNoYear}},
        {mf().sSB_delGarbageQ, {kNoYear}, {kNoYear}},
        {mf().sSB_clearTableQ, {kNoYear}, {kNoYear}},
        {mf().b_addGarbage, {kNoYear}, {kNoYear}},
        {mf().b_delGarbage, {kNoYear}, {kNoYear}},
        {mf().sSB_clearTable, {kNoYear}, {kNoYear}},
        {mf().sSB_fillFromPrevYear, {kNoYear}, {kNoYear}},
        {mf().sB_OpenExcelDir, {kNoYear}, {kNoYear}},
        {mf().sRB_exportToXML, {kNoYear}, {kNoYear}},
        {mf().sB_editObjects, {kNoYear}, {kNoYear}},
        {mf().sB_pickObjects, {kNoYear}, {kNoYear}},
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) manager().chooseOrg();
        for (const auto &c : commands) {
            if (pass == 1 && c.needsOnlyOrg) continue;
            const QStringList &expected = pass == 0 ? c.withoutOrg : c.withoutYear;
            t.boxes.shown.clear();
            t.boxes.answers = QList<QMessageBox::StandardButton>(expected.size(), QMessageBox::Ok);
            c.button->setEnabled(true);
            c.button->click();
            EXPECT_EQ(t.boxes.texts(), expected) << c.button->objectName().toStdString();
            for (const ShownBox &b : t.boxes.shown) {
                EXPECT_EQ(b.caption, QStringLiteral("Ошибка"));
                EXPECT_EQ(b.icon, QMessageBox::Warning);
            }
        }
    }
}

TEST_F(MainWindow, ReportCommandsRefuseTheWholeOrganizationView) {
    connectDatabases({"insert into Organizations (Name) values ('A')",
                      "insert into Years (ID_ORG, \"YEAR\") select \"_ID_ORG\", 2020 from Organizations"});
    manager().chooseOrg();
    ASSERT_NE(mf().CurrentYearId, -1);
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    mf().sRB_exportToXMLClick();
    mf().sRB_exportToExcelClick();
    EXPECT_EQ(t.boxes.texts(), (QStringList{kWholeOrg, kWholeOrg}));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
}

TEST_F(MainWindow, QuarterButtonsNeedAYearAndSwitchTheQuarter) {
    t.boxes.answers = {QMessageBox::Ok};
    mf().sSB_Q[2]->click();
    EXPECT_EQ(t.boxes.texts(), QStringList{kNoYear});
    EXPECT_EQ(mf().CurrentQuarter, 1);
    EXPECT_TRUE(mf().sSB_Q[0]->isChecked());

    connectDatabases({"insert into Organizations (Name) values ('A')",
                      "insert into Years (ID_ORG, \"YEAR\") select \"_ID_ORG\", 2020 from Organizations"});
    manager().chooseOrg();
    mf().sSB_Q[2]->click();
    EXPECT_EQ(mf().CurrentQuarter, 3);
    EXPECT_EQ(dm().MemTableEh2TPQ->state(), MemTable::State::Browse);
    EXPECT_EQ(t.boxes.shown.size(), 1);
}

TEST_F(MainWindow, HelpOpensTheManualOrSaysWhyNot) {
    t.boxes.answers = {QMessageBox::Ok};
    mf().sB_HelpClick();
    EXPECT_EQ(t.boxes.texts(), QStringList{QStringLiteral("Файл справки не найден.")});
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(t.shell.opened.isEmpty());

    const QString manual = t.file(QStringLiteral("Руководство по Valdor-2ТП (отходы).pdf"));
    QFile f(manual);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    mf().sB_HelpClick();
    EXPECT_EQ(t.shell.opened, QStringList{manual});

    t.shell.result = Shell::Result::NoAssociation;
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        if (auto *reader = qobject_cast<TFormGetReader *>(QApplication::activeModalWidget())) {
            shownTitle = reader->windowTitle();
            reader->accept();
        }
    });
    mf().sB_HelpClick();
    EXPECT_EQ(shownTitle, QStringLiteral("Ошибка"));
}

TEST_F(MainWindow, WebCommandsGoToTheShell) {
    mf().sSB_openRPN->click();
    mf().sSB_openValdor->click();
    EXPECT_EQ(t.shell.opened, (QStringList{QLatin1String(web::kPortalUrl), QLatin1String(web::kProductUrl)}));
}

TEST_F(MainWindow, ExitAsksFirstAndCancelKeepsEverything) {
    connectDatabases({"insert into Organizations (Name) values ('A')"});
    manager().chooseOrg();
    const int org = mf().CurrentOrgId;
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    EXPECT_FALSE(mf().close());
    EXPECT_TRUE(mf().isVisible());
    EXPECT_EQ(mf().CurrentOrgId, org);
    EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Завершить работу программы?"));
    EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Question);
    EXPECT_TRUE(mf().close());
}

TEST_F(MainWindow, AboutShowsBothVersions) {
    connectDatabases();
    QStringList texts;
    QTimer::singleShot(0, [&] {
        QWidget *about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        for (QLabel *l : about->findChildren<QLabel *>())
            texts << l->text();
        about->close();
    });
    mf().sB_AboutClick();
    EXPECT_TRUE(texts.contains(QStringLiteral("Версия программы: 1.0.0.0")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Версия базы: ") + mf().ReferenceDataVersion));
}

TEST_F(MainWindow, FirstShowWritesItsTraceWhenTheLogIsOn) {
    mf().log.enabled = true;
    manager().FirstShowPending = false; // nothing to show: the trace alone
    mf().doFirstShow();
    QFile log(t.file(QStringLiteral("Log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("14:03:27 >TMF::doFirstShow \r\n14:03:27 <TMF::doFirstShow \r\n"));
}
