#pragma once
// The terminal's "check" (the reporting year against the one before it) and "chart" (the chart
// of the years, as "Динамика" draws it, into a PNG or SVG file).
#include "CommandLine.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

namespace cli::years {

QString usage();
bool handles(const QString &command);
// Runs "check" or "chart"; `openDatabase` opens the working database (nullopt after telling why).
// "check" ends Written when the list is empty and Stopped when it is not.
int run(const QString &command, const QStringList &args,
        const std::function<std::optional<QSqlDatabase>()> &openDatabase, const ChartWriter &chart,
        QTextStream &out, QTextStream &err);

} // namespace cli::years
