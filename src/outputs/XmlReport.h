#pragma once
// "Сформировать отчет в XML": the report for the authority's portal, for one object.
#include "ReportOutput.h"

namespace outputs {

const ReportOutput &xmlReport();

} // namespace outputs
