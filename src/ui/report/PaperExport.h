#pragma once
// The form on paper: "Сформировать отчет в Excel", "Сохранить в PDF" and "Печать". The workbook
// and the PDF go into the report folder under the XML report's name with their own extension,
// after the XML export's checks that concern the form's contents; the print preview shows the
// same pages without checks, as a draft to look at.
#include "PaperFiles.h"

struct CommandContext;

// The commands for the current selection; every outcome is told in a message box.
void exportWorkbook(const CommandContext &ctx);
void exportPdf(const CommandContext &ctx);
void printForm(const CommandContext &ctx);
