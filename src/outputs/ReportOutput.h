#pragma once
// The report's outputs: the XML report, the workbook and the PDF are each one ReportOutput, and
// runOutput is the one export they all take: the checks, the folders, the file's name, the file
// written whole or not at all, and the last box. The window and the terminal run the same export;
// they differ only in how a box is shown and answered. A new format is a class and a line in all().
#include "ReportChecks.h"

#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QSqlDatabase>
#include <functional>
#include <variant>

class RpnTable;

namespace report {

// What one report is made of: the organization, the year and the object the user chose.
struct ExportSubject {
    int orgId = -1;
    OrgRequisites org; // inn and kpp as stored
    int yearId = -1;   // -1: no year chosen
    int year = 0;      // YEAR
    YearRequisites yearRequisites;
    int objectId = 0; // 0: the whole-organization view
};

struct ExportSetup {
    QSqlDatabase db;    // the working database; the export only reads it
    QString programDir; // the report folder lies under it
    QString outFolder;  // not empty: the file goes there instead of the report folder
    std::function<QDateTime()> clock;
    // A report written earlier in the same second is kept: the export waits for the next second
    // instead of taking its name. Scripts export many objects a second; the window replaces it.
    bool keepEarlierReports = false;
    const RpnTable *authorities = nullptr; // the authorities' list; null: none is known
};

enum class ExportOutcome {
    Written, // the file is in place
    Stopped, // a check stopped the export or a question was answered Cancel
    Failed,  // the folders, the document or the file failed; the box told the cause
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Stopped;
    QString filePath;        // the written report
    QString folder;          // the folder it is in
    bool openFolder = false; // OK at the last question, which offers the folder
};

// Shows one box of the export and returns whether OK was chosen; only a question's answer counts.
using StepAnswer = std::function<bool(const ExportStep &)>;

} // namespace report

namespace outputs {

// How the window and the terminal offer an output: its command and ribbon button, its verb.
struct Offer {
    QLatin1String commandId; // also the objectName of the ribbon button
    QString caption;
    QString hint;
    QString icon;
    QLatin1String verb; // the terminal's command
    QString usage;      // its lines in the terminal's help, each ending in a line feed
    // The whole organization (object 0) goes into one file; otherwise one object is needed.
    bool wholeOrganization = false;
    bool drawsPages = false; // needs fonts: on a terminal it runs as a GUI application, offscreen
};

// Writes the file to `path` (a temporary name beside its place), carrying `time` when the format
// has one. Throws std::runtime_error with the cause when it cannot.
using Writer = std::function<void(const QString &path, const QDateTime &time)>;

class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    virtual Offer offer() const = 0;
    virtual QString extension() const = 0; // with its dot
    // The boxes in order: those of the checks first, a last question (after writing) offering
    // the folder.
    virtual QList<report::ExportStep> steps(const report::ExportSubject &subject,
                                            const report::ExportSetup &setup) const = 0;
    // Reads what the file is made of, just before it is written; a box that ends the export when
    // there is nothing fit to write.
    virtual std::variant<Writer, report::ExportStep> read(const report::ExportSubject &subject,
                                                          const report::ExportSetup &setup) const = 0;
};

// Every output; the terminal's help lists their verbs in this order (the first names the keys the
// others take).
const QList<const ReportOutput *> &all();
// The output of a terminal verb; null when none has it.
const ReportOutput *byVerb(const QString &verb);

// The whole export: the boxes of `output` in their order, the folders, the file between them.
// A file appears whole or not at all.
report::ExportResult runOutput(const ReportOutput &output, const report::ExportSubject &subject,
                               const report::ExportSetup &setup, const report::StepAnswer &answer);

} // namespace outputs
