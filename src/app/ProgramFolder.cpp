/*
 * Finds and prepares the folder that holds the program's databases. programFolderOf takes the
 * executable's own folder outside a package; inside one it takes a per-user folder, the package's
 * template folder and a legacy folder. Before the window or a terminal command starts, the prepare
 * functions fill the folder from the templates. The data database is copied only when absent. The
 * reference database is copied when absent, or written as a ".new" file when the package's SHA-1
 * digest differs from the recorded one. Only the window may first move the legacy folder into
 * place.
 */
#include "ProgramFolder.h"

#include "DataFolder.h"
#include "Db.h"
#include "WholeWrite.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kDataFile = QStringLiteral("2TP_DATA.FDB");
const QString kServiceFile = QStringLiteral("2TP_SERVICE.FDB");
// The digest of the reference database last taken from the package; run.sh keeps it the same way.
const QString kServiceDigest = QStringLiteral(".service.sha1");

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// Copies a file so that `to` appears whole or not at all. Empty when copied, otherwise why not.
QString copyWhole(const QString &from, const QString &to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("не удалось прочитать файл ") + native(from) + QStringLiteral(": ") +
               in.errorString();
    QSaveFile out(to);
    // Without the direct-write fallback, a target that cannot be replaced through a temporary file
    // fails to open instead of being written in place, keeping the whole-or-nothing rule.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("не удалось создать файл ") + native(to) + QStringLiteral(": ") +
               out.errorString();
    QByteArray block;
    QString why;
    // Reads 1 MiB blocks; an empty block ends the loop both at end of file and on a read error,
    // which is why in.error() is checked afterwards.
    while (why.isEmpty() && !(block = in.read(1 << 20)).isEmpty())
        why = writeAll(out, block);
    if (why.isEmpty() && in.error() != QFileDevice::NoError) why = in.errorString();
    // commit puts the finished temporary file in place of `to`; before this `to` is untouched.
    if (why.isEmpty() && !out.commit()) why = out.errorString();
    if (!why.isEmpty())
        return QStringLiteral("не удалось записать файл ") + native(to) + QStringLiteral(": ") + why;
    return {};
}

QByteArray digestOf(const QString &path) {
    QFile file(path);
    // An empty digest means the file could not be read; callers treat it as a failure, never as a
    // match.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file)) return {};
    return hash.result().toHex();
}

QString writeWhole(const QString &path, const QByteArray &bytes) {
    QSaveFile out(path);
    QString why;
    if (!out.open(QIODevice::WriteOnly) || !(why = writeAll(out, bytes)).isEmpty() || !out.commit())
        return QStringLiteral("не удалось записать файл ") + native(path) + QStringLiteral(": ") +
               (why.isEmpty() ? out.errorString() : why);
    return {};
}

// Copies the tree `from` into the new folder `to`, reading every file back.
QString copyTree(const QString &from, const QString &to) {
    const QDir source(from);
    if (!QDir().mkpath(to)) return QStringLiteral("не удалось создать папку ") + native(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Each entry keeps its path relative to `from`: from/a/b.txt becomes to/a/b.txt.
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        // A link to a folder does not become a folder in the copy; it goes through copyWhole like
        // a file.
        if (info.isDir() && !info.isSymLink()) {
            if (!QDir().mkpath(target)) return QStringLiteral("не удалось создать папку ") + native(target);
            continue;
        }
        if (const QString why = copyWhole(path, target); !why.isEmpty()) return why;
        const QByteArray digest = digestOf(path);
        // Both copies are read again and compared by SHA-1; an unreadable source also counts as a
        // mismatch.
        if (digest.isEmpty() || digest != digestOf(target))
            return QStringLiteral("копия файла ") + native(path) + QStringLiteral(" не совпадает с ним");
    }
    return {};
}

