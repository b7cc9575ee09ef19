#pragma once
// The terminal's backup commands: "backup" makes one, "restore" puts one in place of the working
// database. They run only while no program holds the working database.
#include <QDateTime>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace cli::backups {

// The usage lines of these commands.
QString usage();
// True for the commands this file runs.
bool handles(const QString &command);
// Exit status as the other terminal commands give it (cli::Status).
int run(const QString &command, const QStringList &args, const QString &programDir,
        const std::function<QDateTime()> &clock, QTextStream &out, QTextStream &err);

} // namespace cli::backups
