/*
 * Connects report exports to the window. currentSubject gathers the selection into an
 * ExportSubject, and exportReport runs an output with it, showing each step through
 * showExportStep. Afterwards it opens the report folder when the result asks for that.
 * openReportFolder rebuilds the folder path from the selected organization's INN and KPP and the
 * year.
 */
#include "report/ExportXml.h"

#include "Logging.h"

#include "Databases.h"
#include "ReportFileName.h"
#include "ReportStore.h"
#include "Selection.h"
#include "common/Commands.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Maps the export's step icon onto a message box icon; Error becomes Critical.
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
    // Reached only for a value outside the four enumerators; such a value gets Information.
    return QMessageBox::Information;
}

} // namespace

report::ExportSubject currentSubject(const CommandContext &ctx) {
    const Selection &sel = ctx.selection;
    report::ExportSubject subject;
    subject.orgId = sel.orgId();
    subject.org = reportdata::orgRequisites(sel);
    subject.yearId = sel.yearId();
    // A year text that is empty or not a number converts to 0.
    subject.year = sel.yearText().toInt();
    subject.yearRequisites = reportdata::yearRequisites(*ctx.databases.years());
    subject.objectId = sel.objectId();
    return subject;
}

bool showExportStep(const CommandContext &ctx, const report::ExportStep &step) {
    // The cause of a failure goes behind the box's details and into the event log.
    if (!step.details.isEmpty())
        qCInfo(lcReport).noquote() << QStringLiteral("Ошибка при формировании отчета: ") + step.details;
    // Any buttons value other than OkCancel gives a box with Ok alone.
    const QMessageBox::StandardButtons buttons = step.buttons == report::StepButtons::OkCancel
                                                     ? QMessageBox::Ok | QMessageBox::Cancel
                                                     : QMessageBox::StandardButtons(QMessageBox::Ok);
    // Any answer other than Ok, such as Cancel, returns false.
    return ctx.env.message(ctx.window, step.text, step.caption, iconOf(step.icon), buttons, step.details) ==
           QMessageBox::Ok;
}

void exportReport(const CommandContext &ctx, const outputs::ReportOutput &output,
                  const RpnTable &authorities) {
    // The third member is left empty here and set to the authorities on the next line.
    report::ExportSetup setup{ctx.databases.dataConnection(), ctx.env.programDir, {}, ctx.env.clock};
    setup.authorities = &authorities;
    const report::ExportResult result =
        outputs::runOutput(output, currentSubject(ctx), setup,
                           [&ctx](const report::ExportStep &step) { return showExportStep(ctx, step); });
    // The folder opens only when the result's openFolder flag is set.
    if (result.openFolder) openReportFolder(ctx);
}

void openReportFolder(const CommandContext &ctx) {
    const Selection &sel = ctx.selection;
    // Made of the stored INN and KPP, as the export made it; nothing is created here.
    const QString folder =
        report::reportFolder(ctx.env.programDir, sel.org(QStringLiteral("INN")).toString(),
                             sel.org(QStringLiteral("KPP")).toString(), sel.yearText().toInt());
    // With no year text the path is still built, from year 0, but nothing opens; a folder that is
    // not a directory likewise opens nothing.
    if (sel.yearText().isEmpty() || !QFileInfo(folder).isDir()) return;
    // A desktop without a file manager opens nothing: the user is told where to look instead.
    if (ctx.env.shell->open(folder) != Shell::Result::Ok)
        ctx.env.message(
            ctx.window,
            QStringLiteral("Не удалось открыть папку с отчетом: не найдена программа для просмотра "
                           "папок. Отчеты находятся в папке:\n") +
                QDir::toNativeSeparators(folder),
            QStringLiteral("Сообщение"), QMessageBox::Information);
}
