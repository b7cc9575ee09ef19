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
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

namespace {
const QString kMessage = QStringLiteral("Сообщение");
const QString kError = QStringLiteral("Ошибка");

QString section(const ManifestEntry &e) {
    return QStringLiteral("«") + e.section + QStringLiteral("»");
}
} // namespace

Updater::Updater(Env &env, Databases &databases, QWidget *window)
    : QObject(window), executablePath(QCoreApplication::applicationFilePath()), m_env(env),
      m_databases(databases), m_window(window), m_session(std::make_unique<HttpSession>()),
      m_form(new UpdateProgressWindow(window)) {
    connect(m_form, &UpdateProgressWindow::cancelRequested, this, &Updater::cancelUpdate);
}

Updater::~Updater() = default;

void Updater::report(const QString &text) {
    m_env.message(m_form->isVisible() ? static_cast<QWidget *>(m_form) : m_window, text, kError,
                  QMessageBox::Critical);
}

Updater::Transfer Updater::fetch(const QString &url, QIODevice *sink, qint64 maxBytes,
                                 QCryptographicHash *hash) {
    HttpTransfer transfer(m_session.get(), {maxBytes, limits.silenceMs, limits.transferMs, certificates()});
    bool begun = false;
    connect(&transfer, &HttpTransfer::progress, this, [&](qint64 got, qint64 total) {
        if (!sink) return;
        if (!begun) {
            begun = true;
            m_form->setStatus(QStringLiteral("Идет загрузка..."));
        }
        m_form->setProgress(got, total);
    });
    QEventLoop loop;
    HttpTransfer::Result r;
    bool ended = false;
    connect(&transfer, &HttpTransfer::finished, &loop, [&](const HttpTransfer::Result &result) {
        r = result;
        ended = true;
        loop.quit();
    });
    m_transfer = &transfer;
    transfer.start(QUrl(url), sink, hash);
    loop.exec();
    m_transfer = nullptr;
    // The loop was left from outside: the program is ending (a signal). What came so far is no file.
    if (!ended) {
        transfer.abort();
        m_ending = true;
    }
    Transfer result;
    result.ok = r.complete;
    result.lengthChecked = r.lengthChecked;
    result.error = r.error;
    result.lostConnection = r.lostConnection;
    if (sink && begun) m_form->setStatus(QStringLiteral("Загрузка завершена"));
    return result;
}

QString Updater::certificates() const {
    const QString settings = m_env.path(QStringLiteral("settings.ini"));
    const QString named = readUpdateSource(IniFile::load(settings)).certificate;
    // A relative name is taken from the settings' folder.
    return named.isEmpty() ? QString() : QFileInfo(settings).dir().absoluteFilePath(named);
}

QString Updater::programCheck(const QString &delivered) {
    QProcess process;
    process.setWorkingDirectory(m_env.programDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false, failedToStart = false;
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    deadline.start(limits.programCheckMs);
    process.start(delivered, {QStringLiteral("version")});
    if (!failedToStart && process.state() != QProcess::NotRunning) loop.exec();
    if (process.state() != QProcess::NotRunning) {
        if (!timedOut) m_ending = true; // a signal left the loop
        process.kill();
        process.waitForFinished(1000);
        return timedOut ? QStringLiteral("он не ответил за %1 с").arg((limits.programCheckMs + 999) / 1000)
                        : QStringLiteral("программа завершается");
    }
    if (failedToStart)
        return QStringLiteral("он не запускается (") + process.errorString() + QStringLiteral(")");
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("он завершился аварийно (") + process.errorString() + QStringLiteral(")");
    if (process.exitCode() != 0) return QStringLiteral("он завершился с кодом %1").arg(process.exitCode());
    return {};
}

void Updater::removeLeftovers(const QString &folder) {
    // A transfer writes "<name>.new.XXXXXX" and renames it only when complete; a crash leaves it.
    static const QRegularExpression temporary(QStringLiteral("\\.new\\.[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.new.*")}, QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch()) QFile::remove(dir.filePath(name));
}

