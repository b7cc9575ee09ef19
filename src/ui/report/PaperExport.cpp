#include "report/PaperExport.h"

#include "Databases.h"
#include "PaperPages.h"
#include "ReportStore.h"
#include "Selection.h"
#include "common/Commands.h"
#include "report/ExportXml.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

report::ExportSubject currentSubject(const CommandContext &ctx) {
    const Selection &sel = ctx.selection;
    report::ExportSubject subject;
    subject.orgId = sel.orgId();
    subject.org = reportdata::orgRequisites(sel);
    subject.yearId = sel.yearId();
    subject.year = sel.yearText().toInt();
    subject.yearRequisites = reportdata::yearRequisites(*ctx.databases.years());
    subject.objectId = sel.objectId();
    return subject;
}

QMessageBox::Icon iconOf(report::StepIcon icon) {
    switch (icon) {
    case report::StepIcon::Information:
        return QMessageBox::Information;
    case report::StepIcon::Warning:
        return QMessageBox::Warning;
    case report::StepIcon::Error:
        return QMessageBox::Critical;
    case report::StepIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::Information;
}

void runInWindow(const CommandContext &ctx, report::PaperKind kind) {
    const report::ExportSetup setup{ctx.databases.dataConnection(), ctx.env.programDir, {}, ctx.env.clock};
    const report::ExportResult result =
        report::runPaperExport(kind, currentSubject(ctx), setup, [&ctx](const report::ExportStep &step) {
            if (!step.details.isEmpty())
                ctx.databases.log.write(QStringLiteral("Ошибка при формировании отчета: ") + step.details);
            const QMessageBox::StandardButtons buttons = step.buttons == report::StepButtons::OkCancel
                                                             ? QMessageBox::Ok | QMessageBox::Cancel
                                                             : QMessageBox::StandardButtons(QMessageBox::Ok);
            return ctx.env.message(ctx.window, step.text, step.caption, iconOf(step.icon), buttons,
                                   step.details) == QMessageBox::Ok;
        });
    if (result.openFolder) openReportFolder(ctx);
}

} // namespace

void exportWorkbook(const CommandContext &ctx) {
    runInWindow(ctx, report::PaperKind::Workbook);
}

void exportPdf(const CommandContext &ctx) {
    runInWindow(ctx, report::PaperKind::Pdf);
}

void printForm(const CommandContext &ctx) {
    // Read before the preview opens: the pages it draws again (zoom, printing) show the same form.
    const paper::Form form = report::paperForm(currentSubject(ctx), ctx.databases.dataConnection());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPrintPreviewDialog preview(&printer, ctx.window);
    preview.setObjectName(QStringLiteral("paperPreview"));
    preview.setWindowTitle(QStringLiteral("Печать: форма 2-ТП (отходы)"));
    // Nothing is thrown through a signal: a failure is kept and reported once the preview closes.
    std::exception_ptr failed;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&form, &failed](QPrinter *target) {
                         try {
                             paper::drawPages(form, *target);
                         } catch (...) {
                             failed = std::current_exception();
                         }
                     });
    preview.exec();
    if (failed) std::rethrow_exception(failed);
}
