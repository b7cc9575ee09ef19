/*
 * Runs the start-up backup on a single worker thread owned by this object. start() captures the
 * file names and the time; the thread then takes the register lock, clears leftovers, copies only
 * when there is no backup of today yet, and prunes old ones. The shared cancel flag lets the
 * destructor interrupt both the wait for the lock and the copy, and it suppresses the result
 * signal. wait() joins the thread and frees it.
 */
#include "maintenance/DailyBackup.h"

#include "Backup.h"
#include "Databases.h"
#include "Db.h"
#include "RegisterLock.h"
#include "maintenance/Backups.h"

#include <QThread>

DailyBackup::DailyBackup(Env &env, Databases &databases, QObject *parent)
    : QObject(parent), m_env(env), m_databases(databases) {}

DailyBackup::~DailyBackup() {
    m_cancel = true;
    wait();
}

// True only while a thread exists and has not finished yet.
bool DailyBackup::running() const {
    return m_thread && !m_thread->isFinished();
}

void DailyBackup::wait() {
    if (!m_thread) return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void DailyBackup::start() {
    // Skipped on a server, without an open working database, or while an earlier run is still
    // going.
    if (m_databases.served() || !m_databases.dataConnected() || running()) return;
    // Frees a finished earlier thread before a new one replaces it.
    wait();
    const QString workingFile = workingDatabaseFile(m_env, m_databases);
    const QString folder = backup::folder(m_env.programDir);
    const QDateTime now = m_env.clock();
    m_cancel = false;
    m_thread = QThread::create([this, workingFile, folder, now] {
        QString path, error, details;
        // A terminal command that finds the program running gives the lock back at once.
        const RegisterLock lock(workingFile, RegisterLock::Work::WindowBackup, &m_cancel);
        if (!lock.held()) {
            if (!m_cancel)
                emit finished({}, QStringLiteral("Резервная копия не создана. ") + lock.refusal(), {});
            return;
        }
        try {
            backup::removeLeftovers(folder, workingFile);
            // At most one backup is made per day; pruning runs whether or not one was made.
            if (!backup::madeOn(folder, now.date())) path = backup::make(workingFile, folder, now, &m_cancel);
            backup::prune(folder, now.date());
        } catch (const DbError &e) {
            error = e.message();
            details = e.statement();
        }
        // A cancelled run reports nothing.
        if (!m_cancel) emit finished(path, error, details);
    });
    m_thread->start();
}
