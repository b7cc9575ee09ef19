#include "update/Updater.h"

#include "FileStore.h"
#include "IniFile.h"
#include "TDM.h"
#include "UserSettings.h"
#include "update/TFormUpdate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

namespace {
const QString kMessage = QStringLiteral("Сообщение");
const QString kError = QStringLiteral("Ошибка");

QString section(const ManifestEntry &e) {
    return QStringLiteral("«") + e.section + QStringLiteral("»");
}
} // namespace

Updater::Updater(Env &env, TDM &dm, QWidget *window)
    : QObject(window), executablePath(QCoreApplication::applicationFilePath()), m_env(env), m_dm(dm),
      m_window(window), m_form(new TFormUpdate(window)) {
    // The client neither follows redirects nor keeps anything in a cache; cookies are kept by
    // the manager's own jar.
    m_http.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connect(m_form, &TFormUpdate::cancelRequested, this, &Updater::sB_cancelClick);
}

Updater::~Updater() = default;

void Updater::report(const QString &text) {
    m_env.message(m_form->isVisible() ? static_cast<QWidget *>(m_form) : m_window, text, kError,
                  QMessageBox::Critical);
}

Updater::Transfer Updater::fetch(const QString &url, QIODevice *sink, QCryptographicHash *hash) {
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Cache-Control", "no-store");
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Accept", "text/html, */*");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A server that stops sending for this long counts as lost.
    request.setTransferTimeout(60000);
    Transfer result;
    QNetworkReply *reply = m_http.get(request);
    m_reply = reply;
    qint64 received = 0;
    bool writeFailed = false;
    bool begun = false;
    QEventLoop loop;
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (hash) hash->addData(chunk);
        if (sink && sink->write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64 total) {
        if (!sink) return;
        if (!begun) {
            begun = true;
            m_form->setStatus(QStringLiteral("Идет загрузка..."));
        }
        m_form->setProgress(got, total);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    m_reply = nullptr;
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    received += rest.size();
    if (hash) hash->addData(rest);
    if (sink && !rest.isEmpty() && sink->write(rest) != rest.size()) writeFailed = true;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError) {
        result.error = reply->errorString();
        result.lostConnection =
            error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::TimeoutError ||
            error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError ||
            error == QNetworkReply::TemporaryNetworkFailureError ||
            error == QNetworkReply::NetworkSessionFailedError;
    } else if (status != 200) {
        result.error = QStringLiteral("HTTP %1").arg(status);
    } else if (writeFailed) {
        result.error = sink->errorString();
    } else if (length.isValid() && length.toLongLong() != received) {
        result.error = QStringLiteral("получено %1 байт из %2").arg(received).arg(length.toLongLong());
    } else {
        result.ok = true;
    }
    if (sink && begun) m_form->setStatus(QStringLiteral("Загрузка завершена"));
    reply->deleteLater();
    return result;
}

QString Updater::withServerNote(const QString &text) const {
    if (m_skippedDatabases.isEmpty()) return text;
    return text +
           QStringLiteral("\n\nПрограмма работает с базами данных на сервере Firebird, поэтому файлы баз "
                          "данных (%1) не обновлялись: базы данных на сервере обновляет его администратор.")
               .arg(m_skippedDatabases.join(QStringLiteral(", ")));
}

void Updater::sB_cancelClick() {
    if (m_env.message(m_form, QStringLiteral("Отменить загрузку?"), kMessage, QMessageBox::Question,
                      QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    m_cancelled = true;
    if (m_reply) m_reply->abort();
}

void Updater::sB_UpdateProgramClick() {
    // The windows stay alive during a run, so the command can be pressed again meanwhile.
    if (m_running) return;
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    if (m_env.message(m_window, QStringLiteral("Проверить на наличие обновлений?"), kMessage,
                      QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const UpdateSource source = readUpdateSource(IniFile::load(m_env.path(QStringLiteral("settings.ini"))));
    if (!fetch(source.baseUrl, nullptr).ok) {
        m_env.message(m_window,
                      QStringLiteral("Узел ") + source.baseUrl +
                          QStringLiteral(" недоступен. Проверьте состояние подключения с сети."),
                      kError, QMessageBox::Critical);
        return;
    }
    const Result result = runUpdate(source.manifestUrl());
    if (result == Result::Succeeded && !m_updateList.isEmpty()) {
        if (m_env.question(
                m_window,
                withServerNote(QStringLiteral("Обновление произошло успешно. Перезапустить программу?")),
                kMessage, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok &&
            restart)
            restart();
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
    if (!fetch(manifestUrl, &manifest).ok) {
        m_env.message(m_window, QStringLiteral("Не удалось обнаружить файл обновления на сервере."), kMessage,
                      QMessageBox::Critical);
        // Nothing usable was fetched: the run ends here, without a second message.
        return Result::Stopped;
    }
    QSaveFile copy(local);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(manifest.data()) != manifest.data().size() ||
        !copy.commit()) {
        m_env.message(m_window,
                      QStringLiteral("Сервер с обновлениями недоступен. Проверьте настройки подключения"),
                      kMessage, QMessageBox::Critical);
        return Result::Failed;
    }
    m_updateList.clear();
    m_entries.clear();
    m_skippedDatabases.clear();
    const QDir program(m_env.programDir);
    for (const ManifestEntry &e : parseManifest(manifest.data())) {
        if (m_dm.served() && isDatabaseFile(e.fileName)) {
            m_skippedDatabases << e.fileName;
            continue;
        }
        const std::optional<QString> target = relativeTarget(e.filePath, e.fileName);
        if (!target) {
            report(QStringLiteral("Раздел ") + section(e) +
                   QStringLiteral(" файла обновления указывает на файл вне папки программы (") + e.filePath +
                   e.fileName + QStringLiteral("). Этот файл не будет загружен."));
            continue;
        }
        const std::optional<QString> recorded =
            files::recordedVersion(m_dm.ConnectionData(), e.fileName, e.filePath);
        if (!recorded || !QFile::exists(program.filePath(*target)) ||
            compareVersions(e.version, *recorded) > 0) {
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
    const Result found = findUpdates(manifestUrl, &listed);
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
        m_cancelled = true;
        return Result::Failed;
    }
    m_form->show();
    m_form->raise();
    QCoreApplication::processEvents();
    bool all = true;
    const QDir program(m_env.programDir);
    for (const ManifestEntry &e : std::as_const(m_entries)) {
        program.mkpath(program.filePath(normalizedFolder(e.filePath)));
        m_form->setFileName(e.fileName);
        if (e.webPath.isEmpty()) {
            all = false;
            continue;
        }
        if (m_cancelled) { // cancelled between two transfers
            m_form->hide();
            return Result::Failed;
        }
        bool stop = false;
        if (!fetchEntry(e, program.filePath(*relativeTarget(e.filePath, e.fileName)), &stop)) all = false;
        if (stop) {
            m_form->hide();
            return Result::Failed;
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
    const Transfer t = fetch(e.webPath, &out, &hash);
    m_downloading = false;
    if (!t.ok || m_cancelled) {
        out.cancelWriting();
        m_form->setStatus(t.lostConnection && !m_cancelled
                              ? QStringLiteral("Загрузка прервана. Отсутствует подключение к сети Internet.")
                              : QStringLiteral("Загрузка прервана."));
        *stop = m_cancelled;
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
    switch (e.command) {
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
    case 2: // in use now: the start-up puts it in place
        break;
    case 3: {
        const QString aside = target + QStringLiteral(".old");
        const bool existed = QFile::exists(target);
        QFile::remove(aside);
        if (existed && !QFile::rename(target, aside)) return failed(target);
        if (!QFile::rename(delivered, target)) {
            if (existed) QFile::rename(aside, target);
            return failed(target);
        }
        if (existed) QFile::remove(aside);
        break;
    }
    default: // left as ".new", nothing recorded
        return true;
    }
    files::recordVersion(m_dm.ConnectionData(), e.fileName, e.filePath, e.version);
    return true;
}
