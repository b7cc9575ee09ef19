#include "ReportOutput.h"

#include "PaperOutputs.h"
#include "ReportFileName.h"
#include "XmlReport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace outputs {

using namespace report;

const QList<const ReportOutput *> &all() {
    static const QList<const ReportOutput *> outputs{&xmlReport(), &workbook(), &pdf()};
    return outputs;
}

const ReportOutput *byVerb(const QString &verb) {
    for (const ReportOutput *output : all())
        if (output->offer().verb == verb) return output;
    return nullptr;
}

namespace {

std::runtime_error failure(const QString &path, const QString &cause) {
    return std::runtime_error(
        QStringLiteral("Не удалось записать файл %1: %2").arg(path, cause).toStdString());
}

QString systemCause() {
    return QString::fromLocal8Bit(strerror(errno));
}

// Gives the written temporary file its name: replacing a file of that name, or (keep) only when
// no file has it, whatever runs beside this export. False when keep and the name is taken.
bool putInPlace(const QString &from, const QString &to, bool keep) {
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (!keep) {
        if (::rename(f.constData(), t.constData()) != 0) throw failure(to, systemCause());
        return true;
    }
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) throw failure(to, systemCause());
    // A file system that cannot rename without replacing: a second name for the file, which
    // fails as well when the name is taken.
    if (::link(f.constData(), t.constData()) == 0) {
        QFile::remove(from);
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EPERM && errno != ENOTSUP) throw failure(to, systemCause());
    // No hard links either (FAT on a memory stick): claim the name with an empty file, then put
    // the written one over it.
    const int claim = ::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claim < 0) {
        if (errno == EEXIST) return false;
        throw failure(to, systemCause());
    }
    ::close(claim);
    if (::rename(f.constData(), t.constData()) != 0) {
        const QString cause = systemCause();
        QFile::remove(to);
        throw failure(to, cause);
    }
    return true;
}

// Writes the file beside its place under a temporary name, on the disk before it is named, then
// gives it `path`: whole or not at all. False when keep and the name is taken.
bool writeWhole(const Writer &write, const QString &path, const QDateTime &time, bool keep) {
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) throw failure(path, temporary.errorString());
    temporary.close();
    const QString name = temporary.fileName();
    try {
        write(name, time);
    } catch (const std::runtime_error &e) {
        throw failure(path, QString::fromUtf8(e.what()));
    }
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw failure(path, systemCause());
    const bool synced = ::fsync(fd) == 0;
    const QString cause = synced ? QString() : systemCause();
    ::close(fd);
    if (!synced) throw failure(path, cause);
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    if (!putInPlace(name, path, keep)) return false;
    temporary.setAutoRemove(false);
    return true;
}

} // namespace

ExportResult runOutput(const ReportOutput &output, const ExportSubject &subject, const ExportSetup &setup,
                       const StepAnswer &answer) {
    ExportResult result;
    QDateTime time;
    bool foldersMade = false, written = false;
    // The one name of a report: the XML report's, with the output's extension.
    auto place = [&] {
        time = setup.clock();
        const ReportPlace at = reportPlace({setup.programDir, subject.org.inn, subject.org.kpp, subject.year,
                                            subject.org.shortName, subject.yearRequisites.okato, time});
        result.folder = setup.outFolder.isEmpty() ? at.folder : QDir::cleanPath(setup.outFolder);
        QString name = at.fileName;
        name.chop(int(QStringLiteral(".xml").size()));
        result.filePath = result.folder + u'/' + name + output.extension();
    };
    auto makeFolders = [&] {
        place();
        if (setup.outFolder.isEmpty() && !QDir().mkpath(result.folder))
            throw std::runtime_error(
                QStringLiteral("Не удалось создать папку %1").arg(result.folder).toStdString());
        if (!QFileInfo(result.folder).isDir())
            throw std::runtime_error(
                QStringLiteral("Папка %1 не существует").arg(result.folder).toStdString());
        foldersMade = true;
    };
    // Reads and writes the file; the box that refused it instead, when there was nothing to write.
    auto writeReport = [&]() -> std::optional<ExportStep> {
        const std::variant<Writer, ExportStep> content = output.read(subject, setup);
        if (const ExportStep *refused = std::get_if<ExportStep>(&content)) return *refused;
        if (!foldersMade) makeFolders();
        // The name carries the time to the second: a script keeps a report of that name, however
        // new, and this one takes the next second (a document that carries the time, too).
        QElapsedTimer waited;
        waited.start();
        while (!writeWhole(std::get<Writer>(content), result.filePath, time, setup.keepEarlierReports)) {
            const QString taken = result.filePath;
            while (result.filePath == taken && waited.elapsed() < 2000) {
                QThread::msleep(10);
                place();
            }
            if (result.filePath == taken)
                throw std::runtime_error(QStringLiteral("Отчет %1 уже существует").arg(taken).toStdString());
        }
        written = true;
        return std::nullopt;
    };
    // Folders, document and file: a failure there ends in one box that carries its cause.
    auto stage = [&](StepStage next) {
        try {
            if (next == StepStage::AfterFolders && !foldersMade) makeFolders();
            if (next == StepStage::AfterWriting && !written)
                if (const std::optional<ExportStep> refused = writeReport()) {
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
    for (const ExportStep &step : output.steps(subject, setup)) {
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

} // namespace outputs
