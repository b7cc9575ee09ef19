#include "Backup.h"

#include "BackupRetention.h"
#include "Db.h"
#include "DbBuild.h"
#include "SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace backup {

namespace {

const QLatin1String kPart(".part");
const QLatin1String kExtension(".FDB");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

std::mutex exclusive;
std::atomic<int> users{0};

// One backup or restore at a time in this process: the backup lock is the database's, not ours.
// A second one waits for the first, which ends within moments.
class BusyGuard {
public:
    BusyGuard() : m_lock((++users, exclusive)) {}
    ~BusyGuard() { --users; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    std::lock_guard<std::mutex> m_lock;
};

// The engine's header page, as far as a copy made under the backup lock needs it: page type 1 at
// the start, the page size at 16, the on-disk structure version at 18 (12 for Firebird 3, with
// the Firebird flag 0x8000) and the flags at 42, whose bits 0x0C00 hold the backup lock's state.
constexpr int kHeaderBytes = 44;
constexpr quint16 kBackupStateMask = 0x0C00;

bool headerLooksRight(const QByteArray &header) {
    if (header.size() < kHeaderBytes || header[0] != 1) return false;
    quint16 pageSize = 0, ods = 0;
    std::memcpy(&pageSize, header.constData() + 16, 2);
    std::memcpy(&ods, header.constData() + 18, 2);
    return (pageSize == 4096 || pageSize == 8192 || pageSize == 16384 || pageSize == 32768) &&
           (ods & 0x7FFF) == 12;
}

// A copy made under the backup lock still says it is locked (and would look for a delta file):
// the lock's bits are cleared, as after any copy of a locked database.
void markUnlocked(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        throw DbError(QStringLiteral("Не удалось открыть копию базы данных: ") + f.errorString());
    QByteArray header = f.read(kHeaderBytes);
    if (!headerLooksRight(header))
        throw DbError(QStringLiteral("Копия базы данных не похожа на базу данных Firebird 3."));
    quint16 flags = 0;
    std::memcpy(&flags, header.constData() + 42, 2);
    flags &= quint16(~kBackupStateMask);
    if (!f.seek(42) || f.write(reinterpret_cast<const char *>(&flags), 2) != 2 || !f.flush())
        throw DbError(QStringLiteral("Не удалось записать копию базы данных: ") + f.errorString());
}

// The working database's permissions, for the files made from it or put in its place.
QFileDevice::Permissions permissionsOf(const QString &dataPath) {
    const QFileDevice::Permissions p = QFileInfo(dataPath).permissions();
    return p ? p : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

// True when the file's header says it is under the backup lock (or merging its delta).
bool headerSaysLocked(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = f.read(kHeaderBytes);
    if (!headerLooksRight(header)) return false;
    quint16 flags = 0;
    std::memcpy(&flags, header.constData() + 42, 2);
    return (flags & kBackupStateMask) != 0;
}

void syncToDisk(QFile &f) {
#ifdef Q_OS_UNIX
    ::fsync(f.handle());
#else
    Q_UNUSED(f);
#endif
}

// Copies `from` to `to` (replaced) block by block; false with *error on failure or cancel.
// The copy gets `permissions` before any byte is in it: a backup or a restored register is readable
// by no one the working database was not.
bool copyFile(const QString &from, const QString &to, QFileDevice::Permissions permissions,
              const std::atomic<bool> *cancel, QString *error) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QDir::toNativeSeparators(from) + QStringLiteral(": ") + in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !out.setPermissions(permissions)) {
        *error = QDir::toNativeSeparators(to) + QStringLiteral(": ") + out.errorString();
        return false;
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (cancel && *cancel) {
            *error = QStringLiteral("Создание резервной копии прервано.");
            return false;
        }
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) {
            *error = QDir::toNativeSeparators(from) + QStringLiteral(": ") + in.errorString();
            return false;
        }
        if (n == 0) break;
        if (out.write(block.constData(), n) != n) {
            *error = QDir::toNativeSeparators(to) + QStringLiteral(": ") + out.errorString();
            return false;
        }
    }
    if (!out.flush()) {
        *error = QDir::toNativeSeparators(to) + QStringLiteral(": ") + out.errorString();
        return false;
    }
    syncToDisk(out);
    return true;
}

