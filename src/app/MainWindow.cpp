#include "MainWindow.h"

#include "Logging.h"

#include "DataGrid.h"
#include "Databases.h"
#include "LiveChanges.h"
#include "MemTable.h"
#include "Ribbon.h"
#include "Selection.h"
#include "Startup.h"
#include "common/Commands.h"
#include "common/Env.h"
#include "common/ErrorBoundary.h"
#include "common/PendingEdits.h"
#include "dynamics/DynamicsCommands.h"
#include "maintenance/Backups.h"
#include "maintenance/DailyBackup.h"
#include "maintenance/MaintenanceCommands.h"
#include "objects/ObjectCommands.h"
#include "orgs/OrgCommands.h"
#include "orgs/OrgPage.h"
#include "orgs/OrganizationsDialog.h"
#include "orgs/YearPage.h"
#include "report/ReportCommands.h"
#include "settings/SettingsDialog.h"
#include "tables/QuarterGrid.h"
#include "tables/TableCommands.h"
#include "tables/WasteGridLook.h"
#include "tables/YearGrid.h"
#include "update/Updater.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The caption while no organization is current.
const QString kNoOrgCaption = QStringLiteral("Valdor. 2-ТП (отходы) (ФККО-2016)");
// Room for the window manager's frame and caption, unknown before the window is first shown.
const QSize kFrameAllowance(16, 40);
} // namespace

MainWindow::MainWindow(Env &env, Databases &databases, Selection &selection, QWidget *parent)
    : QMainWindow(parent), m_env(env), m_databases(databases), m_sel(selection),
      m_log(env.programDir, env.clock),
      m_commands(std::make_unique<CommandTable>(CommandContext{env, databases, selection, this})) {
    setObjectName(QStringLiteral("MF"));
    setWindowTitle(kNoOrgCaption);
    m_log.enabled = false;
    m_log.capture();
    m_databases.attachOwnListRules([this] { return m_sel.orgId(); },
                                   [this] { return m_enableChangeNotZero; });

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
    m_ribbon = new Ribbon;
    m_ribbon->setObjectName(QStringLiteral("sMenu"));
    layout->addWidget(m_ribbon);
    buildPages();
    buildStatusBar();

    // The settings apply at once: every grid that has them joins as a target before the load.
    m_settings = new SettingsDialog(m_env, this);
    m_settings->addTarget(this);
    m_settings->addTarget(m_yearGrid);
    m_settings->addTarget(m_quarterGrid);
    m_settings->load();
    m_updater = new Updater(m_env, m_databases, this);
    m_updater->restart = [this] {
        if (!startReplacement(m_updater->executablePath, m_env.programDir)) return false;
        QTimer::singleShot(0, this, &MainWindow::closeWithoutQuestion);
        return true;
    };
    // No command starts while an update runs: it may be replacing the files they use.
    connect(m_updater, &Updater::started, this,
            [this] { m_updateRun = std::make_unique<LongRun>(*m_commands); });
    connect(m_updater, &Updater::finished, this, [this] { m_updateRun.reset(); });
    m_dailyBackup = new DailyBackup(m_env, m_databases, this);
    connect(m_dailyBackup, &DailyBackup::finished, this,
            [this](const QString &, const QString &error, const QString &details) {
                if (!error.isEmpty())
                    m_env.message(QApplication::activeWindow(), error, QStringLiteral("Резервные копии"),
                                  QMessageBox::Warning, QMessageBox::Ok, details);
            });

    connect(&m_sel, &Selection::orgChanged, this, [this] {
        if (m_sel.hasOrg())
            setOrgCaption(m_sel.orgName());
        else // the current organization was deleted: the caption must not name it any more
            setWindowTitle(kNoOrgCaption);
    });
    connect(&m_sel, &Selection::yearChanged, this, [this] { m_currentYear->setText(m_sel.yearText()); });
    // What another workstation stored is read again inside the error boundary.
    connect(&m_sel.liveChanges(), &LiveChanges::due, this,
            guardedSlot(m_env, this, [this] { m_sel.liveChanges().applyPending(); }));
    connect(&m_sel, &Selection::noticePosted, this, [this](const QString &text) {
        m_notice->setText(text);
        m_noticeKeys = selectionKeys();
    });
    for (auto signal : {&Selection::orgChanged, &Selection::yearChanged, &Selection::objectChanged})
        connect(&m_sel, signal, m_commands.get(), &CommandTable::updateStates);
    for (auto signal : {&Selection::orgChanged, &Selection::yearChanged, &Selection::objectChanged,
                        &Selection::quarterChanged})
        connect(&m_sel, signal, this, &MainWindow::selectionShown);

    placeOnScreen();
}

