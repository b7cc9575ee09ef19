#pragma once
// "Сформировать отчет в XML" and "Открыть папку с отчетом" from the window: the export asks and
// tells everything in message boxes.
struct CommandContext;
class RpnTable;

// The export for the object the yearly table shows; every outcome is told in a message box.
void exportXml(const CommandContext &ctx, const RpnTable &authorities);
// Opens the current year's report folder; does nothing visible while it does not exist.
void openReportFolder(const CommandContext &ctx);
