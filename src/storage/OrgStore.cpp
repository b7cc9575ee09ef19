/*
 * Inserts, deletes and describes rows of the Organizations table. add inserts a row and then finds
 * its key by name. remove locks the organization, then each of its years, then deletes every
 * dependent table's rows before the years and the organization, all in one transaction.
 * requisitesRow and requisiteValues give RowEdit the organization's row and the columns its
 * requisites dialog writes.
 */
#include "OrgStore.h"

#include "Db.h"
#include "RequisiteColumns.h"

#include <QSqlQuery>

namespace orgs {

QVariant add(QSqlDatabase db, const QString &name) {
    execSql(db, QStringLiteral("INSERT INTO Organizations(Name) values(?)"), {filledText(name)});
    QSqlQuery q = selectSql(
        db, QStringLiteral("SELECT \"_ID_ORG\" FROM Organizations WHERE Name=? ORDER BY \"_ID_ORG\""),
        {filledText(name)});
    // If the select finds no row, an invalid QVariant is returned.
    QVariant key;
    // The rows come in ascending key order, so the last one read has the largest key. For example,
    // with keys 3 and 7 under one name, 7 is returned.
    while (q.next())
        key = q.value(0);
    return key;
}

void remove(QSqlDatabase db, int orgId) {
    Transaction tx(db);
    // The organization's lock keeps new years out, its years' locks new rows in them: nothing
    // another workstation adds meanwhile is left behind.
    lockParent(db, kOrganizationParent, orgId);
    QList<int> years;
    QSqlQuery q = selectSql(db, QStringLiteral("SELECT * FROM Years WHERE ID_Org=?"), {orgId});
    while (q.next())
        years << q.value(QStringLiteral("_ID_YEAR")).toInt();
    // The year keys are all collected and the query finished before any lock or delete runs on the
    // same connection.
    q.finish();
    for (int year : years)
        lockParent(db, kYearParent, year);
    // The rows that refer to the years or to the organization go first. The Years rows and the
    // Organizations row are deleted last.
    execSql(db, QStringLiteral("DELETE FROM \"2TP\" WHERE ID_Org=?"), {orgId});
    execSql(db, QStringLiteral("DELETE FROM \"2TP_QUARTERS\" WHERE ID_Org=?"), {orgId});
    for (int year : years) {
        execSql(db, QStringLiteral("DELETE FROM ObjectsNV WHERE ID_Year=?"), {year});
        // The year's objects and the own waste list belong to the organization too; left
        // behind they would be rows that nothing can reach or remove.
        execSql(db, QStringLiteral("DELETE FROM OBJECTS WHERE ID_Year=?"), {year});
    }
    execSql(db, QStringLiteral("DELETE FROM GARBAGE WHERE ID_Org=?"), {orgId});
    execSql(db, QStringLiteral("DELETE FROM Years WHERE ID_Org=?"), {orgId});
    execSql(db, QStringLiteral("DELETE FROM Organizations WHERE \"_ID_ORG\"=?"), {orgId});
    tx.commit();
}

RowEdit requisitesRow() {
    return RowEdit(QStringLiteral("ORGANIZATIONS"), QStringLiteral("_ID_ORG"),
                   QString::fromUtf8(kOrganizationParent.goneMessage));
}

FieldValues requisiteValues(const OrgRequisites &r) {
    using requisitecolumns::text;
    // Flags are stored as the integers 1 and 0. For example, individual = true is stored as 1.
    auto flag = [](bool on) { return QVariant(on ? 1 : 0); };
    return FieldValues{
               text("NAME", "Наименование организации", r.name),
               text("SNAME", "Краткое наименование", r.shortName),
               text("INN", "ИНН организации", r.inn),
               text("KPP", "КПП организации", r.kpp),
               {QStringLiteral("ADDJ_INDEX"), QStringLiteral("Индекс"), indexValue(r.index)},
               text("ADDRESS", "Адрес (район/насел. пункт)", r.address),
               text("ADDJ_STREET", "Улица, № дома, корпус", r.street),
               text("DIRECTOR", "Руководитель организации", r.director),
               text("PHONENUMBER", "Телефон", r.phone),
               {QStringLiteral("ORG_SCALE"), QStringLiteral("Размер и численность"), r.scale},
               {QStringLiteral("REG_DATE"), QStringLiteral("Дата регистрации"),
                requisitecolumns::date(r.regDate)},
               {QStringLiteral("FINDIVID"), QStringLiteral("Иностранное физ. лицо"), flag(r.individual)},
               {QStringLiteral("SEP_DIV"), QStringLiteral("Обособленное подразделение"),
                flag(r.separateDivision)},
           } +
           requisitecolumns::codeValues(r);
}

} // namespace orgs
