#pragma once
// The commands of the tab "Сервис" and of the main menu: about, settings, update, help, web site.
class CommandTable;
class SettingsDialog;
class Updater;

void registerMaintenanceCommands(CommandTable &table, SettingsDialog &settings, Updater &updater);
