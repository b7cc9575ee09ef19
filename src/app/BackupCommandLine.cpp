/*
 * Runs the terminal's backup and restore commands on the working database file. run sends "backup"
 * to makeBackup and every other command to restore, so callers ask handles first. Both commands go
 * through workingDatabase, which refuses a settings problem, a database on a server, a file
 * another process holds or one that fails the check; otherwise it returns the file's path.
 * makeBackup clears leftovers, writes a copy, prunes only the program's own folder and prints the
 * copy's path. restore prepares a copy from the given file and says what it will replace and where
 * the current database is kept. It puts the copy in place only with --yes, and deletes the
 * prepared file whenever it stops.
 */
#include "BackupCommandLine.h"

#include "Backup.h"
#include "CommandLine.h"
#include "Databases.h"
#include "Db.h"
#include "ExitSignals.h"
#include "IniFile.h"
#include "StartupChecks.h"
#include "UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cli::backups {

namespace {

// Prints this file's usage lines only, and returns Refused so callers can return it directly.
int refuse(QTextStream &err, const QString &message) {
    err << message << '\n' << usage();
    return Refused;
}

// The working database's file when it can be worked on here; empty after telling why not.
// `status` gets what the command then ends with.
QString workingDatabase(const QString &programDir, QTextStream &err, int *status) {
    const DatabaseServer server =
        readDatabaseServer(IniFile::load(QDir(programDir).filePath(QStringLiteral("settings.ini"))));
    // A settings problem ends with Refused, a database on a server with Stopped.
    if (!server.problem.isEmpty()) {
        err << server.problem << '\n';
        *status = Refused;
        return {};
    }
    if (server.served()) {
        err << backup::servedMessage() << '\n';
        *status = Stopped;
        return {};
    }
    // The login and password stay empty: only a file target gets here, since a served one returned
    // above.
    const QString path = Databases::target(server, programDir, Databases::Database::Data, {}, {}).database;
    const QString cannotOpen =
        QStringLiteral("Не удалось открыть рабочую базу данных %1.\n").arg(QDir::toNativeSeparators(path));
    // Checked before the file itself is opened, so a held file gets the message about the running
    // program.
    if (databaseHeldElsewhere(path)) {
        err << cannotOpen
            << QStringLiteral(
                   "Программа Valdor 2-ТП (отходы) запущена: закройте ее, рабочую базу данных может "
                   "открыть только одна программа.\n");
        *status = Refused;
        return {};
    }
    try {
        backup::checkWorkingDatabase(path);
    } catch (const DbError &e) {
        err << cannotOpen << e.statement() << '\n';
        *status = Refused;
        return {};
    }
    // Ctrl+C ends the command at once, instead of the database client's handler, which may wait
    // for the engine; whatever the command leaves unfinished is cleared by the next backup or start.
    restoreDefaultExitSignals();
    return path;
}

int makeBackup(const QStringList &args, const QString &programDir, const std::function<QDateTime()> &clock,
               QTextStream &out, QTextStream &err) {
    QString folder = backup::folder(programDir);
    bool ownFolder = true;
    // --out is the only key, and each one takes the next argument, so a repeated key keeps the
    // last folder: "backup --out a --out b" writes to b.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--out"))
            return refuse(err, QStringLiteral("Неизвестный ключ: ") + args[i]);
        if (i + 1 >= args.size())
            return refuse(err, QStringLiteral("После ключа --out не указано значение."));
        // A relative folder is resolved against the current directory.
        folder = QDir(args[++i]).absolutePath();
        ownFolder = false;
    }
    int status = Written;
    const QString data = workingDatabase(programDir, err, &status);
    // An empty path comes back only after workingDatabase has set the refusal or stop in status.
    if (data.isEmpty()) return status;
    try {
        backup::removeLeftovers(folder, data);
        const QString made = backup::make(data, folder, clock());
        // A folder of the user's choice is the user's to thin out.
        if (ownFolder) backup::prune(folder, clock().date());
        out << QDir::toNativeSeparators(made) << '\n';
        return Written;
    } catch (const DbError &e) {
        err << e.message() << '\n';
        if (!e.statement().isEmpty()) err << QStringLiteral("Подробности: ") << e.statement() << '\n';
        return Stopped;
    }
}

