#include "FileStore.h"

#include "Db.h"
#include "SqlText.h"

#include <QSqlQuery>

namespace files {
namespace {
// The row's key and version; the names go in as quoted literals because upper() of a bare
// parameter has no type the engine can infer.
QSqlQuery findRow(QSqlDatabase data, const QString &fileName, const QString &filePath) {
    QString where = QStringLiteral("upper(FILENAME) = upper(") + QuoteSqlText(fileName) + QStringLiteral(")");
    if (filePath.isEmpty())
        where += QStringLiteral(" and ( (upper(FILEPATH) is null) OR (FILEPATH  = '') )");
    else
        where +=
            QStringLiteral(" and upper(FILEPATH) = upper(") + QuoteSqlText(filePath) + QStringLiteral(")");
    return selectSql(data, QStringLiteral("select \"_ID_FILE\", VERSION from FILES where ") + where +
                               QStringLiteral(" order by \"_ID_FILE\""));
}
} // namespace

std::optional<QString> recordedVersion(QSqlDatabase data, const QString &fileName, const QString &filePath) {
    QSqlQuery q = findRow(data, fileName, filePath);
    if (!q.next()) return std::nullopt;
    return q.value(1).toString();
}

void recordVersion(QSqlDatabase data, const QString &fileName, const QString &filePath,
                   const QString &version) {
    QSqlQuery q = findRow(data, fileName, filePath);
    if (q.next()) {
        const QVariant key = q.value(0);
        q.finish();
        execSql(data, QStringLiteral("update FILES set VERSION = ? where \"_ID_FILE\" = ?"), {version, key});
        return;
    }
    q.finish();
    execSql(data, QStringLiteral("insert into FILES (FILENAME, FILEPATH, VERSION) values (?, ?, ?)"),
            {fileName, filePath, version});
}

} // namespace files
