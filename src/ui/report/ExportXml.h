#pragma once
// The report's outputs and "Открыть папку с отчетом" from the window: the export asks and tells
// everything in message boxes.
#include "ReportOutput.h"

struct CommandContext;
class RpnTable;

// What the window exports: the current organization, year and object shown.
report::ExportSubject currentSubject(const CommandContext &ctx);
// Shows one step of an export in its message box (the cause of a failure behind the details and in
// the event log); true when it was answered Ok.
bool showExportStep(const CommandContext &ctx, const report::ExportStep &step);

// The export of `output` for the current selection; every outcome is told in a message box.
void exportReport(const CommandContext &ctx, const outputs::ReportOutput &output,
                  const RpnTable &authorities);
// Opens the current year's report folder; does nothing visible while it does not exist.
void openReportFolder(const CommandContext &ctx);
