#include "CommandLine.h"

#include "CommandKeys.h"

#include "BackupCommandLine.h"
#include "ImportCommandLine.h"
#include "YearsCommandLine.h"

#include "Backup.h"
#include "Databases.h"
#include "Db.h"
#include "EventLog.h"
#include "ExitSignals.h"
#include "IniFile.h"
#include "RegisterLock.h"
#include "ReportOutput.h"
#include "ReportStore.h"
#include "RpnTable.h"
#include "SchemaUpgrade.h"
#include "StartupChecks.h"
#include "UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <memory>
#include <optional>

namespace cli {

namespace {

const QLatin1String kConnection("CommandLine");

// How the commands are called; each output's verb says its own lines.
QString usage() {
    QString text = QStringLiteral("Использование:\n"
                                  "  valdor2tp                 запустить программу\n"
                                  "  valdor2tp list            организации, годы и объекты с их ключами\n");
    for (const outputs::ReportOutput *output : outputs::all())
        text += output->offer().usage;
    return text + QStringLiteral("  valdor2tp version         версия программы\n"
                                 "  valdor2tp help            эта справка (также --help, -h)\n");
}

// A usage error: the message, then how the commands are called.
int refuse(QTextStream &err, const QString &message) {
    err << message << '\n' << usage() << imports::usage() << years::usage() << backups::usage();
    return Refused;
}

// Arguments that name nothing in the database: the message alone.
int notFound(QTextStream &err, const QString &message) {
    err << message << '\n';
    return Refused;
}

// Message boxes keep CR LF inside their texts; a terminal wants plain line feeds.
QString plain(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Says on the error stream, and in the event log when settings.ini switches it on, that the
// working database was upgraded.
void tellUpgrade(const schema::Outcome &outcome, const QString &programDir, QTextStream &err) {
    if (!outcome.upgraded()) return;
    err << outcome.notice() << '\n';
    EventLog log(programDir);
    log.enabled = IniFile::load(QDir(programDir).filePath(QStringLiteral("settings.ini")))
                      .value(QStringLiteral("Diagnostics"), QStringLiteral("EventLog")) == QLatin1String("1");
    log.write(outcome.notice());
}

// The working database, open for this command only; closed when the command ends.
class Database {
public:
    ~Database() { closeFirebird(kConnection); }
    // False after telling why.
    bool open(const QString &programDir, QTextStream &err) {
        const DatabaseServer server =
            readDatabaseServer(IniFile::load(QDir(programDir).filePath(QStringLiteral("settings.ini"))));
        if (!server.problem.isEmpty()) {
            err << server.problem << '\n';
            return false;
        }
        // A terminal has no login dialog: the server's login comes from Firebird's own variables.
        const FirebirdTarget target = Databases::target(server, programDir, Databases::Database::Data,
                                                        qEnvironmentVariable("ISC_USER", server.user),
                                                        qEnvironmentVariable("ISC_PASSWORD"));
        OpenFailure failure;
        const bool opened = openFirebird(kConnection, target, &failure);
        // Ctrl+C ends a command at once, as in any terminal program, instead of running the
        // database client's handler, which may wait for the engine forever.
        restoreDefaultExitSignals();
        if (!opened && target.served()) {
            err << failure.summary << '\n'
                << QStringLiteral("Имя пользователя и пароль сервера Firebird команды берут из переменных "
                                  "окружения ISC_USER и ISC_PASSWORD.\n");
            return false;
        }
        if (!opened) {
            err << QStringLiteral("Не удалось открыть рабочую базу данных %1.\n%2\n")
                       .arg(QDir::toNativeSeparators(target.database), failure.summary);
            // Only a file another process holds is the running program's doing; a missing or
            // damaged one is not, and "close the program" would send the user the wrong way.
            if (databaseHeldElsewhere(target.database))
                err << QStringLiteral("Если программа Valdor 2-ТП (отходы) запущена, закройте ее: рабочую "
                                      "базу данных может открыть только одна программа.\n");
            return false;
        }
        // A file's schema was brought along when the command took the register's lock.
        if (target.served()) {
            try {
                const schema::Outcome outcome = schema::bringAlong(db(), target.displayName());
                if (!outcome.refusal.isEmpty()) {
                    err << outcome.refusal << '\n';
                    return false;
                }
                tellUpgrade(outcome, programDir, err);
            } catch (const DbError &e) {
                err << e.message() << '\n' << QStringLiteral("Подробности: ") << e.statement() << '\n';
                return false;
            }
        }
        const QStringList required = startup::requiredDataTables() << QStringLiteral("Objects");
        if (!startup::firstMissingTable(db(), required).isEmpty()) {
            err << QStringLiteral(
                "В рабочей базе данных отсутствует одна или несколько необходимых таблиц.\n");
            return false;
        }
        return true;
    }
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection, false); }
};

QString orNothing(int key) {
    return key == -1 ? QString() : QString::number(key);
}

int list(const QStringList &args, const QString &programDir, QTextStream &out, QTextStream &err) {
    if (!args.isEmpty())
        return refuse(err, QStringLiteral("Команда list не принимает ключей: ") + args.join(u' '));
    Database base;
    if (!base.open(programDir, err)) return Refused;
    const auto field = tableField;
    for (const reportdata::ListedObject &row : reportdata::listing(base.db()))
        out << row.orgId << '\t' << field(row.orgName) << '\t' << field(row.inn) << '\t' << field(row.kpp)
            << '\t' << orNothing(row.yearId) << '\t' << row.year << '\t' << orNothing(row.objectId) << '\t'
            << field(row.objectName) << '\n';
    return Written;
}

struct ExportArgs {
    int org = 0, year = 0, object = 0;
    QString out;
    bool yes = false;
};

// Nullopt after telling what is wrong.
std::optional<ExportArgs> parseExport(const QStringList &args, QTextStream &err, bool wholeAllowed) {
    const QStringList numbered{QStringLiteral("--org"), QStringLiteral("--year"), QStringLiteral("--object")};
    const std::optional<QHash<QString, QString>> keys =
        parseKeys(args,
                  {.valued = numbered + QStringList{QStringLiteral("--out")},
                   .numbers = numbered,
                   .required = numbered,
                   .flags = {QStringLiteral("--yes")}},
                  [&err](const QString &message) { refuse(err, message); });
    if (!keys) return std::nullopt;
    ExportArgs a;
    a.org = keys->value(QStringLiteral("--org")).toInt();
    a.year = keys->value(QStringLiteral("--year")).toInt();
    a.object = keys->value(QStringLiteral("--object")).toInt();
    a.out = keys->value(QStringLiteral("--out"));
    a.yes = keys->contains(QStringLiteral("--yes"));
    // The window's 0 stands for the whole organization, which has no report of its own.
    if (a.object == 0 && !wholeAllowed) {
        refuse(err, QStringLiteral("Ключ --object должен указывать объект: отчет формируется по объекту "
                                   "(ключи объектов выводит команда list)."));
        return std::nullopt;
    }
    if (!a.out.isEmpty() && !QFileInfo(a.out).isDir()) {
        refuse(err, QStringLiteral("Папка %1 не существует.").arg(QDir::toNativeSeparators(a.out)));
        return std::nullopt;
    }
    return a;
}

// Prints one box of the export and answers it as the options say.
bool answer(const report::ExportStep &step, bool yes, QTextStream &err) {
    err << step.caption << ": " << plain(step.text) << '\n';
    if (!step.details.isEmpty()) err << QStringLiteral("Подробности: ") << plain(step.details) << '\n';
    if (step.effect != report::StepEffect::Ask) return true;
    if (step.stage == report::StepStage::AfterWriting) {
        err << QStringLiteral("Ответ: Отмена (папка с отчетом не открывается из командной строки).\n");
        return false;
    }
    err << (yes ? QStringLiteral("Ответ: OK (ключ --yes).\n")
                : QStringLiteral("Ответ: Отмена (чтобы ответить OK, запустите команду с ключом --yes).\n"));
    return yes;
}

// The report in the output's format.
int exportReport(const outputs::ReportOutput &output, const QStringList &args, const QString &programDir,
                 const std::function<QDateTime()> &clock, QTextStream &out, QTextStream &err) {
    const std::optional<ExportArgs> a = parseExport(args, err, output.offer().wholeOrganization);
    if (!a) return Refused;
    Database base;
    if (!base.open(programDir, err)) return Refused;
    QSqlDatabase db = base.db();

    report::ExportSubject subject;
    subject.orgId = a->org;
    const std::optional<OrgRequisites> org = reportdata::storedOrgRequisites(db, subject.orgId);
    if (!org) return notFound(err, QStringLiteral("Нет организации с ключом %1.").arg(subject.orgId));
    subject.org = *org;
    const std::optional<reportdata::StoredYear> year = reportdata::storedYear(db, subject.orgId, a->year);
    if (!year)
        return notFound(err, QStringLiteral("У организации с ключом %1 нет отчетного года %2.")
                                 .arg(subject.orgId)
                                 .arg(a->year));
    subject.yearId = year->key;
    subject.year = a->year;
    subject.yearRequisites = year->requisites;
    subject.objectId = a->object;
    if (subject.objectId != 0 && reportdata::objectYear(db, subject.objectId) != subject.yearId)
        return notFound(err,
                        QStringLiteral("Объект с ключом %1 не относится к отчетному году %2 организации с "
                                       "ключом %3.")
                            .arg(subject.objectId)
                            .arg(subject.year)
                            .arg(subject.orgId));

    report::ExportSetup setup{db, programDir, a->out.isEmpty() ? QString() : QDir(a->out).absolutePath(),
                              clock};
    setup.keepEarlierReports = true;
    const RpnTable authorities;
    const bool yes = a->yes;
    const report::StepAnswer answering = [yes, &err](const report::ExportStep &step) {
        return answer(step, yes, err);
    };
    setup.authorities = &authorities;
    const report::ExportResult result = outputs::runOutput(output, subject, setup, answering);
    if (result.outcome != report::ExportOutcome::Written) return Stopped;
    out << QDir::toNativeSeparators(result.filePath) << '\n';
    return Written;
}

// The work a command does on the working database; nullopt for one that needs no database.
std::optional<RegisterLock::Work> workOf(const QString &command) {
    if (command == QLatin1String("import-xml")) return RegisterLock::Work::Import;
    if (command == QLatin1String("backup")) return RegisterLock::Work::Backup;
    if (command == QLatin1String("restore")) return RegisterLock::Work::Restore;
    if (command == QLatin1String("list") || outputs::byVerb(command) || years::handles(command))
        return RegisterLock::Work::Reading;
    return std::nullopt;
}

// Takes the register's lock for a command on the working database file, waiting for another
// command that holds it; then clears what a killed run left (a backup lock of the database
// among it) and brings the database's schema along (a backup before an upgrade, a newer
// database refused untouched), unless the running program holds the database. Null after
// telling why not. A database on a server needs no lock: the server keeps its own order.
std::unique_ptr<RegisterLock> lockRegister(RegisterLock::Work work, const QString &programDir,
                                           const std::function<QDateTime()> &clock, QTextStream &err,
                                           bool *refused) {
    *refused = false;
    const DatabaseServer server =
        readDatabaseServer(IniFile::load(QDir(programDir).filePath(QStringLiteral("settings.ini"))));
    if (!server.problem.isEmpty() || server.served()) return nullptr;
    const QString data = Databases::target(server, programDir, Databases::Database::Data, {}, {}).database;
    auto lock = std::make_unique<RegisterLock>(data, work);
    if (!lock->held()) {
        err << QStringLiteral("Не удалось открыть рабочую базу данных %1.\n")
                   .arg(QDir::toNativeSeparators(data))
            << lock->refusal() << '\n';
        *refused = true;
        return nullptr;
    }
    // A missing file, or one the running program holds, is reported by the command's opening.
    if (databaseHeldElsewhere(data)) return lock;
    backup::removeLeftovers(backup::folder(programDir), data);
    if (!QFileInfo::exists(data)) return lock;
    try {
        const schema::Outcome outcome = schema::bringAlong(data, backup::folder(programDir), clock());
        if (!outcome.refusal.isEmpty()) {
            err << outcome.refusal << '\n';
            *refused = true;
            return nullptr;
        }
        tellUpgrade(outcome, programDir, err);
    } catch (const DbError &e) {
        err << QStringLiteral("Не удалось открыть рабочую базу данных %1.\n")
                   .arg(QDir::toNativeSeparators(data))
            << e.message() << '\n';
        if (!e.statement().isEmpty()) err << QStringLiteral("Подробности: ") << e.statement() << '\n';
        *refused = true;
        return nullptr;
    }
    return lock;
}

bool asksForHelp(const QString &command) {
    return command == QLatin1String("help") || command == QLatin1String("--help") ||
           command == QLatin1String("-h");
}
} // namespace

