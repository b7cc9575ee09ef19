#pragma once
// The yearly table made again from the year's four quarterly tables: the year's rows and objects
// are replaced by the quarterly sums, either on one object or on one object per object of negative
// impact (and one for the rows entered without one). Everything happens in one transaction.
#include <QSqlDatabase>
#include <functional>

namespace yearbuild {

struct Counts {
    int quarterRows = 0; // quarterly rows of the year
    int manualRows = 0;  // of them, rows without an object of negative impact
    int nvObjects = 0;   // distinct objects of negative impact of the year
    // Two or more objects (hand-entered rows count one each): the user chooses merge or split.
    bool askSplit() const { return manualRows + nvObjects > 1; }
};
Counts count(QSqlDatabase db, int yearId);

enum class Mode { Merge, Split };

// Replaces the year's rows and objects. Merge: one object (the single object of negative impact,
// or a new one named after the organization with the year's address and codes) holds one row per
// code, name and class. Split: "Ручной ввод" for the hand-entered rows and one object per name and
// address of the objects of negative impact. Sums are rounded to three places, then graphs 7, 12
// and 15 are computed as the yearly table computes them. `step(done, total)` is called between
// the statements. A failure, or an exception thrown by `step`, leaves the year as it was.
void build(QSqlDatabase db, int orgId, int yearId, Mode mode, const Counts &counts,
           const std::function<void(int done, int total)> &step = {});

} // namespace yearbuild
