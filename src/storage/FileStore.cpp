/*
 * Records which version of each installed file is in place and which delivered ".new" files wait
 * to be swapped in. Versions go either to the FILES table, found by file name and path without
 * regard to case, or to an INI file in the program folder, as VersionBook's perFolder flag
 * chooses. Deliveries always go to the INI file, in the same section as that file's version.
 * replaceWithDelivered performs the swap on disk.
 */
#include "FileStore.h"

#include "Db.h"
#include "IniFile.h"
#include "UpdateRules.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <stdexcept>

namespace files {
namespace {
// The row's key and version. upper() of a bare parameter has no type the engine can infer: the
// parameters are cast to the columns' type.
QSqlQuery findRow(QSqlDatabase data, const QString &fileName, const QString &filePath) {
    // An empty path matches rows whose FILEPATH is null or ''; ordering by key makes the lowest
    // key the row read and updated when several match.
    QString where = QStringLiteral("upper(FILENAME) = upper(cast(? as varchar(255)))");
    QVariantList values{filledText(fileName)};
    if (filePath.isEmpty()) {
        where += QStringLiteral(" and ( (upper(FILEPATH) is null) OR (FILEPATH  = '') )");
    } else {
        where += QStringLiteral(" and upper(FILEPATH) = upper(cast(? as varchar(255)))");
        values << filePath;
    }
    return selectSql(data,
                     QStringLiteral("select \"_ID_FILE\", VERSION from FILES where ") + where +
                         QStringLiteral(" order by \"_ID_FILE\""),
                     values);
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
        // finish() releases the select's result before the update runs on the same connection.
        q.finish();
        execSql(data, QStringLiteral("update FILES set VERSION = ? where \"_ID_FILE\" = ?"), {version, key});
        return;
    }
    q.finish();
    execSql(data, QStringLiteral("insert into FILES (FILENAME, FILEPATH, VERSION) values (?, ?, ?)"),
            {fileName, filePath, version});
}

bool replaceWithDelivered(const QString &target) {
    const QString delivered = target + QStringLiteral(".new");
    const QString aside = target + QStringLiteral(".old");
    const bool existed = QFile::exists(target);
    // QFile::rename does not replace an existing file, so a leftover ".old" is removed first or
    // moving the target aside would fail.
    QFile::remove(aside);
    if (existed && !QFile::rename(target, aside)) return false;
    // Without an existing target the ".new" file is simply renamed into place.
    if (!QFile::rename(delivered, target)) {
        // The new file could not be moved in, for instance with no ".new" present, so the old one
        // is moved back under its name.
        if (existed) QFile::rename(aside, target);
        return false;
    }
    if (existed) QFile::remove(aside);
    return true;
}

namespace {
const QLatin1String kVersion("Version");
const QLatin1String kDelivered("Delivered");
const QLatin1String kFileName("FileName");
const QLatin1String kFilePath("FilePath");

// One section per file, named by its place below the program folder ("Docs/Guide.pdf").
QString sectionOf(const QString &fileName, const QString &filePath) {
    // Empty when relativeTarget gives no place; every caller then skips the INI file.
    return relativeTarget(filePath, fileName).value_or(QString());
}

void save(const IniFile &ini, const QString &path) {
    if (!ini.save(path))
        throw std::runtime_error(
            QStringLiteral("Не удалось записать файл %1").arg(QDir::toNativeSeparators(path)).toStdString());
}
} // namespace

VersionBook::VersionBook(QSqlDatabase data, QString programDir, bool perFolder)
    : m_data(std::move(data)), m_programDir(std::move(programDir)), m_perFolder(perFolder) {}

QString VersionBook::path() const {
    return QDir(m_programDir).filePath(QLatin1String(kVersionsFile));
}

std::optional<QString> VersionBook::recorded(const QString &fileName, const QString &filePath) const {
    if (!m_perFolder) return recordedVersion(m_data, fileName, filePath);
    const QString section = sectionOf(fileName, filePath);
    const QString version = IniFile::load(path()).value(section, kVersion);
    // A missing section and an empty Version read the same: nothing recorded.
    if (section.isEmpty() || version.isEmpty()) return std::nullopt;
    return version;
}

void VersionBook::record(const QString &fileName, const QString &filePath, const QString &version) {
    if (!m_perFolder) return recordVersion(m_data, fileName, filePath, version);
    const QString section = sectionOf(fileName, filePath);
    // A file with no place below the program folder is not recorded, without error; each write
    // loads, changes and saves the whole file.
    if (section.isEmpty()) return;
    IniFile ini = IniFile::load(path());
    ini.setValue(section, kVersion, version);
    save(ini, path());
}

void VersionBook::refresh(const QString &fileName, const QString &version) {
    if (!m_perFolder) {
        // In the database mode only an existing row with an empty path is updated; no row is
        // added.
        QSqlQuery q = findRow(m_data, fileName, {});
        if (!q.next()) return;
        const QVariant key = q.value(0);
        q.finish();
        execSql(m_data, QStringLiteral("update FILES set VERSION = ? where \"_ID_FILE\" = ?"),
                {version, key});
        return;
    }
    if (recorded(fileName, {})) record(fileName, {}, version);
}

void VersionBook::noteDelivered(const QString &fileName, const QString &filePath, const QString &version) {
    // Written to the INI file whatever perFolder says; name and path are stored so deliveries()
    // can list files without parsing section names.
    const QString section = sectionOf(fileName, filePath);
    if (section.isEmpty()) return;
    IniFile ini = IniFile::load(path());
    ini.setValue(section, kFileName, fileName);
    ini.setValue(section, kFilePath, filePath);
    ini.setValue(section, kDelivered, version);
    save(ini, path());
}

std::optional<VersionBook::Delivery> VersionBook::delivered(const QString &fileName,
                                                            const QString &filePath) const {
    const QString section = sectionOf(fileName, filePath);
    if (section.isEmpty()) return std::nullopt;
    const IniFile ini = IniFile::load(path());
    const QString version = ini.value(section, kDelivered);
    if (version.isEmpty()) return std::nullopt;
    return Delivery{fileName, filePath, version};
}

QList<VersionBook::Delivery> VersionBook::deliveries() const {
    const IniFile ini = IniFile::load(path());
    QList<Delivery> out;
    for (const QString &section : ini.sections()) {
        Delivery d{ini.value(section, kFileName), ini.value(section, kFilePath),
                   ini.value(section, kDelivered)};
        // Sections lacking a file name or a delivered version, such as forgotten deliveries or
        // version-only ones, are skipped.
        if (!d.version.isEmpty() && !d.fileName.isEmpty()) out << d;
    }
    return out;
}

void VersionBook::forgetDelivered(const QString &fileName, const QString &filePath) {
    // Delivered is cleared instead of removing the section, so a Version kept there stays; nothing
    // is written when no delivery was noted.
    if (!delivered(fileName, filePath)) return;
    IniFile ini = IniFile::load(path());
    ini.setValue(sectionOf(fileName, filePath), kDelivered, QString());
    save(ini, path());
}

} // namespace files
