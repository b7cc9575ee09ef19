#include "orgs/TFormChooseOrg.h"

#include "ColumnProxy.h"
#include "Db.h"
#include "StartupChecks.h"
#include "TDM.h"
#include "TMF.h"
#include "orgs/TFormAddOrg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QThread>
#include <QVBoxLayout>

namespace {
const QString kError = QStringLiteral("Ошибка");
}

TFormChooseOrg::TFormChooseOrg(Env &env, TDM &dm, TMF &mf, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_env(env), m_dm(dm), m_mf(mf) {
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
    DBLookupListBoxOrg = new QListView;
    DBLookupListBoxOrg->setObjectName(QStringLiteral("DBLookupListBoxOrg"));
    DBLookupListBoxOrg->setAccessibleName(QStringLiteral("Организации"));
    auto *names = new ColumnProxy(QStringLiteral("NAME"), this);
    names->setSourceModel(m_dm.DataSetOrg);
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

    connect(sBB_choose, &QPushButton::clicked, this, &TFormChooseOrg::chooseOrg);
    connect(b_addOrgName, &QPushButton::clicked, this, &TFormChooseOrg::b_addOrgNameClick);
    connect(b_delOrgName, &QPushButton::clicked, this, &TFormChooseOrg::b_delOrgNameClick);
    connect(sBB_close, &QPushButton::clicked, this, &TFormChooseOrg::sBB_closeClick);
    connect(DBLookupListBoxOrg, &QListView::doubleClicked, this, &TFormChooseOrg::chooseOrg);

    // The highlighted entry and the current row of DataSetOrg are one and the same.
    MemTable *org = m_dm.DataSetOrg;
    connect(org, &MemTable::currentChanged, this, [this, names](int row) {
        const QModelIndex index = names->indexOfRow(row);
        if (DBLookupListBoxOrg->currentIndex() != index) DBLookupListBoxOrg->setCurrentIndex(index);
    });
    connect(DBLookupListBoxOrg->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [org, names](const QModelIndex &current) {
                const int row = names->sourceRow(current);
                if (row >= 0 && row != org->recNo()) org->moveTo(row);
            });
    org->AfterScroll = [this](MemTable &) { updateLabel(); };
}

void TFormChooseOrg::updateLabel() {
    const MemTable *org = m_dm.DataSetOrg;
    sLabelFullName->setText(org->isOpen() && org->recNo() >= 0 ? org->value(QStringLiteral("NAME")).toString()
                                                               : QString());
}

void TFormChooseOrg::highlight(const QVariant &key) {
    if (key.isValid() && !key.isNull()) m_dm.DataSetOrg->locate(QStringLiteral("_ID_ORG"), key);
}

void TFormChooseOrg::setCommandsEnabled(bool enabled) {
    for (QPushButton *b : {sBB_choose, b_addOrgName, b_delOrgName})
        b->setEnabled(enabled);
}

void TFormChooseOrg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (FirstShowPending) {
        FirstShowPending = false;
        connectToBase();
    }
    raise();
    activateWindow();
}

void TFormChooseOrg::connectToBase() {
    m_dm.closeConnections();
    QString error;
    bool connected = m_dm.openData(m_env.path(QLatin1String(startup::kDataFile)), &error);
    if (connected) {
        startup::installDeliveredFiles(m_env.programDir, m_dm.ConnectionData());
        connected = m_dm.openService(m_env.path(QLatin1String(startup::kServiceFile)), &error);
    }
    if (!connected) {
        // Nothing has been written to a database that failed to open; leave both closed.
        m_dm.closeConnections();
        m_env.message(
            this,
            QStringLiteral("Не удалось установить соединение с базой данных. Проверьте правильность имени "
                           "и типа файла."),
            kError, QMessageBox::Critical);
        return;
    }
    // The tables come first: versions are recorded only in databases that have what they need.
    const bool dataOk =
        startup::firstMissingTable(m_dm.ConnectionData(), startup::requiredDataTables()).isEmpty();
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
        m_dm.closeConnections();
        return;
    }
    startup::recordWorkingVersion(m_dm.ConnectionData(), m_env.programDir);
    m_mf.ProductVersion = QStringLiteral(VALDOR_VERSION);
    startup::recordProgramVersion(m_dm.ConnectionData(), m_mf.ProductVersion);
    startup::recordReferenceVersion(m_dm.ConnectionData(), m_dm.ConnectionService());

    setCommandsEnabled(true);
    m_mf.forgetOrg();
    m_mf.setBurialFieldsEnabled(true);
    m_dm.DataSetOrg->open();
    m_mf.ReferenceDataVersion = startup::referenceVersion(m_dm.ConnectionService());
    updateLabel();
    if (!m_dm.DataSetOrg->isOpen() || m_dm.DataSetOrg->isEmpty()) return;
    m_dm.DataSetOrg->first();
    if (!m_dm.DataSetGarb->isOpen()) m_dm.DataSetGarb->open();
}