QString Updater::withServerNote(const QString &text) const {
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
    if (m_env.message(m_form, QStringLiteral("Отменить загрузку?"), kMessage, QMessageBox::Question,
                      QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    m_cancelled = true;
    if (m_transfer) m_transfer->abort();
}

void Updater::runUpdate() {
    // The windows stay alive during a run, so the command can be pressed again meanwhile.
    if (m_running) return;
    m_running = true;
    const auto done = qScopeGuard([this] {
        m_running = false;
        m_form->hide();
    });
    if (m_env.message(m_window, QStringLiteral("Проверить на наличие обновлений?"), kMessage,
                      QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    m_cancelled = false;
    m_ending = false;
    const UpdateSource source = readUpdateSource(IniFile::load(m_env.path(QStringLiteral("settings.ini"))));
    // The progress window and its "Отмена" are there from the first request on.
    m_form->setFileName(QString());
    m_form->setStatus(QStringLiteral("Идет проверка на обновления..."));
    m_form->show();
    m_form->raise();
    const bool reachable = fetch(source.baseUrl, nullptr, limits.manifestBytes).ok;
    if (m_ending) return;
    if (m_cancelled) {
        m_form->hide();
        m_env.message(m_window, QStringLiteral("Загрузка отменена."), kMessage, QMessageBox::Information);
        return;
    }
    if (!reachable) {
        m_form->hide();
        m_env.message(m_window,
                      QStringLiteral("Узел ") + source.baseUrl +
                          QStringLiteral(" недоступен. Проверьте состояние подключения с сети."),
                      kError, QMessageBox::Critical);
        return;
    }
    const Result result = runUpdate(source.manifestUrl());
    m_form->hide();
    if (m_ending) return;
    if (result == Result::Succeeded && !m_updateList.isEmpty()) {
        if (m_env.question(
                m_window,
                withServerNote(QStringLiteral("Обновление произошло успешно. Перезапустить программу?")),
                kMessage, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok &&
            restart && !restart())
            m_env.message(
                m_window,
                QStringLiteral("Не удалось запустить программу заново. Программа продолжает работу: "
                               "закройте ее и запустите снова, чтобы работать с обновленными "
                               "файлами."),
                kError, QMessageBox::Critical);
    } else if (result == Result::Failed) {
        if (m_cancelled)
            m_env.message(m_window, QStringLiteral("Загрузка отменена."), kMessage, QMessageBox::Information);
        else
            m_env.message(m_window,
                          QStringLiteral("Возникла ошибка в процессе загруки обновления. Проверьте состояние "
                                         "подключения с сети."),
                          kError, QMessageBox::Critical);
    }
}

Updater::Result Updater::findUpdates(const QString &manifestUrl, bool *listed) {
    *listed = false;
    m_form->setStatus(QStringLiteral("Идет проверка на обновления..."));
    if (manifestUrl.isEmpty()) return Result::Failed;
    const QString local = m_env.path(QStringLiteral("updates.ini"));
    QFile::remove(local);
    QBuffer manifest;
    manifest.open(QIODevice::WriteOnly);
    const Transfer fetched = fetch(manifestUrl, &manifest, limits.manifestBytes);
    if (m_ending) return Result::Stopped;
    if (m_cancelled) return Result::Failed;
    // The manifest has no digest to check: one that ended only with its connection may be cut.
    if (!fetched.ok || !fetched.lengthChecked) {
        m_form->hide();
        m_env.message(m_window, QStringLiteral("Не удалось обнаружить файл обновления на сервере."), kMessage,
                      QMessageBox::Critical);
        // Nothing usable was fetched: the run ends here, without a second message.
        return Result::Stopped;
    }
    QSaveFile copy(local);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(manifest.data()) != manifest.data().size() ||
        !copy.commit()) {
        m_form->hide();
        m_env.message(m_window,
                      QStringLiteral("Сервер с обновлениями недоступен. Проверьте настройки подключения"),
                      kMessage, QMessageBox::Critical);
        return Result::Failed;
    }
    m_updateList.clear();
    m_entries.clear();
    m_skippedDatabases.clear();
    const QDir program(m_env.programDir);
    const QString programName = QFileInfo(executablePath).fileName();
    const bool secure = QUrl(manifestUrl).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const files::VersionBook book = m_databases.versions(m_env.programDir);
    for (const ManifestEntry &e : parseManifest(manifest.data())) {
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
        const QString target = program.filePath(*relativeTarget(e.filePath, e.fileName));
        // A file delivered for the next start counts with the version it brings.
        const std::optional<files::VersionBook::Delivery> waiting = book.delivered(e.fileName, e.filePath);
        if (waiting && QFile::exists(target + QStringLiteral(".new")) &&
            compareVersions(e.version, waiting->version) <= 0)
            continue;
        const std::optional<QString> recorded = book.recorded(e.fileName, e.filePath);
        if (!recorded || !QFile::exists(target) || compareVersions(e.version, *recorded) > 0) {
            m_updateList << e.section;
            m_entries << e;
        }
    }
    QCoreApplication::processEvents();
    *listed = !m_updateList.isEmpty();
    return Result::Succeeded;
}

Updater::Result Updater::runUpdate(const QString &manifestUrl) {
    m_cancelled = false;
    bool listed = false;
    m_form->show();
    const Result found = findUpdates(manifestUrl, &listed);
    m_form->hide();
    if (found != Result::Succeeded) return found;
    if (!listed) {
        m_env.message(m_window,
                      withServerNote(QStringLiteral(
                          "На сегодняшний день у Вас последняя версия Valdor. 2-TП(отходы) (ФККО-2016).")),
                      kMessage, QMessageBox::Information);
        return Result::Succeeded;
    }
    if (m_env.message(
            m_window,
            QStringLiteral("Доступно несколько обновлённых файлов программы. Произвести обновление?"),
            kMessage, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        if (m_ending) return Result::Stopped;
        m_cancelled = true;
        return Result::Failed;
    }
    // The files about to be replaced may be the ones the register needs to open: the register is
    // copied first. A backup that fails and the user's "stop" end the run before any transfer.
    if (!backupBeforeChange(m_env, m_databases, m_window, QStringLiteral("обновление"))) {
        m_cancelled = true;
        return Result::Failed;
    }
    m_form->show();
    m_form->raise();
    QCoreApplication::processEvents();
    bool all = true;
    const QDir program(m_env.programDir);
    removeLeftovers(program.path());
    for (const ManifestEntry &e : std::as_const(m_entries)) {
        program.mkpath(program.filePath(normalizedFolder(e.filePath)));
        removeLeftovers(program.filePath(normalizedFolder(e.filePath)));
        m_form->setFileName(e.fileName);
        if (e.webPath.isEmpty()) {
            all = false;
            continue;
        }
        if (m_cancelled || m_ending) { // cancelled between two transfers
            m_form->hide();
            return m_ending ? Result::Stopped : Result::Failed;
        }
        bool stop = false;
        if (!fetchEntry(e, program.filePath(*relativeTarget(e.filePath, e.fileName)), &stop)) all = false;
        if (stop) {
            m_form->hide();
            return m_ending ? Result::Stopped : Result::Failed;
        }
    }
    m_form->hide();
    return all ? Result::Succeeded : Result::Failed;
}

bool Updater::fetchEntry(const ManifestEntry &e, const QString &target, bool *stop) {
    const QString delivered = target + QStringLiteral(".new");
    QFile::remove(delivered);
    // The transfer goes to a temporary file that becomes ".new" only when it is complete, so the
    // start-up never finds a partial file under that name.
    QSaveFile out(delivered);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        report(QStringLiteral("Не удалось создать файл ") + QDir::toNativeSeparators(delivered) +
               QStringLiteral(": ") + out.errorString());
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    m_downloading = true;
    const Transfer t = fetch(e.webPath, &out, limits.fileBytes, &hash);
    m_downloading = false;
    // A body that ended only with its connection may be cut anywhere; only its digest tells.
    const bool unchecked = t.ok && !t.lengthChecked && e.sha256.isEmpty();
    if (!t.ok || unchecked || m_cancelled || m_ending) {
        out.cancelWriting();
        m_form->setStatus(t.lostConnection && !m_cancelled
                              ? QStringLiteral("Загрузка прервана. Отсутствует подключение к сети Internet.")
                              : QStringLiteral("Загрузка прервана."));
        *stop = m_cancelled || m_ending;
        return false;
    }
    if (!e.sha256.isEmpty() && QString::fromLatin1(hash.result().toHex()) != e.sha256) {
        out.cancelWriting();
        report(
            QStringLiteral("Файл ") + e.fileName + QStringLiteral(" (раздел ") + section(e) +
            QStringLiteral(") получен с ошибкой: его контрольная сумма не совпадает с указанной на сервере. "
                           "Файл не установлен."));
        return false;
    }
    if (!out.commit()) {
        report(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(delivered) +
               QStringLiteral(": ") + out.errorString());
        return false;
    }
    // The delivered file gets the permissions of the one it replaces; the program stays executable.
    const int command = placementCommand(e);
    const QString replaced = command == 1 ? executablePath : target;
    QFileDevice::Permissions permissions =
        QFile::exists(replaced) ? QFile::permissions(replaced) : QFile::permissions(delivered);
    if (command == 1) permissions |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(delivered, permissions);
    if (command == 1) {
        // The running program is moved aside only for a program that proves it runs here.
        const QString why = programCheck(delivered);
        if (!why.isEmpty()) {
            QFile::remove(delivered);
            if (m_ending) {
                *stop = true;
                return false;
            }
            report(QStringLiteral("Полученный файл программы ") + e.fileName + QStringLiteral(" (раздел ") +
                   section(e) + QStringLiteral(") не установлен: ") + why +
                   QStringLiteral(". Программа осталась прежней."));
            return false;
        }
    }
    return putInPlace(e, target);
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
        QFile::remove(aside);
        const bool moved = QFile::rename(executablePath, aside);
        if (!QFile::rename(delivered, target)) {
            if (moved && !QFile::exists(executablePath)) QFile::rename(aside, executablePath);
            return failed(target);
        }
        break;
    }
    case 2: // in use now: the start-up puts it in place and records its version then
        book.noteDelivered(e.fileName, e.filePath, e.version);
        return true;
    case 3:
        if (!files::replaceWithDelivered(target)) return failed(target);
        break;
    default: // left as ".new", nothing recorded
        return true;
    }
    book.record(e.fileName, e.filePath, e.version);
    return true;
}
