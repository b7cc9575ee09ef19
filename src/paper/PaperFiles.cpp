/*
 * Writes the paper form as a workbook or PDF file. runPaperExport passes each before-writing step
 * from paperSteps to `answer`, then builds the form with paperForm and refuses non-finite values.
 * It then takes the folder and name from reportPlace, writes into a temporary file beside the
 * target, and moves that file into place with putInPlace. Each exception in the checks or the
 * writing becomes a failed-export step handed to `answer`, not an escaping throw. The returned
 * result carries the outcome, the folder, the file path and whether the user asked to open the
 * folder.
 */
#include "PaperFiles.h"

#include "ObjectStore.h"
#include "PaperPages.h"
#include "PaperStore.h"
#include "ReportFileName.h"
#include "ReportStore.h"
#include "Workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace report {

namespace {

QString extension(PaperKind kind) {
    return kind == PaperKind::Workbook ? QStringLiteral(".xlsx") : QStringLiteral(".pdf");
}

// The last box, asked after writing; runPaperExport stores its answer in result.openFolder.
ExportStep writtenStep(PaperKind kind) {
    return {(kind == PaperKind::Workbook ? QStringLiteral("Отчет в Excel успешно сформирован.")
                                         : QStringLiteral("Отчет в PDF успешно сформирован.")) +
                QStringLiteral(" Открыть папку с отчетом?"),
            QStringLiteral("Сообщение"),
            StepIcon::Question,
            StepButtons::OkCancel,
            StepEffect::Ask,
            StepStage::AfterWriting,
            {}};
}

// The boxes before writing: for one object those of the XML export up to its confirmation (the
// authority's code matters only to the portal); for the whole organization the questions and
// stops of every object, each text once, without the confirmations.
QList<ExportStep> paperSteps(const ExportSubject &subject, QSqlDatabase db) {
    CheckInput check;
    check.yearId = subject.yearId;
    check.org = subject.org;
    check.year = subject.yearRequisites;
    QList<int> keys;
    // One object, or no year record, is checked alone. A year record with objectId 0 checks every
    // object of that year in turn.
    if (subject.yearId == -1 || subject.objectId != 0) {
        keys << subject.objectId;
    } else {
        for (const objects::ObjectRow &row : objects::ofYear(db, subject.yearId))
            keys << row.key;
    }
    QList<ExportStep> steps;
    for (int key : keys) {
        check.objectId = key;
        // `check` is reused across objects. Each pass overwrites yearRows and object only when its
        // condition holds.
        if (subject.yearId != -1) check.yearRows = reportdata::checkRows(db, subject.yearId, key);
        if (key != 0) check.object = reportdata::emissionObject(db, key);
        for (const ExportStep &step : exportSteps(check)) {
            // Only the leading before-writing steps count; the first step of another stage ends
            // this object's list.
            if (step.stage != StepStage::BeforeWriting) break;
            // For the whole organization, informing boxes are skipped; for one object they are
            // kept.
            if (subject.objectId == 0 && step.effect == StepEffect::Inform) continue;
            // contains compares whole steps, so a box raised by several objects is shown once.
            if (!steps.contains(step)) steps << step;
            // A stop ends collection at once: the caller sees the steps so far, ending with the
            // stop.
            if (step.effect == StepEffect::Stop) return steps;
        }
    }
    return steps;
}

std::runtime_error failure(const QString &path, const QString &cause) {
    return std::runtime_error(
        QStringLiteral("Не удалось записать файл %1: %2").arg(path, cause).toStdString());
}

// Gives the written temporary file its name: replacing a file of that name, or (keep) only when no
// file has it. False when keep and the name is taken.
bool putInPlace(const QString &from, const QString &to, bool keep) {
    // encodeName gives the byte names the file system expects, which the POSIX calls below take.
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (!keep) {
        // rename replaces a file already named `to`, so this branch never reports a taken name.
        if (::rename(f.constData(), t.constData()) != 0)
            throw failure(to, QString::fromLocal8Bit(strerror(errno)));
        return true;
    }
    // RENAME_NOREPLACE fails with EEXIST on a taken name; false then lets the caller try the next
    // name.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // A file system without such a rename: a second name, which fails as well when the name is taken.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw failure(to, QString::fromLocal8Bit(strerror(errno)));
    if (::link(f.constData(), t.constData()) == 0) {
        // After the link the file has both names; removing the temporary one leaves it only under
        // `to`.
        QFile::remove(from);
        return true;
    }
    if (errno == EEXIST) return false;
    throw failure(to, QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

// The register is read for the year and object, then the subject's organization and year details
// are put over it before the form is built.
paper::Form paperForm(const ExportSubject &subject, QSqlDatabase db, const wasteform::Form &graphs) {
    paper::Register in = paperdata::read(db, subject.yearId, subject.objectId, graphs);
    in.org = subject.org;
    in.year.year = subject.year;
    in.year.requisites = subject.yearRequisites;
    return paper::form(in, graphs);
}

ExportResult runPaperExport(PaperKind kind, const ExportSubject &subject, const ExportSetup &setup,
                            const StepAnswer &answer) {
    ExportResult result;
    try {
        // A stop ends the export whatever the answer, and an Ask answered no ends it too. Either
        // way the result comes back as it was made, with nothing written.
        for (const ExportStep &step : paperSteps(subject, setup.db)) {
            const bool ok = answer(step);
            if (step.effect == StepEffect::Stop || (step.effect == StepEffect::Ask && !ok)) return result;
        }
    } catch (const std::exception &e) {
        // Failures while reading the checks, such as from the database, become the failed-export
        // box.
        answer(exportFailedStep(QString::fromUtf8(e.what())));
        result.outcome = ExportOutcome::Failed;
        return result;
    }
    try {
        const paper::Form form = paperForm(subject, setup.db);
        // The object vanished after the checks (deleted on another workstation).
        if (form.sheets.isEmpty()) {
            answer(objectLostStep());
            return result;
        }
        // Every value is scanned before any folder or file is made, so a bad value leaves nothing
        // on disk.
        for (const paper::Sheet &sheet : form.sheets)
            for (const paper::Line &line : sheet.lines)
                for (int g = 0; g < line.values.size(); ++g)
                    if (!std::isfinite(line.values.value(g))) {
                        // Graphs are numbered in order from 1.
                        answer(nonFiniteQuantityStep(QStringLiteral("«%1» (код ФККО %2), графа %3")
                                                         .arg(line.name, line.code)
                                                         .arg(g + 1)));
                        return result;
                    }
        QDateTime time;
        // Each call reads the clock again and recomputes the folder and path. The XML name loses
        // its ".xml" and takes this kind's extension, so "X.xml" becomes "X.pdf" or "X.xlsx".
        auto place = [&] {
            time = setup.clock();
            const ReportPlace at =
                reportPlace({setup.programDir, subject.org.inn, subject.org.kpp, subject.year,
                             subject.org.shortName, subject.yearRequisites.okato, time});
            // A given out folder is used cleaned but as it stands; otherwise reportPlace's folder
            // is used.
            result.folder = setup.outFolder.isEmpty() ? at.folder : QDir::cleanPath(setup.outFolder);
            QString name = at.fileName;
            name.chop(int(QStringLiteral(".xml").size()));
            result.filePath = result.folder + u'/' + name + extension(kind);
        };
        place();
        // Only the default folder is created. A given out folder must already exist, which the
        // next check enforces.
        if (setup.outFolder.isEmpty() && !QDir().mkpath(result.folder))
            throw std::runtime_error(
                QStringLiteral("Не удалось создать папку %1").arg(result.folder).toStdString());
        if (!QFileInfo(result.folder).isDir())
            throw std::runtime_error(
                QStringLiteral("Папка %1 не существует").arg(result.folder).toStdString());
        // Written beside its place under a temporary name, then renamed: whole or not at all.
        QTemporaryFile temporary(result.filePath + QStringLiteral(".XXXXXX"));
        // The template puts the temporary file in the target's folder, so the later rename stays
        // within one file system.
        if (!temporary.open()) throw failure(result.filePath, temporary.errorString());
        // Closed so the writers can open it by name; `temporary` still removes it on destruction
        // unless auto-remove is turned off.
        temporary.close();
        const QString title = form.sheets.isEmpty() ? paper::kFormName : form.sheets.first().caption;
        try {
            if (kind == PaperKind::Workbook)
                paper::writeWorkbook(form, temporary.fileName());
            else
                paper::writePdf(form, temporary.fileName(), title);
        } catch (const std::runtime_error &e) {
            throw failure(result.filePath, QString::fromUtf8(e.what()));
        }
        // The file is set readable and writable by its owner and readable by group and others.
        QFile::setPermissions(temporary.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // A script keeps a report written earlier in the same second: this one takes the next second.
        QElapsedTimer waited;
        waited.start();
        // A taken name happens only when earlier reports are kept. The loop polls every 10 ms
        // until place() yields a new path, with two seconds of waiting in all. Example: taken at
        // 12:00:00.950, the path changes about 50 ms later and the rename is retried.
        while (!putInPlace(temporary.fileName(), result.filePath, setup.keepEarlierReports)) {
            const QString taken = result.filePath;
            while (result.filePath == taken && waited.elapsed() < 2000) {
                QThread::msleep(10);
                place();
            }
            if (result.filePath == taken)
                throw std::runtime_error(QStringLiteral("Отчет %1 уже существует").arg(taken).toStdString());
        }
        // Reached only after the file is in place; on every earlier throw `temporary` still
        // removes the half-made file when it goes out of scope.
        temporary.setAutoRemove(false);
    } catch (const std::exception &e) {
        answer(exportFailedStep(QString::fromUtf8(e.what())));
        result.outcome = ExportOutcome::Failed;
        return result;
    }
    result.outcome = ExportOutcome::Written;
    // The user's answer to the written box decides whether the caller opens the folder.
    result.openFolder = answer(writtenStep(kind));
    return result;
}

} // namespace report