bool isEmptyFolder(const QString &path) {
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A name beside `path` that nothing has yet.
QString freeNameBeside(const QString &path, const QString &tag) {
    // The name is path, a point, the tag and the local time as yyyyMMdd-HHmmss; while that exists,
    // "-2", "-3" and so on are appended.
    const QString base = path + QStringLiteral(".") + tag +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

QString fillFromTemplates(const ProgramFolder &folder) {
    const QDir dir(folder.path);
    if (!QDir().mkpath(folder.path)) return QStringLiteral("не удалось создать папку ") + native(folder.path);
    const QString serviceTemplate = QDir(folder.templates).filePath(kServiceFile);
    // The template's digest is taken first; without a readable template nothing is copied and the
    // message asks for the package to be reinstalled.
    const QByteArray packaged = digestOf(serviceTemplate);
    if (packaged.isEmpty())
        return QStringLiteral("не удалось прочитать файл ") + native(serviceTemplate) +
               QStringLiteral(" (переустановите пакет valdor2tp)");
    // An existing data database is never overwritten.
    if (!QFileInfo::exists(dir.filePath(kDataFile)))
        if (const QString why =
                copyWhole(QDir(folder.templates).filePath(kDataFile), dir.filePath(kDataFile));
            !why.isEmpty())
            return why;
    QFile recorded(dir.filePath(kServiceDigest));
    // A missing or unreadable digest file gives an empty value, which differs from any packaged
    // digest, so an existing reference database then gets a ".new" copy.
    const QByteArray known = recorded.open(QIODevice::ReadOnly) ? recorded.readAll().trimmed() : QByteArray();
    QString target;
    if (!QFileInfo::exists(dir.filePath(kServiceFile))) target = dir.filePath(kServiceFile);
    // A newer package brings other reference data; a file an update delivered waits its turn.
    else if (known != packaged && !QFileInfo::exists(dir.filePath(kServiceFile + QStringLiteral(".new"))))
        target = dir.filePath(kServiceFile + QStringLiteral(".new"));
    // Nothing to copy: the reference database exists and either its digest matches the package or
    // a ".new" file is already waiting.
    if (target.isEmpty()) return {};
    if (const QString why = copyWhole(serviceTemplate, target); !why.isEmpty()) return why;
    // The digest is recorded only after the copy succeeded, so a failed copy is tried again at the
    // next start.
    return writeWhole(dir.filePath(kServiceDigest), packaged + '\n');
}
} // namespace

ProgramFolder programFolderOf(const QString &executablePath, const QProcessEnvironment &environment) {
    ProgramFolder folder;
    folder.packaged = datafolder::runsFromPackage(executablePath);
    if (!folder.packaged) {
        folder.path = QFileInfo(executablePath).path();
        return folder;
    }
    // HOME comes from the given environment, falling back to the process's home path.
    const QString home = environment.value(QStringLiteral("HOME"), QDir::homePath());
    folder.path = datafolder::userFolder(environment.value(QStringLiteral("XDG_DATA_HOME")), home);
    folder.templates = datafolder::templatesFolder(executablePath);
    folder.legacy = datafolder::legacyFolder(home);
    return folder;
}

QString moveFolder(const QString &from, const QString &to) {
    if (!QDir().mkpath(QFileInfo(to).path()))
        return QStringLiteral("не удалось создать папку ") + native(QFileInfo(to).path());
    // An empty folder already at `to` is removed so that the single rename can take its place.
    if (QFileInfo::exists(to) && QFileInfo(to).isDir() && isEmptyFolder(to)) QDir().rmdir(to);
    // One file system: one rename, which either happens or does not.
    if (!QFileInfo::exists(to) && QDir().rename(from, to)) return {};

    const QString staging = to + QStringLiteral(".moving");
    QDir(staging).removeRecursively(); // a copy an earlier attempt left; the original is intact
    if (const QString why = copyTree(from, staging); !why.isEmpty()) {
        QDir(staging).removeRecursively();
        return why;
    }
    // A non-empty `to` is put aside under a fresh name rather than deleted, and only then does the
    // checked copy take its name.
    if (QFileInfo::exists(to) && !QDir().rename(to, freeNameBeside(to, QStringLiteral("before-move-")))) {
        QDir(staging).removeRecursively();
        return QStringLiteral("не удалось переименовать папку ") + native(to);
    }
    if (!QDir().rename(staging, to)) {
        QDir(staging).removeRecursively();
        return QStringLiteral("не удалось переименовать папку ") + native(staging);
    }
    // Everything is in its new place; what cannot be removed of the old folder only takes room.
    QDir(from).removeRecursively();
    return {};
}

namespace {
bool legacyWaitsToMove(const ProgramFolder &folder) {
    // The legacy folder waits to move only when it has a data database and the new folder has
    // none; once the new folder has one, the legacy folder is ignored.
    return !QFileInfo::exists(QDir(folder.path).filePath(kDataFile)) &&
           QFileInfo::exists(QDir(folder.legacy).filePath(kDataFile));
}

QString cannotPrepare(const ProgramFolder &folder, const QString &why) {
    return QStringLiteral("Не удалось подготовить папку с данными программы %1: %2.")
        .arg(native(folder.path), why);
}
} // namespace

QString prepareProgramFolderForTerminal(const ProgramFolder &folder) {
    // Outside a package the executable's folder is used as it stands, with nothing to fill.
    if (!folder.packaged) return {};
    // The terminal never moves the folder itself, since the move needs the user's answer; it
    // refuses and points to the window.
    if (legacyWaitsToMove(folder))
        return QStringLiteral("В папке %1 есть данные программы, а в папке %2, где их хранит установленная "
                              "программа, данных еще нет. Запустите программу Valdor 2-ТП (отходы) один раз: "
                              "она предложит перенести данные.")
            .arg(native(folder.legacy), native(folder.path));
    if (const QString why = fillFromTemplates(folder); !why.isEmpty()) return cannotPrepare(folder, why);
    return {};
}

bool prepareProgramFolder(const Env &env, const ProgramFolder &folder) {
    if (!folder.packaged) return true;
    const QString caption = QStringLiteral("Сообщение");
    const QString oldData = QDir(folder.legacy).filePath(kDataFile);
    if (legacyWaitsToMove(folder)) {
        const QMessageBox::StandardButton answer = env.message(
            nullptr,
            QStringLiteral("В папке %1 есть данные программы (база данных, настройки, отчеты).\n\n"
                           "Установленная программа хранит данные в папке %2. Перенести их туда?\n\n"
                           "«Да» — перенести папку целиком. «Нет» — начать с пустой базой данных; "
                           "папка %1 останется как есть.")
                .arg(native(folder.legacy), native(folder.path)),
            caption, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            // A database another running program holds is not moved; the user must close that
            // program and start again.
            if (databaseHeldElsewhere(oldData)) {
                env.message(nullptr,
                            QStringLiteral("База данных %1 открыта другой запущенной программой. Закройте ее "
                                           "и запустите программу снова.")
                                .arg(native(oldData)),
                            QStringLiteral("Ошибка"), QMessageBox::Warning);
                return false;
            }
            if (const QString why = moveFolder(folder.legacy, folder.path); !why.isEmpty()) {
                env.message(nullptr,
                            QStringLiteral("Не удалось перенести данные в папку %1: %2.\n\nДанные остались в "
                                           "папке %3.")
                                .arg(native(folder.path), why, native(folder.legacy)),
                            QStringLiteral("Ошибка"), QMessageBox::Critical);
                return false;
            }
        }
    }
    // Reached after "Yes" and a finished move, and after "No", when the new folder is filled from
    // the templates and the legacy folder stays as it is.
    if (const QString why = fillFromTemplates(folder); !why.isEmpty()) {
        env.message(nullptr, cannotPrepare(folder, why), QStringLiteral("Ошибка"), QMessageBox::Critical);
        return false;
    }
    return true;
}
