#include "report/ExportXml.h"

#include "ReportChecks.h"
#include "ReportDocument.h"
#include "ReportFileName.h"
#include "ReportStore.h"
#include "Selection.h"
#include "TDM.h"
#include "common/Commands.h"

#include <QDir>
#include <QSaveFile>

namespace {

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

// True when the export goes on after the box.
bool show(const CommandContext &ctx, const report::ExportStep &step) {
    const QMessageBox::StandardButtons buttons = step.buttons == report::StepButtons::OkCancel
                                                     ? QMessageBox::Ok | QMessageBox::Cancel
                                                     : QMessageBox::StandardButtons(QMessageBox::Ok);
    const QMessageBox::StandardButton answer =
        ctx.env.message(ctx.window, step.text, step.caption, iconOf(step.icon), buttons);
    switch (step.effect) {
    case report::StepEffect::Stop:
        return false;
    case report::StepEffect::Ask:
        return answer == QMessageBox::Ok;
    case report::StepEffect::Inform:
        return true;
    }
    return false;
}

// The file appears whole or not at all: QSaveFile writes beside it and renames it into place.
void writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace

void sRB_exportToXMLClick(const CommandContext &ctx, const RpnTable &authorities) {
    Selection &sel = ctx.selection;
    QSqlDatabase db = ctx.dm.ConnectionData();
    report::CheckInput check;
    check.yearId = sel.yearId();
    check.objectId = sel.objectId();
    check.org = reportdata::orgRequisites(sel);
    check.year = reportdata::yearRequisites(*ctx.dm.DataSetOrgYears());
    check.yearRows = reportdata::checkRows(db, sel.yearId());
    if (sel.objectId() != 0) check.object = reportdata::emissionObject(db, sel.objectId());
    if (const RpnRow *row = authorities.find(check.year.authority)) check.authority = *row;

    const QList<report::ExportStep> steps = report::exportSteps(check);
    report::ReportPlace place;
    QDateTime exportTime;
    bool foldersMade = false, written = false;
    auto makeFolders = [&] {
        exportTime = ctx.env.clock();
        place = report::reportPlace({ctx.env.programDir, check.org.inn, check.org.kpp, sel.yearText().toInt(),
                                     check.org.shortName, check.year.okato, exportTime});
        if (!QDir().mkpath(place.folder))
            throw std::runtime_error("cannot create the folder " + place.folder.toStdString());
        foldersMade = true;
    };
    auto writeReport = [&] {
        const std::optional<report::EmissionObject> object = reportdata::emissionObject(db, sel.objectId());
        if (!object) return false;
        report::Input in;
        in.org = {sel.orgId(), check.org};
        in.year.year = sel.yearText().toInt();
        in.year.requisites = check.year;
        reportdata::readBurialFigures(db, sel.yearId(), in.year);
        in.authority = check.authority.value_or(RpnRow{});
        in.object = *object;
        in.rows = reportdata::wasteRows(db, sel.yearId(), sel.objectId());
        in.exportTime = exportTime;
        writeFile(place.filePath(), report::reportDocument(in));
        written = true;
        return true;
    };
    // Folders, document and file: a failure there ends in one box, and no half-written report.
    auto stage = [&](report::StepStage next) {
        try {
            if (next != report::StepStage::BeforeWriting && !foldersMade) makeFolders();
            if (next == report::StepStage::AfterWriting && !written && !writeReport()) {
                show(ctx, report::objectLostStep());
                return false;
            }
        } catch (const std::exception &) {
            show(ctx, report::exportFailedStep());
            return false;
        }
        return true;
    };
    for (const report::ExportStep &step : steps) {
        if (!stage(step.stage)) return;
        const bool goOn = show(ctx, step);
        // The last question offers the report folder.
        if (step.stage == report::StepStage::AfterWriting && step.effect == report::StepEffect::Ask) {
            if (goOn) ctx.env.shell->open(place.folder);
            return;
        }
        if (!goOn) return;
    }
    stage(report::StepStage::AfterWriting);
}
