#include "PaperStore.h"

#include "BalanceRules.h"
#include "ObjectStore.h"
#include "ReportStore.h"

#include <QHash>

namespace paperdata {

paper::Register read(QSqlDatabase db, int yearId, int objectId, const wasteform::Form &form) {
    paper::Register in;
    in.wholeOrganization = objectId == 0;
    reportdata::readBurialFigures(db, yearId, in.year);
    QList<int> keys;
    QList<WasteRow> yearRows;
    // The whole organization reads the year's rows once: the summary's totals take every one of
    // them (an object's row stays in the year's totals even when the object is gone), each object
    // its own, in the order read.
    QHash<int, QList<WasteRow>> byObject;
    if (objectId != 0) {
        keys << objectId;
    } else {
        for (const objects::ObjectRow &row : objects::ofYear(db, yearId))
            keys << row.key;
        yearRows = reportdata::yearWasteRows(db, yearId, form);
        for (const WasteRow &row : yearRows)
            byObject[row.objectId] << row;
    }
    for (int key : keys) {
        const std::optional<report::EmissionObject> object = reportdata::emissionObject(db, key);
        if (!object) continue;
        paper::ObjectData part;
        part.object = *object;
        part.rows = in.wholeOrganization ? byObject.value(key) : reportdata::wasteRows(db, yearId, key, form);
        // The rows the footers' statement would sum, without a second scan.
        part.totals = balance::classTotals(form, part.rows);
        in.objects << part;
    }
    if (in.wholeOrganization)
        in.allObjects = balance::classTotals(form, yearRows);
    else if (!in.objects.isEmpty())
        in.allObjects = in.objects.first().totals;
    return in;
}

} // namespace paperdata
