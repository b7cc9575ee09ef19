#pragma once
#include <QApplication>

// The last resort behind the error boundary: an exception that still escapes a handler is a
// fault of the program; it is logged instead of ending the program. Failures the user is told
// of end in the error boundary or as the stores' results, never here.
class ValdorApplication : public QApplication {
public:
    ValdorApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
