#include "Cp1251.h"
#include "FileStore.h"
#include "support/AppFixture.h"
#include "update/TFormUpdate.h"
#include "update/Updater.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
// A small HTTP/1.1 server on 127.0.0.1 with a free port, in the test's own event loop; over TLS
// when Base is QSslServer.
template <class Base> class HttpServer : public Base {
public:
    struct Route {
        Route(int status = 200, QByteArray body = {}, int chunk = 0, int delayMs = 0, qint64 cutAfter = -1)
            : status(status), body(std::move(body)), chunk(chunk), delayMs(delayMs), cutAfter(cutAfter) {}
        int status = 200;
        QByteArray body;
        int chunk = 0; // > 0: sent in pieces of this size, one every `delayMs`
        int delayMs = 0;
        qint64 cutAfter = -1; // >= 0: the connection is dropped after this many body bytes
        std::function<void()> onRequest;
    };
    QHash<QString, Route> routes;
    QStringList requested;

    HttpServer() {
        QObject::connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = this->nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    if (!buffer->contains("\r\n\r\n")) return;
                    const QString path = QString::fromLatin1(buffer->split(' ').value(1));
                    buffer->clear();
                    serve(s, path);
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path = {}) const {
        const bool tls = std::is_same_v<Base, QSslServer>;
        return (tls ? QStringLiteral("https") : QStringLiteral("http")) +
               QStringLiteral("://127.0.0.1:%1").arg(this->serverPort()) + path;
    }

private:
    void serve(QTcpSocket *s, const QString &path) {
        requested << path;
        const Route r = routes.value(path, Route{404, "not found"});
        if (r.onRequest) r.onRequest();
        s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Length: " +
                 QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n");
        QByteArray body = r.cutAfter >= 0 ? r.body.left(r.cutAfter) : r.body;
        if (r.chunk <= 0) {
            s->write(body);
            finish(s, r);
            return;
        }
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
        if (r.cutAfter >= 0) {
            s->flush();
            s->abort();
        } else {
            s->disconnectFromHost();
        }
    }
};

using TestServer = HttpServer<QTcpServer>;

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
const char *kCheck = "Проверить на наличие обновлений?";
const char *kOffer = "Доступно несколько обновлённых файлов программы. Произвести обновление?";
const char *kRestart = "Обновление произошло успешно. Перезапустить программу?";
const char *kError = "Возникла ошибка в процессе загруки обновления. Проверьте состояние подключения с сети.";
} // namespace

class UpdateTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        writeFile(t.file(QStringLiteral("settings.ini")),
                  "[Update]\r\nBaseUrl=" + server.url().toLatin1() + "\r\nEdition=Test\r\n");
        server.routes.insert(QStringLiteral("/"), {200, "ok"});
        connectDatabases();
        mf().updater().restart = [this] { ++restarts; };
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
    void record(const QString &name, const QString &path, const QString &version) {
        files::recordVersion(data(), name, path, version);
    }
    std::optional<QString> version(const QString &name, const QString &path = {}) {
        return files::recordedVersion(data(), name, path);
    }
    void run(const QList<QMessageBox::StandardButton> &answers) {
        t.boxes.answers = answers;
        press("sB_UpdateProgram");
    }
    QStringList leftovers(const QString &folder = {}) {
        return QDir(t.file(folder)).entryList({QStringLiteral("*.new*")}, QDir::Files);
    }
    QStringList texts(std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *s : list)
            out << QString::fromUtf8(s);
        return out;
    }

    TestServer server;
    int restarts = 0;
};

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
    for (const char *f : {"a", "b", "c", "d", "e", "g"})
        server.routes.insert(QStringLiteral("/f/") + QLatin1String(f), {200, QByteArray("new ") + f});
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
    EXPECT_EQ(version(QStringLiteral("B.TXT")), QStringLiteral("10.0"));
    EXPECT_EQ(version(QStringLiteral("c.txt")), QStringLiteral("6.5.0.10"));
    EXPECT_EQ(version(QStringLiteral("O'Brien.txt"), QStringLiteral("Docs\\Sub/")), QStringLiteral("2"));
    EXPECT_EQ(version(QStringLiteral("e.dat")), QStringLiteral("3"));
    EXPECT_EQ(version(QStringLiteral("g.dat")), std::nullopt);
    EXPECT_EQ(leftovers(), (QStringList{"e.dat.new", "g.dat.new"}));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("b.txt.old"))));
    EXPECT_EQ(restarts, 0);

    // OK on the restart question restarts.
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(restarts, 1);
}

