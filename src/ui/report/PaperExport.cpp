#include "report/PaperExport.h"

#include "Databases.h"
#include "PaperOutputs.h"
#include "PaperPages.h"
#include "ReportStore.h"
#include "Selection.h"
#include "common/Commands.h"
#include "report/ExportXml.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

void printForm(const CommandContext &ctx) {
    // Read before the preview opens: the pages it draws again (zoom, printing) show the same form.
    const paper::Form form = outputs::paperForm(currentSubject(ctx), ctx.databases.dataConnection());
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
