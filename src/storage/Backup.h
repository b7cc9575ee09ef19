#pragma once
// Backups of the working database: made while the program works on it, checked before they get
// their final name, listed, thinned out, and put back in place of the working database.
//
// A backup is a copy of the database file made under the engine's backup lock (`alter database
// begin backup` freezes the file and sends changes to a delta file until `end backup` merges
// them), with the copy's header marked as an ordinary database again. It is itself a database
// file: it opens as one, and a restore by hand is a copy.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

namespace backup {

inline constexpr const char *kFolder = "Резервные копии"; // UTF-8, beside the program

QString folder(const QString &programDir);
// "2TP_DATA_yyyy-mm-dd_hh-nn-ss.FDB".
QString fileName(const QDateTime &made);
// "2TP_DATA_before-restore_yyyy-mm-dd_hh-nn-ss.FDB": the working database a restore replaced.
QString beforeRestoreName(const QDateTime &made);
// When a backup named by fileName() was made; invalid for any other name.
QDateTime madeAt(const QString &fileName);

struct Entry {
    QString path;
    QDateTime made;
    qint64 size = 0;
};
// The backups in `folder`, newest first (the before-restore copies and unfinished files are none).
QList<Entry> list(const QString &folder);

// Makes a backup of the working database `dataPath` into `folder` (created when missing), named
// by `made` (a later second when that name is taken), and returns its path. The copy is written
// under a temporary name, with the working database's permissions, and renamed only once it
// passes checkWholeCopy: a damaged register never becomes a backup. Throws DbError when the backup cannot be
// made or checked; nothing is left under a final name then. It waits for another backup or restore step of
// this process to end first. `cancel` stops the copy between blocks. Safe to run on any thread: it uses
// connections of its own. The caller holds the register's lock (RegisterLock) for the whole of
// it, as for removeLeftovers, prepareRestore and putInPlace: no other program's work meets it.
QString make(const QString &dataPath, const QString &folder, const QDateTime &made,
             const std::atomic<bool> *cancel = nullptr);
// True while make() or a restore step runs (or waits to run) on some thread of this process.
bool running();
// True when a backup in `folder` was made on `day`.
bool madeOn(const QString &folder, QDate day);
// Deletes what the retention rule no longer keeps; returns the deleted files' paths.
QStringList prune(const QString &folder, QDate today);
// What a run that was killed left behind: unfinished copies in `folder`, an unfinished restore
// beside `dataPath`, and the backup lock of the working database (which otherwise would send its
// changes to the delta file for good, and the file alone would not open) is ended, merging the
// delta back. Call before the program works on the database, with the register's lock held.
void removeLeftovers(const QString &folder, const QString &dataPath);

// Throws DbError unless `path` opens as a working database with every table and column of the
// working schema (src/storage/sql/data_schema.sql) at the version it records (an older one lacks
// what later upgrade steps add). A database of a newer program throws schema::newerMessage.
void checkWorkingDatabase(const QString &path);
// The check a file must pass before it becomes a backup or the working database: every page of it
// passes the engine's full validation, then checkWorkingDatabase. The file must be open nowhere.
void checkWholeCopy(const QString &path);
// The first half of a restore, while the working database is still open: copies `backupPath`
// beside `dataPath` under a temporary name, with the working database's permissions, and checks it
// with checkWholeCopy. Returns the copy's path. A damaged or foreign file throws DbError and leaves nothing
// behind.
QString prepareRestore(const QString &backupPath, const QString &dataPath);
// The second half, with the working database closed: keeps the current file as `keepAs` and puts
// `prepared` in its place in one rename, so the working database is at every moment either the
// old file or the restored one. Throws DbError (the old file stays in place) on failure.
void putInPlace(const QString &prepared, const QString &dataPath, const QString &keepAs);

// What the backup commands say when the databases are on a server.
QString servedMessage();

} // namespace backup
