#pragma once
// The commands of the years side by side: "Динамика" and "Проверить по прошлому году".
#include <functional>

class CommandTable;

// `goToRow` makes the yearly grid's row with this key current (the grid is another subsystem's).
void registerDynamicsCommands(CommandTable &table, std::function<void(int rowId)> goToRow);
