/*
 * Reads and writes ObjectsNV rows, each belonging to a year and a quarter; rows in different
 * quarters are tied together by a shared ID_NV. add starts a new group, update carries the changes
 * RowEdit::save reports to the group's other rows of that year, and copyFromQuarter brings a
 * quarter's missing groups into another. Each write runs in a Transaction and reaches commit only
 * after every statement returned; the adding ones lock the year row first.
 */
#include "ObjectNVStore.h"

#include "Db.h"

#include <QStringList>

namespace impactobjects {

QList<ObjectNV> ofQuarter(QSqlDatabase db, int yearId, int quarter) {
    QList<ObjectNV> list;
    QSqlQuery q = selectSql(db,
                            QStringLiteral("select \"_ID_OBJECTNV\", ID_NV, NAMENV, ADDRESS from ObjectsNV "
                                           "where ID_Year = ? and Quarter = ? order by \"_ID_OBJECTNV\""),
                            {yearId, quarter});
    while (q.next())
        list << ObjectNV{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                         q.value(3).toString()};
    return list;
}

int add(QSqlDatabase db, int yearId, int quarter, const QString &name, const QString &address) {
    Transaction tx(db);
    lockParent(db, kYearParent, yearId);
    // The generator's next value becomes both the key and ID_NV, so a new object starts its own
    // group.
    const int key =
        selectValue(db, QStringLiteral("select GEN_ID(GEN_ID_OBJECTNV, 1) From RDB$DATABASE")).toInt();
    // NAME and ADDRESS are what a year's object is made of; NAMENV is what the quarter shows.
    execSql(db,
            QStringLiteral("insert into ObjectsNV (\"_ID_OBJECTNV\", NAMENV, ID_NV, ID_YEAR, QUARTER, NAME, "
                           "ADDRESS) values (?, ?, ?, ?, ?, ?, ?)"),
            {key, name, key, yearId, quarter, name, address});
    tx.commit();
    return key;
}

RowEdit row() {
    return RowEdit(QStringLiteral("OBJECTSNV"), QStringLiteral("_ID_OBJECTNV"),
                   QStringLiteral("Объект НВ удален другим пользователем."));
}

FieldValues fields(const QString &name, const QString &address) {
    // NAME and ADDRESS are what a year's object is made of; NAMENV is what the quarter shows.
    return {{QStringLiteral("NAMENV"), QStringLiteral("Наименование"), name},
            {QStringLiteral("NAME"), QStringLiteral("Наименование"), name},
            {QStringLiteral("ADDRESS"), QStringLiteral("Адрес"), address}};
}

void update(QSqlDatabase db, RowEdit &row, const QString &name, const QString &address) {
    Transaction tx(db);
    const QList<FieldChange> changes = row.save(db, fields(name, address));
    // When save reports no changes, no statement runs for the other quarters.
    if (changes.isEmpty()) return;
    QStringList sets;
    QVariantList values;
    for (const FieldChange &c : changes) {
        sets << quotedName(c.column) + QStringLiteral(" = ?");
        values << c.written;
    }
    // The placeholders after the SET list take the row's year, its ID_NV and its key, so every
    // other row of the group in that year gets the same values and the edited row itself is
    // skipped.
    values << row.value(QStringLiteral("ID_YEAR")) << row.value(QStringLiteral("ID_NV")) << row.key();
    execSql(db,
            QStringLiteral("update ObjectsNV set ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" where ID_Year = ? and ID_NV = ? and \"_ID_OBJECTNV\" <> ?"),
            values);
    tx.commit();
}

int rowsReferring(QSqlDatabase db, int key) {
    return selectValue(db, QStringLiteral("select count(*) from \"2TP_QUARTERS\" where ID_OBJECTNV = ?"),
                       {key})
        .toInt();
}

bool removeUnreferenced(QSqlDatabase db, int key) {
    Transaction tx(db);
    // The reference count is taken in the same transaction as the delete; when any row refers to
    // the object, it is kept and false is returned.
    if (rowsReferring(db, key) > 0) return false;
    execSql(db, QStringLiteral("delete from ObjectsNV where \"_ID_OBJECTNV\" = ?"), {key});
    tx.commit();
    return true;
}

int copyFromQuarter(QSqlDatabase db, int yearId, int fromQuarter, int toQuarter) {
    Transaction tx(db);
    lockParent(db, kYearParent, yearId);
    // The key comes from the table's trigger; every other column is carried as it is.
    const QString columns = QStringLiteral("NAMENV, ID_NV, ID_YEAR, NAME, ADDRESS, ISUSED, ISINACTIVE, "
                                           "ISSTORAGE, ISBURIAL, ISOWNSTORAGE, ISOWNBURIAL, ISOTHERSTORAGE, "
                                           "ISOTHERBURIAL, \"IMPORT\"");
    // Counting before and after gives the number inserted. Example: the target quarter has 5 rows
    // and the source has 8, of which 3 have an ID_NV not yet in the target; the count goes from 5
    // to 8, and 3 is returned.
    const int before =
        selectValue(db, QStringLiteral("select count(*) from ObjectsNV where ID_Year = ? and Quarter = ?"),
                    {yearId, toQuarter})
            .toInt();
    // Only source rows whose ID_NV has no row in the target quarter are copied, so repeating the
    // copy adds nothing; the placeholder in the select list is cast so that its type is known.
    execSql(db,
            QStringLiteral("insert into ObjectsNV (QUARTER, ") + columns +
                QStringLiteral(") select cast(? as integer), ") + columns +
                QStringLiteral(" from ObjectsNV s where s.ID_Year = ? and s.Quarter = ? and not exists "
                               "(select 1 from ObjectsNV t where t.ID_Year = s.ID_Year and t.Quarter = ? "
                               "and t.ID_NV = s.ID_NV)"),
            {toQuarter, yearId, fromQuarter, toQuarter});
    const int after =
        selectValue(db, QStringLiteral("select count(*) from ObjectsNV where ID_Year = ? and Quarter = ?"),
                    {yearId, toQuarter})
            .toInt();
    tx.commit();
    return after - before;
}

} // namespace impactobjects
