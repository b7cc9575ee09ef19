#pragma once
// The form on paper: "Сформировать отчет в Excel", "Сохранить в PDF" and "Печать". The workbook
// and the PDF go into the report folder under the XML report's name with their own extension,
// after the XML export's checks that concern the form's contents; the print preview shows the
// same pages without checks, as a draft to look at.
#include "PaperForm.h"
#include "report/ExportXml.h"

struct CommandContext;

namespace report {

enum class PaperKind { Workbook, Pdf };

// The grid's column titles and footer labels, which the paper repeats.
paper::Texts paperTexts();

// The form of the subject: one object, or every object with a summary (objectId 0).
paper::Form paperForm(const ExportSubject &subject, QSqlDatabase db);

// The checks, the folder, the file and the last question with its folder offer, as runExport does
// for the XML report; on the whole organization one file holds every object. A file appears whole
// or not at all.
ExportResult runPaperExport(PaperKind kind, const ExportSubject &subject, const ExportSetup &setup,
                            const StepAnswer &answer);

} // namespace report

// The commands for the current selection; every outcome is told in a message box.
void exportWorkbook(const CommandContext &ctx);
void exportPdf(const CommandContext &ctx);
void printForm(const CommandContext &ctx);
