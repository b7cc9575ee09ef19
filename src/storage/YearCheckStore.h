#pragma once
// The reporting year against the one before it, read from the register (rules/YearCheck compares).
#include "WasteForm.h"
#include "YearCheck.h"

#include <QSqlDatabase>
#include <optional>
#include <vector>

namespace yearcheck {

struct Comparison {
    // The organization's nearest earlier reporting year; nullopt for its first one, which has
    // nothing to be compared with (and no findings).
    std::optional<int> previousYear;
    std::vector<Finding> findings;
};

// The year `year` of the organization against its nearest earlier year; with `objectId` (a key of
// an object of `year`) only the object of that name in either year.
Comparison check(QSqlDatabase db, const wasteform::Form &form, int orgId, int year, int objectId = 0);

} // namespace yearcheck
