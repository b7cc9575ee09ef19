#pragma once
// The form on paper as a file: "Сформировать отчет в Excel" and "Сохранить в PDF", for one object
// or every object of the organization with a summary. They take the XML export's checks that
// concern the form's contents (the authority's code matters only to the portal).
#include "PaperForm.h"
#include "ReportOutput.h"

namespace outputs {

const ReportOutput &workbook();
const ReportOutput &pdf();

// The form of the subject: one object, or every object with a summary (objectId 0), with the
// graphs of `graphs`. The print preview draws the same form.
paper::Form paperForm(const report::ExportSubject &subject, QSqlDatabase db,
                      const wasteform::Form &graphs = wasteform::standard());

} // namespace outputs
