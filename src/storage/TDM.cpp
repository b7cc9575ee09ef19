#include "TDM.h"

#include "Db.h"
#include "IniFile.h"
#include "StartupChecks.h"

#include <QDir>

namespace {
MemTable *dataSet(TDM *owner, const char *name, const QString &sql) {
    auto *t = new MemTable(QLatin1String(name), owner);
    t->setConnection(QLatin1String(TDM::kDataConnection));
    t->setSelectSql(sql);
    return t;
}
} // namespace

TDM::TDM(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM"));
    m_DataSetOrg =
        dataSet(this, "DataSetOrg", QStringLiteral("select *  from Organizations order by \"_ID_ORG\" ASC"));
    m_DataSetOrg->setUpdateTable(QStringLiteral("ORGANIZATIONS"), QStringLiteral("_ID_ORG"));
    m_DataSetOrgYears = dataSet(this, "DataSetOrgYears", QStringLiteral("select * from Years"));
    m_DataSetOrgYears->setUpdateTable(QStringLiteral("YEARS"), QStringLiteral("_ID_YEAR"));
    m_DataSetGarb = dataSet(this, "DataSetGarb", QStringLiteral("select * from GARBAGE where ID_ORG = ?"));
    m_DataSetGarb->setParams({-1});
    m_DataSetGarb->setUpdateTable(QStringLiteral("GARBAGE"), QStringLiteral("_ID_GARBAGE"));
    m_DataSetGarb->setParents({{kOrganizationParent, QStringLiteral("ID_ORG")}});
    m_DataSetAllObjects = dataSet(this, "DataSetAllObjects", QStringLiteral("select * from OBJECTS"));
    m_MemTableEh2TP = dataSet(this, "MemTableEh2TP", QStringLiteral("select * from \"2TP\""));
    m_MemTableEh2TP->setUpdateTable(QStringLiteral("2TP"), QStringLiteral("_ID_2TP"));
    m_MemTableEh2TP->setParents(
        {{kYearParent, QStringLiteral("ID_YEAR")}, {kObjectParent, QStringLiteral("ID_OBJECT")}});
    m_MemTableEh2TPQ =
        dataSet(this, "MemTableEh2TPQ",
                QStringLiteral("select * from \"2TP_QUARTERS\" where ID_Year = ? AND Quarter = ?"));
    m_MemTableEh2TPQ->setUpdateTable(QStringLiteral("2TP_QUARTERS"), QStringLiteral("_ID_2TPQ"));
    m_MemTableEh2TPQ->setParents({{kYearParent, QStringLiteral("ID_YEAR")}});
    m_DataSetObjectNV = dataSet(this, "DataSetObjectNV",
                                QStringLiteral("select * from ObjectsNV where ID_Year = ? and Quarter = ?"));
    m_DataSetFiles = dataSet(this, "DataSetFiles", QStringLiteral("select * from FILES"));
    m_DataSetFiles->setUpdateTable(QStringLiteral("FILES"), QStringLiteral("_ID_FILE"));
    m_DataSetOKTMO = dataSet(this, "DataSetOKTMO",
                             QStringLiteral("select OKATO_NAME, OKATO_CODE, OKTMO_CODE  from OKTMO"));
    m_DataSetOKTMO->setConnection(QLatin1String(kServiceConnection));
    m_DataSetOKOGU = dataSet(this, "DataSetOKOGU", QStringLiteral("select *  from OKOGU"));
    m_DataSetOKOGU->setConnection(QLatin1String(kServiceConnection));
    m_DataSetGarbSpr = dataSet(this, "DataSetGarbSpr", QStringLiteral("select * from DirGarbage"));
    m_DataSetGarbSpr->setConnection(QLatin1String(kServiceConnection));
    m_DataSetGarbPick = dataSet(this, "DataSetGarbPick", QStringLiteral("select * from DirGarbage"));
    m_DataSetGarbPick->setConnection(QLatin1String(kServiceConnection));
    m_DataSetFiles->BeforePost = [this](MemTable &t) {
        drawKey(t, QStringLiteral("_ID_FILE"), Generator::Files);
    };
}

TDM::~TDM() {
    closeConnections();
}

namespace {
// Rules fill fields whatever their read-only mark, which only keeps the user out.
void setRuleValue(MemTable &table, const QString &field, const QVariant &value) {
    const bool readOnly = table.fieldReadOnly(field);
    table.setFieldReadOnly(field, false);
    table.setValue(field, value);
    table.setFieldReadOnly(field, readOnly);
}

bool isEmptyValue(const QVariant &v) {
    return v.isNull() || v.toString().isEmpty();
}
} // namespace

void TDM::attachOwnListRules(std::function<int()> currentOrgId, std::function<bool()> enableChangeNotZero) {
    const QString classField = QStringLiteral("CLASS_DANGER");
    const QString codeField = QStringLiteral("FKKO");
    m_DataSetGarb->BeforePost = [this, currentOrgId, classField](MemTable &t) {
        drawKey(t, QStringLiteral("_ID_GARBAGE"), Generator::Garbage);
        if (isEmptyValue(t.value(classField))) setRuleValue(t, classField, 0);
        if (isEmptyValue(t.value(QStringLiteral("ID_ORG"))))
            setRuleValue(t, QStringLiteral("ID_ORG"), currentOrgId());
    };
    // Scrolling onto an entry without a code leaves its class open; after a post only a code
    // ending in 0 (or the setting) does.
    m_DataSetGarb->AfterScroll = [=](MemTable &t) {
        const QVariant code = t.value(codeField);
        const bool editable =
            isEmptyValue(code) || enableChangeNotZero() || code.toString().endsWith(QLatin1Char('0'));
        t.setFieldReadOnly(classField, !editable);
    };
    m_DataSetGarb->AfterPost = [=](MemTable &t) {
        const bool editable =
            enableChangeNotZero() || t.value(codeField).toString().endsWith(QLatin1Char('0'));
        t.setFieldReadOnly(classField, !editable);
    };
}

