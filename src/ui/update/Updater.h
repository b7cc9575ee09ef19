#pragma once
// "Обновление": fetches the manifest from the update server, lists the files that are newer by
// version or missing on disk, fetches them one by one and puts them in place. Transfers run on
// Qt's event loop, so the windows stay alive and "Отмена" acts at once. Nothing half-fetched is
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
class QCryptographicHash;
class QIODevice;
class HttpTransfer;
class HttpSession;

class Updater : public QObject {
    Q_OBJECT
public:
    Updater(Env &env, Databases &databases, QWidget *window);
    ~Updater() override;

    enum class Result { Succeeded, Failed, Stopped };

    void runUpdate();
    // The update itself, once the server answered: find, ask, fetch, put in place.
    Result runUpdate(const QString &manifestUrl);
    void cancelUpdate();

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

private:
    struct Transfer {
        bool ok = false;
        bool lostConnection = false;
        bool lengthChecked = false; // the body had Content-Length or chunks
        QString error;
    };
    // The file of certificates [Update] Certificate names, empty for the system's.
    QString certificates() const;
    Transfer fetch(const QString &url, QIODevice *sink, qint64 maxBytes, QCryptographicHash *hash = nullptr);
    // Runs the delivered program with "version"; an empty string when it answered as it should,
    // otherwise why not.
    QString programCheck(const QString &delivered);
    // Removes temporary files of transfers a crash left in `folder`.
    static void removeLeftovers(const QString &folder);
    Result findUpdates(const QString &manifestUrl, bool *listed);
    bool fetchEntry(const ManifestEntry &e, const QString &target, bool *stop);
    bool putInPlace(const ManifestEntry &e, const QString &target);
    void report(const QString &text);
    // The final message with the notes on skipped database files and on the package, when they apply.
    QString withServerNote(const QString &text) const;

    Env &m_env;
    Databases &m_databases;
    QWidget *m_window;
    std::unique_ptr<HttpSession> m_session; // what the server sets, for the rest of the run
    UpdateProgressWindow *m_form;
    HttpTransfer *m_transfer = nullptr;
    QList<ManifestEntry> m_entries;
    QStringList m_updateList;
    QStringList m_skippedDatabases; // database files a served program leaves to the server
    bool m_downloading = false;
    bool m_cancelled = false;
    bool m_running = false;
    // The program is ending (a signal left the transfer's loop): nothing more is installed or asked.
    bool m_ending = false;
};
