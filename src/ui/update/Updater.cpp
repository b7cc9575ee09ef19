/*
 * Runs an update as a chain of callbacks on the event loop: runUpdate asks and fetches the base
 * address (Root), the manifest is fetched into a buffer (Manifest), saved as updates.ini and
 * filtered into m_entries, a backup is awaited (Backup), then each entry is fetched into a
 * QSaveFile while a SHA-256 digest is computed (File). m_step tells transferEnded which callback a
 * finished transfer belongs to, and m_index walks m_entries, advanced only by fileDone. Command-1
 * files are first run with "version" (ProgramCheck) before putInPlace. A run finishes in end,
 * which clears the step and buffers, shows the closing message unless the application is quitting,
 * and emits finished.
 */
#include "update/Updater.h"

#include "Databases.h"
#include "FileStore.h"
#include "IniFile.h"
#include "UserSettings.h"
#include "maintenance/Backups.h"
#include "update/HttpTransfer.h"
#include "update/UpdateProgressWindow.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace {
const QString kMessage = QStringLiteral("Сообщение");
const QString kError = QStringLiteral("Ошибка");

// Wraps the section name in guillemets for the messages.
QString section(const ManifestEntry &e) {
    return QStringLiteral("«") + e.section + QStringLiteral("»");
}
} // namespace

// The form is a child of the main window so its window modality applies to it; the deadline timer
// and the form live as long as their parents.
Updater::Updater(Env &env, Databases &databases, QWidget *window)
    : QObject(window), executablePath(QCoreApplication::applicationFilePath()), m_env(env),
      m_databases(databases), m_window(window), m_session(std::make_unique<HttpSession>()),
      m_form(new UpdateProgressWindow(window)), m_processDeadline(new QTimer(this)) {
    // Cancelling only asks and raises a flag; the run reacts when the current transfer's end or
    // the next step arrives.
    connect(m_form, &UpdateProgressWindow::cancelRequested, this, &Updater::cancelUpdate);
    m_processDeadline->setSingleShot(true);
    // The timeout only marks and kills; the killed process's finished signal then reaches
    // programChecked, which reads m_processTimedOut to choose its message.
    connect(m_processDeadline, &QTimer::timeout, this, [this] {
        m_processTimedOut = true;
        if (m_process) m_process->kill();
    });
    // SIGTERM/SIGINT end the application's loop: what came so far is no file.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Updater::stopForExit);
}

Updater::~Updater() = default;

void Updater::report(const QString &text) {
    // While the progress window shows, messages are parented to it, so a stay-on-top window does
    // not cover them.
    m_env.message(m_form->isVisible() ? static_cast<QWidget *>(m_form) : m_window, text, kError,
                  QMessageBox::Critical);
}

void Updater::startTransfer(Step step, const QString &url, QIODevice *sink, qint64 maxBytes,
                            QCryptographicHash *hash) {
    // m_step is set before the transfer starts, so its end is routed by transferEnded to the
    // callback of the step that began it.
    m_step = step;
    // Only manifest and file transfers move the gauge; the root request shows no percentage.
    m_sinkShown = step == Step::File || step == Step::Manifest;
    // Reset per transfer so the loading status is set once, on its first progress report.
    m_begun = false;
    auto *transfer = new HttpTransfer(m_session.get(),
                                      {maxBytes, limits.silenceMs, limits.transferMs, certificates()}, this);
    m_transfer = transfer;
    connect(transfer, &HttpTransfer::progress, this, [this](qint64 got, qint64 total) {
        if (!m_sinkShown) return;
        if (!m_begun) {
            m_begun = true;
            m_form->setStatus(QStringLiteral("Идет загрузка..."));
        }
        m_form->setProgress(got, total);
    });
    connect(transfer, &HttpTransfer::finished, this, [this, transfer](const HttpTransfer::Result &r) {
        // Disconnected before deletion so no late signal of this transfer reaches the run;
        // m_transfer is cleared before the callback so the next startTransfer can set its own.
        transfer->disconnect(this);
        transfer->deleteLater();
        m_transfer = nullptr;
        Transfer t;
        t.ok = r.complete;
        t.lengthChecked = r.lengthChecked;
        t.error = r.error;
        t.lostConnection = r.lostConnection;
        // The finished status is shown only if progress was reported at all.
        if (m_sinkShown && m_begun) m_form->setStatus(QStringLiteral("Загрузка завершена"));
        transferEnded(t);
    });
    transfer->start(QUrl(url), sink, hash);
}

