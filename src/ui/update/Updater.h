#pragma once
// "Обновление": fetches the manifest from the update server, lists the files that are newer by
// version or missing on disk, fetches them one by one and puts them in place. The run is a chain
// of steps on Qt's event loop, with no local loop of its own, so the windows stay alive and
// "Отмена" acts at once. Nothing half-fetched is
// ever left where the start-up could install it, and nothing that holds the user's data or
// settings is ever replaced.
#include "UpdateRules.h"
#include "common/Env.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace files {
class VersionBook;
}

class Databases;
class UpdateProgressWindow;
class QBuffer;
class QCryptographicHash;
class QIODevice;
class QProcess;
class QSaveFile;
class QTimer;
class HttpTransfer;
class HttpSession;

class Updater : public QObject {
    Q_OBJECT
public:
    Updater(Env &env, Databases &databases, QWidget *window);
    ~Updater() override;

    enum class Result { Succeeded, Failed, Stopped };

    // Starts "Обновление" and returns; the run goes on from signal to signal (a transfer's end,
    // the delivered program's answer) and ends with `finished`. Does nothing while one runs.
    void runUpdate();
    void cancelUpdate();
    bool running() const { return m_running; }

    UpdateProgressWindow *form() const { return m_form; }
    const QStringList &updateList() const { return m_updateList; }
    bool downloading() const { return m_downloading; }

    // The running executable, moved aside by a command-1 file.
    QString executablePath;
    // Starts the program again and ends this one; false when it could not be started, and then
    // this one goes on. The main window provides it.
    std::function<bool()> restart;

    // What one transfer may take. Without limits a server could fill the disk or hold the run
    // forever while sending a byte now and then.
    struct Limits {
        qint64 manifestBytes = qint64(1) << 20; // 1 MiB
        qint64 fileBytes = qint64(512) << 20;   // 512 MiB
        int silenceMs = 60 * 1000;              // nothing received for this long: lost
        int transferMs = 30 * 60 * 1000;        // one transfer altogether
        int programCheckMs = 10 * 1000;         // a delivered program printing its version
    } limits;

signals:
    void started();
    void finished();

private:
    struct Transfer {
        bool ok = false;
        bool lostConnection = false;
        bool lengthChecked = false; // the body had Content-Length or chunks
        QString error;
    };
    // What the run waits for.
    enum class Step { Idle, Root, Manifest, Backup, File, ProgramCheck };

    void startTransfer(Step step, const QString &url, QIODevice *sink, qint64 maxBytes,
                       QCryptographicHash *hash = nullptr);
    void transferEnded(const Transfer &t);
    void rootFetched(const Transfer &t);
    void manifestFetched(const Transfer &t);
    void backedUp(bool proceed);
    // Starts the next listed file's transfer, or ends the run after the last.
    void fetchNext();
    bool startFile(const ManifestEntry &e);
    void fileFetched(const Transfer &t);
    // Runs the delivered program with "version"; `programChecked` follows.
    void startProgramCheck();
    void programChecked();
    void fileDone(bool ok);
    void end(Result result);
    // The program is ending (a signal): nothing more is installed or asked.
    void stopForExit();
    // The file of certificates [Update] Certificate names, empty for the system's.
    QString certificates() const;
    // Removes temporary files of transfers a crash left in `folder`.
    static void removeLeftovers(const QString &folder);
    bool putInPlace(const ManifestEntry &e, const QString &target);
    void report(const QString &text);
    // The final message with the notes on skipped database files and on the package, when they apply.
    QString withServerNote(const QString &text) const;
    // Where the entry's file lives in the program folder.
    QString targetOf(const ManifestEntry &e) const;

    Env &m_env;
    Databases &m_databases;
    QWidget *m_window;
    std::unique_ptr<HttpSession> m_session; // what the server sets, for the rest of the run
    UpdateProgressWindow *m_form;
    Step m_step = Step::Idle;
    HttpTransfer *m_transfer = nullptr;
    bool m_sinkShown = false; // the transfer's progress is the form's
    bool m_begun = false;
    QString m_manifestUrl;
    QString m_baseUrl;
    std::unique_ptr<QBuffer> m_manifest;
    std::unique_ptr<QSaveFile> m_out;
    std::unique_ptr<QCryptographicHash> m_hash;
    QProcess *m_process = nullptr;
    QTimer *m_processDeadline;
    bool m_processTimedOut = false;
    qsizetype m_index = 0;
    bool m_all = true;
    QList<ManifestEntry> m_entries;
    QStringList m_updateList;
    QStringList m_skippedDatabases; // database files a served program leaves to the server
    bool m_downloading = false;
    bool m_cancelled = false;
    bool m_running = false;
    bool m_ending = false;
};
