#pragma once
// Changes of several rows of a waste table made as one step: a paste of many cells, or a step of
// the table's history undone or done again. Each change holds the row as it was and as it
// becomes, so that the step can be reversed; the database takes a step whole or not at all.
#include "WasteRow.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// One row of a step: changed (both images), added (`after` only) or deleted (`before` only).
struct RowChange {
    std::optional<WasteRow> before;
    std::optional<WasteRow> after;
    int at = -1; // where a deleted row stood, so that bringing it back puts it there again
};
using RowChanges = std::vector<RowChange>;

// The same step the other way round: what was added is deleted, what was deleted comes back.
inline RowChanges reversed(const RowChanges &changes) {
    RowChanges back;
    back.reserve(changes.size());
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        back.push_back({it->after, it->before, it->at});
    return back;
}

// A pasted cell the table did not take, and why (in words for the user).
struct RefusedCell {
    int row = 0;    // the table's row, counting rows added by the paste
    int column = 0; // the table's column
    QString text;   // what was pasted
    QString reason;
};
