#include "QuarterTable.h"

#include "Databases.h"
#include "Db.h"
#include "Selection.h"

#include <QSqlQuery>

using namespace balance;

namespace {
const QString kKey = QStringLiteral("_ID_2TPQ");
const QString kObjectNV = QStringLiteral("ID_OBJECTNV");

double number(const QVariant &v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

QuarterTable::QuarterTable(Databases &databases, Selection &selection, QObject *parent)
    : QObject(parent), m_databases(databases), m_sel(selection) {}

MemTable &QuarterTable::table() const {
    return *m_databases.quarterRows();
}

void QuarterTable::attach() {
    MemTable &t = table();
    t.beforePost = [this](MemTable &table) {
        m_databases.log.write(QStringLiteral(">MemTableEh2TPQBeforePost"));
        beforePost(table);
        m_databases.log.write(QStringLiteral("<MemTableEh2TPQBeforePost"));
    };
    t.afterPost = [this](MemTable &) {
        m_databases.log.write(QStringLiteral(">MemTableEh2TPQAfterPost"));
        m_databases.log.write(QStringLiteral(">loading"));
        emit rowStored();
        emit totalsChanged();
        m_databases.log.write(QStringLiteral("<loading"));
        m_databases.log.write(QStringLiteral("<MemTableEh2TPQAfterPost"));
    };
    t.beforeInsert = [this](MemTable &table) {
        m_databases.log.write(QStringLiteral(">MemTableEh2TPQBeforeInsert"));
        const QVariant current = table.recNo() >= 0 ? table.value(kObjectNV) : QVariant();
        m_lastObjectNV = current.isNull() ? 0 : current.toInt();
        m_databases.log.write(QStringLiteral("<MemTableEh2TPQBeforeInsert"));
    };
    t.afterInsert = [this](MemTable &) {
        m_databases.log.write(QStringLiteral(">MemTableEh2TPQAfterInsert"));
        m_insertPending = true;
        m_databases.log.write(QStringLiteral("<MemTableEh2TPQAfterInsert"));
    };
    t.afterCancel = [this](MemTable &) { m_insertPending = false; };
    // Typed quantities follow the yearly rule: a number (comma or point), empty for 0, anything
    // else dropped; they are stored as typed, without rounding.
    t.acceptTyped = wastetables::quantityFromText;
}

void QuarterTable::recalc() {
    m_databases.log.write(QStringLiteral(">recalc"));
    MemTable &t = table();
    m_databases.log.write(QStringLiteral(">edit"));
    if (t.state() != MemTable::State::Edit && t.state() != MemTable::State::Insert) t.edit();
    m_databases.log.write(QStringLiteral("<edit"));
    Graphs g{};
    for (int i = 0; i < kGraphs; ++i)
        g[i] = number(t.value(graphColumns()[i]));
    recalcQuarter(g);
    t.setValue(graphColumns()[6], g[6]);
    m_databases.log.write(QStringLiteral("<1"));
    t.setValue(graphColumns()[11], g[11]);
    m_databases.log.write(QStringLiteral("<2"));
    t.setValue(graphColumns()[14], g[14]);
    m_databases.log.write(QStringLiteral("<3"));
    m_databases.log.write(QStringLiteral("<recalc"));
}

void QuarterTable::beforePost(MemTable &t) {
    if (t.value(kKey).isNull()) {
        m_databases.log.write(QStringLiteral(">MemTableEh2TPQ->FieldByName->IsNull"));
        m_databases.drawKey(t, kKey, Databases::Generator::QuarterRow);
        m_databases.log.write(QStringLiteral("<MemTableEh2TPQ->FieldByName->IsNull"));
    }
    // A row started from the keyboard and stored without a catalogue choice still belongs to the
    // quarter shown, or it would never be seen again.
    auto fill = [&t](const QString &field, const QVariant &value) {
        if (t.value(field).isNull()) t.setValue(field, value);
    };
    fill(QStringLiteral("ID_ORG"), m_sel.orgId());
    fill(QStringLiteral("ID_YEAR"), m_sel.yearId());
    fill(QStringLiteral("QUARTER"), m_sel.quarter());
    // Only a new row joins the object the cursor was on; a stored row keeps its own (none too).
    if (t.state() == MemTable::State::Insert) fill(kObjectNV, m_lastObjectNV);
    fill(QStringLiteral("DANGERCLASS"), 0);
    m_databases.log.write(QStringLiteral(">!loading"));
    recalc();
    m_databases.log.write(QStringLiteral("<!loading"));
}

void QuarterTable::putChoice(const WasteChoice &choice, bool replace, const YearSelection &where,
                             int quarter) {
    // Read once the insert has begun: the insert itself remembers the object the user was on.
    wastetables::putChoice({table(),
                            {},
                            [&] {
                                return wastetables::FieldValues{{QStringLiteral("ID_ORG"), where.orgId},
                                                                {QStringLiteral("ID_YEAR"), where.yearId},
                                                                {QStringLiteral("QUARTER"), quarter},
                                                                {kObjectNV, m_lastObjectNV}};
                            },
                            false},
                           choice, replace, m_insertPending);
}

QuarterTable::Totals QuarterTable::totals(int yearId, int quarter) const {
    return wastetables::classTotals(m_databases.dataConnection(), QStringLiteral("\"2TP_QUARTERS\""),
                                    QStringLiteral("ID_Year = ? AND Quarter = ?"), {yearId, quarter});
}

QuarterTable::Totals QuarterTable::shownTotals() const {
    return wastetables::classTotals(table());
}

namespace quarters {
void clear(QSqlDatabase db, int yearId, int quarter) {
    Transaction tx(db);
    execSql(db, QStringLiteral("DELETE FROM \"2TP_QUARTERS\" WHERE ID_Year = ? AND Quarter = ?"),
            {yearId, quarter});
    execSql(db, QStringLiteral("DELETE FROM ObjectsNV WHERE ID_Year = ? AND Quarter = ?"), {yearId, quarter});
    tx.commit();
}

bool listsWaste(QSqlDatabase db, int yearId, int quarter, const QString &code) {
    return selectSql(db,
                     QStringLiteral("select first 1 1 From \"2TP_QUARTERS\" where ID_Year = ? and FKKO = ? "
                                    "and Quarter = ?"),
                     {yearId, code, quarter})
        .next();
}
} // namespace quarters
