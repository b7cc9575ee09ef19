#pragma once
// One exclusive lock on the register's folder, held for the whole of any work that must not meet
// another program's: opening the databases at start (with the clean-up of a killed run), a backup,
// a restore, an import, and every terminal command on the working database. The embedded engine
// keeps a second program off an open database, but a backup or a restore works on files between
// opening them, and two terminal commands meet on the database for moments only; the lock covers
// those gaps.
//
// It is an flock() on a file beside the working database ("2TP_DATA.FDB.lock", never deleted:
// another program may be waiting on it). The holder writes what it does into the file, so whoever
// finds the lock taken can say what runs. Locks of one file conflict between processes and between
// two RegisterLock objects of one process alike.
#include <QString>
#include <atomic>

class RegisterLock {
public:
    // What the holder does; the first three are the window program's.
    enum class Work { OpeningDatabases, WindowBackup, WindowRestore, Reading, Import, Backup, Restore };

    // Takes the lock of the register whose working database is `dataPath`, waiting while another
    // holds it, at most waitMs(work) and until `cancel` is set. A terminal command (Reading,
    // Import, Backup, Restore) stops waiting as soon as the holder is the window program: that one
    // keeps the database open as long as it runs. held() says whether it was taken.
    RegisterLock(const QString &dataPath, Work work, const std::atomic<bool> *cancel = nullptr);
    ~RegisterLock();
    RegisterLock(const RegisterLock &) = delete;
    RegisterLock &operator=(const RegisterLock &) = delete;

    bool held() const { return m_held; }
    // When not held: what the holder does, and that nothing was changed.
    QString refusal() const { return m_refusal; }

    static QString lockPath(const QString &dataPath);
    // A terminal command waits up to 60 s for another: each holds the lock for moments. The window
    // program waits up to 10 s: it must not seem to hang.
    static int waitMs(Work work);
    // For tests: one shorter wait for every work.
    static void setWaitMs(int ms);

private:
    int m_fd = -1;
    bool m_held = false;
    QString m_refusal;
};
