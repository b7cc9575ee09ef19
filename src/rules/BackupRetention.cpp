/*
 * Decides which backups to delete by walking their times newest first and keeping those of the
 * most recent distinct backup days and the first (newest) one met in each recent month. Everything
 * not kept is returned in index order.
 */
#include "BackupRetention.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace backup {

QList<int> backupsToDelete(const QList<QDateTime> &made, QDate today) {
    QList<int> order(made.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Newest first; the same time keeps the given order, so the result does not depend on chance.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return made[a] > made[b]; });

    // The first day of the oldest kept month: kKeptMonths − 1 months before today's month, so a
    // today in March reaches back to April of the year before.
    const QDate oldestMonth = QDate(today.year(), today.month(), 1).addMonths(-(kKeptMonths - 1));
    QSet<QDate> days, months;
    QSet<int> kept;
    for (int i : order) {
        const QDate day = made[i].date();
        // A backup dated after today is kept and counts toward neither the days nor the months.
        if (day > today) {
            kept.insert(i);
            continue;
        }
        // Days enter only while fewer than kKeptDays are held. Since the walk is newest first,
        // these are the most recent distinct days, and every backup of such a day is kept.
        if (days.size() < kKeptDays) days.insert(day);
        if (days.contains(day)) kept.insert(i);
        const QDate month(day.year(), day.month(), 1);
        if (month >= oldestMonth && !months.contains(month)) {
            months.insert(month);
            kept.insert(i);
        }
    }
    QList<int> doomed;
    for (int i = 0; i < made.size(); ++i)
        if (!kept.contains(i)) doomed.append(i);
    return doomed;
}

} // namespace backup
