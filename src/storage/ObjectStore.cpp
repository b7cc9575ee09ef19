/*
 * Reads, adds, edits and deletes the year's rows of the OBJECTS table. ofYear and find query by
 * year or by key. add and remove each run in a Transaction, first call lockParent on a parent row,
 * and commit only after every statement has run. row(), fields() and details() give RowEdit the
 * same four columns (NAME, ADDRESS, OKATO, OKTMO), so what the dialog saves is what details()
 * reads back.
 */
#include "ObjectStore.h"

#include "Db.h"

namespace objects {

QList<ObjectRow> ofYear(QSqlDatabase db, int yearId) {
    QSqlQuery q = selectSql(
        db, QStringLiteral("select * from OBJECTS where \"ID_YEAR\" = ? ORDER BY \"_ID_OBJECT\""), {yearId});
    QList<ObjectRow> rows;
    while (q.next())
        rows.append(
            {q.value(QStringLiteral("_ID_OBJECT")).toInt(), q.value(QStringLiteral("NAME")).toString()});
    return rows;
}

std::optional<ObjectDetails> find(QSqlDatabase db, int objectId) {
    QSqlQuery q =
        selectSql(db, QStringLiteral("select * from \"OBJECTS\" where \"_ID_OBJECT\" =?"), {objectId});
    if (!q.next()) return std::nullopt;
    // A column that holds NULL reads as an empty string, because QVariant::toString gives "" for a
    // null value.
    auto text = [&q](const char *field) { return q.value(QLatin1String(field)).toString(); };
    return ObjectDetails{objectId, text("NAME"), text("ADDRESS"), text("OKATO"), text("OKTMO")};
}

void add(QSqlDatabase db, int objectId, int yearId, const QString &name) {
    Transaction tx(db);
    // The year row is locked inside the same transaction before the insert, so the new object is
    // added under a held year.
    lockParent(db, kYearParent, yearId);
    execSql(db,
            QStringLiteral(
                "insert into \"OBJECTS\" \n(\"_ID_OBJECT\", \"ID_YEAR\", \"NAME\") \n VALUES (?, ?, ?)"),
            {objectId, yearId, filledText(name)});
    tx.commit();
}

RowEdit row() {
    return RowEdit(QStringLiteral("OBJECTS"), QStringLiteral("_ID_OBJECT"),
                   QString::fromUtf8(kObjectParent.goneMessage));
}

FieldValues fields(const ObjectDetails &object) {
    return {{QStringLiteral("NAME"), QStringLiteral("Название"), object.name},
            {QStringLiteral("ADDRESS"), QStringLiteral("Адрес"), object.address},
            {QStringLiteral("OKATO"), QStringLiteral("ОКАТО"), object.okato},
            {QStringLiteral("OKTMO"), QStringLiteral("ОКТМО"), object.oktmo}};
}

ObjectDetails details(const RowEdit &row) {
    auto text = [&row](const char *field) { return row.value(QLatin1String(field)).toString(); };
    // The key comes from the RowEdit's own key, not from a column among the fields.
    return ObjectDetails{row.key().toInt(), text("NAME"), text("ADDRESS"), text("OKATO"), text("OKTMO")};
}

void remove(QSqlDatabase db, int yearId, int objectId) {
    Transaction tx(db);
    // The waste rows go before the object, so no "2TP" row of this year is left naming a deleted
    // object. Rows of other years are not touched.
    lockParent(db, kObjectParent, objectId);
    execSql(db, QStringLiteral("delete from \"2TP\" where \"ID_YEAR\" = ? and \n \"ID_OBJECT\" = ?"),
            {yearId, objectId});
    execSql(db, QStringLiteral("delete from \"OBJECTS\" where \"_ID_OBJECT\" = ?"), {objectId});
    tx.commit();
}

} // namespace objects
