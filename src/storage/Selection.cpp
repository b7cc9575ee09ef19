#include "Selection.h"

#include "Fields.h"
#include "TDM.h"

Selection::Selection(TDM &dm, QObject *parent) : QObject(parent), m_dm(dm) {
    setObjectName(QStringLiteral("Selection"));
}

QVariant Selection::org(const QString &field) const {
    return m_org.value(field.toUpper());
}

QString Selection::orgName() const {
    return org(OrgFields::Name).toString();
}

QString Selection::shownObjectName() const {
    const MemTable *objects = m_dm.DataSetAllObjects();
    if (m_objectId == 0 || !objects->isOpen()) return {};
    for (int row = 0; row < objects->recordCount(); ++row)
        if (objects->valueAt(row, ObjectFields::Id).toInt() == m_objectId)
            return objects->valueAt(row, ObjectFields::Name).toString();
    return {};
}

void Selection::snapshotOrg() {
    m_org.clear();
    const MemTable *org = m_dm.DataSetOrg();
    for (const FieldDef &f : org->fields())
        m_org.insert(f.name.toUpper(), org->value(f.name));
}

void Selection::chooseOrg() {
    loadOrg();
    openOrgYears();
    MemTable *years = m_dm.DataSetOrgYears();
    if (years->isOpen() && !years->isEmpty()) years->last();
    loadYear(years->isOpen() ? years->value(YearFields::Id) : QVariant());
}

void Selection::loadOrg() {
    MemTable *org = m_dm.DataSetOrg();
    if (org->isOpen() && org->recNo() >= 0 && !org->value(OrgFields::Id).isNull()) {
        m_orgId = org->value(OrgFields::Id).toInt();
        snapshotOrg();
        m_dm.DataSetGarb()->close();
        m_dm.DataSetGarb()->setParams({m_orgId});
        m_dm.DataSetGarb()->open();
    }
    if (m_orgId == -1) {
        m_yearId = -1;
        emit orgChanged();
        return;
    }
    m_dm.DataSetOrgYears()->close();
    m_dm.MemTableEh2TPQ()->close();
    emit orgChanged();
    forgetYear();
}

void Selection::reloadOrg() {
    MemTable *org = m_dm.DataSetOrg();
    org->close();
    org->open();
    if (m_orgId != -1 && org->locate(OrgFields::Id, m_orgId)) snapshotOrg();
    emit orgChanged();
}

void Selection::openOrgYears() {
    m_dm.DataSetOrgYears()->close();
    if (m_orgId == -1) return;
    m_dm.DataSetOrgYears()->setSelectSql(QStringLiteral("SELECT * FROM Years WHERE ID_Org=") +
                                         QString::number(m_orgId) + QStringLiteral(" ORDER BY \"YEAR\" ASC"));
    m_dm.DataSetOrgYears()->open();
}

void Selection::loadYear(const QVariant &key) {
    MemTable *years = m_dm.DataSetOrgYears();
    if (m_orgId == -1) {
        years->close();
        return;
    }
    openOrgYears();
    if (!key.isValid() || key.isNull() || !years->locate(YearFields::Id, key)) years->first();
    m_highlightedYear = years->value(YearFields::Id);
    m_yearId = m_highlightedYear.isNull() || !m_highlightedYear.isValid() ? -1 : m_highlightedYear.toInt();
    if (m_yearId == -1) {
        emit yearChanged();
        return;
    }
    m_yearText = years->value(YearFields::Year).toString();
    openYearObjects();
    emit yearChanged();
    setObject(0);
    openQuarter();
    emit quarterChanged();
}

void Selection::reloadYear() {
    openOrgYears();
    if (m_dm.DataSetOrgYears()->locate(YearFields::Id, m_yearId)) emit yearChanged();
}

void Selection::openYearObjects() {
    m_dm.DataSetAllObjects()->close();
    m_dm.DataSetAllObjects()->setSelectSql(QStringLiteral("select * from OBJECTS where \"ID_YEAR\"=") +
                                           QString::number(m_yearId));
    m_dm.DataSetAllObjects()->open();
}

void Selection::setObject(int objectId) {
    m_objectId = objectId;
    emit objectChanged();
}

void Selection::openQuarter() {
    m_dm.MemTableEh2TPQ()->close();
    m_dm.MemTableEh2TPQ()->setParams({m_yearId, m_quarter});
    m_dm.DataSetObjectNV()->close();
    m_dm.DataSetObjectNV()->setParams({m_yearId, m_quarter});
    m_dm.DataSetObjectNV()->open();
    m_dm.MemTableEh2TPQ()->open();
}

void Selection::setQuarter(int quarter) {
    if (quarter == m_quarter) return;
    MemTable *q = m_dm.MemTableEh2TPQ();
    if (q->state() == MemTable::State::Edit) q->post();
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
    if (!m_dm.dataConnected()) return {};
    const QSqlDatabase db = m_dm.ConnectionData();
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
    m_dm.DataSetOrgYears()->close();
    m_dm.MemTableEh2TP()->close();
    m_dm.MemTableEh2TPQ()->close();
    m_yearId = -1;
    m_yearText.clear();
    emit yearChanged();
}
