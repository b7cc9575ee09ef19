#pragma once
// "Сформировать отчет в XML": the checks, the report folder, the document and the file, for the
// object the yearly table shows.
struct CommandContext;
class RpnTable;

// Runs the whole export; every outcome is told in a message box.
void sRB_exportToXMLClick(const CommandContext &ctx, const RpnTable &authorities);
