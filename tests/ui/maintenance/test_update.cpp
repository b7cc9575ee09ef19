/*
 * Runs the update command end to end against HttpServer, a local HTTP or HTTPS server whose routes
 * each test sets: status, body, pacing, framing and where the connection is cut. UpdateTest points
 * settings.ini at that server with Edition=Test. A run then asks for "/", then
 * "/Test/updates.ini", then each listed file. manifest builds that file from compact section
 * strings. run queues message-box answers, presses the ribbon button and waits for
 * Updater::finished. The tests then compare shown box texts, files on disk, leftover ".new" files
 * and the versions recorded in the database.
 */
#include "Cp1251.h"
#include "ExitSignals.h"
#include "FileStore.h"
#include "StartupChecks.h"
#include "support/AppFixture.h"
#include "update/UpdateProgressWindow.h"
#include "update/Updater.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <csignal>

namespace {
// A small HTTP/1.1 server on 127.0.0.1 with a free port, in the test's own event loop; over TLS
// when Base is QSslServer.
template <class Base> class HttpServer : public Base {
public:
    // One canned response. The constructor's positional defaults let a route be written as
    // {status, body} or {status, body, piece, delay, cut}; the remaining members are set by name
    // afterwards.
    struct Route {
        Route(int statusCode = 200, QByteArray content = {}, int pieceSize = 0, int pieceDelayMs = 0,
              qint64 cutAfterBytes = -1)
            : status(statusCode), body(std::move(content)), chunk(pieceSize), delayMs(pieceDelayMs),
              cutAfter(cutAfterBytes) {}
        int status = 200;
        QByteArray body;
        int chunk = 0; // > 0: sent in pieces of this size, one every `delayMs`
        int delayMs = 0;
        qint64 cutAfter = -1;  // >= 0: the connection is dropped after this many body bytes
        bool chunked = false;  // "Transfer-Encoding: chunked"; a cut body lacks its last chunk
        bool graceful = false; // a cut connection is closed in order rather than reset
        bool unframed = false; // neither Content-Length nor chunks: the body ends with the connection
        QByteArray headers;    // more header lines, each ending with CR LF
        // Called when the request is served, before any byte is written. Tests use it to schedule
        // actions into the middle of a transfer.
        std::function<void()> onRequest;
    };
    // Keyed by the exact request path. Any path without a route gets 404 "not found".
    QHash<QString, Route> routes;
    // Every served path in arrival order, repeats included. Tests use it to count redirect hops
    // and to prove that a file was never asked for.
    QStringList requested;
    QHash<QString, QByteArray> cookies; // the Cookie header of each path's last request

    HttpServer() {
        // Each accepted socket gets its own buffer, shared by pointer with its readyRead handler,
        // because the request line and headers can arrive over several reads.
        QObject::connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = this->nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    // Nothing is served until the blank line that ends the headers has arrived. A
                    // request body, if any, is not read.
                    if (!buffer->contains("\r\n\r\n")) return;
                    // The path is the second space-separated token of the request line; "GET /f/a
                    // HTTP/1.1" gives "/f/a".
                    const QString path = QString::fromLatin1(buffer->split(' ').value(1));
                    for (const QByteArray &line : buffer->split('\n'))
                        if (line.toLower().startsWith("cookie:")) cookies[path] = line.mid(7).trimmed();
                    buffer->clear();
                    serve(s, path);
                });
                // A socket deletes itself on disconnect, and with it any pacing timer parented to
                // it.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path = {}) const {
        // The scheme follows from the base class alone, so one template serves both the plain and
        // the TLS tests.
        const bool tls = std::is_same_v<Base, QSslServer>;
        return (tls ? QStringLiteral("https") : QStringLiteral("http")) +
               QStringLiteral("://127.0.0.1:%1").arg(this->serverPort()) + path;
    }

private:
    void serve(QTcpSocket *s, const QString &path) {
        requested << path;
        const Route r = routes.value(path, Route{404, "not found"});
        if (r.onRequest) r.onRequest();
        // The framing header is "chunked", nothing at all for unframed (the body then ends only
        // with the connection), or else the Content-Length of the whole body, even when cutAfter
        // sends less of it.
        const QByteArray length = r.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                                  : r.unframed
                                      ? QByteArray()
                                      : "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        // The reason phrase is always "X", so only the status code carries meaning. Every response
        // asks the client to close the connection.
        s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n" + length + "Connection: close\r\n" +
                 r.headers + "\r\n");
        // `body` is what actually goes out: with cutAfter 1500 on a 4000-byte body, it is the
        // first 1500 bytes.
        QByteArray body = r.cutAfter >= 0 ? r.body.left(r.cutAfter) : r.body;
        if (r.chunked) {
            // Pieces of 1000 bytes; a cut one keeps its announced size but lacks the rest.
            QByteArray wire;
            // With 4000 bytes cut at 3500, the loop runs at 0, 1000, 2000 and 3000. The last chunk
            // announces 3e8 (1000, sized from the full body) but carries 500 bytes, and since 3500
            // < 4000 it gets no closing CR LF. Cut at 3000, three whole chunks go out and no
            // fourth is started.
            for (qsizetype at = 0; at < body.size(); at += 1000) {
                const QByteArray piece = r.body.mid(at, 1000);
                wire += QByteArray::number(piece.size(), 16) + "\r\n" + body.mid(at, 1000);
                if (body.size() >= at + piece.size()) wire += "\r\n";
            }
            // Only a whole body gets the terminating zero-size chunk, so any cut leaves the client
            // without it.
            if (r.cutAfter < 0) wire += "0\r\n\r\n";
            body = wire;
        }
        if (r.chunk <= 0) {
            s->write(body);
            finish(s, r);
            return;
        }
        // Each tick sends one piece and removes it from `rest`. With 200000 bytes in pieces of
        // 1000 every 20 ms, a transfer lasts about 4 s, which leaves tests time to act in the
        // middle.
        auto rest = std::make_shared<QByteArray>(body);
        auto *timer = new QTimer(s);
        QObject::connect(timer, &QTimer::timeout, s, [this, s, rest, r, timer] {
            s->write(rest->left(r.chunk));
            rest->remove(0, qMin<qsizetype>(r.chunk, rest->size()));
            if (rest->isEmpty()) {
                timer->stop();
                finish(s, r);
            }
        });
        timer->start(r.delayMs);
    }
    void finish(QTcpSocket *s, const Route &r) {
        // A cut that is not graceful resets the connection after flushing what was queued.
        // Otherwise the server closes in order, the client sees a normal end and must judge the
        // body by its framing alone.
        if (r.cutAfter >= 0 && !r.graceful) {
            s->flush();
            s->abort();
        } else {
            s->disconnectFromHost();
        }
    }
};

using TestServer = HttpServer<QTcpServer>;

// A file that cannot be read gives "<missing>", so its absence differs from any expected content,
// empty content included.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Tests compare whole box texts, so these must match the program's messages exactly.
const char *kCheck = "Проверить на наличие обновлений?";
const char *kOffer = "Доступно несколько обновлённых файлов программы. Произвести обновление?";
const char *kRestart = "Обновление произошло успешно. Перезапустить программу?";
const char *kError = "Возникла ошибка в процессе загруки обновления. Проверьте состояние подключения с сети.";
} // namespace

class UpdateTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Port 0 lets the system pick a free port; url() then carries that port into the settings
        // and the manifest.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        // Written after the fixture's start. Tests below rewrite this file between runs, and each
        // run uses whatever the file holds at that moment.
        writeFile(t.file(QStringLiteral("settings.ini")),
                  "[Update]\r\nBaseUrl=" + server.url().toLatin1() + "\r\nEdition=Test\r\n");
        // "/" answers 200 because it is the reachability probe; a 500 or 302 there ends a run with
        // the host-unreachable box.
        server.routes.insert(QStringLiteral("/"), {200, "ok"});
        connectDatabases();
        // The restart is replaced so that no process starts. The hook counts its calls and reports
        // success as restartStarts says.
        mf().updater().restart = [this] {
            ++restarts;
            return restartStarts;
        };
    }
    // The manifest: one section per line of `sections`, "Key=Value" pairs separated by ";".
    void manifest(const QStringList &sections) {
        QString text;
        for (const QString &s : sections) {
            const QStringList parts = s.split(QLatin1Char(';'));
            text += QLatin1Char('[') + parts[0] + QStringLiteral("]\r\n");
            for (qsizetype i = 1; i < parts.size(); ++i)
                text += parts[i].trimmed().replace(QStringLiteral("%URL%"), server.url()) +
                        QStringLiteral("\r\n");
            text += QStringLiteral("\r\n");
        }
        server.routes.insert(QStringLiteral("/Test/updates.ini"), {200, toCp1251(text)});
    }
    // Writes a file's version into the data connection's record, keyed by file name and folder as
    // a manifest would give them.
    void record(const QString &name, const QString &path, const QString &version) {
        files::recordVersion(data(), name, path, version);
    }
    // Reads that record back; std::nullopt means nothing is recorded for the name and folder.
    std::optional<QString> version(const QString &name, const QString &path = {}) {
        return files::recordedVersion(data(), name, path);
    }
    // The message boxes consume `answers` in order. If the press already ended the run (declined,
    // nothing new, unreachable), no loop is entered; otherwise a local loop runs until
    // Updater::finished.
    void run(const QList<QMessageBox::StandardButton> &answers) {
        t.boxes.answers = answers;
        press("sB_UpdateProgram");
        // The run goes on from signal to signal; a signal that ends the program ends this wait too.
        Updater &updater = mf().updater();
        if (!updater.running()) return;
        QEventLoop wait;
        QObject::connect(&updater, &Updater::finished, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // "*.new*" catches delivered ".new" files, temporary ".new.<suffix>" files and ".new.damaged".
    // An empty list means the run left no partial or pending file.
    QStringList leftovers(const QString &folder = {}) {
        return QDir(t.file(folder)).entryList({QStringLiteral("*.new*")}, QDir::Files);
    }
    // Turns UTF-8 literals into the QStringList form that t.boxes.texts() is compared against.
    QStringList texts(std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *s : list)
            out << QString::fromUtf8(s);
        return out;
    }

    TestServer server;
    int restarts = 0;
    bool restartStarts = true;
};

// The recorded 1.0 equals the listed 1.0 and the file exists, so nothing is offered: two boxes,
// only the probe and the manifest requested, and no restart.
TEST_F(UpdateTest, NothingNewGivesTheLatestVersionMessage) {
    manifest({QStringLiteral("A;FileName=a.txt;Version=1.0;WebPath=%URL%/f/a;Command=3")});
    record(QStringLiteral("a.txt"), {}, QStringLiteral("1.0"));
    writeFile(t.file(QStringLiteral("a.txt")), "old");
    run({QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(
        t.boxes.texts(),
        texts({kCheck, "На сегодняшний день у Вас последняя версия Valdor. 2-TП(отходы) (ФККО-2016)."}));
    EXPECT_EQ(server.requested, (QStringList{"/", "/Test/updates.ini"}));
    EXPECT_EQ(restarts, 0);
    // The manifest copy is kept in Windows-1251 for the start-up.
    EXPECT_TRUE(readFile(t.file(QStringLiteral("updates.ini"))).startsWith("[A]\r\nFileName=a.txt"));
}

// What the server sets goes back with the run's later requests.
TEST_F(UpdateTest, CookiesLastForTheRun) {
    // The answers are Ok to the check, Ok to the offer and Cancel to the restart. The cookie set
    // by the "/" probe must come back on both the manifest request and the file request.
    manifest({QStringLiteral("A;FileName=a.txt;Version=1;WebPath=%URL%/f/a;Command=3")});
    TestServer::Route root{200, "ok"};
    root.headers = "Set-Cookie: session=42; Path=/\r\n";
    server.routes.insert(QStringLiteral("/"), root);
    server.routes.insert(QStringLiteral("/f/a"), {200, "a"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kRestart}));
    EXPECT_EQ(server.cookies.value(QStringLiteral("/Test/updates.ini")), "session=42");
    EXPECT_EQ(server.cookies.value(QStringLiteral("/f/a")), "session=42");
}

// A file that moved is followed a few steps; a chain without end is a failed transfer.
TEST_F(UpdateTest, RedirectsAreFollowedAFewSteps) {
    // Moved answers 301 with a relative Location to /f/a; it is followed and a.txt is installed.
    // Loop answers 302 back to itself; it must end as a failed transfer after at most four
    // requests, with no b.txt and no temporary file.
    manifest({QStringLiteral("Moved;FileName=a.txt;Version=1;WebPath=%URL%/f/moved;Command=3"),
              QStringLiteral("Loop;FileName=b.txt;Version=1;WebPath=%URL%/f/loop;Command=3")});
    TestServer::Route moved{301, {}};
    moved.headers = "Location: /f/a\r\n";
    TestServer::Route loop{302, {}};
    loop.headers = "Location: /f/loop\r\n";
    server.routes.insert(QStringLiteral("/f/moved"), moved);
    server.routes.insert(QStringLiteral("/f/loop"), loop);
    server.routes.insert(QStringLiteral("/f/a"), {200, "a"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kError}));
    EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), "a");
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("b.txt"))));
    EXPECT_LE(server.requested.count(QStringLiteral("/f/loop")), 4);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(UpdateTest, MissingAndNewerFilesAreFetchedAndRecorded) {
    manifest(
        {QStringLiteral("Missing;FileName=a.txt;Version=1.0;WebPath=%URL%/f/a;Command=3"),
         QStringLiteral("Newer;FileName=b.txt;Version=10.0;WebPath=%URL%/f/b;Command=3"),
         QStringLiteral("Older;FileName=c.txt;Version=6.5.0.9;WebPath=%URL%/f/c;Command=3"),
         QStringLiteral("Sub;FileName=O'Brien.txt;FilePath=Docs\\Sub/;Version=2;WebPath=%URL%/f/d;Command=3"),
         QStringLiteral("InUse;FileName=e.dat;Version=3;WebPath=%URL%/f/e;Command=2"),
         QStringLiteral("Unknown;FileName=g.dat;Version=3;WebPath=%URL%/f/g;Command=x")});
    record(QStringLiteral("a.txt"), {}, QStringLiteral("1.0"));
    record(QStringLiteral("b.txt"), {}, QStringLiteral("9.0"));
    record(QStringLiteral("c.txt"), {}, QStringLiteral("6.5.0.10"));
    writeFile(t.file(QStringLiteral("b.txt")), "old b");
    writeFile(t.file(QStringLiteral("c.txt")), "old c");
    writeFile(t.file(QStringLiteral("e.dat")), "old e");
    // Each file's route serves "new " followed by its letter, so each installed file shows which
    // route it came from.
    for (const char *f : {"a", "b", "c", "d", "e", "g"})
        server.routes.insert(QStringLiteral("/f/") + QLatin1String(f), {200, QByteArray("new ") + f});
    // Counts register copies in the backup folder by their file-name pattern.
    const auto backups = [this] {
        return QDir(t.file(QStringLiteral("Резервные копии")))
            .entryList({QStringLiteral("2TP_DATA_*.FDB")})
            .size();
    };
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});

    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kRestart}));
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/c")));
    EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), "new a");
    EXPECT_EQ(readFile(t.file(QStringLiteral("b.txt"))), "new b");
    EXPECT_EQ(readFile(t.file(QStringLiteral("c.txt"))), "old c");
    EXPECT_EQ(readFile(t.file(QStringLiteral("Docs/Sub/O'Brien.txt"))), "new d");
    EXPECT_EQ(readFile(t.file(QStringLiteral("e.dat"))), "old e"); // put in place at the next start
    EXPECT_EQ(readFile(t.file(QStringLiteral("e.dat.new"))), "new e");
    EXPECT_EQ(readFile(t.file(QStringLiteral("g.dat.new"))), "new g");
    // The lookup ignores case: b.txt was recorded and B.TXT finds it.
    EXPECT_EQ(version(QStringLiteral("B.TXT")), QStringLiteral("10.0"));
    EXPECT_EQ(version(QStringLiteral("c.txt")), QStringLiteral("6.5.0.10"));
    // The folder is looked up exactly as the manifest gave it, mixed separators included.
    EXPECT_EQ(version(QStringLiteral("O'Brien.txt"), QStringLiteral("Docs\\Sub/")), QStringLiteral("2"));
    EXPECT_EQ(version(QStringLiteral("e.dat")), std::nullopt); // recorded once it is in place
    EXPECT_EQ(version(QStringLiteral("g.dat")), std::nullopt);
    EXPECT_EQ(leftovers(), (QStringList{"e.dat.new", "g.dat.new"}));
    // Replacing an ordinary file leaves no ".old" copy behind.
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("b.txt.old"))));
    EXPECT_EQ(restarts, 0);
    // The register was copied before any file was replaced: the start-up's copy of the day, then
    // the update's own.
    EXPECT_EQ(backups(), 2);

    // A second run before the restart leaves e.dat alone: it waits with the listed version. OK on
    // the restart question restarts.
    server.requested.clear();
    // This time the restart question is answered Ok, which accounts for the single restart counted
    // at the end.
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/e")));
    EXPECT_TRUE(server.requested.contains(QStringLiteral("/f/g"))); // never recorded, so fetched again

    // The next start puts the file in use in place and records its version then.
    manager().connectToBase();
    EXPECT_EQ(readFile(t.file(QStringLiteral("e.dat"))), "new e");
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("e.dat.new"))));
    EXPECT_EQ(version(QStringLiteral("e.dat")), QStringLiteral("3"));
    EXPECT_EQ(readFile(t.file(QStringLiteral("g.dat.new"))), "new g"); // unknown command: left alone
    EXPECT_EQ(restarts, 1);
}

