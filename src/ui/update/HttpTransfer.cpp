/*
 * Runs one GET at a time through its own curl multi handle, without blocking. start configures the
 * easy handle and adds it. curl then calls onSocket and onTimer, which turn its requests into
 * QSocketNotifiers and the single-shot QTimer, and every wakeup goes through act back into
 * curl_multi_socket_action. While data arrive, onHeader tracks the framing of the latest answer
 * and onBody passes a status-200 body to the hash and the sink within the size limit. checkDone
 * turns curl's completion message into a Result, and end cleans up before emitting finished, so a
 * handler may start the next transfer.
 */
#include "update/HttpTransfer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QIODevice>
#include <QSocketNotifier>
#include <curl/curl.h>

namespace {
// curl's own start-up runs once, before the first handle.
void initCurl() {
    // As a function-local static, curl_global_init runs on the first call only, however many
    // sessions and transfers call this.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    Q_UNUSED(done);
}
CURLM *multi(void *m) {
    return static_cast<CURLM *>(m);
}
CURL *easy(void *e) {
    return static_cast<CURL *>(e);
}
} // namespace

HttpSession::HttpSession() {
    initCurl();
    CURLSH *share = curl_share_init();
    // Only cookies are shared, so each transfer of a session sends the cookies that earlier ones
    // received.
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    m_share = share;
}

HttpSession::~HttpSession() {
    curl_share_cleanup(static_cast<CURLSH *>(m_share));
}

