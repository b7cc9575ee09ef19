/*
 * Checks IniFile, which keeps a settings file's text and rewrites only what a caller changes.
 * Lookups ignore case in section and key names. setValue replaces a found key's line, puts a new
 * key at the end of its section before any blank line, and appends a missing section after a blank
 * line. fromBytes picks the encoding, and bytes and save write the text back in it with the file's
 * own line ends.
 */
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Only the Version line changes, taking the caller's spelling of the key; the comment, the other
// section and the blank line come back as they were.
TEST(IniFile, ChangesOnlyTheLineOfTheKeyWritten) {
    IniFile ini = IniFile::fromText(QStringLiteral("; comment\r\n[2TP_Form]\r\nShowFooter=1\r\n\r\n"
                                                   "[LastExecution]\r\nversion=5.0\r\nOther=a,b\r\n"));
    EXPECT_EQ(ini.value(QStringLiteral("lastexecution"), QStringLiteral("Version")), QStringLiteral("5.0"));
    ini.setValue(QStringLiteral("LastExecution"), QStringLiteral("Version"), QStringLiteral("6.0.0.0"));
    EXPECT_EQ(ini.text(), QStringLiteral("; comment\r\n[2TP_Form]\r\nShowFooter=1\r\n\r\n"
                                         "[LastExecution]\r\nVersion=6.0.0.0\r\nOther=a,b\r\n"));
}

// C=3 lands after A=1 and before the blank line closing Common; LastExecution is added at the end
// behind a blank line of its own.
TEST(IniFile, AddsMissingKeysAndSections) {
    IniFile ini = IniFile::fromText(QStringLiteral("[Common]\nA=1\n\n[Quarters]\nB=2\n"));
    ini.setValue(QStringLiteral("Common"), QStringLiteral("C"), QStringLiteral("3"));
    ini.setValue(QStringLiteral("LastExecution"), QStringLiteral("Version"), QStringLiteral("6.0.0.0"));
    // New lines end as the file's lines do.
    EXPECT_EQ(ini.text(), QStringLiteral("[Common]\nA=1\nC=3\n\n[Quarters]\nB=2\n\n"
                                         "[LastExecution]\nVersion=6.0.0.0\n"));
    // The default is given when this section lacks the key, even though another section has it.
    EXPECT_EQ(ini.value(QStringLiteral("Quarters"), QStringLiteral("A"), QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST(IniFile, ReadsWindows1251Files) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("updates.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The value carries blanks on both sides, which reading trims away.
    f.write("[2TP_Service]\r\nVersion= 2026.03 \r\nName=\xCE\xF2\xF5\xEE\xE4\xFB\r\n");
    f.close();
    // The code page is named here, so the text is decoded as Windows-1251 rather than UTF-8.
    const IniFile ini = IniFile::load(f.fileName(), IniFile::Encoding::Cp1251);
    EXPECT_EQ(ini.value(QStringLiteral("2TP_Service"), QStringLiteral("Version")), QStringLiteral("2026.03"));
    EXPECT_EQ(ini.value(QStringLiteral("2TP_Service"), QStringLiteral("Name")), QStringLiteral("Отходы"));
}

// Other programs write settings.ini in their own code page and with their own line ends; writing
// our keys must give back every other byte as it was.
TEST(IniFile, KeepsEveryOtherByteOfTheFile) {
    struct Case {
        const char *what;
        QByteArray before;
        QByteArray after; // once Common/ShowSum=0 and Quarters/LockColumn=1 are written
        IniFile::Encoding encoding;
    };
    // In the second case the byte order mark stays in front and the existing 'LockColumn = 1' line
    // keeps its spaces. In the third the last line gains a CR before the new key. In the mixed
    // case the added lines end in CR LF, the ending of the file's first line.
    const Case cases[] = {
        {"Windows-1251 with CR LF",
         "[\xCF\xF0\xEE\xF7\xE5\xE5]\r\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n"
         "[Common]\r\nShowSum=1\r\n",
         "[\xCF\xF0\xEE\xF7\xE5\xE5]\r\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n"
         "[Common]\r\nShowSum=0\r\n\r\n[Quarters]\r\nLockColumn=1\r\n",
         IniFile::Encoding::Cp1251},
        {"UTF-8 with a byte order mark and LF",
         "\xEF\xBB\xBF[Other]\nName=\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0\n[Quarters]\nLockColumn = 1\n",
         "\xEF\xBB\xBF[Other]\nName=\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0\n[Quarters]\nLockColumn = 1\n\n"
         "[Common]\nShowSum=0\n",
         IniFile::Encoding::Utf8},
        {"CR only, no end after the last line", "[Common]\rShowSum=1\r; note\r[Quarters]\rShowSum=1",
         "[Common]\rShowSum=0\r; note\r[Quarters]\rShowSum=1\rLockColumn=1\r", IniFile::Encoding::Utf8},
        {"mixed line ends", "[A]\r\nx=1\n[Common]\rShowSum=1\r\n",
         "[A]\r\nx=1\n[Common]\rShowSum=0\r\n\r\n[Quarters]\r\nLockColumn=1\r\n", IniFile::Encoding::Utf8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini = IniFile::fromBytes(c.before);
        EXPECT_EQ(ini.encoding(), c.encoding);
        ini.setValue(QStringLiteral("Common"), QStringLiteral("ShowSum"), QStringLiteral("0"));
        ini.setValue(QStringLiteral("Quarters"), QStringLiteral("LockColumn"), QStringLiteral("1"));
        EXPECT_EQ(ini.bytes(), c.after);
        // The written bytes parse back and yield the new value under lower-case names.
        EXPECT_EQ(IniFile::fromBytes(ini.bytes()).value(QStringLiteral("common"), QStringLiteral("showsum")),
                  QStringLiteral("0"));
    }
}

TEST(IniFile, ReadsAndWritesAWindows1251FileInItsCodePage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[\xC1\xE0\xE7\xE0]\r\nUser=\xC8\xE2\xE0\xED\xEE\xE2\xE0\r\n");
    f.close();
    // No encoding is given: load detects Windows-1251 from the bytes, and save writes the changed
    // value back in that code page.
    IniFile ini = IniFile::load(path);
    EXPECT_EQ(ini.value(QStringLiteral("База"), QStringLiteral("User")), QStringLiteral("Иванова"));
    ini.setValue(QStringLiteral("База"), QStringLiteral("User"), QStringLiteral("Петрова"));
    ASSERT_TRUE(ini.save(path));
    // Reopens the same QFile after save to compare the bytes on disk.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[\xC1\xE0\xE7\xE0]\r\nUser=\xCF\xE5\xF2\xF0\xEE\xE2\xE0\r\n"));
}
