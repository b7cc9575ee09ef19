#pragma once
// One HTTP/1.1 GET of the update, over TCP or TLS, waited for in a local event loop. Qt's network
// access manager may report a chunked body whose connection closed before its last chunk as
// complete; a file of the update must never be taken for whole when it is not, so the update
// reads the framing itself: a body counts only when all of Content-Length arrived, or the chunked
// body's last chunk did.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkCookieJar;
class QTcpSocket;

class HttpTransfer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 0; // the body may not be larger
        int silenceMs = 0;   // nothing received for this long: the connection counts as lost
        int totalMs = 0;     // the whole transfer
    };
    struct Result {
        bool complete = false; // the body ended as its framing says, status 200
        bool ended = false;    // false: the loop was left from outside (the program is ending)
        int status = 0;
        bool lostConnection = false;
        QString error; // empty when complete
    };

    // `cookies` keeps what the server sets across the transfers of one run.
    HttpTransfer(QNetworkCookieJar *cookies, Limits limits);
    ~HttpTransfer() override;

    // Each piece of the body as it arrives; false stops the transfer (the sink failed).
    std::function<bool(const QByteArray &)> onData;
    // Bytes of the body so far and its announced size (-1 when none was announced).
    std::function<void(qint64, qint64)> onProgress;

    Result get(const QUrl &url);
    // Ends the transfer at once ("Отмена").
    void abort();

private:
    void consume();
    bool readHead();
    bool readBody();
    void finish(const QString &error, bool lost = false);
    bool deliver(const QByteArray &bytes);

    QNetworkCookieJar *m_cookies;
    Limits m_limits;
    QUrl m_url;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    Result m_result;
    bool m_done = false;
    bool m_headRead = false;
    bool m_chunked = false;
    qint64 m_length = -1;    // Content-Length, -1 when none
    qint64 m_received = 0;   // body bytes so far
    qint64 m_chunkLeft = -1; // bytes left of the current chunk; -1 before its size line
    bool m_trailer = false;  // after the last chunk: trailer lines up to an empty one
    std::function<void()> m_quit;
    std::function<void()> m_heard;
};
