// The main window's commands, panels and exit rules.
#include "DataGrid.h"
#include "MemTable.h"
#include "QuarterTable.h"
#include "ReportOutput.h"
#include "Ribbon.h"
#include "common/WebAddresses.h"
#include "maintenance/GetReaderDialog.h"
#include "support/AppFixture.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
using MainWindowTest = AppFixture;
const QString kNoOrg = QStringLiteral("Не выбрана организация.");
const QString kNoYear = QStringLiteral("Не выбран год отчетности.");
const QString kWholeOrg =
    QStringLiteral("Нельзя выгрузить отчет по всей организации. Выберите конкретный объект.");
// The XML report's export command, as its output registers it.
QLatin1String xmlExport() {
    return outputs::byVerb(QStringLiteral("export-xml"))->offer().commandId;
}
} // namespace

TEST_F(MainWindowTest, StartsInvisibleWithItsCreationState) {
    EXPECT_TRUE(mf().isInvisible());
    EXPECT_FALSE(mf().isVisible());
    EXPECT_EQ(mf().windowTitle(), QStringLiteral("Valdor. 2-ТП (отходы) (ФККО-2016)"));
    EXPECT_EQ(child<Ribbon>("sMenu")->tabText(0), QStringLiteral("Valdor 2-ТП (отходы)   "));
    EXPECT_EQ(child<Ribbon>("sMenu")->currentIndex(), 1);
    EXPECT_EQ(child<QStackedWidget>("sCentralArea")->currentIndex(), 0);
    EXPECT_FALSE(button("sRB_exportToXML")->isEnabled());
    EXPECT_FALSE(menuAction("Обновление")->isEnabled());
    EXPECT_TRUE(button("sB_UpdateProgram")->isEnabled());
    EXPECT_FALSE(field("DBNumberEditEhNumber")->isEnabled());
    EXPECT_TRUE(button("sSB_Q1")->isChecked());
    EXPECT_FALSE(mf().eventLog().enabled);
}

TEST_F(MainWindowTest, RibbonTabsChooseTheWorkPage) {
    const int pages[][2] = {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {1, 0}};
    for (const auto &p : pages) {
        child<Ribbon>("sMenu")->setCurrentIndex(p[0]);
        EXPECT_EQ(child<QStackedWidget>("sCentralArea")->currentIndex(), p[1]) << "tab " << p[0];
    }
}

