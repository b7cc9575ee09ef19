// Build step: makes the template database files from the scripts and the data files.
//   valdor_makedb data OUT.FDB
//   valdor_makedb service OUT.FDB DATA_DIR FKKO_FILE [OKTMO_FILE]
// Alongside OUT.FDB it writes OUT.FDB.sha1, a digest of the inputs, so that the run script can
// tell whether a rebuilt reference database differs from the installed one.
// With "--server HOST[/PORT]" before the kind, OUT is a path or alias on that Firebird server and
// the database is created there, as the user ISC_USER (SYSDBA when unset) with the password
// ISC_PASSWORD from the environment (kept off the command line, which others can read); the role
// VALDOR_USER is then granted the use of it.
//   valdor_makedb --server HOST[/PORT] role DATABASE
// puts a database made by an earlier version, which every user of the server could use, under the
// role.
#include "Db.h"
#include "DbBuild.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {
void addFile(QCryptographicHash &hash, const QString &path) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) hash.addData(f.readAll());
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    FirebirdTarget server;
    if (args.size() > 2 && args[1] == QLatin1String("--server")) {
        const QString address = args[2];
        args.remove(1, 2);
        const qsizetype slash = address.indexOf(QLatin1Char('/'));
        server.host = address.left(slash);
        if (slash >= 0) server.port = address.mid(slash + 1).toInt();
        const QString user = qEnvironmentVariable("ISC_USER");
        if (!user.isEmpty()) server.user = user;
        server.password = qEnvironmentVariable("ISC_PASSWORD");
        if (server.host.isEmpty() || server.port == 0) {
            std::fprintf(stderr, "valdor_makedb: --server takes HOST or HOST/PORT\n");
            return 2;
        }
    }
    const auto target = [&server](const QString &out) {
        FirebirdTarget t = server;
        t.database = out;
        return t;
    };
    try {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        if (args.size() == 3 && args[1] == QLatin1String("data")) {
            buildWorkingDatabase(target(args[2]));
            hash.addData(workingSchemaScript().toUtf8());
        } else if (server.served() && args.size() == 3 && args[1] == QLatin1String("role")) {
            restrictToRole(target(args[2]));
            return 0;
        } else if ((args.size() == 5 || args.size() == 6) && args[1] == QLatin1String("service")) {
            const QString oktmoFile = args.value(5);
            const QStringList skipped = buildReferenceDatabase(target(args[2]), args[3], args[4], oktmoFile);
            for (const QString &row : skipped)
                std::fprintf(stderr, "valdor_makedb: skipped a catalogue row with a damaged code, %s\n",
                             row.toLocal8Bit().constData());
            hash.addData(referenceSchemaScript().toUtf8());
            const QDir dataDir(args[3]);
            for (const QString &name : dataDir.entryList(QDir::Files, QDir::Name))
                if (name != QLatin1String("fkko.tsv") &&
                    (oktmoFile.isEmpty() || name != QLatin1String("oktmo.tsv")))
                    addFile(hash, dataDir.filePath(name));
            addFile(hash, args[4]);
            if (!oktmoFile.isEmpty()) addFile(hash, oktmoFile);
        } else {
            std::fprintf(
                stderr,
                "usage: valdor_makedb [--server HOST[/PORT]] data OUT\n"
                "       valdor_makedb [--server HOST[/PORT]] service OUT DATA_DIR FKKO_FILE [OKTMO_FILE]\n"
                "       valdor_makedb --server HOST[/PORT] role DATABASE\n");
            return 2;
        }
        if (server.served()) return 0;
        QFile stamp(args[2] + QStringLiteral(".sha1"));
        if (stamp.open(QIODevice::WriteOnly)) stamp.write(hash.result().toHex() + '\n');
    } catch (const DbError &e) {
        std::fprintf(stderr, "valdor_makedb: %s\n", e.what());
        return 1;
    }
    return 0;
}