MainWindow::~MainWindow() = default;

void MainWindow::placeOnScreen() {
    QSize size(1406, 827);
    const QScreen *screen = this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Never larger than the room the screen leaves, its frame and caption included (a laptop's
        // 1366×768): the ribbon collapses its groups to fit the width.
        const QRect room = screen->availableGeometry();
        size = size.boundedTo(room.size() - kFrameAllowance);
        const QSize framed = size + kFrameAllowance;
        move(room.left() + (room.width() - framed.width()) / 2,
             room.top() + (room.height() - framed.height()) / 2);
    }
    resize(size);
}

void MainWindow::buildPages() {
    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("sCentralArea"));
    // The pages show requisites read-only: they must not look like fields waiting for input.
    m_pages->setStyleSheet(QStringLiteral(
        "QLineEdit[readOnly=\"true\"] { background: #f3f5f7; border: 1px solid #d4d8dd; border-radius: 2px;"
        " padding: 2px 4px; color: #111827; }"));
    centralWidget()->layout()->addWidget(m_pages);

    m_pages->addWidget(new OrgPage(m_sel));
    auto *yearPage = new YearPage(m_databases, m_sel);
    m_pages->addWidget(yearPage);
    connect(yearPage, &YearPage::changeYearRequested, this, [this](bool panel) {
        if (panel || m_commands->action(ids::changeYear)->isEnabled()) m_commands->run(ids::changeYear);
    });

    // Pages 2 and 3: the quarterly and yearly tables.
    auto *quarters = new DataGrid;
    quarters->setObjectName(QStringLiteral("DBGridEh2TPQuarters"));
    quarters->setAccessibleName(QStringLiteral("Квартальные отчеты"));
    m_pages->addWidget(quarters);
    m_quarterGrid = new QuarterGrid(m_env, m_databases, m_sel, quarters, this);
    auto *grid = new DataGrid;
    grid->setObjectName(QStringLiteral("DBGridEh2TP"));
    grid->setAccessibleName(QStringLiteral("Форма 2-ТП"));
    m_pages->addWidget(grid);
    m_yearGrid = new YearGrid(m_env, m_databases, m_sel, grid, this);
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("pageEmpty"));
    m_pages->addWidget(empty);
    m_pages->setCurrentIndex(0);
}

void MainWindow::buildStatusBar() {
    auto *bar = statusBar();
    bar->setObjectName(QStringLiteral("sStatusBar1"));
    bar->setSizeGripEnabled(true);
    auto *title = new QLabel(QStringLiteral("Текущий год: "));
    m_currentYear = new QLabel;
    m_currentYear->setObjectName(QStringLiteral("sL_currentYear"));
    m_currentYear->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_currentYear->setAccessibleName(QStringLiteral("Текущий год"));
    // What the tables show: one object, or the whole organization read-only.
    m_shown = new QLabel;
    m_shown->setObjectName(QStringLiteral("statusShown"));
    m_shown->setMinimumWidth(110);
    m_shown->setAccessibleName(QStringLiteral("Показано"));
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("statusPanel1"));
    m_notice->setMinimumWidth(50);
    bar->addWidget(title);
    bar->addWidget(m_currentYear);
    bar->addWidget(m_shown);
    bar->addWidget(m_notice, 1);
}

QList<int> MainWindow::selectionKeys() const {
    return {m_sel.orgId(), m_sel.yearId(), m_sel.objectId(), m_sel.quarter()};
}

void MainWindow::selectionShown() {
    // A notice speaks of what was current when it came; reading the same selection again (after
    // saved requisites, say) keeps it.
    if (!m_notice->text().isEmpty() && selectionKeys() != m_noticeKeys) m_notice->clear();
    QString shown;
    if (m_sel.hasYear()) {
        const QString name = m_sel.shownObjectName();
        shown = m_sel.objectId() == 0
                    ? wastegrid::kWholeOrganizationShown
                    : QStringLiteral("Объект: ") + (name.isEmpty() ? QStringLiteral("(без названия)") : name);
    }
    m_shown->setText(shown);
    m_shown->setToolTip(shown);
}

