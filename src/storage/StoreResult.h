#pragma once
// What a store of a row did, as a value: the tables return it, and a view that stored through
// setData hears it by a signal when the store did not happen.
#include "WasteRow.h"

#include <QString>
#include <optional>

// What a store of a row did.
struct StoreResult {
    enum class Outcome {
        Stored,
        Refused,          // the database or a rule refused it; nothing changed
        ChangedElsewhere, // another workstation changed or deleted the row since it was read
    };
    Outcome outcome = Outcome::Stored;
    // Refused: the database's text (or the rule's); ChangedElsewhere: what the user is told.
    QString reason;
    QString statement; // Refused by a statement: that statement
    // Refused because another workstation is changing the row right now, or a parent is gone:
    // told as a conflict, not as an error.
    bool conflict = false;
    // ChangedElsewhere: the row as the other workstation stored it; none when it was deleted.
    std::optional<WasteRow> stored;

    bool isStored() const { return outcome == Outcome::Stored; }
    static StoreResult refused(QString reason, QString statement = {}, bool conflict = false) {
        StoreResult r;
        r.outcome = Outcome::Refused;
        r.reason = std::move(reason);
        r.statement = std::move(statement);
        r.conflict = conflict;
        return r;
    }
};
