#pragma once
// Backups of the working database as the program makes them: every day at start in the
// background, on demand, before a change that replaces much data; and the window that lists them
// and restores one. With the databases on a Firebird server the program makes none: the server's
// administrator does (gbak), and the commands say so.
#include "common/Env.h"

#include <QDialog>
#include <QObject>
#include <atomic>
#include <functional>

class CommandTable;
class Selection;
class Databases;
class QThread;
class QTreeWidget;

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

// A backup right before a change that replaces data (an update's files, a year built from the
// quarters): made while a progress window shows, after a backup already running has ended. True
// when the change may go on: the backup is made, the databases are on a server (the server's
// administrator keeps them), or the user chose to go on after the failure was shown (the default
// answer stops). `what` names the change in the question, e.g. "обновление".
bool backupBeforeChange(Env &env, Databases &databases, QWidget *parent, const QString &what);

// "Резервные копии": the backups, newest first, with "Восстановить" and "Сделать копию сейчас".
class BackupsDialog : public QDialog {
    Q_OBJECT
public:
    // `reopen` opens the databases again and shows the organization manager after a restore.
    BackupsDialog(Env &env, Databases &databases, Selection &selection, std::function<void()> reopen,
                  QWidget *parent = nullptr);
    void refresh();
    QTreeWidget *list() const { return m_list; }
    void makeNow();
    // Restores the highlighted backup; true when it replaced the working database.
    bool restoreSelected();

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    std::function<void()> m_reopen;
    QTreeWidget *m_list = nullptr;
};

// Registers "Резервные копии" on the service page.
void registerBackupCommands(CommandTable &table, std::function<void()> reopen);