void Updater::transferEnded(const Transfer &t) {
    // Backup, ProgramCheck and Idle wait for no transfer; an end arriving in one of them is
    // dropped.
    switch (m_step) {
    case Step::Root:
        return rootFetched(t);
    case Step::Manifest:
        return manifestFetched(t);
    case Step::File:
        return fileFetched(t);
    default:
        return;
    }
}

QString Updater::certificates() const {
    const QString settings = m_env.path(QStringLiteral("settings.ini"));
    // The settings are read at each transfer, so a changed certificate name applies from the next
    // request on.
    const QString named = readUpdateSource(IniFile::load(settings)).certificate;
    // A relative name is taken from the settings' folder.
    return named.isEmpty() ? QString() : QFileInfo(settings).dir().absoluteFilePath(named);
}

void Updater::startProgramCheck() {
    m_step = Step::ProgramCheck;
    m_processTimedOut = false;
    auto *process = new QProcess(this);
    m_process = process;
    process->setWorkingDirectory(m_env.programDir);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::finished, this, &Updater::programChecked);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // Only FailedToStart is forwarded because a process that never started emits no finished;
        // crashes and the timeout's kill arrive through finished.
        if (e == QProcess::FailedToStart) programChecked();
    });
    m_processDeadline->start(limits.programCheckMs);
    process->start(targetOf(m_entries[m_index]) + QStringLiteral(".new"), {QStringLiteral("version")});
}

void Updater::programChecked() {
    m_processDeadline->stop();
    QProcess *process = m_process;
    // A second call after the process was already taken does nothing.
    if (!process) return;
    m_process = nullptr;
    process->disconnect(this);
    // Deletion is deferred to the event loop, so the process's error and exit state are still
    // readable below.
    process->deleteLater();
    const ManifestEntry &e = m_entries[m_index];
    QString why;
    if (m_processTimedOut)
        why = QStringLiteral("он не ответил за %1 с").arg((limits.programCheckMs + 999) / 1000);
    else if (process->error() == QProcess::FailedToStart)
        why = QStringLiteral("он не запускается (") + process->errorString() + QStringLiteral(")");
    else if (process->exitStatus() != QProcess::NormalExit)
        why = QStringLiteral("он завершился аварийно (") + process->errorString() + QStringLiteral(")");
    else if (process->exitCode() != 0)
        why = QStringLiteral("он завершился с кодом %1").arg(process->exitCode());
    // The running program is moved aside only for a program that proves it runs here.
    if (!why.isEmpty()) {
        // The rejected file is removed so the start-up cannot install it.
        QFile::remove(targetOf(e) + QStringLiteral(".new"));
        report(QStringLiteral("Полученный файл программы ") + e.fileName + QStringLiteral(" (раздел ") +
               section(e) + QStringLiteral(") не установлен: ") + why +
               QStringLiteral(". Программа осталась прежней."));
        return fileDone(false);
    }
    fileDone(putInPlace(e, targetOf(e)));
}

