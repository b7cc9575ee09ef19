/*
 * Provides the XML report output as one shared ReportOutput. offer() describes the window command
 * and the terminal verb, and steps() builds the boxes shown around writing. read() loads
 * everything the report needs from the database and returns either a Writer or a step saying why
 * nothing can be written. checkInput gathers the year's check rows, the object and the authority's
 * row that exportSteps judges. The Writer holds its own copy of the loaded Input, so it writes
 * later without the database; only the export time is filled in when it runs.
 */
#include "XmlReport.h"

#include "ReportDocument.h"
#include "ReportStore.h"
#include "RpnTable.h"
#include "WholeWrite.h"
#include "YearCheckStore.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace outputs {

using namespace report;

namespace {

// A yearId of -1 means no year record, so no check rows are read, and an objectId of 0 means no
// object is looked up. The authority is filled only when setup carries a table and the year's
// authority code is found in it.
CheckInput checkInput(const ExportSubject &subject, const ExportSetup &setup) {
    CheckInput check;
    check.yearId = subject.yearId;
    check.objectId = subject.objectId;
    check.org = subject.org;
    check.year = subject.yearRequisites;
    if (subject.yearId != -1)
        check.yearRows = reportdata::checkRows(setup.db, subject.yearId, subject.objectId);
    if (subject.objectId != 0) check.object = reportdata::emissionObject(setup.db, subject.objectId);
    if (setup.authorities)
        if (const RpnRow *row = setup.authorities->find(check.year.authority)) check.authority = *row;
    return check;
}

class XmlReport final : public ReportOutput {
public:
    Offer offer() const override {
        return {.commandId = QLatin1String("sRB_exportToXML"),
                .caption = QStringLiteral("Сформировать отчет в XML"),
                .hint = QStringLiteral("Сформировать отчет в XML"),
                .icon = QStringLiteral("document-export"),
                .verb = QLatin1String("export-xml"),
                .usage = QStringLiteral(
                    "  valdor2tp export-xml --org КЛЮЧ --year ГОД --object КЛЮЧ [--out ПАПКА] [--yes]\n"
                    "                            сформировать отчет в XML по объекту\n")};
    }
    QString extension() const override { return QStringLiteral(".xml"); }
    QList<ExportStep> steps(const ExportSubject &subject, const ExportSetup &setup) const override {
        QList<ExportStep> steps = exportSteps(checkInput(subject, setup));
        // The stock the year starts with against last year's end is asked about after the checks
        // before writing, unless one of them stops the export anyway.
        const auto later = std::find_if(steps.begin(), steps.end(), [](const ExportStep &step) {
            // `later` is the first step of another stage or the first stop. Example: [Inform
            // before, Ask before, Ask after] puts `later` at the third step, so the stock question
            // lands between the two Asks.
            return step.stage != StepStage::BeforeWriting || step.effect == StepEffect::Stop;
        });
        if (later != steps.end() && later->effect == StepEffect::Stop &&
            later->stage == StepStage::BeforeWriting)
            return steps;
        // The comparison needs both a year record and a chosen object; without either the steps
        // stay as exportSteps gave them.
        if (subject.yearId == -1 || subject.objectId == 0) return steps;
        const yearcheck::Comparison comparison =
            yearcheck::check(setup.db, wasteform::standard(), subject.orgId, subject.year, subject.objectId);
        if (!yearcheck::stockDiffers(comparison.findings)) return steps;
        // When no step matched, `later` is end() and the question is appended as the last box.
        steps.insert(later,
                     ExportStep{yearcheck::exportQuestion(comparison.findings, *comparison.previousYear),
                                QStringLiteral("Сообщение"),
                                StepIcon::Warning,
                                StepButtons::OkCancel,
                                StepEffect::Ask,
                                StepStage::BeforeWriting,
                                {}});
        return steps;
    }
    std::variant<Writer, ExportStep> read(const ExportSubject &subject,
                                          const ExportSetup &setup) const override {
        QSqlDatabase db = setup.db;
        const std::optional<EmissionObject> object = reportdata::emissionObject(db, subject.objectId);
        // An object missing from the database ends the export with the lost-object step instead of
        // a writer.
        if (!object) return objectLostStep();
        Input in;
        in.org = {subject.orgId, subject.org};
        in.year.year = subject.year;
        in.year.requisites = subject.yearRequisites;
        reportdata::readBurialFigures(db, subject.yearId, in.year);
        if (setup.authorities)
            if (const RpnRow *row = setup.authorities->find(in.year.requisites.authority))
                in.authority = *row;
        in.object = *object;
        in.rows = reportdata::wasteRows(db, subject.yearId, subject.objectId);
        // A non-finite quantity is caught here, naming where it sits, before any file is opened.
        if (const QString where = firstNonFiniteQuantity(in.rows); !where.isEmpty())
            return nonFiniteQuantityStep(where);
        // The lambda captures `in` by value and is mutable so that it can store the time the
        // caller passes at writing.
        return Writer([in](const QString &path, const QDateTime &time) mutable {
            in.exportTime = time;
            QFile file(path);
            // Truncate replaces whatever is at `path`. Open and write failures leave as
            // std::runtime_error carrying the cause text.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error(file.errorString().toStdString());
            if (const QString why = writeAll(file, reportDocument(in)); !why.isEmpty())
                throw std::runtime_error(why.toStdString());
        });
    }
};

} // namespace

// A function-local static builds the one instance on first call and hands the same object to every
// caller.
const ReportOutput &xmlReport() {
    static const XmlReport output;
    return output;
}

} // namespace outputs
