#pragma once
// The commands of organizations and reporting years.
class CommandTable;
class RpnTable;
class OrganizationsDialog;
class AddYearDialog;
class DeleteYearDialog;
class ChooseYearDialog;

// The long-lived windows of the subsystem, created once at start-up.
struct OrgWindows {
    OrganizationsDialog *manager = nullptr;
    AddYearDialog *addYear = nullptr;
    DeleteYearDialog *deleteYear = nullptr;
    ChooseYearDialog *chooseYear = nullptr;
};

void registerOrgCommands(CommandTable &table, const OrgWindows &windows, const RpnTable &authorities);