void MainWindow::installCommands(const OrgWindows &windows) {
    m_manager = windows.manager;
    if (m_manager) connect(m_manager, &OrganizationsDialog::orgChosen, this, &MainWindow::revealMaximized);
    // The day's backup starts once the manager has checked the databases it opened.
    if (m_manager)
        connect(m_manager, &OrganizationsDialog::databasesOpened, this,
                [this] { QTimer::singleShot(0, m_dailyBackup, &DailyBackup::start); });
    // Registration order is the ribbon's order: tabs and groups appear as they are first named.
    registerOrgCommands(*m_commands, windows, m_authorities);
    registerTableCommands(*m_commands, *m_yearGrid, *m_quarterGrid);
    registerReportCommands(*m_commands, m_authorities);
    registerObjectCommands(*m_commands);
    registerDynamicsCommands(*m_commands, [this](int rowId) {
        if (const int row = m_yearGrid->table().rowOfId(rowId); row >= 0)
            m_yearGrid->grid()->setCurrentCell(row, 0);
    });
    registerMaintenanceCommands(*m_commands, *m_settings, [this] { m_updater->runUpdate(); });
    // After a restore the manager opens the databases again, as at start.
    registerBackupCommands(*m_commands, [this] {
        if (!m_manager) return;
        m_manager->firstShowPending = true;
        m_manager->exec();
    });
    buildRibbon();
    m_commands->updateStates();
    m_ribbon->setCurrentIndex(1);
}

void MainWindow::buildRibbon() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMainMenu"));
    m_ribbon->addMenuTab(QStringLiteral("Valdor 2-ТП (отходы)   "), m_menu);

    QHash<QString, int> tabs;
    QHash<QString, RibbonGroup *> groups;
    const QList<Command> &commands = m_commands->commands();
    for (const CommandTable::Item &item : m_commands->items()) {
        if (!tabs.contains(item.tab)) tabs.insert(item.tab, m_ribbon->addTab(item.tab));
        const QString groupKey = item.tab + QLatin1Char('\n') + item.group;
        RibbonGroup *&group = groups[groupKey];
        if (!group) group = m_ribbon->addGroup(tabs.value(item.tab), item.group);
        if (item.panel) {
            group->addWidget(item.panel);
            if (!item.icon.isEmpty()) group->setIcon(commandIcon(item.icon));
            continue;
        }
        const Command &c = commands[item.command];
        group->addButton(m_commands->action(c.id));
        if (c.groupCollapsesLast) group->setCollapsesLast(true);
        m_tabOfCommand.insert(c.id, tabs.value(item.tab));
    }
    connect(m_commands.get(), &CommandTable::tabWanted, m_ribbon,
            [this](const QString &id) { m_ribbon->setCurrentIndex(m_tabOfCommand.value(id, -1)); });

    // The menu's entries are the ribbon's actions: a command not offered is greyed out in both.
    QList<const Command *> menu;
    for (const Command &c : commands)
        if (c.menuPosition >= 0) menu.append(&c);
    std::sort(menu.begin(), menu.end(),
              [](const Command *a, const Command *b) { return a->menuPosition < b->menuPosition; });
    for (const Command *c : menu) {
        if (c->menuEntryDisabled) // a greyed-out entry of its own, never the command
            m_menu->addAction(c->caption)->setEnabled(false);
        else
            m_menu->addAction(m_commands->action(c->id));
    }
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Выход"), this, &QWidget::close);
    connect(m_ribbon, &Ribbon::currentChanged, this, &MainWindow::showMenuTab);
}

void MainWindow::applySettings(const UserSettings &settings) {
    m_enableChangeNotZero = settings.enableChangeNotZero;
}

void MainWindow::setOrgCaption(const QString &name) {
    setWindowTitle(QStringLiteral("Valdor Форма 2-ТП (отходы) - [") + name + QStringLiteral("]"));
}

QString MainWindow::statusText() const {
    return m_notice->text();
}

void MainWindow::revealMaximized() {
    if (!m_invisible) return;
    m_invisible = false;
    showMaximized();
}

void MainWindow::showMenuTab(int tab) {
    if (tab >= 1) m_pages->setCurrentIndex(tab - 1);
}

void MainWindow::doFirstShow() {
    qCInfo(lcApp, ">MainWindow::doFirstShow");
    if (!m_manager) return;
    if (m_manager->firstShowPending) m_manager->exec();
    qCInfo(lcApp, "<MainWindow::doFirstShow");
}

void MainWindow::closeWithoutQuestion() {
    m_closeAsked = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!m_closeAsked &&
        m_env.message(this, QStringLiteral("Завершить работу программы?"), QStringLiteral("Сообщение"),
                      QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok &&
        !m_closeAsked) { // a signal may end the program while the question waits
        event->ignore();
        return;
    }
    // The data module closes its tables when the program ends, which would drop what is not stored.
    storePendingEdits(m_env, m_databases, this);
    if (m_manager) m_manager->close();
    event->accept();
}