// Every ribbon command shows an icon of the program's own set, drawn sharp at the ribbon's size on
// ordinary and dense screens; one icon means one action (the same action on two tabs shares it).
TEST_F(MainWindowTest, RibbonCommandsHaveTheirOwnIconsDrawnAtEveryDensity) {
    QHash<QString, QSet<QString>> captionsOfIcon;
    for (const Command &c : mf().commands().commands()) {
        SCOPED_TRACE(c.id.toStdString());
        QToolButton *b = mf().findChild<QToolButton *>(c.id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->iconSize(), QSize(32, 32));
        captionsOfIcon[c.icon].insert(c.caption);
        for (qreal density : {1.0, 2.0}) {
            const QPixmap pm = b->icon().pixmap(QSize(32, 32), density);
            ASSERT_FALSE(pm.isNull()) << "density " << density; // the SVG plugin is there
            EXPECT_EQ(pm.size(), QSize(32, 32) * density);
            const QImage image = pm.toImage();
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            EXPECT_TRUE(drawn) << "density " << density;
        }
    }
    for (auto it = captionsOfIcon.cbegin(); it != captionsOfIcon.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << " serves several commands";
}

// One action per command: its ribbon button and its menu entry are the same action, so what is
// not offered is greyed out in both. The update's menu entry alone is greyed out for good.
TEST_F(MainWindowTest, RibbonAndMenuShareEachCommandsAction) {
    const QList<QAction *> menu = child<QMenu>("PopupMainMenu")->actions();
    for (const Command &c : mf().commands().commands()) {
        SCOPED_TRACE(c.id.toStdString());
        QAction *action = mf().commands().action(c.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(button(c.id.toLatin1().constData())->defaultAction(), action);
        EXPECT_EQ(action->text(), c.caption);
        if (c.menuPosition < 0 || c.menuEntryDisabled) {
            EXPECT_FALSE(menu.contains(action));
            continue;
        }
        EXPECT_TRUE(menu.contains(action));
        EXPECT_FALSE(action->isIconVisibleInMenu());
    }
    QStringList entries;
    for (const QAction *a : menu)
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, (QStringList{"Настройки", "Обновление", "О программе", "Справка", "Отменить",
                                    "Повторить", "-", "Выход"}));

    // A command offered by the selection is offered in both places at once.
    connectDatabases({"insert into Organizations (\"_ID_ORG\", Name) values (1, 'A')",
                      "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (2, 1, 2020)",
                      "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 2, 'Цех')"});
    manager().chooseOrg();
    QAction *xml = mf().commands().action(xmlExport());
    for (const int object : {3, 0}) {
        sel().setObject(object);
        EXPECT_EQ(xml->isEnabled(), object != 0) << "object " << object;
        EXPECT_EQ(button("sRB_exportToXML")->isEnabled(), object != 0) << "object " << object;
    }
}

// On a 1 280 or 1 366 pixel wide window every command of every tab is one click away without
// scrolling: its button shows within the ribbon, or its group is collapsed into a drop-down button
// shown there whose popup holds the button. The object choice, where data entry starts, stays in
// sight; a wide window expands every group again. The window opens no larger than its screen.
TEST_F(MainWindowTest, EveryCommandIsOneClickAwayOnANarrowWindow) {
    const QRect room = mf().screen()->availableGeometry();
    EXPECT_LE(mf().width(), room.width());
    EXPECT_LE(mf().height(), room.height());
    auto *ribbon = child<Ribbon>("sMenu");
    QSet<QString> ids;
    for (const Command &c : mf().commands().commands())
        ids.insert(c.id);
    const auto within = [](QWidget *shown, QWidget *area) {
        return shown->isVisible() &&
               area->rect().contains(QRect(shown->mapTo(area, QPoint(0, 0)), shown->size()));
    };
    const auto groupOf = [](QWidget *inside) {
        while (inside && !qobject_cast<RibbonGroup *>(inside))
            inside = inside->parentWidget();
        return static_cast<RibbonGroup *>(inside);
    };
    mf().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mf()));
    for (const int width : {1280, 1366}) {
        SCOPED_TRACE(width);
        mf().resize(width, 760);
        QSet<QString> reached;
        int collapsedGroups = 0;
        for (int tab = 1; tab < ribbon->count(); ++tab) {
            SCOPED_TRACE(ribbon->tabText(tab).toStdString());
            ribbon->setCurrentIndex(tab);
            QApplication::processEvents();
            for (QToolButton *arrow :
                 ribbon->findChildren<QToolButton *>(QStringLiteral("ribbonScrollForward")))
                EXPECT_FALSE(arrow->isVisible()) << "the page scrolls";
            for (RibbonGroup *group : ribbon->groups(tab)) {
                SCOPED_TRACE(group->title().toStdString());
                QWidget *area = ribbon;
                if (group->isCollapsed()) {
                    ++collapsedGroups;
                    EXPECT_TRUE(within(group->dropDownButton(), ribbon));
                    QTest::mouseClick(group->dropDownButton(), Qt::LeftButton);
                    EXPECT_TRUE(group->popup()->isVisible());
                    area = group->popup();
                }
                for (QToolButton *b : group->findChildren<QToolButton *>()) {
                    if (!ids.contains(b->objectName())) continue;
                    EXPECT_TRUE(within(b, area)) << b->objectName().toStdString();
                    reached.insert(b->objectName());
                }
                group->popup()->close();
            }
        }
        EXPECT_EQ(reached, ids);
        EXPECT_GT(collapsedGroups, 0) << "too wide to tell";
        EXPECT_FALSE(groupOf(button(ids::pickObject.data()))->isCollapsed());
    }

    mf().resize(2400, 760);
    for (int tab = 1; tab < ribbon->count(); ++tab) {
        ribbon->setCurrentIndex(tab);
        QApplication::processEvents();
        for (RibbonGroup *group : ribbon->groups(tab))
            EXPECT_FALSE(group->isCollapsed()) << group->title().toStdString();
    }
}

