/*
 * Builds and tears down the run's long-lived objects: the data module, the shared selection, the
 * main window and the organization and year dialogs. createWindows makes the data module first and
 * the selection over it, then hands both by reference to every window it creates, so both must
 * outlive those windows. The destructor therefore resets the dialogs, then the main window, then
 * the selection, and the data module last. The organizations dialog and its add dialog refer to
 * each other, and the main window receives four dialogs for its commands.
 */
#include "AppWindows.h"

#include "Databases.h"
#include "MainWindow.h"
#include "Selection.h"
#include "orgs/AddOrganizationDialog.h"
#include "orgs/AddYearDialog.h"
#include "orgs/ChooseYearDialog.h"
#include "orgs/DeleteYearDialog.h"
#include "orgs/OrgCommands.h"
#include "orgs/OrganizationsDialog.h"

AppWindows::AppWindows() = default;
AppWindows::~AppWindows() {
    // Dialogs first: they refer to the main window and the data module.
    deleteYearDialog.reset();
    chooseYearDialog.reset();
    addYearDialog.reset();
    addOrganizationDialog.reset();
    organizationsDialog.reset();
    MF.reset();
    currentSelection.reset();
    DM.reset();
}

void createWindows(Env &env, AppWindows &w) {
    w.DM = std::make_unique<Databases>();
    w.currentSelection = std::make_unique<Selection>(*w.DM);
    Selection &selection = *w.currentSelection;
    w.MF = std::make_unique<MainWindow>(env, *w.DM, selection);
    w.organizationsDialog = std::make_unique<OrganizationsDialog>(env, *w.DM, selection);
    w.addOrganizationDialog = std::make_unique<AddOrganizationDialog>(
        env, *w.DM, selection, *w.organizationsDialog, w.organizationsDialog.get());
    // The add dialog is built from the organizations dialog, which can learn of it only once it
    // exists.
    w.organizationsDialog->setAddDialog(w.addOrganizationDialog.get());
    w.addYearDialog = std::make_unique<AddYearDialog>(env, *w.DM, selection, w.MF.get());
    w.chooseYearDialog = std::make_unique<ChooseYearDialog>(env, *w.DM, selection, w.MF.get());
    w.deleteYearDialog = std::make_unique<DeleteYearDialog>(env, *w.DM, selection, w.MF.get());
    // An upgrade of the working database at the opening is told once, in the status bar, when
    // the main window first shows an organization.
    QObject::connect(w.organizationsDialog.get(), &OrganizationsDialog::orgChosen, w.MF.get(),
                     [&databases = *w.DM, &selection] {
                         if (const QString notice = databases.takeUpgradeNotice(); !notice.isEmpty())
                             selection.postNotice(notice);
                     });
    w.MF->installCommands({w.organizationsDialog.get(), w.addYearDialog.get(), w.deleteYearDialog.get(),
                           w.chooseYearDialog.get()});
}
