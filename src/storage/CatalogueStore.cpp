/*
 * Reads the reference database's waste catalogue table. One pair of functions points a MemTable at
 * a select of every row and tells whether a table is already open on exactly that select. The
 * other pair queries the database directly: a forward-only search filtered with "containing" on
 * code and name, and a lookup of one entry by exact code. Both strip blanks from the typed code
 * before binding it.
 */
#include "CatalogueStore.h"

#include "BalanceRules.h"
#include "ClassifierCodes.h"
#include "Databases.h"
#include "Db.h"
#include "MemTable.h"

#include <QSqlError>

namespace catalogue {

namespace {
QString allStatement() {
    return QStringLiteral("select * from ") + Databases::catalogueTableName();
}
} // namespace

void selectAll(MemTable &list) {
    list.setSelectSql(allStatement());
}

// The select text must match exactly, so a list opened on any other statement (a filtered one,
// say) counts as not open over the whole catalogue.
bool allOpen(const MemTable &list) {
    return list.isOpen() && list.selectSql() == allStatement();
}

QSqlQuery search(QSqlDatabase reference, const QString &code, const QString &name) {
    const QString statement =
        allStatement() + QStringLiteral(" where FKKO containing ? and Name containing ?");
    QSqlQuery q(reference);
    q.setForwardOnly(true);
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    // Codes are stored without blanks; a code typed or pasted as papers print it has them.
    q.addBindValue(filledText(withoutBlanks(code)));
    q.addBindValue(filledText(name));
    if (!q.exec()) throw DbError(q.lastError().text(), statement);
    return q;
}

std::optional<WasteChoice> find(QSqlDatabase reference, const QString &code) {
    const QString compact = withoutBlanks(code);
    // A code that is empty or all blanks returns none without querying.
    if (compact.isEmpty()) return std::nullopt;
    QSqlQuery q = selectSql(reference,
                            QStringLiteral("select first 1 NAME, FKKO from ") +
                                Databases::catalogueTableName() + QStringLiteral(" where FKKO = ?"),
                            {compact});
    // With "first 1", a code stored on several rows yields whichever row the engine returns first.
    if (!q.next()) return std::nullopt;
    const QString found = q.value(1).toString();
    // The class is derived from the stored code, not read from the table.
    return WasteChoice{q.value(0).toString(), found, balance::classFromCode(found)};
}

} // namespace catalogue