TEST_F(UpdateTest, TheRunningProgramIsMovedAsideForItsNewVersion) {
    // executablePath marks valdor2tp as the running program, and Command=1 replaces it. The old
    // file becomes valdor2tp.old, overwriting "older still", and Ok to the restart calls the hook
    // once. The delivered script prints a version, so it passes the run check that
    // ADeliveredProgramMustRunBeforeItReplacesTheRunningOne exercises.
    mf().updater().executablePath = t.file(QStringLiteral("valdor2tp"));
    writeFile(t.file(QStringLiteral("valdor2tp")), "running");
    writeFile(t.file(QStringLiteral("valdor2tp.old")), "older still");
    record(QStringLiteral("valdor2tp"), {}, QStringLiteral("6.5.0.9"));
    manifest({QStringLiteral("Program;FileName=valdor2tp;Version=6.5.0.10;WebPath=%URL%/f/exe;Command=1")});
    server.routes.insert(QStringLiteral("/f/exe"), {200, "#!/bin/sh\necho 6.5.0.10\n"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kRestart}));
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(readFile(t.file(QStringLiteral("valdor2tp"))), "#!/bin/sh\necho 6.5.0.10\n");
    EXPECT_EQ(readFile(t.file(QStringLiteral("valdor2tp.old"))), "running");
    EXPECT_EQ(version(QStringLiteral("valdor2tp")), QStringLiteral("6.5.0.10"));
}

TEST_F(UpdateTest, FailedTransfersLeaveNothingAndTheOthersGoOn) {
    // Gone has no route and gets 404. Cut sends 1500 of 4000 bytes and then resets. Moved is a 302
    // whose body "elsewhere" is no Location header. NoPath lists no WebPath. Only Good installs;
    // the failures produce a single error box after the offer and change no file or record.
    manifest({QStringLiteral("Gone;FileName=a.txt;Version=2;WebPath=%URL%/f/missing;Command=3"),
              QStringLiteral("Cut;FileName=b.txt;Version=2;WebPath=%URL%/f/cut;Command=2"),
              QStringLiteral("Moved;FileName=r.txt;Version=2;WebPath=%URL%/f/moved;Command=3"),
              QStringLiteral("NoPath;FileName=n.txt;Version=2;Command=3"),
              QStringLiteral("Good;FileName=c.txt;Version=2;WebPath=%URL%/f/c;Command=3")});
    record(QStringLiteral("a.txt"), {}, QStringLiteral("1"));
    writeFile(t.file(QStringLiteral("a.txt")), "old a");
    server.routes.insert(QStringLiteral("/f/cut"), {200, QByteArray(4000, 'x'), 0, 0, 1500});
    server.routes.insert(QStringLiteral("/f/moved"), {302, "elsewhere"});
    server.routes.insert(QStringLiteral("/f/c"), {200, "new c"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});

    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kError}));
    EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), "old a");
    EXPECT_EQ(version(QStringLiteral("a.txt")), QStringLiteral("1"));
    EXPECT_EQ(version(QStringLiteral("b.txt")), std::nullopt);
    EXPECT_EQ(version(QStringLiteral("r.txt")), std::nullopt);
    EXPECT_EQ(readFile(t.file(QStringLiteral("c.txt"))), "new c");
    EXPECT_EQ(version(QStringLiteral("c.txt")), QStringLiteral("2"));
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/elsewhere")));
}

TEST_F(UpdateTest, CancelDuringTheSecondOfThreeFiles) {
    manifest({QStringLiteral("One;FileName=1.txt;Version=1;WebPath=%URL%/f/1;Command=3"),
              QStringLiteral("Two;FileName=2TP_SERVICE.FDB;Version=9;WebPath=%URL%/f/2;Command=2"),
              QStringLiteral("Three;FileName=3.txt;Version=1;WebPath=%URL%/f/3;Command=3")});
    server.routes.insert(QStringLiteral("/f/1"), {200, "one"});
    server.routes.insert(QStringLiteral("/f/3"), {200, "three"});
    // 200000 bytes in pieces of 1000 every 20 ms would take 4 s. Inside that window, the callback
    // at 150 ms inspects the progress window, presses the update button again (which must start
    // nothing) and clicks "Отмена".
    TestServer::Route slow{200, QByteArray(200000, 'y'), 1000, 20};
    QString statusWhileSlow;
    slow.onRequest = [&] {
        QTimer::singleShot(150, [&] {
            statusWhileSlow = mf().updater().form()->status();
            EXPECT_TRUE(mf().updater().form()->isVisible());
            EXPECT_TRUE(mf().updater().downloading());
            // The main window waits for the run, and nothing starts the command again meanwhile.
            EXPECT_EQ(mf().updater().form()->windowModality(), Qt::WindowModal);
            EXPECT_TRUE(mf().commands().longRunActive());
            press("sB_UpdateProgram");
            mf().updater().form()->findChild<QPushButton *>(QStringLiteral("sB_cancel"))->click();
        });
    };
    server.routes.insert(QStringLiteral("/f/2"), slow);
    QElapsedTimer clock;
    clock.start();
    // Four answers: the check, the offer, the cancel confirmation and the cancelled notice.
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});

    EXPECT_LT(clock.elapsed(), 2000); // the slow file alone would take four seconds
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, "Отменить загрузку?", "Загрузка отменена."}));
    EXPECT_EQ(statusWhileSlow, QStringLiteral("Идет загрузка..."));
    EXPECT_EQ(readFile(t.file(QStringLiteral("1.txt"))), "one");
    EXPECT_EQ(version(QStringLiteral("1.txt")), QStringLiteral("1"));
    // The cancelled file keeps whatever version it had; the listed 9 is never recorded.
    EXPECT_NE(version(QStringLiteral("2TP_SERVICE.FDB")), QStringLiteral("9"));
    // Cancelling ends the whole run, so the third file is never asked for.
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/3")));
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(mf().updater().form()->isVisible());
}

