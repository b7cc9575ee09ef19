#include "ValdorApplication.h"

#include <QtGlobal>

#include <exception>

ValdorApplication::ValdorApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ValdorApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        qCritical("An exception escaped the error boundary (event %d): %s", int(event->type()), e.what());
    }
    return false;
}
