#include "CommandLine.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

int main(int argc, char **argv) {
    // A terminal command needs no display: it runs without any window system.
    if (cli::wanted(argc, argv)) {
        std::unique_ptr<QCoreApplication> app;
        if (cli::drawsPages(argc, argv)) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        QTextStream out(stdout), err(stderr);
        return cli::run(
            app->arguments().mid(1), QCoreApplication::applicationDirPath(),
            [] { return QDateTime::currentDateTime(); }, out, err);
    }
    ValdorApplication app(argc, argv);
    prepareApplication(app);
    Env env = Env::system();
    app.setEnv(&env);
    return runApplication(app, env);
}