// "таблицы X" or "столбца X.Y" for the first of `tables` and their columns `db` lacks, empty when
// it has them all. Tables and columns of its own beyond those do no harm.
QString firstMissingColumn(QSqlDatabase db, const QList<SchemaTable> &tables) {
    QSet<QString> present;
    QSqlQuery q =
        selectSql(db, QStringLiteral("select rdb$relation_name, rdb$field_name from rdb$relation_fields "
                                     "where coalesce(rdb$system_flag, 0) = 0"));
    while (q.next()) {
        const QString table = q.value(0).toString().trimmed();
        present << table << table + QLatin1Char('.') + q.value(1).toString().trimmed();
    }
    for (const SchemaTable &table : tables) {
        if (!present.contains(table.name)) return QStringLiteral("таблицы ") + table.name;
        for (const QString &column : table.columns)
            if (!present.contains(table.name + QLatin1Char('.') + column))
                return QStringLiteral("столбца ") + table.name + QLatin1Char('.') + column;
    }
    return {};
}

const QString kNotWorking =
    QStringLiteral("Файл не является копией рабочей базы данных Valdor 2-ТП (отходы) или поврежден.");

} // namespace

QString folder(const QString &programDir) {
    return QDir(programDir).filePath(QString::fromUtf8(kFolder));
}

QString fileName(const QDateTime &made) {
    return QStringLiteral("2TP_DATA_") + made.toString(kDateTimeFormat) + kExtension;
}

QString beforeRestoreName(const QDateTime &made) {
    return QStringLiteral("2TP_DATA_before-restore_") + made.toString(kDateTimeFormat) + kExtension;
}

QDateTime madeAt(const QString &name) {
    static const QRegularExpression pattern(
        QStringLiteral("^2TP_DATA_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})\\.FDB$"));
    const QRegularExpressionMatch m = pattern.match(name);
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), kDateTimeFormat) : QDateTime();
}

QList<Entry> list(const QString &folder) {
    QList<Entry> entries;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        const QDateTime made = madeAt(info.fileName());
        if (made.isValid()) entries.append({info.absoluteFilePath(), made, info.size()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.made > b.made; });
    return entries;
}

bool running() {
    return users > 0;
}

bool madeOn(const QString &folder, QDate day) {
    for (const Entry &e : list(folder))
        if (e.made.date() == day) return true;
    return false;
}

QStringList prune(const QString &folder, QDate today) {
    const QList<Entry> entries = list(folder);
    QList<QDateTime> made;
    for (const Entry &e : entries)
        made.append(e.made);
    QStringList deleted;
    for (int i : backupsToDelete(made, today))
        if (QFile::remove(entries[i].path)) deleted.append(entries[i].path);
    return deleted;
}

void removeLeftovers(const QString &folder, const QString &dataPath) {
    // Never while a backup of this process holds the lock: ending it would end that one's.
    const BusyGuard guard;
    // Only names this program gives: a folder chosen by the user may hold other unfinished files.
    for (const QFileInfo &info :
         QDir(folder).entryInfoList({QStringLiteral("2TP_DATA_*") + kExtension + kPart}, QDir::Files))
        QFile::remove(info.absoluteFilePath());
    QFile::remove(dataPath + QStringLiteral(".restore") + kPart);
    // Under the lock the file alone is no whole database: its changes since are in the delta file.
    // Ending the lock merges them back. A file held by another program does not attach here.
    if (!headerSaysLocked(dataPath)) return;
    DirectAttachment db(dataPath);
    if (db.attached()) db.run("ALTER DATABASE END BACKUP");
}

