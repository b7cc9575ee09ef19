/*
 * Adds, deletes and describes an organization's reporting years. add and remove each run in one
 * Transaction after locking the parent row: the organization for add, the year for remove. add
 * inserts the year, copies the requisite columns that the organization and the year share when
 * asked to, then reads the year back for its key, address and codes and writes its first object.
 * requisiteValues and burialValues list the year's stored columns with labels and values for the
 * dialogs. clearTable and listsWaste work on the year's "2TP" rows.
 */
#include "YearStore.h"

#include "Db.h"
#include "OrgStore.h"
#include "RequisiteColumns.h"
#include "Requisites.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace years {

namespace {
// A null column gives a null QString, so callers can tell a missing value from a stored one.
QString text(const QSqlQuery &q, const char *field) {
    const QVariant v = q.value(QLatin1String(field));
    return v.isNull() ? QString() : v.toString();
}
} // namespace

bool exists(QSqlDatabase db, int orgId, int year) {
    return selectValue(db,
                       QStringLiteral(
                           "SELECT COUNT(\"YEAR\") AS ExistOrgYear FROM Years WHERE ID_Org=? AND \"YEAR\"=?"),
                       {orgId, year})
               .toInt() != 0;
}

namespace {
// The requisites a new year takes from its organization: those both keep (address, director,
// phone, the form codes).
QStringList sharedRequisiteColumns() {
    // Default requisites are built only to get their column lists; their values are not used. The
    // result keeps the organization's column order.
    const FieldValues year = requisiteValues(YearRequisites{});
    QStringList columns;
    for (const FieldValue &f : orgs::requisiteValues(OrgRequisites{}))
        if (std::any_of(year.cbegin(), year.cend(),
                        [&f](const FieldValue &y) { return y.column == f.column; }))
            columns << f.column;
    return columns;
}
} // namespace

int add(QSqlDatabase db, int orgId, int year, bool copyFromOrg, int objectKey) {
    Transaction tx(db);
    // Locking the organization first keeps this year from being added under an organization that
    // another workstation is deleting at the same time.
    lockParent(db, kOrganizationParent, orgId);
    execSql(db, QStringLiteral("insert into Years (\"ID_ORG\", \"YEAR\") values(?, ?)"), {orgId, year});
    QSqlQuery o = selectSql(db, QStringLiteral("SELECT * FROM Organizations WHERE \"_ID_ORG\"=?"), {orgId});
    // Without an organization row the year is still inserted, with no copied requisites and an
    // empty object name.
    const bool orgFound = o.next();
    if (copyFromOrg && orgFound) {
        const QStringList columns = sharedRequisiteColumns();
        QStringList sets;
        QVariantList values;
        for (const QString &column : columns) {
            sets << column + QStringLiteral("=?");
            values << o.value(column);
        }
        // The WHERE values follow the SET values, in the same order as the placeholders.
        values << orgId << year;
        execSql(db,
                QStringLiteral("UPDATE Years set ") + sets.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE \"ID_ORG\"=? AND \"YEAR\"=?"),
                values);
    }
    const QString shortName = orgFound ? text(o, "SNAME") : QString();
    // The organization query is finished here, before the next statements run on the same
    // connection.
    o.finish();
    // The year is read back for its generated key and for the address and codes that the update
    // may just have set.
    QSqlQuery y = selectSql(db, QStringLiteral("select * from Years where \"ID_ORG\"= ? and \"YEAR\"=?"),
                            {orgId, year});
    if (!y.next()) throw DbError(QStringLiteral("Добавленный год не найден"));
    const int yearId = y.value(QStringLiteral("_ID_YEAR")).toInt();
    const QString address = objectAddress(text(y, "ADDJ_INDEX"), text(y, "ADDRESS"), text(y, "ADDJ_STREET"));
    const QString okato = text(y, "OKATO");
    const QString oktmo = text(y, "OKTMO");
    y.finish();
    // Empty texts rather than nulls, as the first object has always been written.
    execSql(db,
            QStringLiteral("insert into \"OBJECTS\" \n(\"_ID_OBJECT\", \"ID_YEAR\", \"NAME\", \"ADDRESS\", "
                           "\"OKATO\", \"OKTMO\") \n VALUES (?, ?, ?, ?, ?, ?)"),
            {objectKey, yearId, filledText(shortName), filledText(address), filledText(okato),
             filledText(oktmo)});
    tx.commit();
    return yearId;
}

