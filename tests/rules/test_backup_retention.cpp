#include "BackupRetention.h"

#include <gtest/gtest.h>

namespace {
QDateTime at(const char *text) {
    return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("yyyy-MM-dd hh:mm"));
}
} // namespace

TEST(BackupRetention, KeepsRecentDaysAndEachMonthsNewest) {
    struct Case {
        const char *what;
        std::vector<const char *> made;
        const char *today;
        std::vector<int> doomed; // indexes into made
    } cases[] = {
        {"nothing to judge", {}, "2026-12-13", {}},
        {"one a day for ten days: all kept",
         {"2026-12-04 09:00", "2026-12-05 09:00", "2026-12-06 09:00", "2026-12-07 09:00", "2026-12-08 09:00",
          "2026-12-09 09:00", "2026-12-10 09:00", "2026-12-11 09:00", "2026-12-12 09:00", "2026-12-13 09:00"},
         "2026-12-13",
         {}},
        {"the eleventh day back goes unless it is its month's newest",
         {"2026-12-02 09:00", "2026-12-03 09:00", "2026-12-04 09:00", "2026-12-05 09:00", "2026-12-06 09:00",
          "2026-12-07 09:00", "2026-12-08 09:00", "2026-12-09 09:00", "2026-12-10 09:00", "2026-12-11 09:00",
          "2026-12-13 09:00"},
         "2026-12-13",
         {0}},
        {"every backup of a recent day stays, also those made before a change",
         {"2026-12-13 08:00", "2026-12-13 17:30", "2026-12-13 12:00"},
         "2026-12-13",
         {}},
        {"of an older day only the month's newest stays",
         {"2026-11-02 08:00", "2026-11-02 17:30", "2026-12-04 09:00", "2026-12-05 09:00", "2026-12-06 09:00",
          "2026-12-07 09:00", "2026-12-08 09:00", "2026-12-09 09:00", "2026-12-10 09:00", "2026-12-11 09:00",
          "2026-12-12 09:00", "2026-12-13 09:00"},
         "2026-12-13",
         {0}},
        {"days without a backup do not count: ten days with backups are kept however far apart",
         {"2026-01-05 10:00", "2026-02-05 10:00", "2026-03-05 10:00", "2026-04-05 10:00", "2026-05-05 10:00",
          "2026-06-05 10:00", "2026-07-05 10:00", "2026-08-05 10:00", "2026-09-05 10:00", "2026-10-05 10:00"},
         "2026-12-13",
         {}},
        {"the newest of each month of the last twelve, this one included; older months go",
         {"2025-11-30 10:00", "2025-12-01 10:00", "2025-12-20 10:00", "2026-01-15 10:00", "2026-06-01 10:00",
          "2026-12-01 10:00", "2026-12-02 10:00", "2026-12-03 10:00", "2026-12-04 10:00", "2026-12-05 10:00",
          "2026-12-06 10:00", "2026-12-07 10:00", "2026-12-08 10:00", "2026-12-09 10:00", "2026-12-10 10:00"},
         "2026-12-13",
         {0, 1, 2}},
        {"a month's older backups go once ten newer days exist",
         {"2026-11-01 10:00", "2026-11-02 10:00", "2026-11-03 10:00", "2026-12-01 10:00", "2026-12-02 10:00",
          "2026-12-03 10:00", "2026-12-04 10:00", "2026-12-05 10:00", "2026-12-06 10:00", "2026-12-07 10:00",
          "2026-12-08 10:00", "2026-12-09 10:00", "2026-12-10 10:00", "2026-12-11 10:00"},
         "2026-12-13",
         {0, 1, 3}},
        {"a backup dated after today is kept and does not push out today's",
         {"2027-03-01 10:00", "2026-12-13 10:00"},
         "2026-12-13",
         {}},
    };
    for (const Case &c : cases) {
        QList<QDateTime> made;
        for (const char *m : c.made)
            made.append(at(m));
        QList<int> expected(c.doomed.begin(), c.doomed.end());
        EXPECT_EQ(backup::backupsToDelete(made, QDate::fromString(QString::fromUtf8(c.today), Qt::ISODate)),
                  expected)
            << c.what;
    }
}