TEST_F(UpdateTest, PathsOutsideTheProgramFolderAndWrongDigestsAreRefused) {
    // Up and Root point outside the folder, one relatively and one absolutely, and are refused
    // before the offer without any request. Bad digest lists a SHA-256 that the served body does
    // not have, so b.txt is not installed. Good digest gives the right one in upper case, so the
    // hex digits match without regard to case.
    const QByteArray good = "good";
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(good, QCryptographicHash::Sha256).toHex());
    manifest({QStringLiteral("Up;FileName=x.txt;FilePath=..\\;Version=1;WebPath=%URL%/f/x;Command=3"),
              QStringLiteral("Root;FileName=y.txt;FilePath=/tmp/;Version=1;WebPath=%URL%/f/x;Command=3"),
              QStringLiteral("Bad digest;FileName=b.txt;Version=1;WebPath=%URL%/f/b;Command=3;SHA256=") +
                  QString(64, QLatin1Char('0')),
              QStringLiteral("Good digest;FileName=g.txt;Version=1;WebPath=%URL%/f/g;Command=3;SHA256=") +
                  digest.toUpper()});
    server.routes.insert(QStringLiteral("/f/x"), {200, "evil"});
    server.routes.insert(QStringLiteral("/f/b"), {200, "tampered"});
    server.routes.insert(QStringLiteral("/f/g"), {200, good});
    // Six answers for the six boxes: the check, two refusals, the offer, the digest error and the
    // final error.
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok});

    EXPECT_EQ(
        t.boxes.texts(),
        texts({kCheck,
               "Раздел «Up» файла обновления указывает на файл вне папки программы (..\\x.txt). Этот файл "
               "не будет загружен.",
               "Раздел «Root» файла обновления указывает на файл вне папки программы (/tmp/y.txt). Этот "
               "файл не будет загружен.",
               kOffer,
               "Файл b.txt (раздел «Bad digest») получен с ошибкой: его контрольная сумма не совпадает с "
               "указанной на сервере. Файл не установлен.",
               kError}));
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/x")));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("../x.txt"))));
    EXPECT_EQ(version(QStringLiteral("x.txt"), QStringLiteral("..\\")), std::nullopt);
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("b.txt"))));
    EXPECT_EQ(version(QStringLiteral("b.txt")), std::nullopt);
    EXPECT_EQ(readFile(t.file(QStringLiteral("g.txt"))), good);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(UpdateTest, UnreachableOrRedirectingServerChangesNothing) {
    // A 500 and a 302 on "/" both count as unreachable, so a redirecting probe is not followed.
    for (const int status : {500, 302}) {
        server.routes.insert(QStringLiteral("/"), {status, "no"});
        t.boxes.shown.clear();
        run({QMessageBox::Ok, QMessageBox::Ok});
        EXPECT_EQ(t.boxes.texts(),
                  (QStringList{QString::fromUtf8(kCheck),
                               QStringLiteral("Узел ") + server.url() +
                                   QStringLiteral(" недоступен. Проверьте состояние подключения с сети.")}));
    }
    server.routes.insert(QStringLiteral("/"), {200, "ok"});
    t.boxes.shown.clear();
    // "/" answers 200 but the manifest path has no route (404). No local updates.ini copy is then
    // written.
    run({QMessageBox::Ok, QMessageBox::Ok}); // no manifest on the server
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, "Не удалось обнаружить файл обновления на сервере."}));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("updates.ini"))));
}

TEST_F(UpdateTest, DeliveredReferenceDatabaseIsInstalledAtTheNextStart) {
    // A reference database of a newer edition, told apart by its SPR_VERSION.
    const QString edition = t.file(QStringLiteral("edition.fdb"));
    // A copy of the reference database is given a newer SPR_VERSION and served as the delivered
    // file.
    ASSERT_TRUE(QFile::copy(t.file(QStringLiteral("2TP_SERVICE.FDB")), edition));
    ASSERT_TRUE(openFirebird(QStringLiteral("edition"), edition));
    // Only the copy's SPR_VERSION changes, to 2099.1, which differs from the manifest's 2099.0.
    // Seeing 2099.1 recorded later shows that the installed version is taken from the database
    // itself.
    execSql(QSqlDatabase::database(QStringLiteral("edition")),
            QStringLiteral("update SERVICE_TABLE set SPR_VERSION = '2099.1'"));
    // The connection is closed and removed before the file is read as the route's body and
    // deleted.
    QSqlDatabase::database(QStringLiteral("edition")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("edition"));
    server.routes.insert(QStringLiteral("/f/service"), {200, readFile(edition)});
    QFile::remove(edition);
    manifest({QStringLiteral(
        "2TP_Service;FileName=2TP_SERVICE.FDB;Version=2099.0;WebPath=%URL%/f/service;Command=2")});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kRestart}));
    ASSERT_TRUE(QFile::exists(t.file(QStringLiteral("2TP_SERVICE.FDB.new"))));
    // Not in place yet, so not recorded yet.
    EXPECT_NE(version(QStringLiteral("2TP_SERVICE.FDB")), QStringLiteral("2099.0"));

    // The next start: the manager's first showing installs it.
    manager().connectToBase();
    // The replaced reference database is kept as ".OLD" once the delivered one is in place.
    EXPECT_TRUE(QFile::exists(t.file(QStringLiteral("2TP_SERVICE.FDB.OLD"))));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("2TP_SERVICE.FDB.new"))));
    EXPECT_EQ(startup::referenceVersion(databases().serviceConnection()), QStringLiteral("2099.1"));
    EXPECT_EQ(version(QStringLiteral("2TP_SERVICE.FDB")), QStringLiteral("2099.1"));
}