TEST_F(UpdateTest, TheRunningProgramIsMovedAsideForItsNewVersion) {
    mf().updater().executablePath = t.file(QStringLiteral("valdor2tp"));
    writeFile(t.file(QStringLiteral("valdor2tp")), "running");
    writeFile(t.file(QStringLiteral("valdor2tp.old")), "older still");
    record(QStringLiteral("valdor2tp"), {}, QStringLiteral("6.5.0.9"));
    manifest({QStringLiteral("Program;FileName=valdor2tp;Version=6.5.0.10;WebPath=%URL%/f/exe;Command=1")});
    server.routes.insert(QStringLiteral("/f/exe"), {200, "delivered"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kRestart}));
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(readFile(t.file(QStringLiteral("valdor2tp"))), "delivered");
    EXPECT_EQ(readFile(t.file(QStringLiteral("valdor2tp.old"))), "running");
    EXPECT_EQ(version(QStringLiteral("valdor2tp")), QStringLiteral("6.5.0.10"));
}

TEST_F(UpdateTest, FailedTransfersLeaveNothingAndTheOthersGoOn) {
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
    TestServer::Route slow{200, QByteArray(200000, 'y'), 1000, 20};
    QString statusWhileSlow;
    slow.onRequest = [&] {
        QTimer::singleShot(150, [&] {
            statusWhileSlow = mf().updater().form()->status();
            EXPECT_TRUE(mf().updater().form()->isVisible());
            EXPECT_TRUE(mf().updater().downloading());
            mf().updater().form()->findChild<QPushButton *>(QStringLiteral("sB_cancel"))->click();
        });
    };
    server.routes.insert(QStringLiteral("/f/2"), slow);
    QElapsedTimer clock;
    clock.start();
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});

    EXPECT_LT(clock.elapsed(), 2000); // the slow file alone would take four seconds
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, "Отменить загрузку?", "Загрузка отменена."}));
    EXPECT_EQ(statusWhileSlow, QStringLiteral("Идет загрузка..."));
    EXPECT_EQ(readFile(t.file(QStringLiteral("1.txt"))), "one");
    EXPECT_EQ(version(QStringLiteral("1.txt")), QStringLiteral("1"));
    EXPECT_NE(version(QStringLiteral("2TP_SERVICE.FDB")), QStringLiteral("9"));
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/3")));
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(mf().updater().form()->isVisible());
}

TEST_F(UpdateTest, PathsOutsideTheProgramFolderAndWrongDigestsAreRefused) {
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
    run({QMessageBox::Ok, QMessageBox::Ok}); // no manifest on the server
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, "Не удалось обнаружить файл обновления на сервере."}));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("updates.ini"))));
}

TEST_F(UpdateTest, DeliveredReferenceDatabaseIsInstalledAtTheNextStart) {
    // A reference database of a newer edition, told apart by its SPR_VERSION.
    const QString edition = t.file(QStringLiteral("edition.fdb"));
    ASSERT_TRUE(QFile::copy(t.file(QStringLiteral("2TP_SERVICE.FDB")), edition));
    ASSERT_TRUE(openFirebird(QStringLiteral("edition"), edition));
    execSql(QSqlDatabase::database(QStringLiteral("edition")),
            QStringLiteral("update SERVICE_TABLE set SPR_VERSION = '2099.1'"));
    QSqlDatabase::database(QStringLiteral("edition")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("edition"));
    server.routes.insert(QStringLiteral("/f/service"), {200, readFile(edition)});
    QFile::remove(edition);
    manifest({QStringLiteral(
        "2TP_Service;FileName=2TP_SERVICE.FDB;Version=2099.0;WebPath=%URL%/f/service;Command=2")});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kRestart}));
    ASSERT_TRUE(QFile::exists(t.file(QStringLiteral("2TP_SERVICE.FDB.new"))));
    EXPECT_EQ(version(QStringLiteral("2TP_SERVICE.FDB")), QStringLiteral("2099.0"));

    // The next start: the manager's first showing installs it.
    manager().connectToBase();
    EXPECT_TRUE(QFile::exists(t.file(QStringLiteral("2TP_SERVICE.FDB.OLD"))));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("2TP_SERVICE.FDB.new"))));
    EXPECT_EQ(startup::referenceVersion(dm().ConnectionService()), QStringLiteral("2099.1"));
    EXPECT_EQ(version(QStringLiteral("2TP_SERVICE.FDB")), QStringLiteral("2099.1"));
}

