#pragma once
// The start of a run: splash, data module, main window and long-lived dialogs, the organization
// manager, then the message loop.
#include "common/Env.h"

#include <QApplication>
#include <memory>

class Selection;
class Databases;
class MainWindow;
class OrganizationsDialog;
class AddOrganizationDialog;
class AddYearDialog;
class DeleteYearDialog;
class ChooseYearDialog;

// The last resort behind the error boundary: an exception that still escapes a handler becomes the
// same error box instead of a crash.
class ValdorApplication : public QApplication {
public:
    ValdorApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    void setEnv(Env *env) { m_env = env; }

private:
    Env *m_env = nullptr;
};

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

void createWindows(Env &env, AppWindows &w);
// Loads Qt's Russian texts and the Russian number and date formats.
void installRussian(QApplication &app);
// The program's style: Fusion with a few rules of our own.
void applyLook(QApplication &app);
// The event log is off unless settings.ini has "[Diagnostics] EventLog=1".
bool eventLogSwitchedOn(const Env &env);
// The application's name, language and look, before any window exists.
void prepareApplication(QApplication &app);
// The whole run; returns the exit code. A failure that escapes it is shown in the standard
// error box and ends the run with 1.
int runApplication(QApplication &app, Env &env);