void TFormChooseOrg::chooseOrg() {
    if (!m_dm.dataConnected() || !m_dm.serviceConnected()) return;
    MemTable *org = m_dm.DataSetOrg;
    if (!org->isOpen() || org->recNo() < 0 || org->value(QStringLiteral("_ID_ORG")).isNull()) return;
    m_mf.loadOrg();
    m_mf.showOrgCodes();
    m_mf.openOrgYears();
    MemTable *years = m_dm.DataSetOrgYears;
    if (years->isOpen() && !years->isEmpty()) years->last();
    m_mf.selectedYearKey = years->isOpen() ? years->value(QStringLiteral("_ID_YEAR")) : QVariant();
    m_mf.loadYear();
    m_mf.setOrgCaption(org->value(QStringLiteral("NAME")).toString());
    m_choosing = true;
    m_mf.revealMaximized();
    accept();
    m_choosing = false;
}

void TFormChooseOrg::b_addOrgNameClick() {
    if (m_addDialog) m_addDialog->exec();
}

void TFormChooseOrg::b_delOrgNameClick() {
    MemTable *org = m_dm.DataSetOrg;
    if (!org->isOpen() || org->recNo() < 0 || org->value(QStringLiteral("_ID_ORG")).isNull()) return;
    if (m_env.message(this, QStringLiteral("Вы действительно хотите удалить выбранную организацию?"),
                      QStringLiteral("Сообщение"), QMessageBox::Question,
                      QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    deleteOrganization(org->value(QStringLiteral("_ID_ORG")).toInt());
    m_mf.forgetOrg();
    if (org->recNo() >= 0) highlight(org->value(QStringLiteral("_ID_ORG")));
    updateLabel();
}

void TFormChooseOrg::deleteOrganization(int key) {
    QSqlDatabase db = m_dm.ConnectionData();
    const QString id = QString::number(key);
    for (MemTable *t :
         {m_dm.MemTableEh2TP, m_dm.MemTableEh2TPQ, m_dm.DataSetObjectNV, m_dm.DataSetAllObjects})
        t->close();
    // All or nothing: a failure part-way must not leave an organization with half its data.
    try {
        Transaction tx(db);
        QList<int> years;
        QSqlQuery q = selectSql(db, QStringLiteral("SELECT * FROM Years WHERE ID_Org=") + id);
        while (q.next())
            years << q.value(QStringLiteral("_ID_YEAR")).toInt();
        q.finish();
        execSql(db, QStringLiteral("DELETE FROM \"2TP\" WHERE ID_Org=") + id);
        execSql(db, QStringLiteral("DELETE FROM \"2TP_QUARTERS\" WHERE ID_Org=") + id);
        for (int year : years) {
            execSql(db, QStringLiteral("DELETE FROM ObjectsNV WHERE ID_Year=") + QString::number(year));
            // The year's objects and the own waste list belong to the organization too; left
            // behind they would be rows that nothing can reach or remove.
            execSql(db, QStringLiteral("DELETE FROM OBJECTS WHERE ID_Year=") + QString::number(year));
        }
        execSql(db, QStringLiteral("DELETE FROM GARBAGE WHERE ID_Org=") + id);
        execSql(db, QStringLiteral("DELETE FROM Years WHERE ID_Org=") + id);
        m_dm.DataSetOrg->remove();
        tx.commit();
    } catch (const DbError &) {
        // The list may have dropped a row the rollback kept: show what the database holds.
        m_dm.DataSetOrg->open();
        throw;
    }
}

void TFormChooseOrg::sBB_closeClick() {
    reject();
}

void TFormChooseOrg::closeEvent(QCloseEvent *event) {
    QDialog::closeEvent(event);
}

void TFormChooseOrg::done(int result) {
    QDialog::done(result);
    if (!m_choosing) onClosing();
}

void TFormChooseOrg::onClosing() {
    const MemTable *org = m_dm.DataSetOrg;
    if (m_mf.isInvisible() || (org->isOpen() && org->isEmpty())) {
        m_mf.TerminateRequested = true;
        // Ends the running loops; with none running (start-up checks the flag) there is nothing
        // to end, and a pending quit would end the next dialog instead.
        if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    }
}
