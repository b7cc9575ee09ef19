#include "Cp1251.h"
#include "EventLog.h"
#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(EventLog, SwitchedOffWritesNothingAndCreatesNoFile) {
    QTemporaryDir dir;
    EventLog log(dir.path());
    log.write(QStringLiteral(">TMF::doFirstShow"));
    EXPECT_FALSE(QFile::exists(log.filePath()));
}

namespace {
QStringList g_passedOn;
void remember(QtMsgType, const QMessageLogContext &, const QString &message) {
    g_passedOn << message;
}
} // namespace

// The program's categories write to the captured log while it is on; warnings go on to the handler
// before as well, so a terminal still sees them; other categories are not the log's business.
TEST(EventLog, CapturesTheProgramsCategories) {
    QTemporaryDir dir;
    const QtMessageHandler before = qInstallMessageHandler(&remember);
    g_passedOn.clear();
    {
        EventLog log(dir.path(), [] { return QDateTime(QDate(2026, 12, 12), QTime(9, 0, 1)); });
        log.capture();
        qCInfo(lcTables, "while off");
        log.enabled = true;
        qCInfo(lcTables, ">storeRow");
        qCWarning(lcStorage, "conflict");
        qInfo("not ours");
        EXPECT_EQ(readAll(log.filePath()), QByteArray("09:00:01 >storeRow \r\n09:00:01 conflict \r\n"));
    }
    qCInfo(lcTables, "after the log went");
    qInstallMessageHandler(before);
    EXPECT_EQ(g_passedOn, (QStringList{QStringLiteral("conflict"), QStringLiteral("not ours")}));
}

namespace {
QtMessageHandler g_replaced = nullptr;
int g_seen = 0;
// A handler that passes every message on to the one it replaced, as a test's warning guard does.
void passBack(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    ++g_seen;
    if (g_replaced) g_replaced(type, context, message);
}
} // namespace

// The log captured again after a handler that passes messages back to it: a message goes round
// once, not forever.
TEST(EventLog, AHandlerPassingMessagesBackToTheLogEndsTheRound) {
    QTemporaryDir dir;
    const QtMessageHandler before = qInstallMessageHandler(&remember);
    {
        EventLog log(dir.path());
        log.capture();
        g_replaced = qInstallMessageHandler(&passBack);
        log.capture();
        g_seen = 0;
        qWarning("round");
        EXPECT_EQ(g_seen, 1);
    }
    qInstallMessageHandler(before);
    g_replaced = nullptr;
}

TEST(EventLog, AppendsWindows1251LinesEndingInBlankCrLf) {
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("Log.txt")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier run\r\n");
    existing.close();

    EventLog log(dir.path(), [] { return QDateTime(QDate(2026, 12, 12), QTime(14, 3, 27)); });
    log.enabled = true;
    log.write(QStringLiteral(">recalc"));
    log.write(QStringLiteral("<Запись"));
    const QByteArray expected = QByteArray("earlier run\r\n") + "14:03:27 >recalc \r\n" + "14:03:27 <" +
                                QByteArray("\xC7\xE0\xEF\xE8\xF1\xFC") + " \r\n";
    EXPECT_EQ(readAll(log.filePath()), expected);
}

// The log is a diagnostic aid: a folder it cannot write to loses the entry, never the command.
TEST(EventLog, AnEntryThatCannotBeWrittenIsDroppedQuietly) {
    const struct {
        const char *why;
        std::function<bool(const QString &folder)> prepare; // false: this machine cannot show it
    } cases[] = {
        {"a read-only folder",
         [](const QString &folder) {
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
             QFile probe(folder + QStringLiteral("/probe"));
             if (!probe.open(QIODevice::WriteOnly)) return true;
             probe.remove(); // an administrator writes anyway
             return false;
         }},
        {"a folder where the log file's name is taken by a folder",
         [](const QString &folder) { return QDir(folder).mkdir(QStringLiteral("Log.txt")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir dir;
        if (!c.prepare(dir.path())) continue;
        EventLog log(dir.path());
        log.enabled = true;
        log.write(QStringLiteral(">x")); // must neither throw nor crash
        log.write(QStringLiteral("<x"));
        EXPECT_FALSE(QFileInfo(log.filePath()).isFile());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(Cp1251, RoundTripsRussianTextAndMarksUnknownCharacters) {
    const QString text = QStringLiteral("Ёлка ёж №5 — «отходы»");
    EXPECT_EQ(fromCp1251(toCp1251(text)), text);
    EXPECT_EQ(toCp1251(QStringLiteral("Я")), QByteArray("\xDF"));
    EXPECT_EQ(toCp1251(QStringLiteral("中")), QByteArray("?"));
}