void checkWorkingDatabase(const QString &path) {
    const QString name = QStringLiteral("backup-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    QString missing;
    int version = 0;
    const bool opened = openFirebird(name, path, &error);
    if (opened) {
        try {
            // An older database lacks only what later steps add: the next start upgrades it.
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            version = schema::versionOf(db);
            if (version <= schema::currentVersion())
                missing = firstMissingColumn(db, schema::tablesOf(version));
        } catch (const DbError &e) {
            error = e.message();
        }
    }
    closeFirebird(name);
    if (version > schema::currentVersion()) throw DbError(schema::newerMessage(path, version));
    if (!opened || !error.isEmpty())
        throw DbError(kNotWorking, QDir::toNativeSeparators(path) + QStringLiteral("\n") + error);
    if (!missing.isEmpty())
        throw DbError(kNotWorking, QDir::toNativeSeparators(path) + QStringLiteral("\nНет ") + missing);
}

void checkWholeCopy(const QString &path) {
    if (const QString faults = validateDatabaseFile(path); !faults.isEmpty())
        throw DbError(kNotWorking, QDir::toNativeSeparators(path) +
                                       QStringLiteral("\nПроверка страниц базы данных: ") + faults);
    checkWorkingDatabase(path);
}

QString make(const QString &dataPath, const QString &folder, const QDateTime &made,
             const std::atomic<bool> *cancel) {
    const BusyGuard guard;
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Не удалось создать папку резервных копий ") +
                      QDir::toNativeSeparators(folder));
    QDateTime when = made;
    while (QFile::exists(QDir(folder).filePath(fileName(when))))
        when = when.addSecs(1);
    const QString target = QDir(folder).filePath(fileName(when));
    const QString part = target + kPart;
    const auto failed = [&](const QString &message, const QString &details = {}) {
        QFile::remove(part);
        return DbError(QStringLiteral("Не удалось создать резервную копию базы данных. ") + message, details);
    };

    {
        DirectAttachment db(dataPath);
        if (!db.attached()) throw failed(QStringLiteral("Рабочая база данных не открывается."), db.error());
        if (!db.run("ALTER DATABASE BEGIN BACKUP"))
            throw failed(QStringLiteral("База данных не перешла в режим копирования."), db.error());
        QString error;
        const bool copied = copyFile(dataPath, part, permissionsOf(dataPath), cancel, &error);
        // The lock ends whatever happened to the copy: until then every change goes to the delta.
        const bool unlocked = db.run("ALTER DATABASE END BACKUP");
        if (!copied) throw failed(error);
        if (!unlocked)
            throw failed(QStringLiteral("База данных не вышла из режима копирования."), db.error());
    }
    try {
        markUnlocked(part);
        checkWholeCopy(part);
    } catch (const DbError &e) {
        throw failed(QStringLiteral("Копия не прошла проверку."),
                     e.message() + QStringLiteral("\n") + e.statement());
    }
    if (!QFile::rename(part, target)) throw failed(QStringLiteral("Не удалось переименовать копию."), target);
    return target;
}

QString prepareRestore(const QString &backupPath, const QString &dataPath) {
    const BusyGuard guard;
    const QString part = dataPath + QStringLiteral(".restore") + kPart;
    QString error;
    // The restored register is readable by whoever could read the one it replaces, no one else.
    if (!copyFile(backupPath, part, permissionsOf(dataPath), nullptr, &error)) {
        QFile::remove(part);
        throw DbError(QStringLiteral("Не удалось прочитать резервную копию."), error);
    }
    try {
        // A copy of a file under the backup lock (made by hand) holds the content from the lock's
        // start; without the mark it would look for a delta file it does not have.
        try {
            markUnlocked(part);
        } catch (const DbError &) {
            throw DbError(kNotWorking, QDir::toNativeSeparators(backupPath));
        }
        checkWholeCopy(part);
    } catch (const DbError &e) {
        QFile::remove(part);
        // The user knows the file chosen, not the copy of it that was checked.
        const auto chosen = [&](QString text) {
            return text.replace(QDir::toNativeSeparators(part), QDir::toNativeSeparators(backupPath));
        };
        throw DbError(chosen(e.message()), chosen(e.statement()));
    }
    return part;
}

void putInPlace(const QString &prepared, const QString &dataPath, const QString &keepAs) {
    const BusyGuard guard;
    QDir().mkpath(QFileInfo(keepAs).absolutePath());
    if (QFileInfo(dataPath).isFile()) {
        bool kept = false;
#ifdef Q_OS_UNIX
        // A second name for the same file: instant, and the old content stays untouched.
        kept = ::link(QFile::encodeName(dataPath).constData(), QFile::encodeName(keepAs).constData()) == 0;
#endif
        if (!kept) {
            QString error;
            const QString part = keepAs + kPart;
            kept = copyFile(dataPath, part, permissionsOf(dataPath), nullptr, &error) &&
                   QFile::rename(part, keepAs);
            if (!kept) {
                QFile::remove(part);
                throw DbError(
                    QStringLiteral("Не удалось сохранить текущую базу данных перед восстановлением."),
                    QDir::toNativeSeparators(keepAs) + QStringLiteral("\n") + error);
            }
        }
    }
    // rename() replaces the target in one step, so no moment is left without a working database.
    if (std::rename(QFile::encodeName(prepared).constData(), QFile::encodeName(dataPath).constData()) != 0)
        throw DbError(QStringLiteral("Не удалось заменить рабочую базу данных восстановленной."),
                      QDir::toNativeSeparators(dataPath) + QStringLiteral("\n") +
                          QString::fromLocal8Bit(std::strerror(errno)));
}

QString servedMessage() {
    return QStringLiteral(
        "Базы данных находятся на сервере Firebird. Резервные копии баз данных на сервере создает и "
        "восстанавливает администратор сервера (программой gbak); программа их не создает.");
}

} // namespace backup
