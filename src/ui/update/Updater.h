#pragma once
// "Обновление": fetches the manifest from the update server, lists the files that are newer by
// version or missing on disk, fetches them one by one and puts them in place. Transfers run on
// Qt's event loop, so the windows stay alive and "Отмена" acts at once. Nothing half-fetched is
// ever left where the start-up could install it.
#include "UpdateRules.h"
#include "common/Env.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <functional>

class TDM;
class TFormUpdate;
class QCryptographicHash;
class QIODevice;
class QNetworkReply;

class Updater : public QObject {
    Q_OBJECT
public:
    Updater(Env &env, TDM &dm, QWidget *window);
    ~Updater() override;

    enum class Result { Succeeded, Failed, Stopped };

    void sB_UpdateProgramClick();
    // The update itself, once the server answered: find, ask, fetch, put in place.
    Result runUpdate(const QString &manifestUrl);
    void sB_cancelClick();

    TFormUpdate *form() const { return m_form; }
    const QStringList &updateList() const { return m_updateList; }
    bool downloading() const { return m_downloading; }

    // The running executable, moved aside by a command-1 file.
    QString executablePath;
    // Starts the program again and ends this one; the main window provides it.
    std::function<void()> restart;

private:
    struct Transfer {
        bool ok = false;
        bool lostConnection = false;
        QString error;
    };
    Transfer fetch(const QString &url, QIODevice *sink, QCryptographicHash *hash = nullptr);
    Result findUpdates(const QString &manifestUrl, bool *listed);
    bool fetchEntry(const ManifestEntry &e, const QString &target, bool *stop);
    bool putInPlace(const ManifestEntry &e, const QString &target);
    void report(const QString &text);
    // The final message with the note on skipped database files, when there are any.
    QString withServerNote(const QString &text) const;

    Env &m_env;
    TDM &m_dm;
    QWidget *m_window;
    QNetworkAccessManager m_http;
    TFormUpdate *m_form;
    QNetworkReply *m_reply = nullptr;
    QList<ManifestEntry> m_entries;
    QStringList m_updateList;
    QStringList m_skippedDatabases; // database files a served program leaves to the server
    bool m_downloading = false;
    bool m_cancelled = false;
    bool m_running = false;
};
