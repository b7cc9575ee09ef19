#include "Selection.h"

#include "Databases.h"
#include "LiveChanges.h"
#include "QuarterTable.h"
#include "YearTable.h"

Selection::Selection(Databases &databases, QObject *parent)
    : QObject(parent), m_databases(databases), m_yearTable(std::make_unique<YearTable>(databases, *this)),
      m_quarterTable(std::make_unique<QuarterTable>(databases, *this)),
      m_live(std::make_unique<LiveChanges>(databases, *this)) {
    setObjectName(QStringLiteral("Selection"));
    // The organization shown is the one whose changes elsewhere are listened to.
    connect(this, &Selection::orgChanged, m_live.get(), &LiveChanges::follow);
    // The tables show their rows' object names as the lists hold them whenever these are read.
    connect(databases.allObjects(), &QAbstractItemModel::modelReset, this, &Selection::nameYearObjects);
    connect(databases.allObjects(), &QAbstractItemModel::dataChanged, this, &Selection::nameYearObjects);
    connect(databases.impactObjects(), &QAbstractItemModel::modelReset, this, &Selection::nameImpactObjects);
    connect(databases.impactObjects(), &QAbstractItemModel::dataChanged, this, &Selection::nameImpactObjects);
}

Selection::~Selection() = default;

namespace {
QHash<int, QString> namesOf(const MemTable &list, const QString &keyField, const QString &nameField) {
    QHash<int, QString> names;
    if (!list.isOpen()) return names;
    const int key = list.fieldIndex(keyField), name = list.fieldIndex(nameField);
    if (key < 0 || name < 0) return names;
    for (int row = 0; row < list.recordCount(); ++row)
        if (!list.valueAt(row, key).isNull())
            names.insert(list.valueAt(row, key).toInt(), list.valueAt(row, name).toString());
    return names;
}
} // namespace

void Selection::nameYearObjects() {
    m_yearTable->setObjectNames(
        namesOf(*m_databases.allObjects(), QStringLiteral("_ID_OBJECT"), QStringLiteral("NAME")));
}

void Selection::nameImpactObjects() {
    m_quarterTable->setObjectNames(
        namesOf(*m_databases.impactObjects(), QStringLiteral("_ID_OBJECTNV"), QStringLiteral("NAMENV")));
}

QVariant Selection::org(const QString &field) const {
    return m_org.value(field.toUpper());
}

QString Selection::orgName() const {
    return org(QStringLiteral("NAME")).toString();
}

QString Selection::shownObjectName() const {
    const MemTable *objects = m_databases.allObjects();
    if (m_objectId == 0 || !objects->isOpen()) return {};
    for (int row = 0; row < objects->recordCount(); ++row)
        if (objects->valueAt(row, QStringLiteral("_ID_OBJECT")).toInt() == m_objectId)
            return objects->valueAt(row, QStringLiteral("NAME")).toString();
    return {};
}

void Selection::snapshotOrg() {
    m_org.clear();
    const MemTable *org = m_databases.organizations();
    for (const FieldDef &f : org->fields())
        m_org.insert(f.name.toUpper(), org->value(f.name));
}

void Selection::chooseOrg() {
    loadOrg();
    openOrgYears();
    MemTable *years = m_databases.years();
    if (years->isOpen() && !years->isEmpty()) years->last();
    loadYear(years->isOpen() ? years->value(QStringLiteral("_ID_YEAR")) : QVariant());
}

void Selection::loadOrg() {
    MemTable *org = m_databases.organizations();
    if (org->isOpen() && org->recNo() >= 0 && !org->value(QStringLiteral("_ID_ORG")).isNull()) {
        m_orgId = org->value(QStringLiteral("_ID_ORG")).toInt();
        snapshotOrg();
        m_databases.ownWastes()->close();
        m_databases.ownWastes()->setParams({m_orgId});
        m_databases.ownWastes()->open();
    }
    if (m_orgId == -1) {
        m_yearId = -1;
        emit orgChanged();
        return;
    }
    m_databases.years()->close();
    m_quarterTable->close();
    emit orgChanged();
    forgetYear();
}

