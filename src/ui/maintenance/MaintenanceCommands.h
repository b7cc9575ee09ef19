#pragma once
// The commands of the tab "Сервис" and of the main menu: about, settings, update, help, web site.
class CommandTable;

void registerMaintenanceCommands(CommandTable &table);
