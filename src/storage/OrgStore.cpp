#include "OrgStore.h"

#include "Db.h"
#include "Fields.h"
#include "SqlText.h"

#include <QSqlQuery>

namespace orgs {

QVariant add(QSqlDatabase db, const QString &name) {
    execSql(db, QStringLiteral("INSERT INTO Organizations(Name) values(") + QuoteSqlText(name) +
                    QStringLiteral(")"));
    QSqlQuery q = selectSql(db, QStringLiteral("SELECT \"_ID_ORG\" FROM Organizations WHERE Name=") +
                                    QuoteSqlText(name) + QStringLiteral(" ORDER BY \"_ID_ORG\""));
    QVariant key;
    while (q.next())
        key = q.value(0);
    return key;
}

void remove(QSqlDatabase db, int orgId) {
    const QString id = QString::number(orgId);
    Transaction tx(db);
    // The organization's lock keeps new years out, its years' locks new rows in them: nothing
    // another workstation adds meanwhile is left behind.
    lockParent(db, kOrganizationParent, orgId);
    QList<int> years;
    QSqlQuery q = selectSql(db, QStringLiteral("SELECT * FROM Years WHERE ID_Org=") + id);
    while (q.next())
        years << q.value(yearfields::Id).toInt();
    q.finish();
    for (int year : years)
        lockParent(db, kYearParent, year);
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
    execSql(db, QStringLiteral("DELETE FROM Organizations WHERE \"_ID_ORG\"=") + id);
    tx.commit();
}

RowEdit requisitesRow() {
    return RowEdit(QStringLiteral("ORGANIZATIONS"), orgfields::Id,
                   QString::fromUtf8(kOrganizationParent.goneMessage));
}

} // namespace orgs
