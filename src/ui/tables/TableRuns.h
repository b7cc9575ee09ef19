#pragma once
// The long commands on the yearly table: building it from the quarters and the carry-over from
// the previous year. Only one of them runs at a time, and no command is offered while it does.
class CommandTable;
class YearGrid;

namespace tableruns {

void buildYearTable(CommandTable &table);
// Fills the rows the yearly grid shows and refreshes its totals.
void fillFromPreviousYear(CommandTable &table, YearGrid &grid);

} // namespace tableruns
