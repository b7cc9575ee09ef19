#pragma once
// The program's commands for a terminal, for consultants who file for many organizations and for
// scripts: "list", the report's outputs (export-xml, export-xlsx, export-pdf), "import-xml", and
// the years side by side ("check", "chart").
// They need no display; all but "import-xml" only read the working database; export and import run as in the
// window; every message goes to the error stream in the window's words.
#include "YearDynamics.h"

#include <QDateTime>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace cli {

enum Status {
    Written = 0, // done; for export-xml the file is written
    Stopped = 1, // a check stopped the export, or writing it failed
    Refused = 2, // a usage error, or the working database cannot be opened
};

// True when the arguments name a terminal command rather than start the window (Qt's own
// options begin with a hyphen and still start the window; --help and -h are the commands').
bool wanted(int argc, char **argv);
// False for the commands that need neither the program folder nor a database (help, version).
bool needsProgramFolder(const QStringList &args);
// True for a command that draws pages (export-pdf): it needs fonts, which only a GUI application
// has; it runs on the offscreen platform, still without a display.
bool drawsPages(int argc, char **argv);

// True for "chart": Qt Charts draws on widgets, so it runs as a widget application, offscreen.
bool drawsChart(int argc, char **argv);

// Draws the chart of graph `graph` over `years` into `path` (PNG or SVG); empty when written,
// otherwise why not. This library has no widgets to draw it with: the program hands it in.
using ChartWriter = std::function<QString(const wasteform::Form &form, const dynamics::Years &years,
                                          int graph, const QString &subject, const QString &path)>;

// Runs the command in `args` (without the program's name) on the databases in `programDir`.
int run(const QStringList &args, const QString &programDir, const std::function<QDateTime()> &clock,
        QTextStream &out, QTextStream &err, const ChartWriter &chart = {});

} // namespace cli
