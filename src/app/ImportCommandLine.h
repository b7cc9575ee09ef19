#pragma once
// The terminal's "import-xml": report files read back into the working database, for a register
// rebuilt from the reports that were sent or moved to another workstation.
#include <QSqlDatabase>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

namespace cli::imports {

// The usage lines of this command.
QString usage();
// Imports every file in `args`; `openDatabase` opens the working database (nullopt after telling
// why). Exit status as the other terminal commands give it (cli::Status).
int run(const QStringList &args, const std::function<std::optional<QSqlDatabase>()> &openDatabase,
        QTextStream &out, QTextStream &err);

} // namespace cli::imports
