#pragma once
// "Импортировать из XML": the window's side of reading report files back into the register.
#include "ReportImport.h"

struct CommandContext;
class RpnTable;

// The window's command: the file dialog, a progress window, the question per object that has rows,
// and a summary at the end.
void importXml(const CommandContext &ctx, const RpnTable &authorities);
