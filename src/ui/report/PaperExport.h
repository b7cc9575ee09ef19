#pragma once
// "Печать": the print preview shows the pages the PDF is drawn from, without checks, as a draft
// to look at.
struct CommandContext;

void printForm(const CommandContext &ctx);
