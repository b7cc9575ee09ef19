/*
 * Implements the program's own backups of the working database: the caption, paths and time
 * formats shared with the backup window, a helper that runs file work on a separate thread under a
 * busy progress window, and the on-demand and before-change backups built on that helper. Each
 * caller works out the file names and the time on its own thread before the work starts, so the
 * worker uses only copied values and a shared result object. Results come back through a callback
 * tied to a context object, so a destroyed context never receives them. The service-page command
 * opens the backups window only when the databases are local.
 */
#include "maintenance/Backups.h"

#include "Backup.h"
#include "Databases.h"
#include "Db.h"
#include "RegisterLock.h"
#include "common/Commands.h"
#include "maintenance/BackupsDialog.h"

#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

QString backupsCaption() {
    return QStringLiteral("Резервные копии");
}

// The database path of the Data target for the current server and program folder.
QString workingDatabaseFile(const Env &env, const Databases &databases) {
    return Databases::target(databases.server(), env.programDir, Databases::Database::Data, {}, {}).database;
}

QString shownBackupDate(const QDateTime &t) {
    return t.toString(QStringLiteral("dd.MM.yyyy"));
}

QString shownBackupTime(const QDateTime &t) {
    return t.toString(QStringLiteral("HH:mm:ss"));
}

void runBackupWork(QWidget *parent, const QString &text, QObject *context, std::function<void()> work,
                   std::function<void()> done) {
    // A minimum and maximum of zero make the dialog a busy indicator with no percentage; with no
    // cancel button and a minimum duration of zero, it appears at once and cannot be dismissed.
    auto *progress = new QProgressDialog(text, QString(), 0, 0, parent);
    progress->setWindowTitle(backupsCaption());
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setCancelButton(nullptr);
    progress->show();
    // The lambda owns `work`, so nothing on the caller's stack is used once the thread runs.
    QThread *worker = QThread::create([work = std::move(work)] {
        // The day's backup ends within moments; the register's lock would refuse this work meanwhile.
        while (backup::running())
            QThread::msleep(10);
        work();
    });
    // The thread object outlives `context` if it must: it is deleted once the thread has ended.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, &QThread::finished, progress, &QObject::deleteLater);
    // A connection made with a context object is dropped when that object is destroyed, so `done`
    // is skipped then; the progress window is reached through a guarded pointer because it may
    // already have been deleted, for example together with its parent.
    QObject::connect(worker, &QThread::finished, context,
                     [progress = QPointer<QProgressDialog>(progress), done = std::move(done)] {
                         if (progress) progress->close();
                         done();
                     });
    worker->start();
}

void makeBackupThen(const Env &env, const Databases &databases, QWidget *parent, QObject *context,
                    std::function<void(const BackupOutcome &)> done) {
    // Shared between the worker, which fills it, and the callback, which reads it after the thread
    // ends, so it lives until both are finished.
    auto outcome = std::make_shared<BackupOutcome>();
    const QString data = workingDatabaseFile(env, databases);
    const QString folder = backup::folder(env.programDir);
    // Read here, on the calling thread, so the worker only uses copies.
    const QDateTime now = env.clock();
    runBackupWork(
        parent, QStringLiteral("Создание резервной копии базы данных…"), context,
        [outcome, data, folder, now] {
            // Held until the work lambda returns; when the register's lock is refused, the refusal
            // text becomes the error and nothing is copied.
            const RegisterLock lock(data, RegisterLock::Work::WindowBackup);
            if (!lock.held()) {
                outcome->error = QStringLiteral("Резервная копия не создана. ") + lock.refusal();
                return;
            }
            try {
                outcome->path = backup::make(data, folder, now);
                // Old backups are thinned out only after a successful copy; a database error skips
                // this step and reports the message and the statement.
                backup::prune(folder, now.date());
            } catch (const DbError &e) {
                outcome->error = e.message();
                outcome->details = e.statement();
            }
        },
        [outcome, done = std::move(done)] { done(*outcome); });
}

void backupBeforeChangeThen(Env &env, Databases &databases, QWidget *parent, const QString &what,
                            QObject *context, std::function<void(bool)> done) {
    if (databases.served()) {
        // Deferred to the event loop so that `done` never runs before this function returns, just
        // as on the backup path, and is skipped if `context` is gone.
        QTimer::singleShot(0, context, [done = std::move(done)] { done(true); });
        return;
    }
    makeBackupThen(
        env, databases, parent, context,
        [&env, parent, what, done = std::move(done)](const BackupOutcome &outcome) {
            // After a failure the question's default answer is Cancel, so pressing Enter stops the
            // change.
            if (outcome.error.isEmpty()) return done(true);
            done(env.question(parent,
                              outcome.error +
                                  QStringLiteral("\n\nПродолжить %1 без резервной копии?").arg(what),
                              backupsCaption(), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) == QMessageBox::Ok);
        });
}

void registerBackupCommands(CommandTable &table, std::function<void()> reopen) {
    const CommandContext &ctx = table.context();
    table.add({.id = ids::backups,
               .tab = QStringLiteral("Сервис"),
               .group = QStringLiteral("Сервис"),
               .caption = backupsCaption(),
               .hint = QStringLiteral("Резервные копии рабочей базы данных: создать, восстановить"),
               .icon = QStringLiteral("document-save"),
               .run = [ctx, reopen] {
                   // On a server the program keeps no backups; the window is not opened and the
                   // user is told why.
                   if (ctx.databases.served()) {
                       ctx.env.message(ctx.window, backup::servedMessage(), backupsCaption(),
                                       QMessageBox::Information);
                       return;
                   }
                   BackupsDialog form(ctx.env, ctx.databases, ctx.selection, reopen, ctx.window);
                   form.exec();
               }});
}
