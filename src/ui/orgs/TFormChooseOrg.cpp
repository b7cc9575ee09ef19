/*
 * The organization manager window, shown first. On its first show it opens the databases, asking
 * for a server login when needed, checks the required tables, records versions and opens the
 * organization table. The list shows the NAME column of DataSetOrg through a ColumnProxy and
 * follows the table's current row in both directions, while AfterScroll keeps the full-name label
 * in step. Choose, add and delete act on that current row. Choosing sets m_choosing around accept
 * so that done() skips onClosing; any other close decides there whether the program ends.
 */
#include "orgs/TFormChooseOrg.h"

#include "ColumnProxy.h"
#include "Db.h"
#include "IniFile.h"
#include "OrgStore.h"
#include "Selection.h"
#include "StartupChecks.h"
#include "TDM.h"
#include "common/ErrorBoundary.h"
#include "orgs/TFormAddOrg.h"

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
    // Left unset, no hint is drawn.
    std::function<bool()> showsHint;

protected:
    // The hint is painted over the normal list, inside a 16-pixel margin, in the placeholder
    // colour.
    void paintEvent(QPaintEvent *event) override {
        QListView::paintEvent(event);
        if (!showsHint || !showsHint()) return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(16, 16, -16, -16),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, kNoOrganizations);
    }
};
} // namespace

TFormChooseOrg::TFormChooseOrg(Env &env, TDM &dm, Selection &selection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_env(env), m_dm(dm), m_sel(selection) {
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
    sLabelFullName = new QLabel;
    sLabelFullName->setObjectName(QStringLiteral("sLabelFullName"));
    sLabelFullName->setAlignment(Qt::AlignCenter);
    sLabelFullName->setWordWrap(true);
    sLabelFullName->setMinimumHeight(44);
    sLabelFullName->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11pt; color: #1f2937;"));
    layout->addWidget(sLabelFullName);
    auto *list = new OrgList;
    // No hint while the table is closed (databases not opened) or while the add button is
    // disabled.
    list->showsHint = [this] {
        const MemTable *org = m_dm.DataSetOrg();
        return org->isOpen() && org->isEmpty() && b_addOrgName->isEnabled();
    };
    DBLookupListBoxOrg = list;
    DBLookupListBoxOrg->setObjectName(QStringLiteral("DBLookupListBoxOrg"));
    DBLookupListBoxOrg->setAccessibleName(QStringLiteral("Организации"));
    // The proxy shows only the NAME column; indexOfRow and sourceRow translate between its indexes
    // and table rows.
    auto *names = new ColumnProxy(QStringLiteral("NAME"), this);
    names->setSourceModel(m_dm.DataSetOrg());
    DBLookupListBoxOrg->setModel(names);
    DBLookupListBoxOrg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBLookupListBoxOrg->setUniformItemSizes(true);
    DBLookupListBoxOrg->setStyleSheet(QStringLiteral("QListView::item { padding: 3px 4px; }"));
    layout->addWidget(DBLookupListBoxOrg, 1);

    auto makeButton = [](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(28);
        return b;
    };
    sBB_choose = makeButton("sBB_choose", QStringLiteral("Выбрать"));
    sBB_choose->setDefault(true);
    b_addOrgName = makeButton("b_addOrgName", QStringLiteral("Добавить организацию"));
    b_delOrgName = makeButton("b_delOrgName", QStringLiteral("Удалить организацию"));
    sBB_close = makeButton("sBB_close", QStringLiteral("Закрыть"));
    auto *row1 = new QHBoxLayout;
    row1->addWidget(b_addOrgName);
    row1->addWidget(b_delOrgName);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(sBB_choose);
    row2->addWidget(sBB_close);
    layout->addLayout(row1);
    layout->addLayout(row2);

    // Choose, double-click and delete run inside guardedSlot; add and close connect directly.
    connect(sBB_choose, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { chooseOrg(); }));
    connect(b_addOrgName, &QPushButton::clicked, this, &TFormChooseOrg::b_addOrgNameClick);
    connect(b_delOrgName, &QPushButton::clicked, this,
            guardedSlot(m_env, this, [this] { b_delOrgNameClick(); }));
    connect(sBB_close, &QPushButton::clicked, this, &TFormChooseOrg::sBB_closeClick);
    connect(DBLookupListBoxOrg, &QListView::doubleClicked, this,
            guardedSlot(m_env, this, [this] { chooseOrg(); }));

    // The highlighted entry and the current row of DataSetOrg are one and the same.
    MemTable *org = m_dm.DataSetOrg();
    // Table to list: moves made in code (locate, moveTo, first) move the highlight; the inequality
    // check keeps the list-to-table connection below from acting again.
    connect(org, &MemTable::currentChanged, this, [this, names](int row) {
        const QModelIndex index = names->indexOfRow(row);
        if (DBLookupListBoxOrg->currentIndex() != index) DBLookupListBoxOrg->setCurrentIndex(index);
    });
    // List to table: a click moves the current row; a negative row is ignored, and comparing with
    // recNo stops the change echoing back.
    connect(DBLookupListBoxOrg->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [org, names](const QModelIndex &current) {
                const int row = names->sourceRow(current);
                if (row >= 0 && row != org->recNo()) org->moveTo(row);
            });
    // Assigned, not connected, so it replaces any handler set before.
    org->AfterScroll = [this](MemTable &) { updateLabel(); };
    // Screen readers hear the hint too, and the list repaints when it comes or goes.
    auto hint = [this, list] {
        const QString description = list->showsHint() ? kNoOrganizations : QString();
        if (list->accessibleDescription() != description) list->setAccessibleDescription(description);
        list->viewport()->update();
    };
    connect(names, &QAbstractItemModel::modelReset, this, hint);
    connect(names, &QAbstractItemModel::rowsInserted, this, hint);
    connect(names, &QAbstractItemModel::rowsRemoved, this, hint);
    m_updateHint = hint;
}

