#pragma once
// The Firebird server that scripts/firebird-server.sh started for the tests and benchmarks of
// several workstations, as its state file (VALDOR_SERVER_STATE) describes it.
#include <QFile>
#include <QString>

struct ServerState {
    QString host;
    int port = 0;
    QString password; // SYSDBA's
    QString skip;     // why the server cases cannot run
};

inline ServerState readServerState() {
    ServerState s;
    const QString file = qEnvironmentVariable("VALDOR_SERVER_STATE");
    if (file.isEmpty()) {
        s.skip = QStringLiteral("VALDOR_SERVER_STATE is not set: ctest starts the server and sets it");
        return s;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        s.skip = QStringLiteral("no server state file ") + file;
        return s;
    }
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "skip") s.skip = value;
        if (key == "host") s.host = value;
        if (key == "port") s.port = value.toInt();
        if (key == "password") s.password = value;
    }
    if (s.skip.isEmpty() && s.host.isEmpty()) s.skip = QStringLiteral("the server state file names no host");
    return s;
}
