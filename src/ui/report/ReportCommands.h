#pragma once
// The commands of the report: export, the report folder, the authority's portal.
class CommandTable;
class RpnTable;

void registerReportCommands(CommandTable &table, const RpnTable &authorities);
