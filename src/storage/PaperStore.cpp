#include "PaperStore.h"

#include "ObjectStore.h"
#include "ReportStore.h"
#include "WasteTotals.h"

namespace paperdata {

paper::Register read(QSqlDatabase db, int yearId, int objectId) {
    paper::Register in;
    in.wholeOrganization = objectId == 0;
    reportdata::readBurialFigures(db, yearId, in.year);
    QList<int> keys;
    if (objectId != 0) {
        keys << objectId;
    } else {
        for (const objects::ObjectRow &row : objects::ofYear(db, yearId))
            keys << row.key;
    }
    for (int key : keys) {
        const std::optional<report::EmissionObject> object = reportdata::emissionObject(db, key);
        if (!object) continue;
        paper::ObjectData part;
        part.object = *object;
        part.rows = reportdata::wasteRows(db, yearId, key);
        // The rows the footers' statement would sum, without a second scan.
        part.totals = wastetables::classTotals(part.rows);
        in.objects << part;
    }
    if (in.wholeOrganization)
        in.allObjects =
            wastetables::classTotals(db, QStringLiteral("\"2TP\""), QStringLiteral("ID_Year = ?"), {yearId});
    else if (!in.objects.isEmpty())
        in.allObjects = in.objects.first().totals;
    return in;
}

} // namespace paperdata
