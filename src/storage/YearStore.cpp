#include "YearStore.h"

#include "Db.h"
#include "Fields.h"
#include "Requisites.h"
#include "SqlText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace years {

namespace {
QString text(const QSqlQuery &q, const char *field) {
    const QVariant v = q.value(QLatin1String(field));
    return v.isNull() ? QString() : v.toString();
}
} // namespace

bool exists(QSqlDatabase db, int orgId, int year) {
    return selectValue(db, QStringLiteral("SELECT COUNT(\"YEAR\") AS ExistOrgYear FROM Years WHERE ID_Org=") +
                               QString::number(orgId) + QStringLiteral(" AND \"YEAR\"=") +
                               QString::number(year))
               .toInt() != 0;
}

int add(QSqlDatabase db, int orgId, int year, bool copyFromOrg, int objectKey) {
    const QString org = QString::number(orgId);
    const QString yearText = QString::number(year);
    Transaction tx(db);
    lockParent(db, kOrganizationParent, orgId);
    execSql(db, QStringLiteral("insert into Years (\"ID_ORG\", \"YEAR\") values(") + org +
                    QStringLiteral(",") + yearText + QStringLiteral(")"));
    QSqlQuery o = selectSql(db, QStringLiteral("SELECT * FROM Organizations WHERE \"_ID_ORG\"=") + org);
    const bool orgFound = o.next();
    if (copyFromOrg && orgFound) {
        execSql(
            db,
            QStringLiteral("UPDATE Years set OKPO=?, OKVED=?, OKONH=?, OKATO=?, OKOGU=?, OKOPF=?, OKFS=?, "
                           "Director=?, Address=?, PhoneNumber=?, OKTMO=?, ADDJ_INDEX=?, ADDJ_STREET=? "
                           "WHERE \"ID_ORG\"=") +
                org + QStringLiteral(" AND \"YEAR\"=") + yearText,
            {text(o, "OKPO"), text(o, "OKVED"), text(o, "OKONH"), text(o, "OKATO"), text(o, "OKOGU"),
             text(o, "OKOPF"), text(o, "OKFS"), text(o, "DIRECTOR"), text(o, "ADDRESS"),
             text(o, "PHONENUMBER"), text(o, "OKTMO"), o.value(QStringLiteral("ADDJ_INDEX")),
             text(o, "ADDJ_STREET")});
    }
    const QString shortName = orgFound ? text(o, "SNAME") : QString();
    o.finish();
    QSqlQuery y = selectSql(db, QStringLiteral("select * from Years where \"ID_ORG\"= ") + org +
                                    QStringLiteral(" and \"YEAR\"=") + yearText);
    if (!y.next()) throw DbError(QStringLiteral("Добавленный год не найден"));
    const int yearId = y.value(QStringLiteral("_ID_YEAR")).toInt();
    const QString address = objectAddress(text(y, "ADDJ_INDEX"), text(y, "ADDRESS"), text(y, "ADDJ_STREET"));
    const QString okato = text(y, "OKATO");
    const QString oktmo = text(y, "OKTMO");
    y.finish();
    execSql(db,
            QStringLiteral("insert into \"OBJECTS\" \n(\"_ID_OBJECT\", \"ID_YEAR\", \"NAME\", \"ADDRESS\", "
                           "\"OKATO\", \"OKTMO\") \n VALUES (") +
                QString::number(objectKey) + QStringLiteral(", ") + QString::number(yearId) +
                QStringLiteral(", ") + QuoteSqlText(shortName) + QStringLiteral(", ") +
                QuoteSqlText(address) + QStringLiteral(", ") + QuoteSqlText(okato) + QStringLiteral(", ") +
                QuoteSqlText(oktmo) + QStringLiteral(")"));
    tx.commit();
    return yearId;
}

void remove(QSqlDatabase db, int yearId) {
    const QString id = QString::number(yearId);
    Transaction tx(db);
    // Rows another workstation adds to the year now wait for this deletion and are then refused.
    lockParent(db, kYearParent, yearId);
    execSql(db, QStringLiteral("Delete from \"2TP\" Where ID_Year=") + id);
    execSql(db, QStringLiteral("Delete from \"2TP_QUARTERS\" Where ID_Year=") + id);
    execSql(db, QStringLiteral("Delete from \"OBJECTSNV\" Where ID_Year=") + id);
    execSql(db, QStringLiteral("Delete from \"OBJECTS\" Where ID_Year=") + id);
    execSql(db, QStringLiteral("Delete from Years Where \"_ID_YEAR\"=") + id);
    tx.commit();
}

} // namespace years

namespace years {
RowEdit row() {
    return RowEdit(QStringLiteral("YEARS"), yearfields::Id, QString::fromUtf8(kYearParent.goneMessage));
}
} // namespace years

namespace years {
void clearTable(QSqlDatabase db, int yearId) {
    execSql(db, QStringLiteral("DELETE FROM \"2TP\" WHERE ID_Year=") + QString::number(yearId));
}
} // namespace years

namespace years {
bool listsWaste(QSqlDatabase db, int yearId, int objectId, const QString &code) {
    const QString statement =
        QStringLiteral("select * From \"2TP\"\nwhere ID_Year=") + QString::number(yearId) +
        QStringLiteral("\n and FKKO=") + QuoteSqlText(code) +
        (objectId != 0 ? QStringLiteral("\n and ID_OBJECT = ") + QString::number(objectId) : QString());
    return selectSql(db, statement).next();
}
} // namespace years