void TFormChooseOrg::updateLabel() {
    const MemTable *org = m_dm.DataSetOrg();
    // Empty when the table is closed or has no current row.
    sLabelFullName->setText(org->isOpen() && org->recNo() >= 0 ? org->value(QStringLiteral("NAME")).toString()
                                                               : QString());
}

void TFormChooseOrg::highlight(const QVariant &key) {
    // Moving the current row also moves the list highlight, through the currentChanged connection.
    if (key.isValid() && !key.isNull()) m_dm.DataSetOrg()->locate(QStringLiteral("_ID_ORG"), key);
}

void TFormChooseOrg::setCommandsEnabled(bool enabled) {
    // Close is not in the list, so it stays usable however the commands are set.
    for (QPushButton *b : {sBB_choose, b_addOrgName, b_delOrgName})
        b->setEnabled(enabled);
    if (m_updateHint) m_updateHint();
}

QString TFormChooseOrg::emptyListHint() const {
    // Reads back the text the hint lambda last stored, so it only changes once that lambda runs.
    return DBLookupListBoxOrg->accessibleDescription();
}

void TFormChooseOrg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The databases are opened on the first show only; later shows just raise and activate the
    // window.
    if (FirstShowPending) {
        FirstShowPending = false;
        connectToBase();
    }
    raise();
    activateWindow();
}

// configure reads where the databases are; the loop prompts for a login again after each failure
// while the databases are served and the server setup reports no problem. Cancelling the prompt,
// or having no login function, closes the connections and returns false.
bool TFormChooseOrg::openDatabases() {
    m_dm.configure(m_env.programDir);
    // The user name starts from the setup and is passed to every prompt of the loop.
    QString user = m_dm.server().user;
    for (;;) {
        if (m_dm.served() && m_dm.server().problem.isEmpty()) {
            QString password;
            if (!m_env.login || !m_env.login(this, m_dm.server().address(), user, password)) {
                m_dm.closeConnections();
                return false;
            }
            m_dm.setLogin(user, password);
        }
        OpenFailure failure;
        const bool opened = m_dm.openDatabases(m_env.programDir, &failure);
        // The password is dropped right after the open attempt, whether it succeeded or not.
        m_dm.setLogin(user, {}); // the open connections keep what they need
        // Emitted after every attempt, including a failed one.
        emit databasesOpened();
        if (opened) {
            if (m_dm.served()) {
                // The user name is remembered for the next login, the password never.
                const QString settings = m_env.path(QStringLiteral("settings.ini"));
                IniFile ini = IniFile::load(settings);
                // The settings file is written only when the name differs from the stored one.
                if (ini.value(QStringLiteral("Database"), QStringLiteral("User")) != user) {
                    writeDatabaseUser(ini, user);
                    ini.save(settings);
                }
            }
            return true;
        }
        // After the message, a local database or a server setup problem ends the attempt; a served
        // database without a problem goes back to the login prompt.
        m_env.message(this, failure.summary, kError, QMessageBox::Critical, QMessageBox::Ok, failure.engine);
        // A wrong password or a server not reached yet: the login is asked again.
        if (!m_dm.served() || !m_dm.server().problem.isEmpty()) return false;
    }
}