QSqlDatabase TDM::ConnectionData() const {
    return QSqlDatabase::database(QLatin1String(kDataConnection), false);
}

QSqlDatabase TDM::ConnectionService() const {
    return QSqlDatabase::database(QLatin1String(kServiceConnection), false);
}

bool TDM::openData(const QString &path, QString *error) {
    return openFirebird(QLatin1String(kDataConnection), path, error);
}

bool TDM::openService(const QString &path, QString *error) {
    return openFirebird(QLatin1String(kServiceConnection), path, error);
}

void TDM::configure(const QString &programDir) {
    m_server = readDatabaseServer(IniFile::load(QDir(programDir).filePath(QStringLiteral("settings.ini"))));
}

void TDM::setLogin(const QString &user, const QString &password) {
    m_user = user;
    m_password = password;
}

FirebirdTarget TDM::target(const DatabaseServer &server, const QString &programDir, Database which,
                           const QString &user, const QString &password) {
    if (!server.served())
        return FirebirdTarget::file(
            QDir(programDir)
                .filePath(
                    QLatin1String(which == Database::Data ? startup::kDataFile : startup::kServiceFile)));
    FirebirdTarget t;
    t.host = server.host;
    t.port = server.port;
    t.database = which == Database::Data ? server.data : server.service;
    t.user = user;
    t.password = password;
    return t;
}

bool TDM::openDatabases(const QString &programDir, OpenFailure *failure) {
    closeConnections();
    const auto fail = [&](const OpenFailure &f) {
        closeConnections(); // nothing was written to a database that failed to open
        if (failure) *failure = f;
        return false;
    };
    if (!m_server.problem.isEmpty()) return fail({m_server.problem, {}});
    if (!m_server.served()) {
        QString error;
        QString path = target(m_server, programDir, Database::Data, {}, {}).database;
        bool opened = openData(path, &error);
        if (opened) {
            startup::installDeliveredFiles(programDir, ConnectionData());
            path = target(m_server, programDir, Database::Service, {}, {}).database;
            opened = openService(path, &error);
        }
        if (opened) {
            files::VersionBook book = versions(programDir);
            startup::installDeliveredProgramFiles(programDir, book);
            return true;
        }
        return fail({QStringLiteral("Не удалось установить соединение с базой данных. Проверьте правильность "
                                    "имени и типа файла."),
                     startup::openFailureCause(path, error)});
    }
    for (const auto &[name, which] :
         {std::pair{kDataConnection, Database::Data}, std::pair{kServiceConnection, Database::Service}}) {
        const FirebirdTarget target = TDM::target(m_server, programDir, which, m_user, m_password);
        OpenFailure f;
        if (!openFirebird(QLatin1String(name), target, &f))
            return fail({f.summary, target.displayName() + QStringLiteral("\n\n") + f.engine});
    }
    files::VersionBook book = versions(programDir);
    startup::installDeliveredProgramFiles(programDir, book);
    return true;
}

files::VersionBook TDM::versions(const QString &programDir) const {
    return files::VersionBook(ConnectionData(), programDir, served());
}

bool TDM::dataConnected() const {
    return ConnectionData().isOpen();
}

bool TDM::serviceConnected() const {
    return ConnectionService().isOpen();
}

void TDM::closeConnections() {
    for (MemTable *t : findChildren<MemTable *>())
        t->close();
    for (const char *name : {kDataConnection, kServiceConnection})
        closeFirebird(QLatin1String(name));
}

QString TDM::generatorStatement(Generator generator) {
    switch (generator) {
    case Generator::T2TP:
        return QStringLiteral("select GEN_ID(GEN_ID_2TP, 1)  From RDB$DATABASE");
    case Generator::T2TPQ:
        return QStringLiteral("select GEN_ID(GEN_ID_2TPQ, 1) From RDB$DATABASE");
    case Generator::Garbage:
        return QStringLiteral("select GEN_ID(GEN_ID_GARBAGE, 1) From RDB$DATABASE");
    case Generator::Files:
        return QStringLiteral("select GEN_ID(GEN_ID_FILES, 1) From RDB$DATABASE");
    case Generator::Object:
        return QStringLiteral("select GEN_ID(GEN_ID_OBJECT, 1)  From RDB$DATABASE");
    }
    return {};
}

int TDM::newKey(Generator generator) {
    const QVariant v = selectValue(ConnectionData(), generatorStatement(generator));
    if (!v.isValid())
        throw DbError(QStringLiteral("Генератор не вернул значение"), generatorStatement(generator));
    return v.toInt();
}

void TDM::drawKey(MemTable &table, const QString &keyField, Generator generator) {
    if (!table.value(keyField).isNull()) return;
    const int key = newKey(generator);
    const bool readOnly = table.fieldReadOnly(keyField);
    table.setFieldReadOnly(keyField, false);
    table.setValue(keyField, key);
    table.setFieldReadOnly(keyField, readOnly);
}
