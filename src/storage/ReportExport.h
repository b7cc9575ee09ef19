#pragma once
// "Сформировать отчет в XML" without a window: the checks, the report folder, the document and the
// file. The window and the command line run the same export; they differ only in how a box is
// shown and answered.
#include "ReportChecks.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <functional>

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

// The whole export: the boxes of exportSteps in their order, the folders, the document and the
// file between them. A file appears whole or not at all.
ExportResult runExport(const ExportSubject &subject, const ExportSetup &setup, const RpnTable &authorities,
                       const StepAnswer &answer);

} // namespace report