TEST_F(UpdateTest, HttpsServerAndAddresses) {
    ASSERT_TRUE(QSslSocket::supportsSsl())
        << QSslSocket::availableBackends().join(QLatin1Char(' ')).toStdString();
    const QString tls = QStringLiteral(VALDOR_SOURCE_DIR "/tests/ui/maintenance/tls/127.0.0.1");
    const QList<QSslCertificate> certificate = QSslCertificate::fromPath(tls + QStringLiteral(".crt"));
    ASSERT_EQ(certificate.size(), 1);
    QFile keyFile(tls + QStringLiteral(".key"));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    HttpServer<QSslServer> secure;
    QSslConfiguration server = QSslConfiguration::defaultConfiguration();
    server.setLocalCertificate(certificate.first());
    server.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    secure.setSslConfiguration(server);
    ASSERT_TRUE(secure.listen(QHostAddress::LocalHost, 0));
    // The client trusts the test's own certificate, as it trusts a public one.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration client = saved;
    client.addCaCertificates(certificate);
    QSslConfiguration::setDefaultConfiguration(client);
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(saved); });

    writeFile(t.file(QStringLiteral("settings.ini")),
              "[Update]\r\nBaseUrl=" + secure.url().toLatin1() + "\r\nEdition=Test\r\n");
    secure.routes.insert(QStringLiteral("/"), {200, "ok"});
    secure.routes.insert(QStringLiteral("/Test/updates.ini"),
                         {200, "[A]\r\nFileName=a.txt\r\nVersion=1\r\nCommand=3\r\nWebPath=" +
                                   secure.url(QStringLiteral("/f/a")).toLatin1() + "\r\n"});
    secure.routes.insert(QStringLiteral("/f/a"), {200, "secure a"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
    EXPECT_EQ(t.boxes.texts(), texts({kCheck, kOffer, kRestart}));
    EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), "secure a");
    EXPECT_EQ(version(QStringLiteral("a.txt")), QStringLiteral("1"));
}

TEST_F(UpdateTest, AServedProgramLeavesDatabaseFilesToTheServer) {
    // The data module as a [Database] section sets it up; the databases themselves stay open.
    writeFile(t.file(QStringLiteral("settings.ini")),
              "[Update]\r\nBaseUrl=" + server.url().toLatin1() +
                  "\r\nEdition=Test\r\n[Database]\r\nServer=db-host\r\nData=reg\r\nService=ref\r\n");
    dm().configure(t.dir());
    ASSERT_TRUE(dm().served());
    manifest({QStringLiteral("Service;FileName=2TP_SERVICE.FDB;Version=2099.0;WebPath=%URL%/f/s;Command=2"),
              QStringLiteral("Doc;FileName=a.txt;Version=1;WebPath=%URL%/f/a;Command=3")});
    server.routes.insert(QStringLiteral("/f/s"), {200, "database"});
    server.routes.insert(QStringLiteral("/f/a"), {200, "new a"});
    run({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
    ASSERT_EQ(t.boxes.shown.size(), 3);
    EXPECT_TRUE(t.boxes.shown[2].text.startsWith(QString::fromUtf8(kRestart)));
    EXPECT_TRUE(t.boxes.shown[2].text.contains(QStringLiteral("2TP_SERVICE.FDB) не обновлялись")));
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/f/s")));
    EXPECT_EQ(readFile(t.file(QStringLiteral("a.txt"))), "new a");
    EXPECT_EQ(leftovers(), QStringList{});
    EXPECT_NE(version(QStringLiteral("2TP_SERVICE.FDB")), QStringLiteral("2099.0"));
}
