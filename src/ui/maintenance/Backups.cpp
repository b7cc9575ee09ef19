#include "maintenance/Backups.h"

#include "Backup.h"
#include "Databases.h"
#include "Db.h"
#include "RegisterLock.h"
#include "common/Commands.h"
#include "maintenance/BackupsDialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

QString backupsCaption() {
    return QStringLiteral("Резервные копии");
}

QString workingDatabaseFile(const Env &env, const Databases &databases) {
    return Databases::target(databases.server(), env.programDir, Databases::Database::Data, {}, {}).database;
}

QString shownBackupDate(const QDateTime &t) {
    return t.toString(QStringLiteral("dd.MM.yyyy"));
}

QString shownBackupTime(const QDateTime &t) {
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// Makes a backup in a thread of its own while `parent` stays painted under a modal progress
// window; a backup already under way (the day's) is waited for first.
BackupOutcome makeBackupWithProgress(const Env &env, const Databases &databases, QWidget *parent) {
    QProgressDialog progress(QStringLiteral("Создание резервной копии базы данных…"), QString(), 0, 0,
                             parent);
    progress.setWindowTitle(backupsCaption());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setCancelButton(nullptr);
    progress.show();
    while (backup::running()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    BackupOutcome outcome;
    const QString data = workingDatabaseFile(env, databases);
    const QString folder = backup::folder(env.programDir);
    const QDateTime now = env.clock();
    QEventLoop loop;
    QThread *worker = QThread::create([&outcome, data, folder, now] {
        const RegisterLock lock(data, RegisterLock::Work::WindowBackup);
        if (!lock.held()) {
            outcome.error = QStringLiteral("Резервная копия не создана. ") + lock.refusal();
            return;
        }
        try {
            outcome.path = backup::make(data, folder, now);
            backup::prune(folder, now.date());
        } catch (const DbError &e) {
            outcome.error = e.message();
            outcome.details = e.statement();
        }
    });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (!worker->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    return outcome;
}
void backupBeforeChangeThen(Env &env, Databases &databases, QWidget *parent, const QString &what,
                            QObject *context, std::function<void(bool)> done) {
    if (databases.served()) {
        QTimer::singleShot(0, context, [done] { done(true); });
        return;
    }
    auto *progress =
        new QProgressDialog(QStringLiteral("Создание резервной копии базы данных…"), QString(), 0, 0, parent);
    progress->setWindowTitle(backupsCaption());
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setCancelButton(nullptr);
    progress->show();
    auto outcome = std::make_shared<BackupOutcome>();
    const QString data = workingDatabaseFile(env, databases);
    const QString folder = backup::folder(env.programDir);
    const QDateTime now = env.clock();
    const auto copy = [&env, parent, what, context, done, progress, outcome, data, folder, now] {
        QThread *worker = QThread::create([outcome, data, folder, now] {
            const RegisterLock lock(data, RegisterLock::Work::WindowBackup);
            if (!lock.held()) {
                outcome->error = QStringLiteral("Резервная копия не создана. ") + lock.refusal();
                return;
            }
            try {
                outcome->path = backup::make(data, folder, now);
                backup::prune(folder, now.date());
            } catch (const DbError &e) {
                outcome->error = e.message();
                outcome->details = e.statement();
            }
        });
        // The thread object outlives `context` if it must: it is deleted once the thread ended.
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        QObject::connect(worker, &QThread::finished, context, [&env, parent, what, done, progress, outcome] {
            progress->close();
            progress->deleteLater();
            if (outcome->error.isEmpty()) return done(true);
            done(env.question(parent,
                              outcome->error +
                                  QStringLiteral("\n\nПродолжить %1 без резервной копии?").arg(what),
                              backupsCaption(), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) == QMessageBox::Ok);
        });
        worker->start();
    };
    // A backup already under way (the day's) is waited for first.
    auto *wait = new QTimer(progress);
    wait->setInterval(20);
    QObject::connect(wait, &QTimer::timeout, context, [wait, copy] {
        if (backup::running()) return;
        wait->stop();
        copy();
    });
    wait->start(0);
}

bool backupBeforeChange(Env &env, Databases &databases, QWidget *parent, const QString &what) {
    if (databases.served()) return true;
    const BackupOutcome outcome = makeBackupWithProgress(env, databases, parent);
    if (outcome.error.isEmpty()) return true;
    return env.question(parent,
                        outcome.error + QStringLiteral("\n\nПродолжить %1 без резервной копии?").arg(what),
                        backupsCaption(), QMessageBox::Ok | QMessageBox::Cancel,
                        QMessageBox::Cancel) == QMessageBox::Ok;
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
                   if (ctx.databases.served()) {
                       ctx.env.message(ctx.window, backup::servedMessage(), backupsCaption(),
                                       QMessageBox::Information);
                       return;
                   }
                   BackupsDialog form(ctx.env, ctx.databases, ctx.selection, reopen, ctx.window);
                   form.exec();
               }});
}
