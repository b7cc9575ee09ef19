#include "CommandLine.h"
#include "ProcessLocale.h"
#include "ProgramFolder.h"
#include "Startup.h"
#include "ValdorApplication.h"

#include "dynamics/DynamicsChart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

int main(int argc, char **argv) {
    // A terminal command needs no display: it runs without any window system.
    if (cli::wanted(argc, argv)) {
        std::unique_ptr<QCoreApplication> app;
        if (cli::drawsChart(argc, argv)) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QApplication>(argc, argv);
        } else if (cli::drawsPages(argc, argv)) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        settleProcessLocale();
        QTextStream out(stdout), err(stderr);
        const ProgramFolder folder = programFolderOf(QCoreApplication::applicationFilePath(),
                                                     QProcessEnvironment::systemEnvironment());
        if (cli::needsProgramFolder(app->arguments().mid(1))) {
            if (const QString why = prepareProgramFolderForTerminal(folder); !why.isEmpty()) {
                err << why << '\n';
                return cli::Refused;
            }
        }
        return cli::run(
            app->arguments().mid(1), folder.path, [] { return QDateTime::currentDateTime(); }, out, err,
            [](const wasteform::Form &form, const dynamics::Years &years, int graph, const QString &subject,
               const QString &path) { return dynamics::saveChart(form, years, graph, subject, path); });
    }
    ValdorApplication app(argc, argv);
    settleProcessLocale();
    prepareApplication(app);
    // The menu entry of the package: desktops match the windows to its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("valdor2tp"));
    Env env = Env::system();
    const ProgramFolder folder =
        programFolderOf(QCoreApplication::applicationFilePath(), QProcessEnvironment::systemEnvironment());
    env.programDir = folder.path;
    env.packaged = folder.packaged;
    if (!prepareProgramFolder(env, folder)) return 1;
    return runApplication(app, env);
}
