// A whole run as the program makes it: splash, windows, the organization manager, the end of the
// run, failures that escape it, and the signals that end it from outside.
#include "Databases.h"
#include "Db.h"
#include "IniFile.h"
#include "Startup.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the first modal window shown from now on.
void whenModal(const std::function<void(QWidget *)> &act) {
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start();
}

// The end of a run ends every event loop, as it ends the program; one turn of the application's
// loop gives the next tests working loops again.
void restoreEventLoops() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

bool mainWindowExists() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MF")) return true;
    return false;
}

// Notes whether the main window already existed when the splash closed.
class SplashWatch : public QObject {
public:
    bool closed = false;
    bool mainWindowExisted = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Close && o->objectName() == QLatin1String("FormSplash")) {
            closed = true;
            mainWindowExisted = mainWindowExists();
        }
        return false;
    }
};

void writeSettings(const TestEnv &t, const QByteArray &text) {
    QFile f(t.file(QStringLiteral("settings.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(Startup, RunsToTheManagerAndEndsWhenItIsClosedFirst) {
    TestEnv t;
    SplashWatch watch;
    qApp->installEventFilter(&watch);
    QString modal;
    whenModal([&](QWidget *w) {
        modal = w->objectName();
        w->close();
    });
    EXPECT_EQ(runApplication(*qApp, t.env), 0);
    qApp->removeEventFilter(&watch);
    restoreEventLoops();
    EXPECT_EQ(modal, QStringLiteral("FormChooseOrg"));
    EXPECT_TRUE(watch.closed);
    EXPECT_TRUE(watch.mainWindowExisted) << "the splash must stay until the windows exist";
    EXPECT_FALSE(mainWindowExists());
    // No display name: Qt would add it to every window's caption. Without one the display name
    // is the application's name, whatever that is.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("проба"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("проба"));
    QCoreApplication::setApplicationName(name);
}

TEST(Startup, AFailureThatEscapesStartUpIsShownInTheErrorBoxAndEndsTheRun) {
    TestEnv t;
    // The event log's first entry is written before the manager shows; its clock fails.
    writeSettings(t, "[Diagnostics]\r\nEventLog=1\r\n");
    t.env.clock = []() -> QDateTime { throw std::runtime_error("Часы недоступны"); };
    t.boxes.answers = {QMessageBox::Ok};
    int code = -1;
    EXPECT_NO_THROW(code = runApplication(*qApp, t.env));
    EXPECT_EQ(code, 1);
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_EQ(t.boxes.shown[0].text, QStringLiteral("Часы недоступны"));
    EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(mainWindowExists());
}

// The signals that end a session or a terminal's program: the run ends as "Выход" ends it,
// without its question, and gives the database back; during the splash it ends at once.
TEST(Startup, TermAndIntEndTheRunWithoutAQuestion) {
    const struct {
        int signal;
        bool duringSplash; // otherwise while the organization manager waits
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGTERM, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.duringSplash ? "during the splash" : "in the manager");
        SCOPED_TRACE(c.signal);
        TestEnv t;
        bool raised = false;
        if (c.duringSplash) {
            t.env.splashMinMs = 60000;
            QTimer::singleShot(0, qApp, [&] {
                raised = true;
                std::raise(c.signal);
            });
        } else {
            whenModal([&](QWidget *) {
                raised = true;
                std::raise(c.signal);
            });
        }
        QElapsedTimer run;
        run.start();
        EXPECT_EQ(runApplication(*qApp, t.env), 0);
        EXPECT_LT(run.elapsed(), 30000);
        restoreEventLoops();
        EXPECT_TRUE(raised);
        EXPECT_TRUE(t.boxes.shown.isEmpty());
        EXPECT_FALSE(databaseHeldElsewhere(t.file(QStringLiteral("2TP_DATA.FDB"))));
    }
    // Back to the default action once the run is over.
    struct sigaction current = {};
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

// The real program, signalled while the organization manager waits for the user: it ends at
// once with a normal status, and the next start can open the database.
TEST(Startup, TheProgramEndsOnTermAndIntAndLeavesTheDatabaseFree) {
    struct Run {
        int signal = 0;
        TestEnv t;
        QProcess process;
    };
    Run runs[2];
    runs[0].signal = SIGTERM;
    runs[1].signal = SIGINT;
    for (Run &run : runs) {
        const QString program = run.t.file(QStringLiteral("valdor2tp"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
        // The working database's version is noted here once both databases are open and checked.
        writeSettings(run.t, "[Common]\r\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.process.setProcessEnvironment(environment);
        run.process.start(program, QStringList());
        ASSERT_TRUE(run.process.waitForStarted());
    }
    // Both start together: the splash takes its three seconds in each.
    for (Run &run : runs) {
        SCOPED_TRACE(run.signal);
        QElapsedTimer waited;
        waited.start();
        const QString settings = run.t.file(QStringLiteral("settings.ini"));
        while (IniFile::load(settings)
                   .value(QStringLiteral("LastExecution"), QStringLiteral("Version"))
                   .isEmpty()) {
            ASSERT_LT(waited.elapsed(), 60000) << "the program did not open its databases";
            ASSERT_EQ(run.process.state(), QProcess::Running)
                << run.process.readAllStandardError().toStdString();
            run.process.waitForFinished(20);
        }
        ::kill(pid_t(run.process.processId()), run.signal);
    }
    for (Run &run : runs) {
        SCOPED_TRACE(run.signal);
        ASSERT_TRUE(run.process.waitForFinished(10000)) << "still running after the signal";
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process.exitCode(), 0) << run.process.readAllStandardError().toStdString();
        Databases next;
        EXPECT_TRUE(next.openData(run.t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
    }
}

// After an update the old run starts its replacement and ends; the replacement must not open the
// register while the old run still holds it, or it stops behind the connection error.
TEST(Startup, AReplacementWaitsForTheRunItReplaces) {
    TestEnv t(false);
    const QString seen = t.file(QStringLiteral("replaces.txt"));
    // The replacement learns whom it replaces.
    const QString script = t.file(QStringLiteral("replacement.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho \"$VALDOR_REPLACES\" > '%1'\n").arg(seen).toUtf8());
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ASSERT_TRUE(startReplacement(script, t.dir()));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(seen) && waited.elapsed() < 10000)
        QTest::qWait(10);
    QTest::qWait(50);
    QFile written(seen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().trimmed().toLongLong(), QCoreApplication::applicationPid());

    // It waits until that run has ended, and only once.
    QProcess replaced;
    replaced.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
    ASSERT_TRUE(replaced.waitForStarted());
    qputenv("VALDOR_REPLACES", QByteArray::number(replaced.processId()));
    const bool ended = false;
    waitForReplacedRun(ended, 20000);
    EXPECT_EQ(replaced.state(), QProcess::NotRunning);
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("VALDOR_REPLACES"));
}
