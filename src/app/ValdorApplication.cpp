#include "ValdorApplication.h"

#include "common/ErrorBoundary.h"

ValdorApplication::ValdorApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ValdorApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (m_env) showFailure(*m_env, activeWindow(), e);
    }
    return false;
}
