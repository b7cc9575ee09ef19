#pragma once
// A waste chosen for a row of the yearly or the quarterly table, from the catalogue or from the
// organization's own list, and the one way such a choice goes into either table.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class MemTable;

struct WasteChoice {
    QString name;
    QString code;
    int dangerClass = 0;
};

namespace wastetables {
using FieldValues = QList<std::pair<QString, QVariant>>;

// How a choice goes into one table. `waste` goes with the waste itself; `newRow` is what a new
// row gets besides zeros in every entered graph, read once the new row has begun.
struct ChoiceTarget {
    MemTable &table;
    FieldValues waste;
    std::function<FieldValues()> newRow;
    bool appendNew = false; // a new row at the end rather than before the current one
};

// Replacing changes the current row's waste (on an empty table, its first row) and keeps its
// quantities, unless the row was inserted and not filled yet (`insertPending`); adding makes a new
// row. The row is stored; a failed store cancels it and throws. Clears `insertPending`.
void putChoice(const ChoiceTarget &target, const WasteChoice &choice, bool replace, bool &insertPending);
} // namespace wastetables
