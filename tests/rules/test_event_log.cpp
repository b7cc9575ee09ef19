#include "Cp1251.h"
#include "EventLog.h"

#include <QFile>
#include <QTemporaryDir>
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
    log.Write(QStringLiteral(">TMF::doFirstShow"));
    EXPECT_FALSE(QFile::exists(log.filePath()));
}

TEST(EventLog, AppendsWindows1251LinesEndingInBlankCrLf) {
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("Log.txt")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier run\r\n");
    existing.close();

    EventLog log(dir.path(), [] { return QDateTime(QDate(2026, 12, 12), QTime(14, 3, 27)); });
    log.enabled = true;
    log.Write(QStringLiteral(">recalc"));
    log.Write(QStringLiteral("<Запись"));
    const QByteArray expected = QByteArray("earlier run\r\n") + "14:03:27 >recalc \r\n" + "14:03:27 <" +
                                QByteArray("\xC7\xE0\xEF\xE8\xF1\xFC") + " \r\n";
    EXPECT_EQ(readAll(log.filePath()), expected);
}

TEST(EventLog, UnwritableFolderDropsTheEntry) {
    EventLog log(QStringLiteral("/nonexistent/folder"));
    log.enabled = true;
    log.Write(QStringLiteral(">x")); // must neither throw nor crash
    EXPECT_FALSE(QFile::exists(log.filePath()));
}

TEST(Cp1251, RoundTripsRussianTextAndMarksUnknownCharacters) {
    const QString text = QStringLiteral("Ёлка ёж №5 — «отходы»");
    EXPECT_EQ(fromCp1251(toCp1251(text)), text);
    EXPECT_EQ(toCp1251(QStringLiteral("Я")), QByteArray("\xDF"));
    EXPECT_EQ(toCp1251(QStringLiteral("中")), QByteArray("?"));
}
