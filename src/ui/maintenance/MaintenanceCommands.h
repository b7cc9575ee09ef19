#pragma once
// The commands of the tab "Сервис" and of the main menu: about, settings, update, help, web site.
#include <functional>

class CommandTable;
class SettingsDialog;

// `runUpdate` runs "Обновление"; it comes from the caller because the update itself makes a
// backup first, and the maintenance commands must not depend on it.
void registerMaintenanceCommands(CommandTable &table, SettingsDialog &settings,
                                 std::function<void()> runUpdate);