// Every id the program names is registered once, and every command has a named id. An unknown id
// finds nothing, runs nothing and says so in the log.
TEST_F(MainWindowTest, CommandIdsAreRegisteredAndAnUnknownOneIsReported) {
    const CommandTable &table = mf().commands();
    QStringList registered;
    for (const Command &c : table.commands())
        registered << c.id;
    QStringList named;
    for (const QLatin1String id : ids::all)
        named << id;
    for (const outputs::ReportOutput *o : outputs::all())
        named << o->offer().commandId;
    EXPECT_EQ(QSet<QString>(registered.begin(), registered.end()).size(), registered.size()) << "an id twice";
    registered.sort();
    named.sort();
    EXPECT_EQ(registered, named);

    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg) warnings << message;
        });
    EXPECT_EQ(table.find(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(table.action(QStringLiteral("nope")), nullptr);
    EXPECT_FALSE(table.run(QStringLiteral("nope")));
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList(3, QStringLiteral("CommandTable: no command \"nope\"")));
}

TEST_F(MainWindowTest, CommandsReportAMissingSelectionAndDoNothingElse) {
    connectDatabases({"insert into Organizations (Name) values ('Без лет')"});
    const struct {
        QLatin1String id;
        QStringList withoutOrg;    // messages with nothing selected
        QStringList withoutYear;   // messages with an organization that has no year
        bool needsOnlyOrg = false; // with an organization it opens its dialog
    } commands[] = {
        {ids::editOrganization, {kNoOrg}, {}, true},  {ids::addYear, {kNoOrg}, {}, true},
        {ids::deleteYear, {kNoOrg}, {kNoYear}},       {ids::changeYear, {kNoOrg}, {kNoYear}},
        {ids::editYear, {kNoOrg}, {kNoYear}},         {ids::buildYearTable, {kNoYear}, {kNoYear}},
        {ids::addQuarterWaste, {kNoYear}, {kNoYear}}, {ids::deleteQuarterWaste, {kNoYear}, {kNoYear}},
        {ids::clearQuarter, {kNoYear}, {kNoYear}},    {ids::addWaste, {kNoYear}, {kNoYear}},
        {ids::deleteWaste, {kNoYear}, {kNoYear}},     {ids::clearYearTable, {kNoYear}, {kNoYear}},
        {ids::carryOver, {kNoYear}, {kNoYear}},       {ids::openReportFolder, {kNoYear}, {kNoYear}},
        {xmlExport(), {kNoYear}, {kNoYear}},          {ids::manageObjects, {kNoYear}, {kNoYear}},
        {ids::pickObject, {kNoYear}, {kNoYear}},
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) manager().chooseOrg();
        for (const auto &c : commands) {
            if (pass == 1 && c.needsOnlyOrg) continue;
            const QStringList &expected = pass == 0 ? c.withoutOrg : c.withoutYear;
            t.boxes.shown.clear();
            t.boxes.answers = QList<QMessageBox::StandardButton>(expected.size(), QMessageBox::Ok);
            // Run as the ribbon would, also where the command is not offered now.
            EXPECT_TRUE(mf().commands().run(c.id));
            EXPECT_EQ(t.boxes.texts(), expected) << c.id.data();
            for (const ShownBox &b : t.boxes.shown) {
                EXPECT_EQ(b.caption, QStringLiteral("Ошибка"));
                EXPECT_EQ(b.icon, QMessageBox::Warning);
            }
        }
    }
}

TEST_F(MainWindowTest, TheXmlReportRefusesTheWholeOrganizationViewTheWorkbookTakesIt) {
    connectDatabases({"insert into Organizations (Name) values ('A')",
                      "insert into Years (ID_ORG, \"YEAR\") select \"_ID_ORG\", 2020 from Organizations"});
    manager().chooseOrg();
    ASSERT_NE(sel().yearId(), -1);
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Cancel};
    press("sRB_exportToXML");
    press("sRB_exportToExcel");
    EXPECT_EQ(t.boxes.texts(),
              (QStringList{kWholeOrg,
                           QStringLiteral("Отчет в Excel успешно сформирован. Открыть папку с отчетом?")}));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
}

