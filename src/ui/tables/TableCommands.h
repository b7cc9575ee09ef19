#pragma once
// The commands of the waste tables: the quarterly tab and the yearly form's table commands.
class CommandTable;
class YearGrid;
class QuarterGrid;

void registerTableCommands(CommandTable &table, YearGrid &yearGrid, QuarterGrid &quarterGrid);