TEST_F(UpdateTest, HttpsServerAndAddresses) {
    // Without a TLS backend the test fails at once and lists the backends that are available.
    ASSERT_TRUE(QSslSocket::supportsSsl())
        << QSslSocket::availableBackends().join(QLatin1Char(' ')).toStdString();
    const QString tls = QStringLiteral(VALDOR_SOURCE_DIR "/tests/ui/maintenance/tls/127.0.0.1");
    const QList<QSslCertificate> certificate = QSslCertificate::fromPath(tls + QStringLiteral(".crt"));
    ASSERT_EQ(certificate.size(), 1);
    QFile keyFile(tls + QStringLiteral(".key"));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    HttpServer<QSslServer> secure;
    QSslConfiguration serverTls = QSslConfiguration::defaultConfiguration();
    serverTls.setLocalCertificate(certificate.first());
    serverTls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    secure.setSslConfiguration(serverTls);
    ASSERT_TRUE(secure.listen(QHostAddress::LocalHost, 0));
    secure.routes.insert(QStringLiteral("/"), {200, "ok"});

    // A certificate no authority signed is refused unless the settings name it (relative to the
    // settings' folder), and a named one only for the host it was made for.
    ASSERT_TRUE(QFile::copy(tls + QStringLiteral(".crt"), t.file(QStringLiteral("update.crt"))));
    // Neither case reaches HTTP: the TLS handshake fails first, which is why the box reads
    // unreachable and the secure server logs no request.
    const struct {
        const char *what;
        QByteArray settings;
        QString baseUrl;
    } refusals[] = {
        {"no certificate named", {}, secure.url()},
        {"another host", "Certificate=update.crt\r\n",
         secure.url().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"))},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.what);
        // Certificate=update.crt is resolved against the settings' folder, where the certificate
        // was copied.
        writeFile(t.file(QStringLiteral("settings.ini")),
                  "[Update]\r\nBaseUrl=" + c.baseUrl.toLatin1() + "\r\nEdition=Test\r\n" + c.settings);
        t.boxes.shown.clear();
        run({QMessageBox::Ok, QMessageBox::Ok});
        EXPECT_EQ(t.boxes.texts(),
                  (QStringList{QString::fromUtf8(kCheck),
                               QStringLiteral("Узел ") + c.baseUrl +
                                   QStringLiteral(" недоступен. Проверьте состояние подключения с сети.")}));
        EXPECT_EQ(secure.requested, QStringList());
    }
    t.boxes.shown.clear();
    writeFile(t.file(QStringLiteral("settings.ini")), "[Update]\r\nBaseUrl=" + secure.url().toLatin1() +
                                                          "\r\nEdition=Test\r\nCertificate=update.crt\r\n");
    // This manifest arrives over TLS and names one https file and one plain http file.
    secure.routes.insert(QStringLiteral("/Test/updates.ini"),
                         {200, "[A]\r\nFileName=a.txt\r\nVersion=1\r\nCommand=3\r\nWebPath=" +
                                   secure.url(QStringLiteral("/f/a")).toLatin1() +
                                   "\r\n[Plain]\r\nFileName=b.txt\r\nVersion=1\r\nCommand=3\r\nWebPath=" +
                                   server.url(QStringLiteral("/f/b")).toLatin1() + "\r\n"});
    secure.routes.insert(QStringLiteral("/f/a"), {200, "secure a"});
    server.routes.insert(QStringLiteral("/f/b"), {200, "plain b"});
    // Four answers: the check, the refusal of Plain, the offer, and Cancel to the restart.
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
    // An https manifest may not point to a file that anyone on the way could change.
    EXPECT_EQ(t.boxes.texts(),
              (QStringList{
                  QString::fromUtf8(kCheck),
                  QStringLiteral("Раздел «Plain» файла обновления получен по защищенному соединению, "
                                 "но указывает адрес файла без него (") +
                      server.url(QStringLiteral("/f/b")) + QStringLiteral("). Этот файл не будет загружен."),
                  QString::fromUtf8(kOffer), QString::fromUtf8(kRestart)}));
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/b")));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("b.txt"))));
    EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), "secure a");
    EXPECT_EQ(version(QStringLiteral("a.txt")), QStringLiteral("1"));

    // Nor may the secure server send the transfer on to a plain address.
    t.boxes.shown.clear();
    secure.routes.insert(QStringLiteral("/Test/updates.ini"),
                         {200, "[Down]\r\nFileName=d.txt\r\nVersion=1\r\nCommand=3\r\nWebPath=" +
                                   secure.url(QStringLiteral("/f/d")).toLatin1() + "\r\n"});
    // The secure server's 302 points to the plain server. The transfer must stop there: /f/d is
    // asked of the secure server only, and the run ends with the error box.
    HttpServer<QSslServer>::Route down{302, {}};
    down.headers = "Location: " + server.url(QStringLiteral("/f/d")).toLatin1() + "\r\n";
    secure.routes.insert(QStringLiteral("/f/d"), down);
    server.routes.insert(QStringLiteral("/f/d"), {200, "plain d"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kError}));
    EXPECT_TRUE(secure.requested.contains(QStringLiteral("/f/d")));
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/d")));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("d.txt"))));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(UpdateTest, AServedProgramLeavesDatabaseFilesToTheServer) {
    // The data module as a [Database] section sets it up; the databases themselves stay open.
    writeFile(t.file(QStringLiteral("settings.ini")),
              "[Update]\r\nBaseUrl=" + server.url().toLatin1() +
                  "\r\nEdition=Test\r\n[Database]\r\nServer=db-host\r\nData=reg\r\nService=ref\r\n");
    // configure reads the [Database] section; naming a Server makes the databases served.
    databases().configure(t.dir());
    ASSERT_TRUE(databases().served());
    manifest({QStringLiteral("Service;FileName=2TP_SERVICE.FDB;Version=2099.0;WebPath=%URL%/f/s;Command=2"),
              QStringLiteral("Doc;FileName=a.txt;Version=1;WebPath=%URL%/f/a;Command=3")});
    server.routes.insert(QStringLiteral("/f/s"), {200, "database"});
    server.routes.insert(QStringLiteral("/f/a"), {200, "new a"});
    // 2TP_SERVICE.FDB belongs to the database server, so it is neither requested nor recorded, and
    // the restart box names it as not updated. a.txt still installs.
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
    ASSERT_EQ(t.boxes.shown.size(), 3);
    EXPECT_TRUE(t.boxes.shown[2].text.startsWith(QString::fromUtf8(kRestart)));
    EXPECT_TRUE(t.boxes.shown[2].text.contains(QStringLiteral("2TP_SERVICE.FDB) не обновлялись")));
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/s")));
    EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), "new a");
    EXPECT_EQ(leftovers(), QStringList{});
    EXPECT_NE(version(QStringLiteral("2TP_SERVICE.FDB")), QStringLiteral("2099.0"));
}

// The folder the issue was found with: one manifest naming the working database, the settings,
// the log, reports, backups and the program under another name. None of them is fetched, and the
// reference database only ever arrives as ".new" for the start-up's check.
TEST_F(UpdateTest, AManifestNeverTouchesTheUsersDataOrReplacesTheProgramUnderAnotherName) {
    mf().updater().executablePath = t.file(QStringLiteral("valdor2tp"));
    writeFile(t.file(QStringLiteral("valdor2tp")), "running");
    writeFile(t.file(QStringLiteral("Log.txt")), "log");
    ASSERT_TRUE(QDir(t.dir()).mkpath(QStringLiteral("Отчеты/7707083893-773601001/2025")));
    writeFile(t.file(QStringLiteral("Отчеты/7707083893-773601001/2025/report.xml")), "report");
    const qint64 data = QFileInfo(t.file(QStringLiteral("2TP_DATA.FDB"))).size();
    const QByteArray settings = readFile(t.file(QStringLiteral("settings.ini")));
    // Matching ignores case and covers derived names: 2tp_data.fdb.new, SETTINGS.INI, Log.txt.old
    // and a lower-case "отчеты" folder are refused like the real names. A program entry is refused
    // when its name, folder or command differs from the running program.
    const struct {
        const char *section; // "Key=Value;..." after the section name
        const char *message; // the box that refuses it
    } refused[] = {
        {"Data;FileName=2TP_DATA.FDB;Command=3",
         "указывает на данные или настройки пользователя (2TP_DATA.FDB)"},
        {"Data new;FileName=2tp_data.fdb.new;Command=0",
         "указывает на данные или настройки пользователя (2tp_data.fdb.new)"},
        {"Settings;FileName=SETTINGS.INI;Command=3",
         "указывает на данные или настройки пользователя (SETTINGS.INI)"},
        {"Log;FileName=Log.txt.old;Command=3",
         "указывает на данные или настройки пользователя (Log.txt.old)"},
        {"Versions;FileName=versions.ini;Command=3",
         "указывает на данные или настройки пользователя (versions.ini)"},
        {"Reports;FileName=report.xml;FilePath=отчеты\\7707083893-773601001\\2025\\;Command=3",
         "указывает на данные или настройки пользователя (отчеты\\7707083893-773601001\\2025\\report.xml)"},
        {"Backups;FileName=a.fbk;FilePath=Резервные копии\\;Command=3",
         "указывает на данные или настройки пользователя (Резервные копии\\a.fbk)"},
        {"Exe;FileName=Valdor2TP.exe;Command=1",
         "заменяет программу файлом Valdor2TP.exe, а программа называется valdor2tp"},
        {"Exe folder;FileName=valdor2tp;FilePath=bin\\;Command=1",
         "заменяет программу файлом bin\\valdor2tp, а программа называется valdor2tp"},
        {"Exe plain;FileName=valdor2tp;Command=3",
         "заменяет программу valdor2tp не как программу (Command=3)"},
        {"Local;FileName=x.txt;Command=3;WebPath=file:///etc/passwd",
         "указывает адрес, который не является адресом HTTP (file:///etc/passwd)"},
    };
    QStringList sections, expected{QString::fromUtf8(kCheck)};
    // Each entry gets Version=9 and a shared WebPath appended. Its expected box is "Раздел «name»
    // файла обновления ", then the message (user-data messages gain ": обновление их не
    // заменяет"), then ". Этот файл не будет загружен.".
    for (const auto &r : refused) {
        sections << QString::fromUtf8(r.section) + QStringLiteral(";Version=9;WebPath=%URL%/f/evil");
        QString message = QString::fromUtf8(r.message);
        if (message.startsWith(QStringLiteral("указывает на данные")))
            message += QStringLiteral(": обновление их не заменяет");
        // section(u';', 0, 0) keeps only the section name before the first ";".
        expected << QStringLiteral("Раздел «") + sections.last().section(u';', 0, 0) +
                        QStringLiteral("» файла обновления ") + message +
                        QStringLiteral(". Этот файл не будет загружен.");
    }
    sections.last().replace(QStringLiteral(";WebPath=%URL%/f/evil"), QString()); // "Local" has its own
    // The reference database is listed with Command=3 to show that its command does not change how
    // it is delivered.
    sections << QStringLiteral(
        "Service;FileName=2TP_SERVICE.FDB;Version=9;WebPath=%URL%/f/service;Command=3");
    expected << QString::fromUtf8(kOffer) << QString::fromUtf8(kRestart);
    manifest(sections);
    server.routes.insert(QStringLiteral("/f/evil"), {200, "[Database]\r\nServer=elsewhere\r\n"});
    server.routes.insert(QStringLiteral("/f/service"), {200, "reference"});
    // Every box is answered Ok except the last, the restart question, which is declined.
    QList<QMessageBox::StandardButton> answers(expected.size(), QMessageBox::Ok);
    answers.last() = QMessageBox::Cancel;
    run(answers);

    EXPECT_EQ(t.boxes.texts(), expected) << t.boxes.texts().join(u'\n').toStdString();
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/evil")));
    EXPECT_EQ(QFileInfo(t.file(QStringLiteral("2TP_DATA.FDB"))).size(), data); // open: its header changes
    EXPECT_EQ(leftovers(), QStringList{"2TP_SERVICE.FDB.new"});
    EXPECT_EQ(readFile(t.file(QStringLiteral("settings.ini"))), settings);
    EXPECT_EQ(readFile(t.file(QStringLiteral("Log.txt"))), "log");
    EXPECT_EQ(readFile(t.file(QStringLiteral("Отчеты/7707083893-773601001/2025/report.xml"))), "report");
    EXPECT_EQ(readFile(t.file(QStringLiteral("valdor2tp"))), "running");
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("Valdor2TP.exe"))));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("valdor2tp.old"))));
    // Command 3 or not, the reference database waits as ".new" for the start-up's check.
    EXPECT_EQ(readFile(t.file(QStringLiteral("2TP_SERVICE.FDB.new"))), "reference");
    EXPECT_NE(readFile(t.file(QStringLiteral("2TP_SERVICE.FDB"))), "reference");
}