void Updater::removeLeftovers(const QString &folder) {
    // A transfer writes "<name>.new.XXXXXX" and renames it only when complete; a crash leaves it.
    static const QRegularExpression temporary(QStringLiteral("\\.new\\.[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    // The glob picks candidates and the pattern keeps only exactly six letters or digits after
    // ".new.": "a.db.new.x1Y2z3" is removed, "a.db.new" and "a.db.new.bak" stay.
    for (const QString &name : dir.entryList({QStringLiteral("*.new.*")}, QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch()) QFile::remove(dir.filePath(name));
}

QString Updater::withServerNote(const QString &text) const {
    // The package note comes first and the database note after it, each after a blank line.
    const QString withPackageNote =
        m_env.packaged
            ? text + QStringLiteral("\n\nПрограмма установлена из пакета: новые версии самой программы "
                                    "приходят с пакетом через менеджер пакетов (например, «sudo apt "
                                    "upgrade»). Обновление загружает только файлы данных: справочники "
                                    "и руководство.")
            : text;
    if (m_skippedDatabases.isEmpty()) return withPackageNote;
    return withPackageNote +
           QStringLiteral("\n\nПрограмма работает с базами данных на сервере Firebird, поэтому файлы баз "
                          "данных (%1) не обновлялись: базы данных на сервере обновляет его администратор.")
               .arg(m_skippedDatabases.join(QStringLiteral(", ")));
}

void Updater::cancelUpdate() {
    // The question is itself a modal dialog; the run may finish while it is open, hence the check
    // after it.
    if (m_env.message(m_form, QStringLiteral("Отменить загрузку?"), kMessage, QMessageBox::Question,
                      QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    if (!m_running) return; // the run ended while the question was open
    m_cancelled = true;
    // Without a transfer (between files or during the program check) the flag is read by fetchNext
    // or the next callback.
    if (m_transfer) m_transfer->abort(); // its end goes on with the run
}

void Updater::stopForExit() {
    if (!m_running) return;
    // m_ending makes end skip every message and the restart question.
    m_ending = true;
    if (m_transfer) {
        // Disconnected before abort so the aborted transfer's end does not resume the run.
        m_transfer->disconnect(this);
        m_transfer->abort();
        m_transfer->deleteLater();
        m_transfer = nullptr;
    }
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->deleteLater();
        m_process = nullptr;
        // A program still being checked has not proven it runs, so its delivered file is removed.
        QFile::remove(targetOf(m_entries[m_index]) + QStringLiteral(".new"));
    }
    m_downloading = false;
    end(Result::Stopped);
}

void Updater::runUpdate() {
    // The progress window is modal, but a keyboard shortcut or a scripted press may still come.
    if (m_running) return;
    // Set before the question, so a second press while it is open returns at once.
    m_running = true;
    if (m_env.message(m_window, QStringLiteral("Проверить на наличие обновлений?"), kMessage,
                      QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        m_running = false;
        return;
    }
    // Emitted only once the user agreed; a refusal leaves no trace of a run.
    emit started();
    m_cancelled = false;
    m_ending = false;
    // The source is read anew for each run, so changed settings apply without a restart.
    const UpdateSource source = readUpdateSource(IniFile::load(m_env.path(QStringLiteral("settings.ini"))));
    m_baseUrl = source.baseUrl;
    m_manifestUrl = source.manifestUrl();
    // The progress window and its "Отмена" are there from the first request on.
    m_form->setFileName(QString());
    m_form->setStatus(QStringLiteral("Идет проверка на обновления..."));
    m_form->show();
    m_form->raise();
    // The root request has no sink: only whether the server answers matters, within the manifest's
    // size limit.
    startTransfer(Step::Root, m_baseUrl, nullptr, limits.manifestBytes);
}

void Updater::rootFetched(const Transfer &t) {
    if (m_cancelled) {
        m_form->hide();
        m_env.message(m_window, QStringLiteral("Загрузка отменена."), kMessage, QMessageBox::Information);
        return end(Result::Stopped);
    }
    if (!t.ok) {
        m_form->hide();
        m_env.message(m_window,
                      QStringLiteral("Узел ") + m_baseUrl +
                          QStringLiteral(" недоступен. Проверьте состояние подключения с сети."),
                      kError, QMessageBox::Critical);
        return end(Result::Stopped);
    }
    m_form->setStatus(QStringLiteral("Идет проверка на обновления..."));
    // The previous manifest copy is removed before the new one is fetched, so a failed fetch
    // leaves none behind.
    QFile::remove(m_env.path(QStringLiteral("updates.ini")));
    m_manifest = std::make_unique<QBuffer>();
    m_manifest->open(QIODevice::WriteOnly);
    startTransfer(Step::Manifest, m_manifestUrl, m_manifest.get(), limits.manifestBytes);
}

void Updater::manifestFetched(const Transfer &t) {
    // The bytes are copied out before the buffer is released.
    const QByteArray manifest = m_manifest->data();
    m_manifest.reset();
    if (m_cancelled) return end(Result::Failed);
    // The manifest has no digest to check: one that ended only with its connection may be cut.
    if (!t.ok || !t.lengthChecked) {
        m_form->hide();
        m_env.message(m_window, QStringLiteral("Не удалось обнаружить файл обновления на сервере."), kMessage,
                      QMessageBox::Critical);
        // Nothing usable was fetched: the run ends here, without a second message.
        return end(Result::Stopped);
    }
    // QSaveFile makes updates.ini appear only when written whole.
    QSaveFile copy(m_env.path(QStringLiteral("updates.ini")));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(manifest) != manifest.size() || !copy.commit()) {
        m_form->hide();
        m_env.message(m_window,
                      QStringLiteral("Сервер с обновлениями недоступен. Проверьте настройки подключения"),
                      kMessage, QMessageBox::Critical);
        return end(Result::Failed);
    }
    m_updateList.clear();
    m_entries.clear();
    m_skippedDatabases.clear();
    const QString programName = QFileInfo(executablePath).fileName();
    const bool secure =
        QUrl(m_manifestUrl).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // The version book is read once, before the entries are filtered.
    const files::VersionBook book = m_databases.versions(m_env.programDir);
    for (const ManifestEntry &e : parseManifest(manifest)) {
        // With databases on a server, database files are skipped and only named in the final
        // message.
        if (m_databases.served() && isDatabaseFile(e.fileName)) {
            m_skippedDatabases << e.fileName;
            continue;
        }
        // The package manager brings the program; the server only data.
        if (m_env.packaged && !isDataFileOfPackage(e)) continue;
        if (const Refusal why = refusal(e, programName, secure); why != Refusal::None) {
            report(refusalMessage(e, why, programName));
            continue;
        }
        const QString file = targetOf(e);
        // A file delivered for the next start counts with the version it brings.
        const std::optional<files::VersionBook::Delivery> waiting = book.delivered(e.fileName, e.filePath);
        // Example: a waiting ".new" of version 2.1 skips a manifest entry of 2.1 or lower; an
        // entry of 2.2 is listed again.
        if (waiting && QFile::exists(file + QStringLiteral(".new")) &&
            compareVersions(e.version, waiting->version) <= 0)
            continue;
        const std::optional<QString> recorded = book.recorded(e.fileName, e.filePath);
        // Listed when no version is recorded, the file is missing, or the manifest's version is
        // newer.
        if (!recorded || !QFile::exists(file) || compareVersions(e.version, *recorded) > 0) {
            m_updateList << e.section;
            m_entries << e;
        }
    }
    m_form->hide();
    if (m_updateList.isEmpty()) {
        m_env.message(m_window,
                      withServerNote(QStringLiteral(
                          "На сегодняшний день у Вас последняя версия Valdor. 2-TП(отходы) (ФККО-2016).")),
                      kMessage, QMessageBox::Information);
        // With nothing listed, end asks no restart question, since m_updateList is empty.
        return end(Result::Succeeded);
    }
    if (m_env.message(
            m_window,
            QStringLiteral("Доступно несколько обновлённых файлов программы. Произвести обновление?"),
            kMessage, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        // Flagged as cancelled so end shows the cancellation message rather than an error.
        m_cancelled = true;
        return end(Result::Failed);
    }
    // The files about to be replaced may be the ones the register needs to open: the register is
    // copied first. A backup that fails and the user's "stop" end the run before any transfer.
    m_step = Step::Backup;
    backupBeforeChangeThen(m_env, m_databases, m_window, QStringLiteral("обновление"), this,
                           [this](bool proceed) { backedUp(proceed); });
}

void Updater::backedUp(bool proceed) {
    // stopForExit sets Idle through end; a backup answer arriving afterwards is ignored.
    if (m_step != Step::Backup) return; // the run was stopped meanwhile
    if (!proceed) {
        m_cancelled = true;
        return end(Result::Failed);
    }
    m_form->show();
    m_form->raise();
    // m_all turns false at the first file that is skipped or fails, choosing the run's result.
    m_all = true;
    m_index = 0;
    // Leftovers in the program folder itself; fetchNext clears each entry's own folder.
    removeLeftovers(m_env.programDir);
    fetchNext();
}

QString Updater::targetOf(const ManifestEntry &e) const {
    return QDir(m_env.programDir).filePath(*relativeTarget(e.filePath, e.fileName));
}

void Updater::fetchNext() {
    const QDir program(m_env.programDir);
    for (; m_index < m_entries.size(); ++m_index) {
        const ManifestEntry &e = m_entries[m_index];
        program.mkpath(program.filePath(normalizedFolder(e.filePath)));
        removeLeftovers(program.filePath(normalizedFolder(e.filePath)));
        m_form->setFileName(e.fileName);
        if (e.webPath.isEmpty()) {
            // An entry without a download address is not fetched, and the run no longer counts as
            // complete.
            m_all = false;
            continue;
        }
        if (m_cancelled) return end(Result::Failed); // cancelled between two transfers
        // True means a transfer runs; its end resumes through fileFetched and fileDone, leaving
        // m_index unchanged until then.
        if (startFile(e)) return;                    // the run goes on when it ends
        m_all = false;
    }
    end(m_all ? Result::Succeeded : Result::Failed);
}

bool Updater::startFile(const ManifestEntry &e) {
    const QString delivered = targetOf(e) + QStringLiteral(".new");
    // An earlier delivered file is removed before the new one is written.
    QFile::remove(delivered);
    // The transfer goes to a temporary file that becomes ".new" only when it is complete, so the
    // start-up never finds a partial file under that name.
    m_out = std::make_unique<QSaveFile>(delivered);
    // Without the fallback, a failure to create the temporary file fails open, instead of writing
    // straight into ".new".
    m_out->setDirectWriteFallback(false);
    if (!m_out->open(QIODevice::WriteOnly)) {
        report(QStringLiteral("Не удалось создать файл ") + QDir::toNativeSeparators(delivered) +
               QStringLiteral(": ") + m_out->errorString());
        m_out.reset();
        return false;
    }
    // The transfer feeds the digest as data arrives, checked in fileFetched.
    m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    m_downloading = true;
    startTransfer(Step::File, e.webPath, m_out.get(), limits.fileBytes, m_hash.get());
    return true;
}

void Updater::fileDone(bool ok) {
    if (!ok) m_all = false;
    // The only place m_index advances during the file loop.
    ++m_index;
    fetchNext();
}

void Updater::fileFetched(const Transfer &t) {
    m_downloading = false;
    const ManifestEntry &e = m_entries[m_index];
    const QString delivered = targetOf(e) + QStringLiteral(".new");
    // Moved into locals so the file and digest are released on every return below.
    const std::unique_ptr<QSaveFile> out = std::move(m_out);
    const std::unique_ptr<QCryptographicHash> hash = std::move(m_hash);
    // A body that ended only with its connection may be cut anywhere; only its digest tells.
    const bool unchecked = t.ok && !t.lengthChecked && e.sha256.isEmpty();
    if (!t.ok || unchecked || m_cancelled) {
        out->cancelWriting();
        // The lost-connection text is shown only when the user did not cancel.
        m_form->setStatus(t.lostConnection && !m_cancelled
                              ? QStringLiteral("Загрузка прервана. Отсутствует подключение к сети Internet.")
                              : QStringLiteral("Загрузка прервана."));
        // A cancel ends the run; other failures go on to the next file.
        if (m_cancelled) return end(Result::Failed);
        return fileDone(false);
    }
    // toHex gives lowercase hex, compared exactly with the manifest's digest text.
    if (!e.sha256.isEmpty() && QString::fromLatin1(hash->result().toHex()) != e.sha256) {
        out->cancelWriting();
        report(
            QStringLiteral("Файл ") + e.fileName + QStringLiteral(" (раздел ") + section(e) +
            QStringLiteral(") получен с ошибкой: его контрольная сумма не совпадает с указанной на сервере. "
                           "Файл не установлен."));
        return fileDone(false);
    }
    // Commit renames the temporary file to ".new"; until then that name holds nothing.
    if (!out->commit()) {
        report(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(delivered) +
               QStringLiteral(": ") + out->errorString());
        return fileDone(false);
    }
    // The delivered file gets the permissions of the one it replaces; the program stays executable.
    const int command = placementCommand(e);
    // For command 1 the file replaced is the running executable, wherever it lives.
    const QString replaced = command == 1 ? executablePath : targetOf(e);
    QFileDevice::Permissions permissions =
        QFile::exists(replaced) ? QFile::permissions(replaced) : QFile::permissions(delivered);
    if (command == 1) permissions |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(delivered, permissions);
    // A delivered program is run first; putInPlace follows in programChecked.
    if (command == 1) return startProgramCheck();
    fileDone(putInPlace(e, targetOf(e)));
}

void Updater::end(Result result) {
    // Idle makes late backup answers and transfer ends without a step do nothing.
    m_step = Step::Idle;
    m_out.reset();
    m_hash.reset();
    m_manifest.reset();
    m_form->hide();
    if (!m_ending) {
        if (result == Result::Succeeded && !m_updateList.isEmpty()) {
            // Cancel is the default; restart runs only when set, and a false result keeps this
            // program running with an error message.
            if (m_env.question(
                    m_window,
                    withServerNote(QStringLiteral("Обновление произошло успешно. Перезапустить программу?")),
                    kMessage, QMessageBox::Ok | QMessageBox::Cancel,
                    QMessageBox::Cancel) == QMessageBox::Ok &&
                restart && !restart())
                m_env.message(
                    m_window,
                    QStringLiteral("Не удалось запустить программу заново. Программа продолжает работу: "
                                   "закройте ее и запустите снова, чтобы работать с обновленными "
                                   "файлами."),
                    kError, QMessageBox::Critical);
        } else if (result == Result::Failed) {
            if (m_cancelled)
                m_env.message(m_window, QStringLiteral("Загрузка отменена."), kMessage,
                              QMessageBox::Information);
            else
                m_env.message(
                    m_window,
                    QStringLiteral("Возникла ошибка в процессе загруки обновления. Проверьте состояние "
                                   "подключения с сети."),
                    kError, QMessageBox::Critical);
        }
    }
    // Cleared before finished so a handler of finished may start a new run.
    m_running = false;
    emit finished();
}

bool Updater::putInPlace(const ManifestEntry &e, const QString &target) {
    const QString delivered = target + QStringLiteral(".new");
    auto failed = [&](const QString &file) {
        report(QStringLiteral("Не удалось заменить файл ") + QDir::toNativeSeparators(file) +
               QStringLiteral(" полученным: прежний файл оставлен. Полученный файл сохранен под именем ") +
               QDir::toNativeSeparators(delivered) + QStringLiteral("."));
        return false;
    };
    files::VersionBook book = m_databases.versions(m_env.programDir);
    switch (placementCommand(e)) {
    case 1: {
        // The running program cannot be overwritten, but it can be moved aside.
        const QString aside = executablePath + QStringLiteral(".old");
        // The earlier ".old" is removed because QFile::rename does not overwrite an existing file.
        QFile::remove(aside);
        const bool moved = QFile::rename(executablePath, aside);
        if (!QFile::rename(delivered, target)) {
            // The program is moved back only if it was moved and nothing now stands in its place.
            if (moved && !QFile::exists(executablePath)) QFile::rename(aside, executablePath);
            return failed(target);
        }
        break;
    }
    case 2: // in use now: the start-up puts it in place and records its version then
        // Noted as delivered, which manifestFetched consults to skip a file already waiting for
        // the next start.
        book.noteDelivered(e.fileName, e.filePath, e.version);
        return true;
    case 3:
        if (!files::replaceWithDelivered(target)) return failed(target);
        break;
    default: // left as ".new", nothing recorded
        // Nothing is recorded, so the next run lists the entry again.
        return true;
    }
    // The version is recorded only after the file is in place.
    book.record(e.fileName, e.filePath, e.version);
    return true;
}
