/*
 * Implements the organization manager: a list of organization names over the organizations table,
 * a bold label with the current name, and buttons to choose, add, delete and close. On its first
 * showing it opens the databases, asking for a login when they are served. It then checks the
 * required tables, records versions, enables the commands and opens the list. The list's current
 * item and the table's current row are kept in step in both directions. Choosing passes the
 * organization to Selection and emits orgChosen; closing without any choice, or with no
 * organizations left, sets m_terminateRequested and may end the running event loops.
 */
#include "orgs/OrganizationsDialog.h"

#include "ColumnProxy.h"
#include "Databases.h"
#include "Db.h"
#include "IniFile.h"
#include "OrgStore.h"
#include "QuarterTable.h"
#include "Selection.h"
#include "StartupChecks.h"
#include "YearTable.h"
#include "common/ErrorBoundary.h"
#include "orgs/AddOrganizationDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {
const QString kError = QStringLiteral("Ошибка");
const QString kNoOrganizations = QStringLiteral("Организаций пока нет. Нажмите «Добавить организацию».");

// The organization list; empty while organizations can be added, it says how to begin.
class OrgList : public QListView {
public:
    // An unset function means the hint is never painted.
    std::function<bool()> showsHint;

protected:
    void paintEvent(QPaintEvent *event) override {
        // The hint is drawn over the normal painting, inset 16 pixels on each side, in the
        // palette's placeholder colour.
        QListView::paintEvent(event);
        if (!showsHint || !showsHint()) return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(16, 16, -16, -16),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, kNoOrganizations);
    }
};
} // namespace

OrganizationsDialog::OrganizationsDialog(Env &env, Databases &databases, Selection &selection,
                                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_env(env), m_databases(databases), m_sel(selection) {
    setObjectName(QStringLiteral("FormChooseOrg"));
    setWindowTitle(QStringLiteral("Valdor 2-ТП - Менеджер организаций"));
    setFixedSize(462, 511);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    fullNameLabel = new QLabel;
    fullNameLabel->setObjectName(QStringLiteral("sLabelFullName"));
    fullNameLabel->setAlignment(Qt::AlignCenter);
    fullNameLabel->setWordWrap(true);
    fullNameLabel->setMinimumHeight(44);
    fullNameLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11pt; color: #1f2937;"));
    layout->addWidget(fullNameLabel);
    auto *list = new OrgList;
    list->showsHint = [this] {
        const MemTable *org = m_databases.organizations();
        // The hint appears only when the table is open and empty and the add button is enabled; it
        // stays hidden while the table is closed or adding is disabled.
        return org->isOpen() && org->isEmpty() && addOrgButton->isEnabled();
    };
    orgList = list;
    orgList->setObjectName(QStringLiteral("DBLookupListBoxOrg"));
    orgList->setAccessibleName(QStringLiteral("Организации"));
    auto *names = new ColumnProxy(QStringLiteral("NAME"), this);
    names->setSourceModel(m_databases.organizations());
    orgList->setModel(names);
    orgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    orgList->setUniformItemSizes(true);
    orgList->setStyleSheet(QStringLiteral("QListView::item { padding: 3px 4px; }"));
    layout->addWidget(orgList, 1);

    auto makeButton = [](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(28);
        return b;
    };
    chooseButton = makeButton("sBB_choose", QStringLiteral("Выбрать"));
    chooseButton->setDefault(true);
    addOrgButton = makeButton("b_addOrgName", QStringLiteral("Добавить организацию"));
    deleteOrgButton = makeButton("b_delOrgName", QStringLiteral("Удалить организацию"));
    closeButton = makeButton("sBB_close", QStringLiteral("Закрыть"));
    auto *row1 = new QHBoxLayout;
    row1->addWidget(addOrgButton);
    row1->addWidget(deleteOrgButton);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(chooseButton);
    row2->addWidget(closeButton);
    layout->addLayout(row1);
    layout->addLayout(row2);

    connect(chooseButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { chooseOrg(); }));
    connect(addOrgButton, &QPushButton::clicked, this, &OrganizationsDialog::addOrganization);
    connect(deleteOrgButton, &QPushButton::clicked, this,
            guardedSlot(m_env, this, [this] { deleteOrganization(); }));
    connect(closeButton, &QPushButton::clicked, this, &OrganizationsDialog::closeManager);
    connect(orgList, &QListView::doubleClicked, this, guardedSlot(m_env, this, [this] { chooseOrg(); }));

    // The highlighted entry and the current row of organizations are one and the same.
    MemTable *org = m_databases.organizations();
    // Each direction checks before it sets, so a change does not bounce back. For example, the
    // table moving to row 3 sets list index 3, whose currentChanged finds recNo already 3 and
    // stops.
    connect(org, &MemTable::currentChanged, this, [this, names](int row) {
        const QModelIndex index = names->indexOfRow(row);
        if (orgList->currentIndex() != index) orgList->setCurrentIndex(index);
    });
    connect(orgList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [org, names](const QModelIndex &current) {
                const int row = names->sourceRow(current);
                // A negative source row, as from an invalid index, leaves the table where it is.
                if (row >= 0 && row != org->recNo()) org->moveTo(row);
            });
    // The name label follows the table's scrolled signal, not the list.
    connect(org, &MemTable::scrolled, this, &OrganizationsDialog::updateLabel);
    // Screen readers hear the hint too, and the list repaints when it comes or goes.
    auto hint = [this, list] {
        const QString description = list->showsHint() ? kNoOrganizations : QString();
        if (list->accessibleDescription() != description) list->setAccessibleDescription(description);
        list->viewport()->update();
    };
    connect(names, &QAbstractItemModel::modelReset, this, hint);
    connect(names, &QAbstractItemModel::rowsInserted, this, hint);
    connect(names, &QAbstractItemModel::rowsRemoved, this, hint);
    // Kept so setCommandsEnabled can refresh the hint, because the hint depends on addOrgButton
    // being enabled.
    m_updateHint = hint;
}