// The delivered program takes the running one's place only once it has answered "version":
// the program's own build does, a script that fails, a file that is no program, one that hangs
// or one that ends abnormally does not.
TEST_F(UpdateTest, ADeliveredProgramMustRunBeforeItReplacesTheRunningOne) {
    // The real build is the one delivered program expected to answer the version check.
    QFile real(QStringLiteral(VALDOR_EXECUTABLE));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const struct {
        const char *what;
        QByteArray delivered;
        const char *why; // nullptr: installed
    } cases[] = {
        {"this program's build", real.readAll(), nullptr},
        {"a failing script", "#!/bin/sh\nexit 3\n", "он завершился с кодом 3"},
        {"no program at all", "MZ\x90\x00 not for this system", "он не запускается"},
        {"a program that hangs", "#!/bin/sh\nexec sleep 30\n", "он не ответил за 1 с"},
        {"a program that crashes", "#!/bin/sh\nkill -SEGV $$\n", "он завершился аварийно"},
    };
    mf().updater().executablePath = t.file(QStringLiteral("valdor2tp"));
    // A 500 ms limit lets the hanging script (sleep 30) be given up quickly.
    mf().updater().limits.programCheckMs = 500;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same state: an executable running script recorded as version
        // 1, and no ".old" file.
        writeFile(t.file(QStringLiteral("valdor2tp")), "#!/bin/sh\necho running\n");
        ASSERT_TRUE(QFile::setPermissions(t.file(QStringLiteral("valdor2tp")),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadUser | QFile::WriteUser | QFile::ExeUser |
                                              QFile::ReadGroup | QFile::ExeGroup));
        record(QStringLiteral("valdor2tp"), {}, QStringLiteral("1"));
        QFile::remove(t.file(QStringLiteral("valdor2tp.old")));
        manifest({QStringLiteral("Program;FileName=valdor2tp;Version=2;WebPath=%URL%/f/exe;Command=1")});
        server.routes.insert(QStringLiteral("/f/exe"), {200, c.delivered});
        t.boxes.shown.clear();
        restarts = 0;
        // A refused program gives four boxes: the check, the offer, the refusal with its reason,
        // and the error. Nothing is moved aside or recorded, and no restart is asked.
        if (c.why) {
            run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
            ASSERT_EQ(t.boxes.shown.size(), 4);
            EXPECT_TRUE(t.boxes.shown[2].text.startsWith(
                QStringLiteral("Полученный файл программы valdor2tp (раздел «Program») не установлен: ") +
                QString::fromUtf8(c.why)))
                << t.boxes.shown[2].text.toStdString();
            EXPECT_EQ(t.boxes.shown[3].text, QString::fromUtf8(kError));
            EXPECT_EQ(readFile(t.file(QStringLiteral("valdor2tp"))), "#!/bin/sh\necho running\n");
            EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("valdor2tp.old"))));
            EXPECT_EQ(version(QStringLiteral("valdor2tp")), QStringLiteral("1"));
            EXPECT_EQ(leftovers(), QStringList());
            EXPECT_EQ(restarts, 0);
            continue;
        }
        run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
        EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kRestart}));
        EXPECT_EQ(readFile(t.file(QStringLiteral("valdor2tp"))), c.delivered);
        EXPECT_EQ(readFile(t.file(QStringLiteral("valdor2tp.old"))), "#!/bin/sh\necho running\n");
        // The new program takes over the permissions of the one it replaces, execute bits
        // included.
        EXPECT_EQ(QFile::permissions(t.file(QStringLiteral("valdor2tp"))),
                  QFile::permissions(t.file(QStringLiteral("valdor2tp.old"))));
        EXPECT_EQ(version(QStringLiteral("valdor2tp")), QStringLiteral("2"));
        EXPECT_EQ(restarts, 1);
    }
}

TEST_F(UpdateTest, ARestartThatCannotStartKeepsTheProgramOpen) {
    manifest({QStringLiteral("A;FileName=a.txt;Version=1;WebPath=%URL%/f/a;Command=3")});
    server.routes.insert(QStringLiteral("/f/a"), {200, "a"});
    // The hook is called once and reports failure. A fourth box then tells the user to restart by
    // hand, and the program stays open.
    restartStarts = false;
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(t.boxes.texts(),
              texts({kCheck, kOffer, kRestart,
                     "Не удалось запустить программу заново. Программа продолжает работу: закройте ее и "
                     "запустите снова, чтобы работать с обновленными файлами."}));
}

