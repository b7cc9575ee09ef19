#pragma once
// The commands of organizations and reporting years.
class CommandTable;
class RpnTable;
class TFormChooseOrg;
class TFormAddYear;
class TFormDeleteYear;
class TFormChooseYear;

// The long-lived windows of the subsystem, created once at start-up.
struct OrgWindows {
    TFormChooseOrg *manager = nullptr;
    TFormAddYear *addYear = nullptr;
    TFormDeleteYear *deleteYear = nullptr;
    TFormChooseYear *chooseYear = nullptr;
};

void registerOrgCommands(CommandTable &table, const OrgWindows &windows, const RpnTable &authorities);
