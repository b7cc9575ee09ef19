#pragma once
// The long commands on the yearly table: building it from the quarters and the carry-over from
// the previous year. Only one of them runs at a time; both buttons are disabled while it does.
struct CommandContext;
class YearGrid;

namespace tableruns {

inline constexpr const char *kBuild = "sSB_MakeTable2TP";
inline constexpr const char *kCarryOver = "sSB_fillFromPrevYear";

// False while one of the commands runs.
bool idle();
void buildYearTable(const CommandContext &ctx);
// Fills the rows the yearly grid shows and refreshes its totals.
void fillFromPreviousYear(const CommandContext &ctx, YearGrid &grid);

} // namespace tableruns
