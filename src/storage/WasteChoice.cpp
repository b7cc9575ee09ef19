/*
 * Writes a chosen waste into a MemTable row and posts it: over the current row when replacing,
 * otherwise into a newly appended or inserted row, which also gets the target's new-row values and
 * zeros in each graph the balance rules do not compute.
 */
#include "WasteChoice.h"

#include "BalanceRules.h"
#include "MemTable.h"

namespace wastetables {
void putChoice(const ChoiceTarget &target, const WasteChoice &choice, bool replace, bool &insertPending) {
    MemTable &t = target.table;
    auto fill = [&t](const FieldValues &values) {
        for (const auto &[field, value] : values)
            t.setRuleValue(field, value);
    };
    auto fillWaste = [&] {
        fill(target.waste);
        fill({{QStringLiteral("NAME"), choice.name},
              {QStringLiteral("FKKO"), choice.code},
              {QStringLiteral("DANGERCLASS"), choice.dangerClass}});
    };
    auto fillNew = [&] {
        fill(target.newRow());
        for (int graph = 1; graph <= balance::kGraphs; ++graph)
            if (!balance::isComputed(graph)) t.setRuleValue(balance::graphColumns()[graph - 1], 0.0);
    };
    try {
        if (replace) {
            // Read before edit(): an empty table gets the new-row values too, as if a row were
            // inserted.
            const bool wasEmpty = t.isEmpty();
            t.edit(); // on an empty table, the first row
            fillWaste();
            if (insertPending || wasEmpty) fillNew();
        } else {
            if (target.appendNew)
                t.append();
            else
                t.insert();
            fillWaste();
            fillNew();
        }
        // The row is complete now: a later replacement must keep its quantities.
        insertPending = false;
        t.post();
    } catch (...) {
        // Any failure cancels the half-filled row before passing the exception on.
        t.cancel();
        throw;
    }
}
} // namespace wastetables
