#include "TerritoryStore.h"

#include "Db.h"

namespace territories {

QString nameOfOkato(QSqlDatabase reference, const QString &code) {
    return selectValue(reference,
                       QStringLiteral("select first 1 OKATO_NAME from OKTMO where OKATO_CODE = ? "
                                      "order by OKATO_NAME"),
                       {code})
        .toString();
}

QString nameOfOktmo(QSqlDatabase reference, const QString &code) {
    return selectValue(reference,
                       QStringLiteral("select first 1 OKATO_NAME from OKTMO where OKTMO_CODE = ? "
                                      "order by OKATO_NAME"),
                       {code})
        .toString();
}

} // namespace territories
