#pragma once
// The message boxes of the XML export, as data: which boxes the export shows, in which order,
// and whether each one stops it, asks, or only tells. A window shows them as message boxes; a
// command line prints them and answers its questions itself. No database here: the export
// command reads the rows and panels and hands them over.
#include "ReportDocument.h"
#include "Requisites.h"
#include "RpnTable.h"

#include <QList>
#include <QString>
#include <optional>

namespace report {

enum class StepIcon { Information, Warning, Error, Question };
enum class StepButtons { Ok, OkCancel };

enum class StepEffect {
    Stop,   // the export ends after the box
    Ask,    // OK goes on, Cancel ends the export
    Inform, // the export goes on when the box is closed
};

// When the box comes: the runner does the work between the stages before showing the next box.
enum class StepStage {
    BeforeWriting, // only reads so far
    AfterFolders,  // the report folders are made, nothing is written yet
    AfterWriting,  // the report file is written; OK at the last question opens the report folder
};

struct ExportStep {
    QString text;
    QString caption;
    StepIcon icon = StepIcon::Information;
    StepButtons buttons = StepButtons::Ok;
    StepEffect effect = StepEffect::Inform;
    StepStage stage = StepStage::BeforeWriting;
    QString details; // the cause of a failure, shown apart from the text; usually empty
    friend bool operator==(const ExportStep &, const ExportStep &) = default;
};

// What the checks need of one waste row of the reporting year.
struct CheckRow {
    int objectId = 0; // ID_OBJECT
    int dangerClass = 0;
    // Graphs 3, 4 and 15; nullopt reads as 0, as the document writes it.
    std::optional<double> received, imported, endStock;
};

struct CheckInput {
    int yearId = -1;  // -1: no year chosen
    int objectId = 0; // 0: the whole-organization view
    // The organization panel's texts; inn and kpp are the stored values.
    OrgRequisites org;
    YearRequisites year;                  // the year panel's texts
    QList<CheckRow> yearRows;             // the rows of every object of the year
    std::optional<EmissionObject> object; // nullopt: no object row with this key
    // The row found by the year's authority name; nullopt when no short name matches.
    std::optional<RpnRow> authority;
};

// The boxes of one export in their order. The list ends at the first Stop; without one, the
// export writes its file (a failure there shows exportFailedStep() instead of what follows).
QList<ExportStep> exportSteps(const CheckInput &in);

// A row of any object that blocks the export: graph 3 below graph 4, or graph 15 negative,
// compared after rounding to three places.
bool inadmissibleRow(const CheckRow &row);

// Any failure while the folders, the document or the file are made; `cause` (a file system or
// database error text) goes into the step's details, never into its text.
ExportStep exportFailedStep(const QString &cause = {});
// A quantity that is not a finite number, at `where` (see firstNonFiniteQuantity): nothing is
// written.
ExportStep nonFiniteQuantityStep(const QString &where);
// The object vanished between the checks and the building of the document.
ExportStep objectLostStep();

} // namespace report
