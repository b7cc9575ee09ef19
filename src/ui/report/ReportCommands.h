#pragma once
// The commands of the report: export, the report folder, the authority's portal.
class CommandTable;

void registerReportCommands(CommandTable &table);
