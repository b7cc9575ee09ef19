#pragma once
#include "common/Env.h"

#include <memory>

class Selection;
class Databases;
class MainWindow;
class OrganizationsDialog;
class AddOrganizationDialog;
class AddYearDialog;
class DeleteYearDialog;
class ChooseYearDialog;

// The long-lived windows of a run, created in the order the program depends on.
struct AppWindows {
    std::unique_ptr<Databases> DM;
    std::unique_ptr<Selection> currentSelection;
    std::unique_ptr<MainWindow> MF;
    std::unique_ptr<OrganizationsDialog> organizationsDialog;
    std::unique_ptr<AddOrganizationDialog> addOrganizationDialog;
    std::unique_ptr<AddYearDialog> addYearDialog;
    std::unique_ptr<ChooseYearDialog> chooseYearDialog;
    std::unique_ptr<DeleteYearDialog> deleteYearDialog;
    AppWindows();
    ~AppWindows();
};

// Creates them all for a run; the organization manager is not shown yet.
void createWindows(Env &env, AppWindows &w);
