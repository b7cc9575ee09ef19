/*
 * Runs the terminal's "import-xml". It sorts the arguments into file names and the --yes switch,
 * opens the working database only once they are valid, then imports each file in turn through
 * report::importFile. Every question the import would ask in a dialog is printed to the error
 * stream and answered from --yes. Each stored file gives one tab-separated line on the output, and
 * the exit status is the worst outcome over all files.
 */
#include "ImportCommandLine.h"

#include "CommandLine.h"
#include "ReportImport.h"
#include "RpnTable.h"

#include <QDir>

namespace cli::imports {

namespace {
// Message boxes keep CR LF inside their texts; a terminal wants plain line feeds.
QString plain(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}
} // namespace

QString usage() {
    return QStringLiteral(
        "  valdor2tp import-xml ФАЙЛ... [--yes]\n"
        "                            загрузить отчеты XML в рабочую базу данных; для каждого\n"
        "                            загруженного файла выводится строка: файл, ключ\n"
        "                            организации, ключ года, год, ключ объекта\n");
}

int run(const QStringList &args, const std::function<std::optional<QSqlDatabase>()> &openDatabase,
        QTextStream &out, QTextStream &err) {
    QStringList files;
    bool yes = false;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--yes")) {
            yes = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            err << QStringLiteral("Неизвестный ключ: ") << arg << '\n' << usage();
            return Refused;
        } else {
            files << arg;
        }
    }
    if (files.isEmpty()) {
        err << QStringLiteral("Не указаны файлы отчетов.\n") << usage();
        return Refused;
    }
    // A nullopt means openDatabase has already printed the reason, so only the status is returned.
    const std::optional<QSqlDatabase> db = openDatabase();
    if (!db) return Refused;

    const RpnTable authorities;
    int status = Written;
    for (const QString &path : files) {
        const report::ImportedFile file =
            report::importFile(*db, path, authorities, [yes, &err](const QString &question) {
                err << QStringLiteral("Сообщение: ") << plain(question) << '\n'
                    << (yes ? QStringLiteral("Ответ: Да (ключ --yes).\n")
                            : QStringLiteral(
                                  "Ответ: Отмена (чтобы заменить строки, запустите команду с ключом "
                                  "--yes).\n"));
                // Without --yes every question is answered no, so a file that would replace stored
                // rows ends as cancelled instead.
                return yes;
            });
        switch (file.kind) {
        case report::ImportedFile::Kind::Imported:
        case report::ImportedFile::Kind::Replaced: {
            const importing::Result &r = file.stored;
            // The output fields are path, organization key, year key, year and object key; the
            // notes of a stored file follow on the error stream.
            out << QDir::toNativeSeparators(path) << '\t' << r.orgId << '\t' << r.yearId << '\t' << r.year
                << '\t' << r.objectId << '\n';
            for (const QString &note : file.notes)
                err << QDir::toNativeSeparators(path) << QStringLiteral(": внимание: ") << note << ".\n";
            break;
        }
        case report::ImportedFile::Kind::Cancelled:
        case report::ImportedFile::Kind::Stopped:
            err << plain(file.reason) << '\n';
            // Cancelled and stopped files raise the status to Stopped but never lower a Refused,
            // and the loop goes on: stopped, unreadable, stopped gives 1, then 2, then max(2, 1) =
            // 2.
            status = std::max(status, int(Stopped));
            break;
        case report::ImportedFile::Kind::Unreadable:
            err << plain(file.reason) << '\n';
            status = Refused;
            break;
        }
    }
    return status;
}

} // namespace cli::imports