HttpTransfer::HttpTransfer(HttpSession *session, Limits limits, QObject *parent)
    : QObject(parent), m_session(session), m_limits(std::move(limits)) {
    initCurl();
    // Registered so that Result can travel through queued signal connections.
    qRegisterMetaType<HttpTransfer::Result>();
    m_timer.setSingleShot(true);
    // When curl's timer expires, it is told as a timeout on no particular socket.
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

HttpTransfer::~HttpTransfer() {
    cleanUp();
}

void HttpTransfer::start(const QUrl &url, QIODevice *sink, QCryptographicHash *hash) {
    // Only one transfer at a time: start may be called again only after cleanUp, as end does
    // before emitting finished.
    Q_ASSERT(!m_easy);
    m_sink = sink;
    m_hash = hash;
    m_received = 0;
    m_length = -1;
    m_chunked = m_tooLarge = m_sinkFailed = false;
    // Cleared so that no curl message from an earlier transfer shows up in this one's error.
    m_errorText[0] = 0;
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (!tls && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
        Result r;
        r.error = QStringLiteral("адрес не является адресом HTTP: ") + url.toString();
        // Reported from the event loop, as every other end, so the caller is never re-entered.
        QTimer::singleShot(0, this, [this, r] { emit finished(r); });
        return;
    }
    CURL *e = curl_easy_init();
    m_easy = e;
    const QByteArray address = url.toEncoded();
    curl_easy_setopt(e, CURLOPT_URL, address.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https address never leads to a plain one.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, tls ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
    // Keeps curl from using signals for its timeouts inside the GUI process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Valdor2TP");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl check the host name against the certificate.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_limits.certificates.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, QFile::encodeName(m_limits.certificates).constData());
    // Cookies live in the session's share for the run, never in a file.
    curl_easy_setopt(e, CURLOPT_SHARE, static_cast<CURLSH *>(m_session->share()));
    // An empty file name turns on curl's cookie engine without reading any file.
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    // This stops a body whose announced size is too large. onBody also counts the bytes itself for
    // bodies that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limits.maxBytes));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(m_limits.totalMs));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(m_limits.silenceMs));
    // Less than a byte a second for the silence's length: the connection counts as lost.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up to whole seconds, at least 1. For example, silenceMs 2500 gives 3 s, and 0 gives
    // 1 s.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(qMax(1, (m_limits.silenceMs + 999) / 1000)));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    static const char *const noCache[] = {"Cache-Control: no-store", "Pragma: no-cache"};
    curl_slist *headers = nullptr;
    for (const char *h : noCache)
        headers = curl_slist_append(headers, h);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    // The header list is kept as the handle's private pointer so cleanUp can free it after the
    // handle, since curl uses the list until then.
    curl_easy_setopt(e, CURLOPT_PRIVATE, headers);

    CURLM *m = curl_multi_init();
    m_multi = m;
    curl_multi_setopt(m, CURLMOPT_SOCKETFUNCTION, &HttpTransfer::onSocket);
    curl_multi_setopt(m, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m, CURLMOPT_TIMERFUNCTION, &HttpTransfer::onTimer);
    curl_multi_setopt(m, CURLMOPT_TIMERDATA, this);
    // Adding the handle sets the timer; the first turn of the loop starts the connection.
    curl_multi_add_handle(m, e);
}

void HttpTransfer::abort() {
    // With no transfer running this does nothing, so finished is never emitted twice.
    if (!m_easy) return;
    Result r;
    r.error = QStringLiteral("передача прервана");
    end(r);
}

int HttpTransfer::onSocket(void *, int fd, int what, void *self, void *) {
    static_cast<HttpTransfer *>(self)->watch(fd, what);
    return 0;
}

void HttpTransfer::watch(int fd, int what) {
    // The entry is created the first time fd is seen. CURL_POLL_REMOVE erases it below, after both
    // of its notifiers are dropped.
    Watch &w = m_watches[fd];
    const auto notifier = [this, fd](QSocketNotifier::Type type, int event) {
        auto *n = new QSocketNotifier(qintptr(fd), type, this);
        connect(n, &QSocketNotifier::activated, this, [this, fd, event] { act(fd, event); });
        return n;
    };
    const auto drop = [](QSocketNotifier *&n) {
        if (!n) return;
        // It may be the one whose signal is being delivered now.
        n->setEnabled(false);
        n->deleteLater();
        n = nullptr;
    };
    // CURL_POLL_REMOVE sets neither flag, so both notifiers are dropped.
    const bool read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (read && !w.read) w.read = notifier(QSocketNotifier::Read, CURL_CSELECT_IN);
    if (!read) drop(w.read);
    if (write && !w.write) w.write = notifier(QSocketNotifier::Write, CURL_CSELECT_OUT);
    if (!write) drop(w.write);
    if (what == CURL_POLL_REMOVE) m_watches.remove(fd);
}

int HttpTransfer::onTimer(void *, long timeoutMs, void *self) {
    auto *t = static_cast<HttpTransfer *>(self);
    // A value of -1 means curl wants no timeout. A value of 0 fires on the next turn of the loop.
    if (timeoutMs < 0)
        t->m_timer.stop();
    else
        t->m_timer.start(int(timeoutMs));
    return 0;
}

void HttpTransfer::act(int fd, int events) {
    // A notifier or timer queued before cleanUp can still fire. With no multi handle left, there
    // is nothing to drive.
    if (!m_multi) return;
    int running = 0;
    curl_multi_socket_action(multi(m_multi), curl_socket_t(fd), events, &running);
    // The count of running handles is ignored; completion is learned only from curl's messages.
    checkDone();
}

size_t HttpTransfer::onHeader(char *data, size_t size, size_t count, void *self) {
    auto *t = static_cast<HttpTransfer *>(self);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) { // a new answer: an interim one or a redirect came before
        t->m_length = -1;
        t->m_chunked = false;
        return size * count;
    }
    const qsizetype colon = line.indexOf(':');
    // The blank line that ends the headers, and any line without a name, are passed over.
    // Returning the full length tells curl to go on.
    if (colon <= 0) return size * count;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed().toLower();
    if (name == "content-length") {
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        t->m_length = ok ? length : -1;
    } else if (name == "transfer-encoding") {
        // endsWith is used because chunked comes last in a list of codings, for example "gzip,
        // chunked".
        t->m_chunked = value.endsWith("chunked");
    }
    return size * count;
}

size_t HttpTransfer::onBody(char *data, size_t size, size_t count, void *self) {
    auto *t = static_cast<HttpTransfer *>(self);
    const qint64 bytes = qint64(size * count);
    long status = 0;
    curl_easy_getinfo(easy(t->m_easy), CURLINFO_RESPONSE_CODE, &status);
    // Bodies of any status other than 200 are swallowed without counting toward the limit.
    // checkDone then reports them as "HTTP" plus the status.
    if (status != 200) return size * count; // an error page: read and dropped
    // Returning less than was given makes curl stop the transfer. The flag tells checkDone why.
    // For example, with maxBytes 1000 and 900 already received, a 200-byte chunk stops it.
    if (t->m_received + bytes > t->m_limits.maxBytes) {
        t->m_tooLarge = true;
        return 0;
    }
    if (t->m_hash) t->m_hash->addData(QByteArrayView(data, bytes));
    if (t->m_sink && t->m_sink->write(data, bytes) != bytes) {
        t->m_sinkFailed = true;
        return 0;
    }
    t->m_received += bytes;
    // Chunked bodies report -1, so a Content-Length sent beside chunking is not shown as the
    // total.
    emit t->progress(t->m_received, t->m_chunked ? -1 : t->m_length);
    return size * count;
}

void HttpTransfer::checkDone() {
    int left = 0;
    while (m_multi) {
        CURLMsg *message = curl_multi_info_read(multi(m_multi), &left);
        if (!message) return;
        // Only DONE messages end the transfer; any other message is skipped.
        if (message->msg != CURLMSG_DONE) continue;
        const CURLcode code = message->data.result;
        Result r;
        long status = 0;
        // There is only one easy handle, so its status is read from m_easy directly.
        curl_easy_getinfo(easy(m_easy), CURLINFO_RESPONSE_CODE, &status);
        r.status = int(status);
        // The length counts as checked when the framing could reveal a cut body, that is, with
        // chunks or a Content-Length.
        r.lengthChecked = m_chunked || m_length >= 0;
        if (code == CURLE_OK && status == 200) {
            r.complete = true;
        } else if (code == CURLE_OK) {
            r.error = QStringLiteral("HTTP %1").arg(status);
        } else if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            r.error = QStringLiteral("файл больше %1 байт").arg(m_limits.maxBytes);
        } else if (m_sinkFailed) {
            r.error = QStringLiteral("не удалось записать полученное");
        } else {
            // curl's detailed text from the error buffer is preferred over the generic message for
            // the code.
            r.error = QString::fromLocal8Bit(m_errorText[0] ? m_errorText : curl_easy_strerror(code));
            // These codes mark a failed or broken network exchange, as opposed to an answer the
            // server gave.
            r.lostConnection = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                               code == CURLE_OPERATION_TIMEDOUT || code == CURLE_PARTIAL_FILE ||
                               code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
                               code == CURLE_GOT_NOTHING;
        }
        end(r);
        return;
    }
}

void HttpTransfer::end(Result result) {
    // Cleaned up before emitting, so running() is false inside finished handlers and start may be
    // called from them.
    cleanUp();
    emit finished(result);
}

void HttpTransfer::cleanUp() {
    m_timer.stop();
    if (m_easy) {
        curl_slist *headers = nullptr;
        // Fetched before the cleanup, because the handle holds the only pointer to the list.
        curl_easy_getinfo(easy(m_easy), CURLINFO_PRIVATE, &headers);
        // Removed from the multi handle before the easy handle is freed.
        if (m_multi) curl_multi_remove_handle(multi(m_multi), easy(m_easy));
        curl_easy_cleanup(easy(m_easy));
        curl_slist_free_all(headers);
        m_easy = nullptr;
    }
    if (m_multi) {
        curl_multi_cleanup(multi(m_multi));
        m_multi = nullptr;
    }
    for (Watch &w : m_watches) {
        for (QSocketNotifier *n : {w.read, w.write})
            if (n) {
                // Disabled at once but deleted later, since one of these may be delivering the
                // signal that led here.
                n->setEnabled(false);
                n->deleteLater();
            }
    }
    m_watches.clear();
}
