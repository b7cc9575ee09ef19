#pragma once
// Field names of the working database's tables, one namespace a table. Statements and dataset
// lookups name fields through these, so a renamed column is changed in one place.
#include <QString>

namespace orgfields {
inline const QString Id = QStringLiteral("_ID_ORG");
inline const QString Name = QStringLiteral("NAME");
} // namespace orgfields

namespace yearfields {
inline const QString Id = QStringLiteral("_ID_YEAR");
inline const QString Year = QStringLiteral("YEAR");
inline const QString BurialObjects = QStringLiteral("NUMBEROFBURIALOBJECTS");
inline const QString BurialObjectsNotStandard = QStringLiteral("NUMBEROFBURIALOBJECTSNOTSTD");
inline const QString BurialArea = QStringLiteral("AREAOFBURIALOBJETS");
} // namespace yearfields

namespace objectfields {
inline const QString Id = QStringLiteral("_ID_OBJECT");
inline const QString Name = QStringLiteral("NAME");
} // namespace objectfields
