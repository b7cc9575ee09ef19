#include "update/HttpTransfer.h"

#include <QEventLoop>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSslSocket>
#include <QTimer>

HttpTransfer::HttpTransfer(QNetworkCookieJar *cookies, Limits limits)
    : m_cookies(cookies), m_limits(limits) {}

HttpTransfer::~HttpTransfer() {
    if (m_socket) m_socket->abort();
}

void HttpTransfer::abort() {
    finish(QStringLiteral("передача прервана"));
}

void HttpTransfer::finish(const QString &error, bool lost) {
    if (m_done) return;
    m_done = true;
    m_result.ended = true;
    m_result.error = error;
    m_result.lostConnection = lost;
    m_result.complete = error.isEmpty();
    if (m_socket) m_socket->abort();
    if (m_quit) m_quit();
}

HttpTransfer::Result HttpTransfer::get(const QUrl &url) {
    m_url = url;
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (!tls && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
        m_result.ended = true;
        m_result.error = QStringLiteral("адрес не является адресом HTTP: ") + url.toString();
        return m_result;
    }
    auto *socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;

    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    const int defaultPort = tls ? 443 : 80;
    if (url.port(defaultPort) != defaultPort) host += ':' + QByteArray::number(url.port());
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host +
                         "\r\nCache-Control: no-store\r\nPragma: no-cache\r\nAccept: text/html, */*\r\n"
                         "User-Agent: Valdor2TP\r\nConnection: close\r\n";
    if (m_cookies) {
        QByteArrayList pairs;
        for (const QNetworkCookie &c : m_cookies->cookiesForUrl(url))
            pairs << c.toRawForm(QNetworkCookie::NameAndValueOnly);
        if (!pairs.isEmpty()) request += "Cookie: " + pairs.join("; ") + "\r\n";
    }
    request += "\r\n";

    QEventLoop loop;
    m_quit = [&loop] { loop.quit(); };
    QTimer silence, deadline;
    silence.setSingleShot(true);
    deadline.setSingleShot(true);
    connect(&silence, &QTimer::timeout, this, [this] { finish(QStringLiteral("сервер не отвечает"), true); });
    connect(&deadline, &QTimer::timeout, this, [this] {
        finish(QStringLiteral("передача длится дольше %1 с").arg((m_limits.totalMs + 999) / 1000));
    });
    m_heard = [&silence, this] { silence.start(m_limits.silenceMs); };
    connect(socket, &QTcpSocket::connected, this, [socket, request, tls] {
        if (!tls) socket->write(request);
    });
    if (tls)
        connect(static_cast<QSslSocket *>(socket), &QSslSocket::encrypted, this,
                [socket, request] { socket->write(request); });
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        m_heard();
        consume();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        consume();
        // Only a body without any length and without chunks ends with the connection.
        if (m_headRead && !m_chunked && m_length < 0)
            finish({});
        else
            finish(QStringLiteral("соединение закрыто до конца передачи"), true);
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) return; // `disconnected` decides
        const bool lost = e == QAbstractSocket::ConnectionRefusedError ||
                          e == QAbstractSocket::HostNotFoundError || e == QAbstractSocket::NetworkError ||
                          e == QAbstractSocket::SocketTimeoutError;
        finish(socket->errorString(), lost);
    });
    m_heard();
    deadline.start(m_limits.totalMs);
    if (tls)
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(url.host(), quint16(url.port(defaultPort)));
    else
        socket->connectToHost(url.host(), quint16(url.port(defaultPort)));
    if (!m_done) loop.exec();
    m_quit = nullptr;
    m_heard = [] {};
    if (!m_done) { // the loop was left from outside
        m_result.ended = false;
        m_result.error = QStringLiteral("программа завершается");
        m_socket->abort();
    }
    return m_result;
}

void HttpTransfer::consume() {
    if (m_done || !m_socket) return;
    m_buffer += m_socket->readAll();
    if (!m_headRead && !readHead()) return;
    if (m_headRead) readBody();
}

bool HttpTransfer::readHead() {
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > 64 * 1024) finish(QStringLiteral("ответ сервера не читается"));
        return false;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    m_buffer.remove(0, end + 4);
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    const int status = statusLine.value(1).toInt(&ok);
    if (!statusLine.value(0).startsWith("HTTP/1.") || !ok) {
        finish(QStringLiteral("ответ сервера не читается"));
        return false;
    }
    if (status >= 100 && status < 200) return readHead(); // an interim answer; the real one follows
    m_result.status = status;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            m_length = value.toLongLong(&ok);
            if (!ok || m_length < 0) {
                finish(QStringLiteral("ответ сервера не читается"));
                return false;
            }
        } else if (name == "transfer-encoding") {
            m_chunked = value.toLower().endsWith("chunked");
        } else if (name == "set-cookie" && m_cookies) {
            m_cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(value), m_url);
        }
    }
    if (m_chunked) m_length = -1; // chunks decide, whatever Content-Length says
    m_headRead = true;
    if (status != 200) {
        // Redirects are not followed; nothing else but 200 carries the file.
        finish(QStringLiteral("HTTP %1").arg(status));
        return false;
    }
    if (m_length > m_limits.maxBytes) {
        finish(QStringLiteral("файл больше %1 байт").arg(m_limits.maxBytes));
        return false;
    }
    if (onProgress) onProgress(0, m_length);
    return true;
}

bool HttpTransfer::deliver(const QByteArray &bytes) {
    if (bytes.isEmpty()) return true;
    m_received += bytes.size();
    if (m_received > m_limits.maxBytes) {
        finish(QStringLiteral("файл больше %1 байт").arg(m_limits.maxBytes));
        return false;
    }
    if (onData && !onData(bytes)) {
        finish(QStringLiteral("не удалось записать полученное"));
        return false;
    }
    if (onProgress) onProgress(m_received, m_length);
    return true;
}

bool HttpTransfer::readBody() {
    if (!m_chunked) {
        QByteArray piece = m_buffer;
        m_buffer.clear();
        if (m_length >= 0) piece.truncate(m_length - m_received);
        if (!deliver(piece)) return false;
        if (m_length >= 0 && m_received == m_length) finish({});
        return true;
    }
    while (!m_done) {
        if (m_trailer) {
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0) return true;
            const bool last = eol == 0;
            m_buffer.remove(0, eol + 2);
            if (last) finish({});
            continue;
        }
        if (m_chunkLeft < 0) {
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0) return true;
            const QByteArray sizeText = m_buffer.left(eol).split(';').value(0).trimmed();
            m_buffer.remove(0, eol + 2);
            bool ok = false;
            const qint64 size = sizeText.toLongLong(&ok, 16);
            if (!ok || size < 0) {
                finish(QStringLiteral("ответ сервера не читается"));
                return false;
            }
            if (size == 0) {
                m_trailer = true;
                continue;
            }
            m_chunkLeft = size;
            continue;
        }
        if (m_chunkLeft > 0) {
            const QByteArray piece = m_buffer.left(m_chunkLeft);
            m_buffer.remove(0, piece.size());
            m_chunkLeft -= piece.size();
            if (!deliver(piece)) return false;
            if (m_chunkLeft > 0) return true;
        }
        // The chunk's data ends with CR LF.
        if (m_buffer.size() < 2) return true;
        if (!m_buffer.startsWith("\r\n")) {
            finish(QStringLiteral("ответ сервера не читается"));
            return false;
        }
        m_buffer.remove(0, 2);
        m_chunkLeft = -1;
    }
    return true;
}
