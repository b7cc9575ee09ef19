#pragma once
#include "common/Env.h"

#include <QObject>

#include <atomic>

class Databases;
class QThread;

// The start-up backup: made in a thread of its own once the databases are open, when there is no
// backup of today yet, so the organization manager never waits for it. Destroying it (quitting)
// stops the copy between blocks and waits for the thread; nothing unfinished keeps a final name.
class DailyBackup : public QObject {
    Q_OBJECT
public:
    DailyBackup(Env &env, Databases &databases, QObject *parent = nullptr);
    ~DailyBackup() override;
    // Starts the day's backup when the working database is open on this computer. Clears what a
    // killed run left and thins out old backups, also when today's backup exists.
    void start();
    bool running() const;
    // Blocks until the thread ends (tests; quitting).
    void wait();

signals:
    // In the thread that made the object: the path made, or the failure's message and details.
    void finished(const QString &path, const QString &error, const QString &details);

private:
    Env &m_env;
    Databases &m_databases;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
};
