#pragma once
// SIGTERM and SIGINT (logout, shutdown, Ctrl+C) end the program as "Выход" does. The signal
// handler only writes a byte into a pipe; the event loop reads it and runs the exit on the main
// thread, where the windows and the database connections live.
#include <QObject>
#include <functional>

class QSocketNotifier;

class ExitSignals : public QObject {
    Q_OBJECT
public:
    // `onSignal` runs on the main thread, once per signal received, from the event loop.
    explicit ExitSignals(std::function<void()> onSignal, QObject *parent = nullptr);
    // Gives both signals back their default action.
    ~ExitSignals() override;

    // Takes both signals. The Firebird client puts its own handler in place at its first attach
    // (one that waits for the engine the main thread may be inside, so the program never ends);
    // call this again after a database was opened for the first time.
    void install();

private:
    void readSignal();

    std::function<void()> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};

// Gives SIGTERM and SIGINT their default action again (the process ends at once), replacing the
// database client's handler; for the terminal commands, which hold no window and only read.
void restoreDefaultExitSignals();