bool wanted(int argc, char **argv) {
    return argc > 1 && (argv[1][0] != '-' || qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0);
}

bool needsProgramFolder(const QStringList &args) {
    const QString command = args.value(0);
    return !asksForHelp(command) && command != QLatin1String("version");
}

bool drawsPages(int argc, char **argv) {
    if (argc < 2) return false;
    const outputs::ReportOutput *output = outputs::byVerb(QString::fromLocal8Bit(argv[1]));
    return output && output->offer().drawsPages;
}

bool drawsChart(int argc, char **argv) {
    return argc >= 2 && qstrcmp(argv[1], "chart") == 0;
}

int run(const QStringList &args, const QString &programDir, const std::function<QDateTime()> &clock,
        QTextStream &out, QTextStream &err, const ChartWriter &chart) {
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    try {
        // Held to the command's end: commands started at once run one after another.
        std::unique_ptr<RegisterLock> lock;
        if (const std::optional<RegisterLock::Work> work = workOf(command)) {
            bool refused = false;
            lock = lockRegister(*work, programDir, clock, err, &refused);
            if (refused) return Refused;
        }
        if (command == QLatin1String("list")) return list(rest, programDir, out, err);
        if (const outputs::ReportOutput *output = outputs::byVerb(command))
            return exportReport(*output, rest, programDir, clock, out, err);
        if (command == QLatin1String("import-xml")) {
            Database base;
            return imports::run(
                rest, [&] { return base.open(programDir, err) ? std::optional(base.db()) : std::nullopt; },
                out, err);
        }
        if (years::handles(command)) {
            Database base;
            return years::run(
                command, rest,
                [&] { return base.open(programDir, err) ? std::optional(base.db()) : std::nullopt; }, chart,
                out, err);
        }
        // The update runs a delivered program with this command before it takes the running one's
        // place: it needs neither a display nor a database.
        if (command == QLatin1String("version")) {
            if (!rest.isEmpty())
                return refuse(err, QStringLiteral("Команда version не принимает ключей: ") + rest.join(u' '));
            out << QStringLiteral(VALDOR_VERSION) << '\n';
            return Written;
        }
        if (backups::handles(command)) return backups::run(command, rest, programDir, clock, out, err);
        if (asksForHelp(command)) {
            out << usage() << imports::usage() << years::usage() << backups::usage();
            return Written;
        }
        return refuse(err, QStringLiteral("Неизвестная команда: ") + command);
    } catch (const std::exception &e) {
        // A statement failed while reading; nothing has been written.
        err << failureText(e) << '\n';
        return Stopped;
    }
}

} // namespace cli
