#pragma once
// Backups of the working database as the program makes them: every day at start in the
// background, on demand, before a change that replaces much data; and the window that lists them
// and restores one. With the databases on a Firebird server the program makes none: the server's
// administrator does (gbak), and the commands say so.
#include "common/Env.h"

#include <QDateTime>
#include <QString>

#include <functional>

class CommandTable;
class Databases;
class QObject;
class QWidget;

// A backup right before a change that replaces data (an update's files, a year built from the
// quarters), made as makeBackupThen makes it. Returns at once and calls `done` later, unless
// `context` is gone by then, with true when the change may go on: the backup is made, the databases
// are on a server (the server's administrator keeps them), or the user chose to go on after the
// failure was shown (the default answer stops). `what` names the change in the question, e.g.
// "обновление".
void backupBeforeChangeThen(Env &env, Databases &databases, QWidget *parent, const QString &what,
                            QObject *context, std::function<void(bool)> done);

// "Резервные копии": the caption of the backups' window and of their messages.
QString backupsCaption();
// The working database's file, the one a backup copies and a restore replaces.
QString workingDatabaseFile(const Env &env, const Databases &databases);
// A backup's time as the list and the messages show it.
QString shownBackupDate(const QDateTime &t);
QString shownBackupTime(const QDateTime &t);

// What a backup made on demand left: the file made, or the failure's message and details.
struct BackupOutcome {
    QString path, error, details;
};
// Makes a backup on a thread of its own under a modal progress window over `parent`, after a
// backup already under way (the day's) has ended. Returns at once; `done` gets what it left on
// `context`'s thread, unless `context` is gone by then.
void makeBackupThen(const Env &env, const Databases &databases, QWidget *parent, QObject *context,
                    std::function<void(const BackupOutcome &)> done);
// Runs `work` on a thread of its own under a modal progress window saying `text` over `parent`,
// after a backup or restore step already under way has ended, then `done` on `context`'s thread
// unless `context` is gone by then. The window keeps painting and no click reaches it meanwhile.
void runBackupWork(QWidget *parent, const QString &text, QObject *context, std::function<void()> work,
                   std::function<void()> done);

// Registers "Резервные копии" on the service page.
void registerBackupCommands(CommandTable &table, std::function<void()> reopen);