TEST_F(MainWindowTest, QuarterButtonsNeedAYearAndSwitchTheQuarter) {
    t.boxes.answers = {QMessageBox::Ok};
    button("sSB_Q3")->click();
    EXPECT_EQ(t.boxes.texts(), QStringList{kNoYear});
    EXPECT_EQ(sel().quarter(), 1);
    EXPECT_TRUE(button("sSB_Q1")->isChecked()); // the pressed button does not claim the quarter
    EXPECT_FALSE(button("sSB_Q3")->isChecked());

    connectDatabases({"insert into Organizations (\"_ID_ORG\", Name) values (1, 'A')",
                      "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (2, 1, 2020)",
                      "insert into \"2TP_QUARTERS\" (\"_ID_2TPQ\", ID_ORG, ID_YEAR, QUARTER, NAME, "
                      "GARBAGEFORPERIOD) values (10, 1, 2, 1, 'Лампы', 1)",
                      "insert into \"2TP_QUARTERS\" (\"_ID_2TPQ\", ID_ORG, ID_YEAR, QUARTER, NAME, "
                      "GARBAGEFORPERIOD) values (11, 1, 2, 3, 'Шины', 2)"});
    manager().chooseOrg();
    QuarterTable &quarter = sel().quarterTable();
    ASSERT_EQ(quarter.count(), 1);
    // A value typed into the first quarter is stored before the switch shows another.
    ASSERT_TRUE(quarter.setData(quarter.index(0, quarter.graphColumn(1)), QStringLiteral("4,5")));
    button("sSB_Q3")->click();
    EXPECT_EQ(sel().quarter(), 3);
    EXPECT_TRUE(button("sSB_Q3")->isChecked());
    EXPECT_DOUBLE_EQ(
        selectValue(data(),
                    QStringLiteral("select GARBAGEFORPERIOD from \"2TP_QUARTERS\" where \"_ID_2TPQ\" = 10"))
            .toDouble(),
        4.5);
    ASSERT_EQ(quarter.count(), 1);
    EXPECT_EQ(quarter.row(0).name, QStringLiteral("Шины"));
    EXPECT_EQ(t.boxes.shown.size(), 1);
}

TEST_F(MainWindowTest, HelpOpensTheManualOrSaysWhyNot) {
    t.boxes.answers = {QMessageBox::Ok};
    press("sB_Help");
    EXPECT_EQ(t.boxes.texts(), QStringList{QStringLiteral("Файл справки не найден.")});
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(t.shell.opened.isEmpty());

    const QString manual = t.file(QStringLiteral("Руководство по Valdor-2ТП (отходы).pdf"));
    QFile f(manual);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    press("sB_Help");
    EXPECT_EQ(t.shell.opened, QStringList{manual});

    t.shell.result = Shell::Result::NoAssociation;
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        if (auto *reader = qobject_cast<GetReaderDialog *>(QApplication::activeModalWidget())) {
            shownTitle = reader->windowTitle();
            reader->accept();
        }
    });
    press("sB_Help");
    EXPECT_EQ(shownTitle, QStringLiteral("Ошибка"));
}

TEST_F(MainWindowTest, WebCommandsGoToTheShell) {
    button("sSB_openRPN")->click();
    button("sSB_openValdor")->click();
    EXPECT_EQ(t.shell.opened, (QStringList{QLatin1String(web::kPortalUrl), QLatin1String(web::kProductUrl)}));
}

TEST_F(MainWindowTest, ExitAsksFirstAndCancelKeepsEverything) {
    connectDatabases({"insert into Organizations (Name) values ('A')"});
    manager().chooseOrg();
    const int org = sel().orgId();
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    EXPECT_FALSE(mf().close());
    EXPECT_TRUE(mf().isVisible());
    EXPECT_EQ(sel().orgId(), org);
    EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Завершить работу программы?"));
    EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Question);
    EXPECT_TRUE(mf().close());
}

