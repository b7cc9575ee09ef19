#include "Startup.h"

int main(int argc, char **argv) {
    ValdorApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Valdor2TP"));
    installRussian(app);
    applyLook(app);
    Env env = Env::system();
    return runApplication(app, env);
}
