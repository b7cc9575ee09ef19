#include "ReportExport.h"

#include "ReportDocument.h"
#include "ReportFileName.h"
#include "ReportStore.h"
#include "RpnTable.h"
#include "WholeWrite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace report {

namespace {

// The file appears whole or not at all: QSaveFile writes beside it and renames it into place.
void writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    QString why;
    if (!file.open(QIODevice::WriteOnly) || !(why = writeAll(file, bytes)).isEmpty() || !file.commit())
        throw std::runtime_error(QStringLiteral("Не удалось записать файл %1: %2")
                                     .arg(path, why.isEmpty() ? file.errorString() : why)
                                     .toStdString());
}

// Puts `bytes` under `path` only when no file has that name, whatever runs beside this export:
// the whole file is written under a temporary name first and then given its name without
// replacing anything. False when the name is taken.
bool writeNewFile(const QString &path, const QByteArray &bytes) {
    const auto failed = [&](const QString &cause) {
        return std::runtime_error(
            QStringLiteral("Не удалось записать файл %1: %2").arg(path, cause).toStdString());
    };
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) throw failed(file.errorString());
    if (const QString why = writeAll(file, bytes); !why.isEmpty()) throw failed(why);
    if (::fsync(file.handle()) != 0) throw failed(QString::fromLocal8Bit(strerror(errno)));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                        QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(path);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        file.setAutoRemove(false);
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw failed(QString::fromLocal8Bit(strerror(errno)));
    // A file system that cannot rename without replacing: a second name for the file, which
    // fails as well when the name is taken; the temporary name goes with the QTemporaryFile.
    if (::link(from.constData(), to.constData()) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EPERM && errno != ENOTSUP) throw failed(QString::fromLocal8Bit(strerror(errno)));
    // No hard links either (FAT on a memory stick): claim the name with an empty file, then put
    // the written one over it.
    const int claim = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claim < 0) {
        if (errno == EEXIST) return false;
        throw failed(QString::fromLocal8Bit(strerror(errno)));
    }
    ::close(claim);
    if (!file.rename(path)) {
        QFile::remove(path);
        throw failed(file.errorString());
    }
    file.setAutoRemove(false);
    return true;
}

void makeFolder(const QString &path) {
    if (!QDir().mkpath(path))
        throw std::runtime_error(QStringLiteral("Не удалось создать папку %1").arg(path).toStdString());
}

} // namespace

ExportResult runExport(const ExportSubject &subject, const ExportSetup &setup, const RpnTable &authorities,
                       const StepAnswer &answer) {
    QSqlDatabase db = setup.db;
    CheckInput check;
    check.yearId = subject.yearId;
    check.objectId = subject.objectId;
    check.org = subject.org;
    check.year = subject.yearRequisites;
    if (subject.yearId != -1) check.yearRows = reportdata::checkRows(db, subject.yearId, subject.objectId);
    if (subject.objectId != 0) check.object = reportdata::emissionObject(db, subject.objectId);
    if (const RpnRow *row = authorities.find(check.year.authority)) check.authority = *row;

    ExportResult result;
    QDateTime exportTime;
    bool foldersMade = false, written = false;
    auto place = [&] {
        exportTime = setup.clock();
        const ReportPlace at = reportPlace({setup.programDir, check.org.inn, check.org.kpp, subject.year,
                                            check.org.shortName, check.year.okato, exportTime});
        result.folder = setup.outFolder.isEmpty() ? at.folder : QDir::cleanPath(setup.outFolder);
        result.filePath = result.folder + u'/' + at.fileName;
    };
    auto makeFolders = [&] {
        place();
        if (setup.outFolder.isEmpty()) {
            makeFolder(result.folder);
        } else if (!QFileInfo(result.folder).isDir()) {
            throw std::runtime_error(
                QStringLiteral("Папка %1 не существует").arg(result.folder).toStdString());
        }
        foldersMade = true;
    };
    // What stops the export while the document is made, instead of a written file.
    std::optional<ExportStep> refused;
    auto writeReport = [&] {
        const std::optional<EmissionObject> object = reportdata::emissionObject(db, subject.objectId);
        if (!object) {
            refused = objectLostStep();
            return false;
        }
        Input in;
        in.org = {subject.orgId, check.org};
        in.year.year = subject.year;
        in.year.requisites = check.year;
        reportdata::readBurialFigures(db, subject.yearId, in.year);
        in.authority = check.authority.value_or(RpnRow{});
        in.object = *object;
        in.rows = reportdata::wasteRows(db, subject.yearId, subject.objectId);
        if (const QString where = firstNonFiniteQuantity(in.rows); !where.isEmpty()) {
            refused = nonFiniteQuantityStep(where);
            return false;
        }
        in.exportTime = exportTime;
        if (!setup.keepEarlierReports) {
            writeFile(result.filePath, reportDocument(in));
            written = true;
            return true;
        }
        // The name carries the time to the second: a report of that name, however new, is kept
        // and this one takes the next second (its document carries that time too).
        QElapsedTimer waited;
        waited.start();
        while (!writeNewFile(result.filePath, reportDocument(in))) {
            const QString taken = result.filePath;
            while (result.filePath == taken && waited.elapsed() < 2000) {
                QThread::msleep(10);
                place();
            }
            if (result.filePath == taken)
                throw std::runtime_error(QStringLiteral("Отчет %1 уже существует").arg(taken).toStdString());
            in.exportTime = exportTime;
        }
        written = true;
        return true;
    };
    // Folders, document and file: a failure there ends in one box that carries its cause.
    auto stage = [&](StepStage next) {
        try {
            if (next != StepStage::BeforeWriting && !foldersMade) makeFolders();
            if (next == StepStage::AfterWriting && !written && !writeReport()) {
                answer(*refused);
                return false;
            }
        } catch (const std::exception &e) {
            answer(exportFailedStep(QString::fromUtf8(e.what())));
            result.outcome = ExportOutcome::Failed;
            return false;
        }
        return true;
    };
    for (const ExportStep &step : exportSteps(check)) {
        if (!stage(step.stage)) return result;
        const bool ok = answer(step);
        // The last question offers the report folder.
        if (step.stage == StepStage::AfterWriting && step.effect == StepEffect::Ask) {
            result.openFolder = ok;
            break;
        }
        if (step.effect == StepEffect::Stop || (step.effect == StepEffect::Ask && !ok)) return result;
    }
    if (!stage(StepStage::AfterWriting)) return result;
    result.outcome = ExportOutcome::Written;
    return result;
}

} // namespace report