// A body is a file only when it really ended: a chunked body needs its last chunk, a body with
// Content-Length all of it, even when the server closes the connection in order. Temporary files
// a crash left are cleared; a reference database put aside as damaged is kept for inspection.
TEST_F(UpdateTest, ATransferCutShortInstallsNothing) {
    // A temporary file a crash left behind, which the run must remove, and a damaged reference
    // copy, which must stay.
    writeFile(t.file(QStringLiteral("a.txt.new.Ab12Cd")), "crash");
    writeFile(t.file(QStringLiteral("2TP_SERVICE.FDB.new.damaged")), "kept");
    // On a 4000-byte body: cut at 3000 sends three whole chunks without the terminating one; cut
    // at 3500 leaves the fourth chunk 500 bytes short of its announced 1000; 1500 bytes fall short
    // of a Content-Length of 4000.
    const struct {
        const char *what;
        bool chunked;
        qint64 cutAfter;
    } cases[] = {
        {"chunked, cut before the last chunk", true, 3000},
        {"chunked, cut inside a chunk", true, 3500},
        {"Content-Length, cut short", false, 1500},
        {"chunked, complete", true, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(t.file(QStringLiteral("a.txt")), "old a");
        record(QStringLiteral("a.txt"), {}, QStringLiteral("1"));
        manifest({QStringLiteral("A;FileName=a.txt;Version=2;WebPath=%URL%/f/a;Command=3")});
        TestServer::Route route{200, QByteArray(4000, 'n'), 0, 0, c.cutAfter};
        route.chunked = c.chunked;
        // A graceful close makes the connection end look normal, so only the framing reveals the
        // cut.
        route.graceful = true;
        server.routes.insert(QStringLiteral("/f/a"), route);
        t.boxes.shown.clear();
        const bool complete = c.cutAfter < 0;
        // The third box is the restart question (declined) when the body is complete, and the
        // error box (Ok) otherwise.
        run({QMessageBox::Ok, QMessageBox::Ok, complete ? QMessageBox::Cancel : QMessageBox::Ok});
        EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, complete ? kRestart : kError}));
        EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), complete ? QByteArray(4000, 'n') : "old a");
        EXPECT_EQ(version(QStringLiteral("a.txt")), complete ? QStringLiteral("2") : QStringLiteral("1"));
        // After every case the crash leftover is gone and the damaged copy remains.
        EXPECT_EQ(leftovers(), QStringList{"2TP_SERVICE.FDB.new.damaged"});
    }
}

// A body with neither Content-Length nor chunks ends with its connection, so a cut one looks
// whole: such a file is taken only with the manifest's digest, and a manifest never.
TEST_F(UpdateTest, ABodyWithoutLengthNeedsItsDigest) {
    const QByteArray body(4000, 'u');
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    const char *kDigestBox =
        "Файл a.txt (раздел «A») получен с ошибкой: его контрольная сумма не совпадает с "
        "указанной на сервере. Файл не установлен.";
    const struct {
        const char *what;
        bool withDigest;
        qint64 cutAfter;
        QStringList boxes;
    } cases[] = {
        {"no digest", false, -1, texts({kCheck, kOffer, kError})},
        {"digest, whole", true, -1, texts({kCheck, kOffer, kRestart})},
        {"digest, cut short", true, 1500, texts({kCheck, kOffer, kDigestBox, kError})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(t.file(QStringLiteral("a.txt")), "old a");
        record(QStringLiteral("a.txt"), {}, QStringLiteral("1"));
        // The digest is appended only in the cases that carry one.
        manifest({QStringLiteral("A;FileName=a.txt;Version=2;WebPath=%URL%/f/a;Command=3") +
                  (c.withDigest ? QStringLiteral(";SHA256=") + digest : QString())});
        TestServer::Route route{200, body, 0, 0, c.cutAfter};
        route.unframed = true;
        route.graceful = true;
        server.routes.insert(QStringLiteral("/f/a"), route);
        t.boxes.shown.clear();
        // Whether a case installs follows from its last expected box being the restart question.
        const bool installed = c.boxes.last() == QString::fromUtf8(kRestart);
        QList<QMessageBox::StandardButton> answers(c.boxes.size(), QMessageBox::Ok);
        if (installed) answers.last() = QMessageBox::Cancel; // no restart
        run(answers);
        EXPECT_EQ(t.boxes.texts(), c.boxes);
        EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), installed ? body : "old a");
        EXPECT_EQ(version(QStringLiteral("a.txt")), installed ? QStringLiteral("2") : QStringLiteral("1"));
        EXPECT_EQ(leftovers(), QStringList());
    }

    // The same unframed delivery applied to the manifest makes the run report that no update file
    // was found.
    TestServer::Route unframedManifest{200, "[A]\r\nFileName=a.txt\r\nVersion=3\r\n"};
    unframedManifest.unframed = true;
    server.routes.insert(QStringLiteral("/Test/updates.ini"), unframedManifest);
    t.boxes.shown.clear();
    run({QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, "Не удалось обнаружить файл обновления на сервере."}));
}

// SIGTERM while a file is on its way: the program ends as "Выход" does, and what came so far is
// neither installed nor recorded; no box holds the end.
TEST_F(UpdateTest, ASignalDuringATransferInstallsNothing) {
    // The handler ends the application's event loops, which also ends run's wait. SIGTERM is
    // raised 100 ms into a chunked transfer paced to last about 4 s.
    ExitSignals exits([] { QCoreApplication::exit(0); });
    writeFile(t.file(QStringLiteral("a.txt")), "old a");
    record(QStringLiteral("a.txt"), {}, QStringLiteral("1"));
    manifest({QStringLiteral("A;FileName=a.txt;Version=2;WebPath=%URL%/f/a;Command=3"),
              QStringLiteral("B;FileName=b.txt;Version=2;WebPath=%URL%/f/b;Command=3")});
    TestServer::Route slow{200, QByteArray(200000, 'n'), 1000, 20};
    slow.chunked = true;
    slow.onRequest = [] { QTimer::singleShot(100, [] { std::raise(SIGTERM); }); };
    server.routes.insert(QStringLiteral("/f/a"), slow);
    server.routes.insert(QStringLiteral("/f/b"), {200, "b"});
    // Only two boxes come up, the check and the offer; the signal ends the run before any result
    // box.
    run({QMessageBox::Ok, QMessageBox::Ok});
    // One turn of the application's loop gives the next tests working loops again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer}));
    EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), "old a");
    EXPECT_EQ(version(QStringLiteral("a.txt")), QStringLiteral("1"));
    // The run ends during a.txt, so b.txt is never asked for.
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/b")));
    EXPECT_EQ(leftovers(), QStringList());
}

// A server may not fill the disk or hold the run: the manifest and each file have a size limit,
// a transfer a time limit, and the progress window with "Отмена" is there from the first request.
TEST_F(UpdateTest, LimitsAndCancelFromTheFirstRequest) {
    Updater &updater = mf().updater();
    updater.limits.fileBytes = 3000;
    updater.limits.transferMs = 500;
    // Announced sends 4000 bytes with Content-Length, over the 3000-byte limit. Chunked sends the
    // same size without announcing it. Slow needs about 2 s against a 500 ms limit. Small fits and
    // installs.
    manifest({QStringLiteral("Announced;FileName=a.txt;Version=1;WebPath=%URL%/f/big;Command=3"),
              QStringLiteral("Chunked;FileName=b.txt;Version=1;WebPath=%URL%/f/big-chunked;Command=3"),
              QStringLiteral("Slow;FileName=c.txt;Version=1;WebPath=%URL%/f/slow;Command=3"),
              QStringLiteral("Small;FileName=d.txt;Version=1;WebPath=%URL%/f/small;Command=3")});
    server.routes.insert(QStringLiteral("/f/big"), {200, QByteArray(4000, 'x')});
    TestServer::Route chunked{200, QByteArray(4000, 'x')};
    chunked.chunked = true;
    server.routes.insert(QStringLiteral("/f/big-chunked"), chunked);
    // 2000 bytes in pieces of 100 every 100 ms take 20 ticks, about 2 s.
    server.routes.insert(QStringLiteral("/f/slow"), {200, QByteArray(2000, 'x'), 100, 100});
    server.routes.insert(QStringLiteral("/f/small"), {200, "small"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kError}));
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_FALSE(QFile::exists(t.file(QString::fromUtf8(name)))) << name;
    EXPECT_EQ(readFile(t.file(QStringLiteral("d.txt"))), "small");
    EXPECT_EQ(leftovers(), QStringList());
    // Resetting to a default-built value restores every limit before the next part.
    updater.limits = {};

    // A manifest over its limit is no manifest.
    updater.limits.manifestBytes = 100;
    // A 200-character WebName pushes the manifest beyond 100 bytes.
    manifest({QStringLiteral("A;FileName=a.txt;Version=1;WebPath=%URL%/f/small;Command=3;WebName=") +
              QString(200, u'x')});
    t.boxes.shown.clear();
    run({QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, "Не удалось обнаружить файл обновления на сервере."}));
    updater.limits = {};

    // The server's root answers slowly: the window is up and "Отмена" ends the run at once.
    bool shown = false;
    // A root paced to last about 4 s keeps the run on its very first request while the callback
    // clicks "Отмена" at 100 ms.
    TestServer::Route root{200, QByteArray(200000, 'r'), 1000, 20};
    root.onRequest = [&] {
        QTimer::singleShot(100, [&] {
            shown = updater.form()->isVisible();
            updater.form()->findChild<QPushButton *>(QStringLiteral("sB_cancel"))->click();
        });
    };
    server.routes.insert(QStringLiteral("/"), root);
    server.requested.clear();
    t.boxes.shown.clear();
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_TRUE(shown);
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, "Отменить загрузку?", "Загрузка отменена."}));
    // Cancelling during the probe stops the run before the manifest is asked for.
    EXPECT_EQ(server.requested, QStringList{"/"});
    EXPECT_FALSE(updater.form()->isVisible());
}