void TFormChooseOrg::connectToBase() {
    // When opening fails, nothing further happens: the commands stay as they are and the table
    // stays closed.
    if (!openDatabases()) return;
    // The tables come first: versions are recorded only in databases that have what they need.
    const bool dataOk =
        startup::firstMissingTable(m_dm.ConnectionData(), startup::requiredDataTables()).isEmpty();
    // The service tables are checked only when the data tables pass, so with both incomplete the
    // message names the working database.
    const bool serviceOk =
        dataOk &&
        startup::firstMissingTable(m_dm.ConnectionService(), startup::requiredServiceTables()).isEmpty();
    if (!dataOk || !serviceOk) {
        m_env.message(
            this,
            dataOk
                ? QStringLiteral("В сервисной базе данных отсутствует одна или несколько необходимых таблиц.")
                : QStringLiteral("В рабочей базе данных отсутствует одна или несколько необходимых таблиц."),
            kError, QMessageBox::Critical);
        // With the connections closed, chooseOrg refuses to choose.
        m_dm.closeConnections();
        return;
    }
    // Versions are recorded in this order: working database, program, reference data.
    startup::recordWorkingVersion(m_dm.ConnectionData(), m_env.programDir);
    files::VersionBook versions = m_dm.versions(m_env.programDir);
    startup::recordProgramVersion(versions, m_env.programVersion);
    startup::recordReferenceVersion(m_dm.ConnectionData(), m_dm.ConnectionService());

    // The commands are enabled only after the table checks pass.
    setCommandsEnabled(true);
    m_sel.forgetOrg();
    m_dm.DataSetOrg()->open();
    updateLabel();
    // An empty or unopened table stops here, before moving to the first row and before DataSetGarb
    // is opened.
    if (!m_dm.DataSetOrg()->isOpen() || m_dm.DataSetOrg()->isEmpty()) return;
    m_dm.DataSetOrg()->first();
    if (!m_dm.DataSetGarb()->isOpen()) m_dm.DataSetGarb()->open();
}

void TFormChooseOrg::chooseOrg() {
    // Choosing needs both connections up and a current row whose key is not null.
    if (!m_dm.dataConnected() || !m_dm.serviceConnected()) return;
    MemTable *org = m_dm.DataSetOrg();
    if (!org->isOpen() || org->recNo() < 0 || org->value(QStringLiteral("_ID_ORG")).isNull()) return;
    m_sel.chooseOrg();
    // m_choosing stays true through accept, so done() does not run onClosing: a choice never
    // counts as closing the manager.
    m_choosing = true;
    m_chosenOnce = true;
    m_terminateRequested = false;
    // Emitted before accept, while the dialog is still shown.
    emit orgChosen();
    accept();
    m_choosing = false;
}

void TFormChooseOrg::b_addOrgNameClick() {
    // Nothing happens until an add dialog has been set.
    if (m_addDialog) m_addDialog->exec();
}

void TFormChooseOrg::b_delOrgNameClick() {
    MemTable *org = m_dm.DataSetOrg();
    // The same guard as choosing: an open table, a current row and a non-null key.
    if (!org->isOpen() || org->recNo() < 0 || org->value(QStringLiteral("_ID_ORG")).isNull()) return;
    if (m_env.question(this, QStringLiteral("Вы действительно хотите удалить выбранную организацию?"),
                       QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The key is read before deleting, since the current row changes afterwards.
    const int key = org->value(QStringLiteral("_ID_ORG")).toInt();
    const bool current = key == m_sel.orgId();
    deleteOrganization(key, current);
    // Deleting another organization leaves the one being worked on as it was.
    if (current) m_sel.forgetOrg();
    // The current row is now the neighbour chosen in deleteOrganization; highlight locates it
    // again by its key.
    if (org->recNo() >= 0) highlight(org->value(QStringLiteral("_ID_ORG")));
    updateLabel();
}

void TFormChooseOrg::deleteOrganization(int key, bool current) {
    // The tables of the organization being worked on are closed before its rows are removed.
    if (current)
        for (MemTable *t :
             {m_dm.MemTableEh2TP(), m_dm.MemTableEh2TPQ(), m_dm.DataSetObjectNV(), m_dm.DataSetAllObjects()})
            t->close();
    MemTable *org = m_dm.DataSetOrg();
    // The row is remembered before the table is reloaded.
    const int row = org->recNo();
    orgs::remove(m_dm.ConnectionData(), key);
    // The entry that took the deleted one's place is highlighted, as in any list.
    org->close();
    org->open();
    // Clamping keeps the position: deleting row 1 of 5 stays on row 1, now the next entry;
    // deleting row 4, the last of 5, leaves 4 rows and moves to row 3.
    if (!org->isEmpty()) org->moveTo(std::min(row, org->recordCount() - 1));
}

void TFormChooseOrg::sBB_closeClick() {
    // reject ends in done(), which decides whether the program ends.
    reject();
}

void TFormChooseOrg::closeEvent(QCloseEvent *event) {
    // QDialog's own closeEvent turns the close button into reject, which reaches done().
    QDialog::closeEvent(event);
}

void TFormChooseOrg::done(int result) {
    // Runs for accept and reject alike; the base call comes first, so the dialog is already hidden
    // when the decision is made.
    QDialog::done(result);
    if (!m_choosing) onClosing();
}

void TFormChooseOrg::onClosing() {
    const MemTable *org = m_dm.DataSetOrg();
    // Example: an organization chosen once, then every one deleted, leaves the table open and
    // empty, so the program ends.
    m_terminateRequested = !m_chosenOnce || (org->isOpen() && org->isEmpty());
    if (m_terminateRequested) {
        // Ends the running loops; with none running (start-up checks the flag) there is nothing
        // to end, and a pending quit would end the next dialog instead.
        if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    }
}
