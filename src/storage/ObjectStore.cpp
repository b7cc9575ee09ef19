#include "ObjectStore.h"

#include "Db.h"
#include "Fields.h"

namespace objects {

QList<ObjectRow> ofYear(QSqlDatabase db, int yearId) {
    QSqlQuery q = selectSql(db, QStringLiteral("select * from OBJECTS where \"ID_YEAR\" = ") +
                                    QString::number(yearId) + QStringLiteral(" ORDER BY \"_ID_OBJECT\""));
    QList<ObjectRow> rows;
    while (q.next())
        rows.append(
            {q.value(QStringLiteral("_ID_OBJECT")).toInt(), q.value(QStringLiteral("NAME")).toString()});
    return rows;
}

} // namespace objects