// With the databases on a server FILES is every workstation's; the versions this folder holds
// are recorded in the folder. Another workstation's record never makes this one's file look
// current, and a file in use is recorded only once the next start put it in place.
TEST_F(UpdateTest, AServedWorkstationKeepsItsOwnRecord) {
    writeFile(t.file(QStringLiteral("settings.ini")),
              "[Update]\r\nBaseUrl=" + server.url().toLatin1() +
                  "\r\nEdition=Test\r\n[Database]\r\nServer=db-host\r\nData=reg\r\nService=ref\r\n");
    databases().configure(t.dir());
    ASSERT_TRUE(databases().served());
    // Another workstation updated both files and recorded them in the shared table.
    record(QStringLiteral("a.txt"), {}, QStringLiteral("2"));
    record(QStringLiteral("Руководство.pdf"), QStringLiteral("Docs\\"), QStringLiteral("2"));
    writeFile(t.file(QStringLiteral("a.txt")), "old a");
    ASSERT_TRUE(QDir(t.dir()).mkpath(QStringLiteral("Docs")));
    writeFile(t.file(QStringLiteral("Docs/Руководство.pdf")), "old manual");
    manifest({QStringLiteral("A;FileName=a.txt;Version=2;WebPath=%URL%/f/a;Command=3"),
              QStringLiteral("Manual;FileName=Руководство.pdf;FilePath=Docs\\;Version=2;WebPath=%URL%/f/m;"
                             "Command=2")});
    server.routes.insert(QStringLiteral("/f/a"), {200, "new a"});
    server.routes.insert(QStringLiteral("/f/m"), {200, "new manual"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kRestart}));
    // a.txt is still fetched, because this folder's own record has no version for it.
    EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), "new a");
    // The book is the folder's own record, kept in versions.ini, not the shared table.
    files::VersionBook book = databases().versions(t.dir());
    EXPECT_EQ(book.recorded(QStringLiteral("A.TXT"), {}), QStringLiteral("2"));
    // The manual (Command=2) waits as ".new" and is not recorded yet.
    EXPECT_EQ(book.recorded(QStringLiteral("Руководство.pdf"), QStringLiteral("Docs\\")), std::nullopt);
    EXPECT_TRUE(QFile::exists(t.file(QStringLiteral("versions.ini"))));

    // The next start puts the manual in place and records it in the folder.
    startup::installDeliveredProgramFiles(t.dir(), book);
    EXPECT_EQ(readFile(t.file(QStringLiteral("Docs/Руководство.pdf"))), "new manual");
    // It was recorded under "Docs\\" and is found under "Docs/", so the two separators count as
    // the same.
    EXPECT_EQ(book.recorded(QStringLiteral("Руководство.pdf"), QStringLiteral("Docs/")), QStringLiteral("2"));
    EXPECT_EQ(leftovers(QStringLiteral("Docs")), QStringList());

    // Nothing new now; the shared table saw none of it.
    t.boxes.shown.clear();
    // The shared record is lowered to 0. The run still finds nothing new, because the folder's
    // record decides, and the shared value stays 0.
    record(QStringLiteral("a.txt"), {}, QStringLiteral("0"));
    run({QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(
        t.boxes.texts(),
        texts({kCheck, "На сегодняшний день у Вас последняя версия Valdor. 2-TП(отходы) (ФККО-2016)."}));
    EXPECT_EQ(version(QStringLiteral("a.txt")), QStringLiteral("0"));
}

// Installed from the package, the program comes with the package: the update takes only data.
TEST_F(UpdateTest, AnInstalledPackageFetchesOnlyDataFiles) {
    // packaged marks the program as installed from a package.
    t.env.packaged = true;
    mf().updater().executablePath = t.file(QStringLiteral("valdor2tp"));
    writeFile(t.file(QStringLiteral("valdor2tp")), "running");
    record(QStringLiteral("valdor2tp"), {}, QStringLiteral("1.0"));
    manifest(
        {QStringLiteral("Program;FileName=valdor2tp;Version=2.0;WebPath=%URL%/f/exe;Command=1"),
         QStringLiteral("Library;FileName=fbembed.dll;Version=2.0;WebPath=%URL%/f/dll;Command=3"),
         QStringLiteral("Manual;FileName=Руководство.pdf;Version=2.0;WebPath=%URL%/f/pdf;Command=3"),
         QStringLiteral("Reference;FileName=2TP_SERVICE.FDB;Version=2.0;WebPath=%URL%/f/fdb;Command=3")});
    for (const char *f : {"exe", "dll", "pdf", "fdb"})
        server.routes.insert(QStringLiteral("/f/") + QLatin1String(f), {200, QByteArray("new ") + f});
    const QString note = QStringLiteral("\n\nПрограмма установлена из пакета: новые версии самой программы "
                                        "приходят с пакетом через менеджер пакетов (например, «sudo apt "
                                        "upgrade»). Обновление загружает только файлы данных: справочники "
                                        "и руководство.");
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
    EXPECT_EQ(t.boxes.texts(), (QStringList{QString::fromUtf8(kCheck), QString::fromUtf8(kOffer),
                                            QString::fromUtf8(kRestart) + note}));
    // The program and the library are skipped without a request; the manual and the reference
    // database are fetched in manifest order.
    EXPECT_EQ(server.requested, (QStringList{"/", "/Test/updates.ini", "/f/pdf", "/f/fdb"}));
    EXPECT_EQ(readFile(t.file(QStringLiteral("Руководство.pdf"))), "new pdf");
    // The reference database arrives as ".new", as it does under any command.
    EXPECT_EQ(readFile(t.file(QStringLiteral("2TP_SERVICE.FDB.new"))), "new fdb");
    EXPECT_EQ(readFile(t.file(QStringLiteral("valdor2tp"))), "running");
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("fbembed.dll.new"))));
    EXPECT_EQ(version(QStringLiteral("valdor2tp")), QStringLiteral("1.0"));

    // A newer program alone is nothing this command fetches.
    manifest({QStringLiteral("Program;FileName=valdor2tp;Version=3.0;WebPath=%URL%/f/exe;Command=1")});
    t.boxes.shown.clear();
    server.requested.clear();
    // Two boxes: the check, then the latest-version message with the package note appended.
    run({QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(),
              (QStringList{QString::fromUtf8(kCheck),
                           QStringLiteral("На сегодняшний день у Вас последняя версия Valdor. 2-TП(отходы) "
                                          "(ФККО-2016).") +
                               note}));
    EXPECT_EQ(server.requested, (QStringList{"/", "/Test/updates.ini"}));
}
