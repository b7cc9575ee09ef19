/*
 * Looks up territory names in the reference OKTMO table by either code column, and sets or
 * recognises the statement a MemTable uses to read the whole list.
 */
#include "TerritoryStore.h"

#include "Db.h"
#include "MemTable.h"

namespace territories {

namespace {
// The first name the list gives a code in one of its two code columns.
QString nameBy(QSqlDatabase reference, QLatin1String codeColumn, const QString &code) {
    // The column name goes into the statement text and the code is bound as a parameter; "first 1"
    // with the name order yields one row.
    return selectValue(reference,
                       QStringLiteral("select first 1 OKATO_NAME from OKTMO where %1 = ? order by OKATO_NAME")
                           .arg(codeColumn),
                       {code})
        .toString();
}

QString allStatement() {
    return QStringLiteral("select OKATO_NAME, OKATO_CODE, OKTMO_CODE  from OKTMO order by OKATO_CODE");
}
} // namespace

QString nameOfOkato(QSqlDatabase reference, const QString &code) {
    return nameBy(reference, QLatin1String("OKATO_CODE"), code);
}

QString nameOfOktmo(QSqlDatabase reference, const QString &code) {
    return nameBy(reference, QLatin1String("OKTMO_CODE"), code);
}

void selectAll(MemTable &list) {
    list.setSelectSql(allStatement());
}

bool allOpen(const MemTable &list) {
    // Compares statement text, so selectAll and allOpen must both build it from allStatement.
    return list.isOpen() && list.selectSql() == allStatement();
}

} // namespace territories
