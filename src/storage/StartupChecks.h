#pragma once
// What the program does to its databases when it starts: installing a reference database that
// an update left beside the program, recording versions in FILES, and checking that the tables
// it works with exist. Windows show the messages; these functions only report.
#include "FileStore.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace startup {

inline constexpr const char *kDataFile = "2TP_DATA.FDB";
inline constexpr const char *kServiceFile = "2TP_SERVICE.FDB";
inline constexpr const char *kManualFile = "Руководство по Valdor-2ТП (отходы).pdf";
// The name under which the executable is registered in FILES and in the update manifest.
inline constexpr const char *kExecutableFile = "valdor2tp";

QStringList requiredDataTables();
QStringList requiredServiceTables();
// The first required name that `reported` lacks (letter case ignored), or an empty string.
QString firstMissingTable(const QStringList &required, const QStringList &reported);
// The database's user tables missing from `required`; empty when the database has them all.
QString firstMissingTable(QSqlDatabase db, const QStringList &required);

// Why `path` did not open, for the details of the connection message: another running copy of the
// program holds the file, or the engine's own message.
QString openFailureCause(const QString &path, const QString &engineMessage);

enum class DeliveryResult { NothingDelivered, Installed, Rejected };
// Installs "2TP_SERVICE.FDB.new" from `dir` if present. It is installed only when it opens as
// a database with every required table; otherwise it is renamed "2TP_SERVICE.FDB.new.damaged"
// and the current reference database stays. An installed delivery gets the version from
// updates.ini ([2TP_Service] Version) in its FILES row. `data` is the open working database.
// Only a program with its own databases installs one: on a server the administrator keeps them.
DeliveryResult installDeliveredFiles(const QString &dir, QSqlDatabase data);
// Puts in place every other file the update left as ".new" for the next start (the manual,
// for one), replacing the file there, and records its version in `book` once it is in place.
// A file that cannot be replaced now stays delivered; the next start tries again. A manual left
// as ".new" without a note takes its place only while there is none.
void installDeliveredProgramFiles(const QString &dir, files::VersionBook &book);

// Reads (or on first start records "6.0.0.0") the working database's version in FILES and
// notes it in settings.ini when that file exists. Returns the version.
QString recordWorkingVersion(QSqlDatabase data, const QString &dir);
// Stores `version` as the executable's recorded version, when it has a record.
void recordProgramVersion(files::VersionBook &book, const QString &version);
// Reads SPR_VERSION of the reference database and stores it in the FILES row of
// 2TP_SERVICE.FDB, when there is one. Returns the version read.
QString recordReferenceVersion(QSqlDatabase data, QSqlDatabase service);
// SPR_VERSION of the first SERVICE_TABLE row, as text.
QString referenceVersion(QSqlDatabase service);

} // namespace startup
