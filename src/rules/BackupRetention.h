#pragma once
// Which backups of the working database are kept: every backup of the last days that have one
// (a backup made before a change must not push out the morning's), and the newest of each of the
// last months. Everything else may be deleted.
#include <QDate>
#include <QDateTime>
#include <QList>

namespace backup {

inline constexpr int kKeptDays = 10;
inline constexpr int kKeptMonths = 12;

// Indexes into `made` (the times the backups were made, in any order) of the backups to delete.
// Kept: every backup of the kKeptDays most recent days that have backups, and the newest backup of
// each of the kKeptMonths calendar months up to `today`'s. A backup dated after today (a clock
// set back) is kept: it is nobody's to judge.
QList<int> backupsToDelete(const QList<QDateTime> &made, QDate today);

} // namespace backup
