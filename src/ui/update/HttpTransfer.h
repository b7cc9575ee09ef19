#pragma once
// One HTTP GET of the update on libcurl, driven from Qt's event loop: curl's multi interface
// tells which sockets to watch and when to wake it, a QSocketNotifier per socket and one QTimer
// do the watching, so nothing blocks and no local event loop runs. Framing (Content-Length,
// chunks), TLS certificate and host checks, redirects, cookies, time and size limits are
// curl's. The result says whether the body's length could be checked at all: a body with
// neither Content-Length nor chunks ends with the connection, and a cut one looks whole.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

class QCryptographicHash;
class QIODevice;
class QSocketNotifier;

// What the transfers of one run share: the cookies the server sets.
class HttpSession {
public:
    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession &) = delete;
    HttpSession &operator=(const HttpSession &) = delete;
    void *share() const { return m_share; }

private:
    void *m_share; // CURLSH
};

class HttpTransfer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 0; // the body may not be larger
        int silenceMs = 0;   // nothing received for this long: the connection counts as lost
        int totalMs = 0;     // the whole transfer
        // A PEM file of the certificates an https server must chain to; empty: the system's.
        QString certificates;
    };
    struct Result {
        bool complete = false;      // the body ended as its framing says, status 200
        bool lengthChecked = false; // the body had Content-Length or chunks
        int status = 0;
        bool lostConnection = false;
        QString error; // empty when complete
    };

    HttpTransfer(HttpSession *session, Limits limits, QObject *parent = nullptr);
    ~HttpTransfer() override;

    // Starts the transfer; the body goes to `sink` and `hash` (each may be null) as it arrives.
    // `finished` follows exactly once, also when the transfer cannot start.
    void start(const QUrl &url, QIODevice *sink = nullptr, QCryptographicHash *hash = nullptr);
    // Ends the transfer at once ("Отмена"); `finished` follows.
    void abort();
    bool running() const { return m_easy != nullptr; }

signals:
    // Bytes of the body so far and its announced size (-1 when none was announced).
    void progress(qint64 received, qint64 total);
    void finished(const HttpTransfer::Result &result);

private:
    static int onSocket(void *easy, int fd, int what, void *self, void *socketData);
    static int onTimer(void *multi, long timeoutMs, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    void watch(int fd, int what);
    void act(int fd, int events);
    void checkDone();
    void end(Result result);
    void cleanUp();

    HttpSession *m_session;
    Limits m_limits;
    void *m_multi = nullptr; // CURLM
    void *m_easy = nullptr;  // CURL
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };
    QHash<int, Watch> m_watches;
    QTimer m_timer;
    QIODevice *m_sink = nullptr;
    QCryptographicHash *m_hash = nullptr;
    qint64 m_received = 0;
    qint64 m_length = -1; // Content-Length of the last answer, -1 when none
    bool m_chunked = false;
    bool m_tooLarge = false;
    bool m_sinkFailed = false;
    char m_errorText[256] = {};
};

Q_DECLARE_METATYPE(HttpTransfer::Result)
