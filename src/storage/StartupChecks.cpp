#include "StartupChecks.h"

#include "Db.h"
#include "IniFile.h"
#include "UpdateRules.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <stdexcept>

namespace startup {

QStringList requiredDataTables() {
    return {QStringLiteral("2tp"), QStringLiteral("2tp_Quarters"), QStringLiteral("ObjectsNV"),
            QStringLiteral("Organizations"), QStringLiteral("Years")};
}

QStringList requiredServiceTables() {
    return {QStringLiteral("DangerGroup"),  QStringLiteral("DirGarbage"),   QStringLiteral("FKKO_2014"),
            QStringLiteral("FKKO_DELETED"), QStringLiteral("FKKO_CHANGED"), QStringLiteral("Garbage"),
            QStringLiteral("OKATO"),        QStringLiteral("OKTMO"),        QStringLiteral("OKOGU")};
}

QString firstMissingTable(const QStringList &required, const QStringList &reported) {
    for (const QString &name : required)
        if (!reported.contains(name, Qt::CaseInsensitive)) return name;
    return {};
}

QString firstMissingTable(QSqlDatabase db, const QStringList &required) {
    return firstMissingTable(required, db.tables(QSql::Tables));
}

namespace {
void storeFilesVersion(QSqlDatabase data, const QString &fileName, const QString &version) {
    // Only an existing row is updated; a missing one is not created. upper() of a bare parameter
    // has no type the engine can infer: it is cast to the column's type.
    QSqlQuery q = selectSql(
        data,
        QStringLiteral(
            "select \"_ID_FILE\" from FILES where upper(FILENAME) = upper(cast(? as varchar(255)))"),
        {fileName});
    QVariantList keys;
    while (q.next())
        keys << q.value(0);
    if (keys.isEmpty()) return;
    execSql(data, QStringLiteral("update FILES set VERSION = ? where \"_ID_FILE\" = ?"),
            {version, keys.first()});
}

bool isUsableReferenceDatabase(const QString &path) {
    const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = openFirebird(name, path);
    if (ok)
        ok = firstMissingTable(QSqlDatabase::database(name, false), requiredServiceTables()).isEmpty() &&
             firstMissingTable(QStringList{QStringLiteral("SERVICE_TABLE")},
                               QSqlDatabase::database(name, false).tables(QSql::Tables))
                 .isEmpty();
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

QString openFailureCause(const QString &path, const QString &engineMessage) {
    QString cause = QDir::toNativeSeparators(path) + QStringLiteral("\n");
    if (databaseHeldElsewhere(path))
        cause +=
            QStringLiteral("Файл базы данных открыт другой запущенной программой, вероятно, другой копией "
                           "Valdor 2-ТП (отходы). Базу данных может открыть только одна программа: "
                           "закройте другую копию и запустите программу снова.\n\n");
    return cause + engineMessage;
}

DeliveryResult installDeliveredFiles(const QString &dir, QSqlDatabase data) {
    const QDir d(dir);
    DeliveryResult result = DeliveryResult::NothingDelivered;
    const QString delivered = d.filePath(QLatin1String(kServiceFile) + QStringLiteral(".new"));
    if (QFile::exists(delivered)) {
        files::VersionBook book(data, dir, false);
        const std::optional<files::VersionBook::Delivery> note =
            book.delivered(QLatin1String(kServiceFile), {});
        try {
            book.forgetDelivered(QLatin1String(kServiceFile), {});
        } catch (const std::exception &) {
            // A stale note only lets the next update fetch the database once more.
        }
        if (!isUsableReferenceDatabase(delivered)) {
            // A partial download or a damaged file: keep it for inspection, never install it.
            const QString aside = delivered + QStringLiteral(".damaged");
            QFile::remove(aside);
            QFile::rename(delivered, aside);
            result = DeliveryResult::Rejected;
        } else {
            const QString version =
                IniFile::load(d.filePath(QStringLiteral("updates.ini")), IniFile::Encoding::Cp1251)
                    .value(QStringLiteral("2TP_Service"), QStringLiteral("Version"))
                    .trimmed();
            const QString current = d.filePath(QLatin1String(kServiceFile));
            const QString old = current + QStringLiteral(".OLD");
            QFile::remove(old);
            QFile::rename(current, old);
            if (QFile::rename(delivered, current)) {
                // Delivered by this program: its version is recorded now that it is in place.
                if (note) book.record(QLatin1String(kServiceFile), {}, note->version);
                storeFilesVersion(data, QLatin1String(kServiceFile), version);
                result = DeliveryResult::Installed;
            } else if (!QFile::exists(current)) {
                QFile::rename(old, current); // never leave the program without a reference database
            }
        }
    }
    return result;
}

void installDeliveredProgramFiles(const QString &dir, files::VersionBook &book) {
    const QDir d(dir);
    for (const files::VersionBook::Delivery &f : book.deliveries()) {
        const std::optional<QString> place = relativeTarget(f.filePath, f.fileName);
        // The reference database has its own check above; a damaged record names nothing.
        if (!place || isProtectedTarget(*place) ||
            place->compare(QLatin1String(kServiceFile), Qt::CaseInsensitive) == 0)
            continue;
        const QString target = d.filePath(*place);
        if (!QFile::exists(target + QStringLiteral(".new"))) continue; // a later update fetches it again
        // A file still in use stays as it is; the next start tries again.
        if (!files::replaceWithDelivered(target)) continue;
        try {
            book.record(f.fileName, f.filePath, f.version);
            book.forgetDelivered(f.fileName, f.filePath);
        } catch (const std::exception &) {
            // The file is in place; without its version the next update merely fetches it again.
        }
    }
    // A manual delivered without a note (by an older program) is put in place while none is there.
    const QString manual = d.filePath(QString::fromUtf8(kManualFile));
    if (QFile::exists(manual + QStringLiteral(".new")) && !QFile::exists(manual))
        QFile::rename(manual + QStringLiteral(".new"), manual);
}

QString recordWorkingVersion(QSqlDatabase data, const QString &dir) {
    QString version;
    const QVariant v =
        selectValue(data, QStringLiteral("select version from files where filename = '2TP_DATA.FDB'"));
    if (v.isValid()) {
        version = v.toString();
    } else {
        execSql(data,
                QStringLiteral("insert into files (filename, version) values ('2TP_DATA.FDB', '6.0.0.0')"));
        version = QStringLiteral("6.0.0.0");
    }
    const QString settings = QDir(dir).filePath(QStringLiteral("settings.ini"));
    if (QFile::exists(settings)) {
        IniFile ini = IniFile::load(settings);
        ini.setValue(QStringLiteral("LastExecution"), QStringLiteral("Version"), version);
        ini.save(settings);
    }
    return version;
}

void recordProgramVersion(files::VersionBook &book, const QString &version) {
    book.refresh(QLatin1String(kExecutableFile), version);
}

QString referenceVersion(QSqlDatabase service) {
    const QVariant v = selectValue(service, QStringLiteral("select * from SERVICE_TABLE"));
    return v.isValid() ? v.toString() : QString();
}

QString recordReferenceVersion(QSqlDatabase data, QSqlDatabase service) {
    const QString version = referenceVersion(service);
    storeFilesVersion(data, QLatin1String(kServiceFile), version);
    return version;
}

} // namespace startup