int restore(const QStringList &args, const QString &programDir, const std::function<QDateTime()> &clock,
            QTextStream &err) {
    QString file;
    bool yes = false;
    // Arguments may come in any order: "restore a.fdb --yes" and "restore --yes a.fdb" both work,
    // while "restore a b" is refused at b.
    for (const QString &a : args) {
        if (a == QLatin1String("--yes"))
            yes = true;
        else if (a.startsWith(QLatin1Char('-')))
            return refuse(err, QStringLiteral("Неизвестный ключ: ") + a);
        else if (file.isEmpty())
            file = QDir(a).absolutePath();
        else
            return refuse(err, QStringLiteral("Указано больше одного файла: ") + a);
    }
    if (file.isEmpty()) return refuse(err, QStringLiteral("Не указан файл резервной копии."));
    int status = Written;
    const QString data = workingDatabase(programDir, err, &status);
    // What a killed run left was cleared when the command took the register's lock.
    if (data.isEmpty()) return status;
    QString prepared;
    try {
        // A failure here has touched nothing in the working database, so it ends with Refused.
        prepared = backup::prepareRestore(file, data);
    } catch (const DbError &e) {
        err << e.message() << QStringLiteral("\nРабочая база данных не изменена.\n");
        if (!e.statement().isEmpty()) err << QStringLiteral("Подробности: ") << e.statement() << '\n';
        return Refused;
    }
    // The current database is kept in the program's own backup folder, under a name made from the
    // clock.
    const QString keepAs = QDir(backup::folder(programDir)).filePath(backup::beforeRestoreName(clock()));
    err << QStringLiteral(
               "Восстановление: Все организации, отчетные годы и таблицы в рабочей базе данных %1 будут "
               "заменены содержимым файла %2. Текущая база данных будет сохранена как %3.\n")
               .arg(QDir::toNativeSeparators(data), QDir::toNativeSeparators(file),
                    QDir::toNativeSeparators(keepAs));
    // Without --yes the command has only said what would happen; the prepared copy is deleted and
    // the run ends with Stopped.
    if (!yes) {
        QFile::remove(prepared);
        err << QStringLiteral("Ответ: Отмена (чтобы ответить OK, запустите команду с ключом --yes).\n");
        return Stopped;
    }
    err << QStringLiteral("Ответ: OK (ключ --yes).\n");
    try {
        backup::putInPlace(prepared, data, keepAs);
    } catch (const DbError &e) {
        // The prepared copy is removed, so a failed restore leaves no file behind in its place.
        QFile::remove(prepared);
        err << e.message() << QStringLiteral("\nРабочая база данных не изменена.\n") << e.statement() << '\n';
        return Stopped;
    }
    err << QStringLiteral("Рабочая база данных восстановлена.\n");
    return Written;
}

} // namespace

QString usage() {
    return QStringLiteral(
        "  valdor2tp backup [--out ПАПКА]\n"
        "                            сделать резервную копию рабочей базы данных\n"
        "  valdor2tp restore ФАЙЛ [--yes]\n"
        "                            восстановить рабочую базу данных из резервной копии\n");
}

bool handles(const QString &command) {
    return command == QLatin1String("backup") || command == QLatin1String("restore");
}

int run(const QString &command, const QStringList &args, const QString &programDir,
        const std::function<QDateTime()> &clock, QTextStream &out, QTextStream &err) {
    if (command == QLatin1String("backup")) return makeBackup(args, programDir, clock, out, err);
    // Any command other than "backup" is taken as "restore".
    return restore(args, programDir, clock, err);
}

} // namespace cli::backups
