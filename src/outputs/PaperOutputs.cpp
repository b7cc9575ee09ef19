#include "PaperOutputs.h"

#include "ObjectStore.h"
#include "PaperPages.h"
#include "PaperStore.h"
#include "ReportStore.h"
#include "Workbook.h"
#include "YearlyTotals.h"

#include <cmath>

namespace outputs {

using namespace report;

namespace {

// The boxes before writing: for one object those of the XML export up to its confirmation; for
// the whole organization the questions and stops of every object, each text once, without the
// confirmations.
QList<ExportStep> checkSteps(const ExportSubject &subject, QSqlDatabase db) {
    CheckInput check;
    check.yearId = subject.yearId;
    check.org = subject.org;
    check.year = subject.yearRequisites;
    QList<int> keys;
    if (subject.yearId == -1 || subject.objectId != 0) {
        keys << subject.objectId;
    } else {
        for (const objects::ObjectRow &row : objects::ofYear(db, subject.yearId))
            keys << row.key;
    }
    QList<ExportStep> steps;
    for (int key : keys) {
        check.objectId = key;
        if (subject.yearId != -1) check.yearRows = reportdata::checkRows(db, subject.yearId, key);
        if (key != 0) check.object = reportdata::emissionObject(db, key);
        for (const ExportStep &step : exportSteps(check)) {
            if (step.stage != StepStage::BeforeWriting) break;
            if (subject.objectId == 0 && step.effect == StepEffect::Inform) continue;
            if (!steps.contains(step)) steps << step;
            if (step.effect == StepEffect::Stop) return steps;
        }
    }
    return steps;
}

// The workbook and the PDF differ only in how the form is drawn and what the last box says.
class PaperOutput : public ReportOutput {
public:
    QList<ExportStep> steps(const ExportSubject &subject, const ExportSetup &setup) const override {
        QList<ExportStep> steps;
        try {
            steps = checkSteps(subject, setup.db);
        } catch (const std::exception &e) {
            ExportStep failed = exportFailedStep(QString::fromUtf8(e.what()));
            failed.stage = StepStage::BeforeWriting; // no folder is made for it
            return {failed};
        }
        steps << ExportStep{writtenText() + QStringLiteral(" Открыть папку с отчетом?"),
                            QStringLiteral("Сообщение"),
                            StepIcon::Question,
                            StepButtons::OkCancel,
                            StepEffect::Ask,
                            StepStage::AfterWriting,
                            {}};
        return steps;
    }
    std::variant<Writer, ExportStep> read(const ExportSubject &subject,
                                          const ExportSetup &setup) const override {
        const paper::Form form = paperForm(subject, setup.db);
        // The object vanished after the checks (deleted on another workstation).
        if (form.sheets.isEmpty()) return objectLostStep();
        for (const paper::Sheet &sheet : form.sheets)
            for (const paper::Line &line : sheet.lines)
                for (int g = 0; g < line.values.size(); ++g)
                    if (!std::isfinite(line.values.value(g)))
                        // Graphs are numbered in order from 1.
                        return nonFiniteQuantityStep(QStringLiteral("«%1» (код ФККО %2), графа %3")
                                                         .arg(line.name, line.code)
                                                         .arg(g + 1));
        return writer(form, subject, setup);
    }

protected:
    virtual QString writtenText() const = 0;
    // Writes the form, with what else the format carries read now.
    virtual Writer writer(const paper::Form &form, const ExportSubject &subject,
                          const ExportSetup &setup) const = 0;
};

class Workbook final : public PaperOutput {
public:
    Offer offer() const override {
        return {.commandId = QLatin1String("sRB_exportToExcel"),
                .caption = QStringLiteral("Сформировать отчет в Excel"),
                .hint = QStringLiteral("Сформировать отчет в Excel"),
                .icon = QStringLiteral("financial-list"),
                .verb = QLatin1String("export-xlsx"),
                .usage = QStringLiteral("  valdor2tp export-xlsx …   с теми же ключами: отчет в Excel "
                                        "(--object 0: вся организация)\n"),
                .wholeOrganization = true};
    }
    QString extension() const override { return QStringLiteral(".xlsx"); }

protected:
    QString writtenText() const override { return QStringLiteral("Отчет в Excel успешно сформирован."); }
    // The form's sheets, then the years side by side as "Динамика" shows them: of the whole
    // organization, or of the object's name over the years.
    Writer writer(const paper::Form &form, const ExportSubject &subject,
                  const ExportSetup &setup) const override {
        const QString objectName =
            subject.objectId == 0 ? QString() : dynamics::objectName(setup.db, subject.objectId);
        paper::TableSheet years;
        years.name = QStringLiteral("Динамика");
        years.caption = QStringLiteral("Итоги по классам опасности по отчетным годам, т: ") +
                        (objectName.isEmpty() ? subject.org.name : objectName);
        years.lines =
            dynamics::table(wasteform::standard(),
                            dynamics::readYears(setup.db, wasteform::standard(), subject.orgId, objectName));
        return [form, years](const QString &path, const QDateTime &) {
            paper::writeWorkbook(form, path, {years});
        };
    }
};

class Pdf final : public PaperOutput {
public:
    Offer offer() const override {
        return {
            .commandId = QLatin1String("sRB_exportToPDF"),
            .caption = QStringLiteral("Сохранить в PDF"),
            .hint = QStringLiteral("Сохранить форму 2-ТП (отходы) в PDF"),
            .icon = QStringLiteral("document-save-as"),
            .verb = QLatin1String("export-pdf"),
            .usage = QStringLiteral(
                "  valdor2tp export-pdf …    с теми же ключами: отчет в PDF (--object 0: вся организация)\n"),
            .wholeOrganization = true,
            .drawsPages = true};
    }
    QString extension() const override { return QStringLiteral(".pdf"); }

protected:
    QString writtenText() const override { return QStringLiteral("Отчет в PDF успешно сформирован."); }
    Writer writer(const paper::Form &form, const ExportSubject &, const ExportSetup &) const override {
        return [form](const QString &path, const QDateTime &) {
            paper::writePdf(form, path, form.sheets.first().caption);
        };
    }
};

} // namespace

const ReportOutput &workbook() {
    static const Workbook output;
    return output;
}

const ReportOutput &pdf() {
    static const Pdf output;
    return output;
}

paper::Form paperForm(const ExportSubject &subject, QSqlDatabase db, const wasteform::Form &graphs) {
    paper::Register in = paperdata::read(db, subject.yearId, subject.objectId, graphs);
    in.org = subject.org;
    in.year.year = subject.year;
    in.year.requisites = subject.yearRequisites;
    return paper::form(in, graphs);
}

} // namespace outputs
