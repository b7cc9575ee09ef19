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
    // The whole organization reads the year's rows once: the summary's totals take every one of
    // them (a row stays in the year's totals even when its object is gone), each object its own
    // in the order read.
    QHash<int, QList<WasteRow>> byObject;
    if (objectId != 0) {
        keys << objectId;
    } else {
        for (const objects::ObjectRow &row : objects::ofYear(db, yearId))
            keys << row.key;
        QList<WasteRow> yearRows = reportdata::yearWasteRows(db, yearId, form);
        in.allObjects = balance::classTotals(form, yearRows);
        for (WasteRow &row : yearRows)
            byObject[row.objectId].append(std::move(row));
    }
    for (int key : keys) {
        const std::optional<report::EmissionObject> object = reportdata::emissionObject(db, key);
        if (!object) continue;
        paper::ObjectData part;
        part.object = *object;
        part.rows = in.wholeOrganization ? byObject.take(key) : reportdata::wasteRows(db, yearId, key, form);
        // The rows the footers' statement would sum, without a second scan.
        part.totals = balance::classTotals(form, part.rows);
        in.objects << part;
    }
    if (!in.wholeOrganization && !in.objects.isEmpty()) in.allObjects = in.objects.first().totals;
    return in;
}

} // namespace paperdata