void Selection::reloadOrg() {
    MemTable *org = m_databases.organizations();
    org->close();
    org->open();
    if (m_orgId != -1 && org->locate(QStringLiteral("_ID_ORG"), m_orgId)) snapshotOrg();
    emit orgChanged();
}

void Selection::openOrgYears() {
    m_databases.years()->close();
    if (m_orgId == -1) return;
    m_databases.years()->setSelectSql(
        QStringLiteral("SELECT * FROM Years WHERE ID_Org=? ORDER BY \"YEAR\" ASC"));
    m_databases.years()->setParams({m_orgId});
    m_databases.years()->open();
}

void Selection::loadYear(const QVariant &key) {
    MemTable *years = m_databases.years();
    if (m_orgId == -1) {
        years->close();
        return;
    }
    openOrgYears();
    if (!key.isValid() || key.isNull() || !years->locate(QStringLiteral("_ID_YEAR"), key)) years->first();
    m_highlightedYear = years->value(QStringLiteral("_ID_YEAR"));
    m_yearId = m_highlightedYear.isNull() || !m_highlightedYear.isValid() ? -1 : m_highlightedYear.toInt();
    if (m_yearId == -1) {
        emit yearChanged();
        return;
    }
    m_yearText = years->value(QStringLiteral("YEAR")).toString();
    // The year's objects come before its rows: the rows of the year left are not named again.
    m_yearTable->close();
    openYearObjects();
    emit yearChanged();
    setObject(0);
    openQuarter();
    emit quarterChanged();
}

void Selection::reloadYear() {
    openOrgYears();
    if (m_databases.years()->locate(QStringLiteral("_ID_YEAR"), m_yearId)) emit yearChanged();
}

void Selection::openYearObjects() {
    m_databases.allObjects()->close();
    m_databases.allObjects()->setSelectSql(QStringLiteral("select * from OBJECTS where \"ID_YEAR\"=?"));
    m_databases.allObjects()->setParams({m_yearId});
    m_databases.allObjects()->open();
}

void Selection::setObject(int objectId) {
    m_objectId = objectId;
    if (m_yearId != -1) m_yearTable->open(m_yearId, m_objectId);
    emit objectChanged();
}

void Selection::openQuarter() {
    // Closed first: the objects' names change with the quarter, and rows of the quarter left
    // would be shown (and grouped) under them once more for nothing.
    m_quarterTable->close();
    m_databases.impactObjects()->close();
    m_databases.impactObjects()->setParams({m_yearId, m_quarter});
    m_databases.impactObjects()->open();
    m_quarterTable->open(m_yearId, m_quarter);
}

void Selection::setQuarter(int quarter) {
    if (quarter == m_quarter) return;
    m_quarter = quarter;
    openQuarter();
    emit quarterChanged();
}

void Selection::reopenQuarter() {
    if (m_yearId == -1) return;
    openQuarter();
    emit quarterChanged();
}

QString Selection::forgetDeletedElsewhere() {
    if (!m_databases.dataConnected()) return {};
    const QSqlDatabase db = m_databases.dataConnection();
    const auto gone = [&db](const ParentRow &row, int key) {
        return !selectValue(db,
                            QStringLiteral("select 1 from %1 where \"%2\" = ?")
                                .arg(QLatin1String(row.table), QLatin1String(row.keyField)),
                            {key})
                    .isValid();
    };
    if (m_orgId != -1 && gone(kOrganizationParent, m_orgId)) {
        forgetOrg();
        reloadOrg();
        return QString::fromUtf8(kOrganizationParent.goneMessage);
    }
    if (m_yearId != -1 && gone(kYearParent, m_yearId)) {
        forgetYear();
        openOrgYears();
        return QString::fromUtf8(kYearParent.goneMessage);
    }
    if (m_objectId != 0 && gone(kObjectParent, m_objectId)) {
        openYearObjects();
        setObject(0);
        return QString::fromUtf8(kObjectParent.goneMessage);
    }
    return {};
}

void Selection::forgetOrg() {
    m_orgId = -1;
    m_org.clear();
    emit orgChanged();
    forgetYear();
}

void Selection::forgetYear() {
    m_databases.years()->close();
    m_yearTable->close();
    m_quarterTable->close();
    m_yearId = -1;
    m_yearText.clear();
    emit yearChanged();
}
