#pragma once
// The form on paper written as a file: the workbook and the PDF go into the report folder under
// the XML report's name with their own extension, after the XML export's checks that concern the
// form's contents. Used by the window's commands and the terminal's alike, so no widgets here.
#include "PaperForm.h"
#include "ReportExport.h"

namespace report {

enum class PaperKind { Workbook, Pdf };

// The form of the subject: one object, or every object with a summary (objectId 0), with the
// graphs of `graphs`.
paper::Form paperForm(const ExportSubject &subject, QSqlDatabase db,
                      const wasteform::Form &graphs = wasteform::standard());

// The checks, the folder, the file and the last question with its folder offer, as runExport does
// for the XML report; on the whole organization one file holds every object. A file appears whole
// or not at all.
ExportResult runPaperExport(PaperKind kind, const ExportSubject &subject, const ExportSetup &setup,
                            const StepAnswer &answer);

} // namespace report
