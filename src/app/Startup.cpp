#include "Startup.h"

#include "Databases.h"
#include "Db.h"
#include "ExitSignals.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "Selection.h"
#include "SplashWindow.h"
#include "common/ErrorBoundary.h"
#include "orgs/AddOrganizationDialog.h"
#include "orgs/OrgCommands.h"
#include "orgs/OrganizationsDialog.h"
#include "orgs/YearDialogs.h"

#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>

ValdorApplication::ValdorApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ValdorApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (m_env) showFailure(*m_env, activeWindow(), e);
    }
    return false;
}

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
    w.DM->log.setFolder(env.programDir);
    w.currentSelection = std::make_unique<Selection>(*w.DM);
    Selection &selection = *w.currentSelection;
    w.MF = std::make_unique<MainWindow>(env, *w.DM, selection);
    w.organizationsDialog = std::make_unique<OrganizationsDialog>(env, *w.DM, selection);
    w.addOrganizationDialog = std::make_unique<AddOrganizationDialog>(
        env, *w.DM, selection, *w.organizationsDialog, w.organizationsDialog.get());
    w.organizationsDialog->setAddDialog(w.addOrganizationDialog.get());
    w.addYearDialog = std::make_unique<AddYearDialog>(env, *w.DM, selection, w.MF.get());
    w.chooseYearDialog = std::make_unique<ChooseYearDialog>(env, *w.DM, selection, w.MF.get());
    w.deleteYearDialog = std::make_unique<DeleteYearDialog>(env, *w.DM, selection, w.MF.get());
    w.MF->installCommands({w.organizationsDialog.get(), w.addYearDialog.get(), w.deleteYearDialog.get(),
                           w.chooseYearDialog.get()});
}

void installRussian(QApplication &app) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

void applyLook(QApplication &app) {
    app.setStyle(QStringLiteral("Fusion"));
    app.setStyleSheet(QStringLiteral(
        "QGroupBox { font-weight: bold; border: 1px solid #d4d8dd; border-radius: 4px; margin-top: 10px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
        "QGroupBox > QLabel, QGroupBox QCheckBox, QGroupBox QLineEdit, QGroupBox QComboBox { font-weight: "
        "normal; }"));
}

bool eventLogSwitchedOn(const Env &env) {
    return IniFile::load(env.path(QStringLiteral("settings.ini")))
               .value(QStringLiteral("Diagnostics"), QStringLiteral("EventLog")) == QLatin1String("1");
}

void prepareApplication(QApplication &app) {
    // The application title is not given to Qt as its display name: Qt would append it to every
    // window's caption, and the captions must read exactly as they are set.
    app.setApplicationName(QStringLiteral("Valdor2TP"));
    installRussian(app);
    applyLook(app);
}

namespace {
// Waits out the splash's minimum time, keeping its fade running; a signal ends the wait.
void waitOutSplash(const Env &env, const bool &ended) {
    QElapsedTimer started;
    started.start();
    while (started.elapsed() < env.splashMinMs && !ended) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
}
} // namespace

int runApplication(QApplication &app, Env &env) {
    try {
        AppWindows w;
        // A signal ends the run as "Выход" does, without its question, from whichever loop runs.
        bool ended = false;
        ExitSignals exitSignals([&] {
            ended = true;
            // Every event loop ends first, so a box the closing might still show cannot hold it.
            QCoreApplication::exit(0);
            if (w.MF) w.MF->closeWithoutQuestion();
        });

        SplashWindow splash;
        splash.setObjectName(QStringLiteral("FormSplash"));
        splash.start();
        waitOutSplash(env, ended);
        if (ended) return 0;
        createWindows(env, w);
        if (eventLogSwitchedOn(env)) {
            w.MF->eventLog().enabled = true;
            w.DM->log.enabled = true;
        }
        splash.close();
        QObject::connect(w.organizationsDialog.get(), &OrganizationsDialog::databasesOpened, &exitSignals,
                         &ExitSignals::install);

        w.MF->doFirstShow();
        if (ended || w.organizationsDialog->terminateRequested() || w.MF->isInvisible()) return 0;
        return app.exec();
    } catch (const std::exception &e) {
        showFailure(env, nullptr, e);
        return 1;
    }
}