void OrganizationsDialog::updateLabel() {
    const MemTable *org = m_databases.organizations();
    // A closed table, or one with no current row (recNo below 0), clears the label.
    fullNameLabel->setText(org->isOpen() && org->recNo() >= 0 ? org->value(QStringLiteral("NAME")).toString()
                                                              : QString());
}

void OrganizationsDialog::highlight(const QVariant &key) {
    // Invalid or null keys are ignored; any other key is looked up in _ID_ORG through locate.
    if (key.isValid() && !key.isNull()) m_databases.organizations()->locate(QStringLiteral("_ID_ORG"), key);
}

void OrganizationsDialog::setCommandsEnabled(bool enabled) {
    for (QPushButton *b : {chooseButton, addOrgButton, deleteOrgButton})
        b->setEnabled(enabled);
    if (m_updateHint) m_updateHint();
}

QString OrganizationsDialog::emptyListHint() const {
    return orgList->accessibleDescription();
}

void OrganizationsDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The connection is made on the first showing only; every showing brings the window to the
    // front.
    if (firstShowPending) {
        firstShowPending = false;
        connectToBase();
    }
    raise();
    activateWindow();
}

bool OrganizationsDialog::openDatabases() {
    m_databases.configure(m_env.programDir);
    QString user = m_databases.server().user;
    for (;;) {
        // A login is asked only when the databases are served and the server setup has no problem.
        // A cancelled or missing login closes the connections and returns false.
        if (m_databases.served() && m_databases.server().problem.isEmpty()) {
            QString password;
            if (!m_env.login || !m_env.login(this, m_databases.server().address(), user, password)) {
                m_databases.closeConnections();
                return false;
            }
            m_databases.setLogin(user, password);
        }
        OpenFailure failure;
        const bool opened = m_databases.openDatabases(m_env.programDir, &failure);
        m_databases.setLogin(user, {}); // the open connections keep what they need
        // databasesOpened is emitted after every attempt, failed ones included.
        emit databasesOpened();
        if (opened) {
            if (m_databases.served()) {
                // The user name is remembered for the next login, the password never.
                const QString settings = m_env.path(QStringLiteral("settings.ini"));
                IniFile ini = IniFile::load(settings);
                // The user name is written only when it differs from the stored one, so an
                // unchanged name leaves settings.ini untouched.
                if (ini.value(QStringLiteral("Database"), QStringLiteral("User")) != user) {
                    writeDatabaseUser(ini, user);
                    ini.save(settings);
                }
            }
            return true;
        }
        // Every failed attempt shows its summary with the engine text before the retry decision
        // below.
        m_env.message(this, failure.summary, kError, QMessageBox::Critical, QMessageBox::Ok, failure.engine);
        // A wrong password or a server not reached yet: the login is asked again.
        if (!m_databases.served() || !m_databases.server().problem.isEmpty()) return false;
    }
}