// What the user is still typing when the program ends is stored first, whether "Выход" ends it or
// a signal (logout) does: a quantity still in its cell's editor, and one handed to the row but not
// stored yet. The data module drops both when it closes its tables.
TEST_F(MainWindowTest, PendingEditsAreStoredWhenTheProgramEnds) {
    connectDatabases({"insert into Organizations (\"_ID_ORG\", Name) values (1, 'A')",
                      "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)",
                      "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 7, 'Цех 1')",
                      "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS) values "
                      "(1, 7, 3, 'Мусор', '73310001724', 4)"});
    manager().chooseOrg();
    sel().setObject(3);
    auto *grid = child<DataGrid>("DBGridEh2TP");
    const QString stored = QStringLiteral("select GARBAGEONSTARTPERIOD from \"2TP\" where NAME = 'Мусор'");
    const struct {
        const char *what;
        bool byExit; // "Выход" answered OK; otherwise as a signal ends the program
        bool leftTheEditor;
        const char *typed;
        double value;
    } cases[] = {
        {"exit, still in the editor", true, false, "12,5", 12.5},
        {"exit, handed to the row", true, true, "3,75", 3.75},
        {"signal, still in the editor", false, false, "1,25", 1.25},
        {"signal, handed to the row", false, true, "7", 7.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        mf().show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mf()));
        grid->setFocus();
        grid->setCurrentCell(0, 7); // graph 1
        QTest::keyClick(grid->tableView(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        if (c.leftTheEditor) QTest::keyClick(editor, Qt::Key_Return);
        // Handed to the table, the value is stored at once; still in the editor, it is not yet.
        if (!c.leftTheEditor) {
            EXPECT_NE(selectValue(data(), stored).toDouble(), c.value);
        }
        if (c.byExit) {
            t.boxes.answers = {QMessageBox::Ok};
            EXPECT_TRUE(mf().close());
        } else {
            mf().closeWithoutQuestion();
            EXPECT_TRUE(t.boxes.shown.isEmpty());
        }
        EXPECT_FALSE(mf().isVisible());
        EXPECT_DOUBLE_EQ(selectValue(data(), stored).toDouble(), c.value);
        t.boxes.shown.clear();
    }
}

TEST_F(MainWindowTest, AboutShowsTheProgramsVersionOnceTheDatabasesAreOpen) {
    auto aboutTexts = [this] {
        QStringList texts;
        QTimer::singleShot(0, [&] {
            QWidget *about = QApplication::activeModalWidget();
            ASSERT_NE(about, nullptr);
            for (QLabel *l : about->findChildren<QLabel *>())
                texts << l->text();
            about->close();
        });
        press("sB_About");
        return texts;
    };
    EXPECT_TRUE(aboutTexts().contains(QStringLiteral("Версия программы: 1.0.0.0")));

    connectDatabases({"insert into FILES (FILENAME, VERSION) values ('valdor2tp', '0.9')"});
    const QStringList texts = aboutTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Версия программы: 2.5.1.7")))
        << texts.join(u'|').toStdString();
    const QString reference = startup::referenceVersion(databases().serviceConnection());
    EXPECT_FALSE(reference.isEmpty());
    EXPECT_TRUE(texts.contains(QStringLiteral("Версия базы: ") + reference));
    // The same version is the one recorded for the executable.
    EXPECT_EQ(count("select count(*) from FILES where FILENAME = 'valdor2tp' and VERSION = '2.5.1.7'"), 1);
}

TEST_F(MainWindowTest, FirstShowWritesItsTraceWhenTheLogIsOn) {
    mf().eventLog().enabled = true;
    manager().firstShowPending = false; // nothing to show: the trace alone
    mf().doFirstShow();
    QFile log(t.file(QStringLiteral("Log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(),
              QByteArray("14:03:27 >MainWindow::doFirstShow \r\n14:03:27 <MainWindow::doFirstShow \r\n"));
}
