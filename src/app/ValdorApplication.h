#pragma once
#include "common/Env.h"

#include <QApplication>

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