void OrganizationsDialog::connectToBase() {
    // If the databases could not be opened, the commands and the list are left as they were.
    if (!openDatabases()) return;
    // The tables come first: versions are recorded only in databases that have what they need.
    const bool dataOk =
        startup::firstMissingTable(m_databases.dataConnection(), startup::requiredDataTables()).isEmpty();
    // The service tables are checked only when the data tables are complete, so a gap in the
    // working database is reported first.
    const bool serviceOk = dataOk && startup::firstMissingTable(m_databases.serviceConnection(),
                                                                startup::requiredServiceTables())
                                         .isEmpty();
    if (!dataOk || !serviceOk) {
        m_env.message(
            this,
            dataOk
                ? QStringLiteral("В сервисной базе данных отсутствует одна или несколько необходимых таблиц.")
                : QStringLiteral("В рабочей базе данных отсутствует одна или несколько необходимых таблиц."),
            kError, QMessageBox::Critical);
        m_databases.closeConnections();
        return;
    }
    startup::recordWorkingVersion(m_databases.dataConnection(), m_env.programDir);
    files::VersionBook versions = m_databases.versions(m_env.programDir);
    startup::recordProgramVersion(versions, m_env.programVersion);
    startup::recordReferenceVersion(m_databases.dataConnection(), m_databases.serviceConnection());

    setCommandsEnabled(true);
    // Any organization chosen before is forgotten before the list is reopened.
    m_sel.forgetOrg();
    m_databases.organizations()->open();
    updateLabel();
    // Opening puts the list on its first organization.
    if (!m_databases.organizations()->isOpen() || m_databases.organizations()->isEmpty()) return;
    // ownWastes is opened only when at least one organization exists and the table is not open
    // already.
    if (!m_databases.ownWastes()->isOpen()) m_databases.ownWastes()->open();
}

void OrganizationsDialog::chooseOrg() {
    // Choosing needs both connections and a current organization with a non-null _ID_ORG;
    // otherwise the request does nothing.
    if (!m_databases.dataConnected() || !m_databases.serviceConnected()) return;
    MemTable *org = m_databases.organizations();
    if (!org->isOpen() || org->recNo() < 0 || org->value(QStringLiteral("_ID_ORG")).isNull()) return;
    m_sel.chooseOrg();
    // m_choosing is true only while accept runs, so done skips onClosing for a choice.
    // m_chosenOnce keeps later plain closes from requesting termination unless the list is empty.
    m_choosing = true;
    m_chosenOnce = true;
    m_terminateRequested = false;
    emit orgChosen();
    accept();
    m_choosing = false;
}

void OrganizationsDialog::addOrganization() {
    if (m_addDialog) m_addDialog->exec();
}

void OrganizationsDialog::deleteOrganization() {
    MemTable *org = m_databases.organizations();
    if (!org->isOpen() || org->recNo() < 0 || org->value(QStringLiteral("_ID_ORG")).isNull()) return;
    // Cancel is the default button, so pressing Enter does not delete.
    if (m_env.question(this, QStringLiteral("Вы действительно хотите удалить выбранную организацию?"),
                       QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const int key = org->value(QStringLiteral("_ID_ORG")).toInt();
    // current tells whether the deleted organization is the one Selection holds. It decides
    // whether its tables are closed first and whether Selection forgets it.
    const bool current = key == m_sel.orgId();
    deleteOrganization(key, current);
    // Deleting another organization leaves the one being worked on as it was.
    if (current) m_sel.forgetOrg();
    // After the reload, the current row, if any, is looked up again by its key; an empty list
    // skips this.
    if (org->recNo() >= 0) highlight(org->value(QStringLiteral("_ID_ORG")));
    updateLabel();
}

void OrganizationsDialog::deleteOrganization(int key, bool current) {
    if (current) {
        // The tables tied to the organization in use are closed before orgs::remove runs.
        m_sel.yearTable().close();
        m_sel.quarterTable().close();
        for (MemTable *t : {m_databases.impactObjects(), m_databases.allObjects()})
            t->close();
    }
    MemTable *org = m_databases.organizations();
    // The old position is taken before the removal, then clamped to the shortened table. Deleting
    // row 3 of rows 0 to 3 leaves three rows and moves to row 2; deleting row 1 stays on row 1,
    // now the entry that followed.
    const int row = org->recNo();
    orgs::remove(m_databases.dataConnection(), key);
    // The entry that took the deleted one's place is highlighted, as in any list.
    org->close();
    org->open();
    if (!org->isEmpty()) org->moveTo(std::min(row, org->recordCount() - 1));
}

void OrganizationsDialog::closeManager() {
    reject();
}

void OrganizationsDialog::closeEvent(QCloseEvent *event) {
    QDialog::closeEvent(event);
}

void OrganizationsDialog::done(int result) {
    // done also runs for reject from closeManager and from closing the window, so those paths
    // reach onClosing too.
    QDialog::done(result);
    if (!m_choosing) onClosing();
}

void OrganizationsDialog::onClosing() {
    const MemTable *org = m_databases.organizations();
    // Termination is requested when no organization was ever chosen, or when the list is open and
    // empty, for example after closing the manager once the last organization has been deleted.
    m_terminateRequested = !m_chosenOnce || (org->isOpen() && org->isEmpty());
    if (m_terminateRequested) {
        // Ends the running loops; with none running (start-up checks the flag) there is nothing
        // to end, and a pending quit would end the next dialog instead.
        if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    }
}
