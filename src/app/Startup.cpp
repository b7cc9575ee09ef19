#include "Startup.h"

#include "AppWindows.h"
#include "Databases.h"
#include "ExitSignals.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "SplashWindow.h"
#include "common/ErrorBoundary.h"
#include "orgs/OrganizationsDialog.h"

#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QProcess>
#include <QThread>
#include <QTranslator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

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
// The environment variable that carries the replaced run's process id to its replacement.
const char *const kReplaces = "VALDOR_REPLACES";

bool processRuns(qint64 pid) {
#ifdef Q_OS_UNIX
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    Q_UNUSED(pid);
    return false;
#endif
}
} // namespace

bool startReplacement(const QString &program, const QString &dir) {
    QProcess replacement;
    replacement.setProgram(program);
    replacement.setWorkingDirectory(dir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kReplaces), QString::number(QCoreApplication::applicationPid()));
    replacement.setProcessEnvironment(environment);
    return replacement.startDetached();
}

void waitForReplacedRun(const bool &ended, int limitMs) {
    const qint64 pid = qEnvironmentVariable(kReplaces).toLongLong();
    // Only this start waits: programs it starts later (its own replacement) must not.
    qunsetenv(kReplaces);
    QElapsedTimer started;
    started.start();
    while (processRuns(pid) && !ended && started.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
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
        waitForReplacedRun(ended);
        if (ended) return 0;
        createWindows(env, w);
        if (eventLogSwitchedOn(env)) w.MF->eventLog().enabled = true;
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