void remove(QSqlDatabase db, int yearId) {
    Transaction tx(db);
    // Rows another workstation adds to the year now wait for this deletion and are then refused.
    lockParent(db, kYearParent, yearId);
    // Every row that refers to the year is deleted first: yearly rows, quarterly rows, quarter
    // objects, then objects. The year row goes last.
    execSql(db, QStringLiteral("Delete from \"2TP\" Where ID_Year=?"), {yearId});
    execSql(db, QStringLiteral("Delete from \"2TP_QUARTERS\" Where ID_Year=?"), {yearId});
    execSql(db, QStringLiteral("Delete from \"OBJECTSNV\" Where ID_Year=?"), {yearId});
    execSql(db, QStringLiteral("Delete from \"OBJECTS\" Where ID_Year=?"), {yearId});
    execSql(db, QStringLiteral("Delete from Years Where \"_ID_YEAR\"=?"), {yearId});
    tx.commit();
}

RowEdit row() {
    return RowEdit(QStringLiteral("YEARS"), QStringLiteral("_ID_YEAR"),
                   QString::fromUtf8(kYearParent.goneMessage));
}

FieldValues requisiteValues(const YearRequisites &r) {
    using requisitecolumns::text;
    FieldValues v{
        text("ADDRESS", "Адрес", r.address),
        {QStringLiteral("ADDJ_INDEX"), QStringLiteral("Индекс"), indexValue(r.index)},
        text("ADDJ_STREET", "Улица, № дома, корпус", r.street),
        text("PHONENUMBER", "Телефон", r.phone),
        text("DIRECTOR", "Руководитель организации", r.director),
        text("EDOC_ID", "Электронный ид. отчета", r.edocId),
        text("ROSPRIR", "Орган РПН", r.authority),
    };
    // The form code columns come from the shared helper and sit between the address block and the
    // compiler's details.
    v += requisitecolumns::codeValues(r);
    v += FieldValues{
        text("COMPILEDFORMPOST", "Должность", r.compilerPost),
        text("COMPILEDFORMNAME", "ФИО", r.compilerName),
        text("COMPILERPHONE", "Номер телефона", r.compilerPhone),
        {QStringLiteral("DOCUMENTDATE"), QStringLiteral("Дата заполнения"),
         requisitecolumns::date(r.documentDate)},
    };
    return v;
}

BurialFigures burialFigures(const RowEdit &year) {
    return {year.value(QStringLiteral("NUMBEROFBURIALOBJECTS")),
            year.value(QStringLiteral("NUMBEROFBURIALOBJECTSNOTSTD")),
            year.value(QStringLiteral("AREAOFBURIALOBJETS"))};
}

FieldValues burialValues(const BurialFigures &figures) {
    return {{QStringLiteral("NUMBEROFBURIALOBJECTS"), QStringLiteral("Количество объектов"), figures.number},
            {QStringLiteral("NUMBEROFBURIALOBJECTSNOTSTD"), QStringLiteral("Не отвечающих нормативам"),
             figures.notStandard},
            {QStringLiteral("AREAOFBURIALOBJETS"), QStringLiteral("Занимаемая площадь, га"), figures.area}};
}

// This opens no transaction of its own.
void clearTable(QSqlDatabase db, int yearId) {
    execSql(db, QStringLiteral("DELETE FROM \"2TP\" WHERE ID_Year=?"), {yearId});
}

bool listsWaste(QSqlDatabase db, int yearId, int objectId, const QString &code) {
    QVariantList values{yearId, filledText(code)};
    // With objectId 0, both the object condition and its value are left out, so the placeholders
    // and values stay in step.
    if (objectId != 0) values << objectId;
    const QString statement = QStringLiteral("select * From \"2TP\"\nwhere ID_Year=?\n and FKKO=?") +
                              (objectId != 0 ? QStringLiteral("\n and ID_OBJECT = ?") : QString());
    // Only whether any row comes back matters.
    return selectSql(db, statement, values).next();
}

} // namespace years
