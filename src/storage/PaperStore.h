#pragma once
// What the form on paper reads from the working database: the year's burial figures, the object's
// (or every object's) waste rows and their totals by hazard class as the grid's footers sum them.
#include "PaperForm.h"

#include <QSqlDatabase>

namespace paperdata {

// The register of one object, or of every object of the year when objectId is 0. The organization's
// and year's requisites are the caller's (the panels' or the stored ones); they are not read here.
// An object that no longer exists is left out.
// The graphs are those of `form`.
paper::Register read(QSqlDatabase db, int yearId, int objectId,
                     const wasteform::Form &form = wasteform::standard());

} // namespace paperdata
