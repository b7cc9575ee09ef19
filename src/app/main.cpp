#include "CommandLine.h"
#include "Startup.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    // A terminal command needs no display: it runs without any window system.
    if (cli::wanted(argc, argv)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        return cli::run(
            app.arguments().mid(1), QCoreApplication::applicationDirPath(),
            [] { return QDateTime::currentDateTime(); }, out, err);
    }
    ValdorApplication app(argc, argv);
    prepareApplication(app);
    Env env = Env::system();
    app.setEnv(&env);
    return runApplication(app, env);
}
