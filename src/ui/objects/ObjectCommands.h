#pragma once
// The commands of the year's objects: the objects manager and choosing the object shown.
class CommandTable;

void registerObjectCommands(CommandTable &table);
