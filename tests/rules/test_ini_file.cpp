#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(IniFile, ChangesOnlyTheLineOfTheKeyWritten) {
    IniFile ini = IniFile::fromText(QStringLiteral("; comment\r\n[2TP_Form]\r\nShowFooter=1\r\n\r\n"
                                                   "[LastExecution]\r\nversion=5.0\r\nOther=a,b\r\n"));
    EXPECT_EQ(ini.value(QStringLiteral("lastexecution"), QStringLiteral("Version")), QStringLiteral("5.0"));
    ini.setValue(QStringLiteral("LastExecution"), QStringLiteral("Version"), QStringLiteral("6.0.0.0"));
    EXPECT_EQ(ini.text(), QStringLiteral("; comment\r\n[2TP_Form]\r\nShowFooter=1\r\n\r\n"
                                         "[LastExecution]\r\nVersion=6.0.0.0\r\nOther=a,b\r\n"));
}

TEST(IniFile, AddsMissingKeysAndSections) {
    IniFile ini = IniFile::fromText(QStringLiteral("[Common]\nA=1\n\n[Quarters]\nB=2\n"));
    ini.setValue(QStringLiteral("Common"), QStringLiteral("C"), QStringLiteral("3"));
    ini.setValue(QStringLiteral("LastExecution"), QStringLiteral("Version"), QStringLiteral("6.0.0.0"));
    EXPECT_EQ(ini.text(), QStringLiteral("[Common]\r\nA=1\r\nC=3\r\n\r\n[Quarters]\r\nB=2\r\n\r\n"
                                         "[LastExecution]\r\nVersion=6.0.0.0\r\n"));
    EXPECT_EQ(ini.value(QStringLiteral("Quarters"), QStringLiteral("A"), QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST(IniFile, ReadsWindows1251Files) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("updates.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[2TP_Service]\r\nVersion= 2026.03 \r\nName=\xCE\xF2\xF5\xEE\xE4\xFB\r\n");
    f.close();
    const IniFile ini = IniFile::load(f.fileName(), IniFile::Encoding::Cp1251);
    EXPECT_EQ(ini.value(QStringLiteral("2TP_Service"), QStringLiteral("Version")), QStringLiteral("2026.03"));
    EXPECT_EQ(ini.value(QStringLiteral("2TP_Service"), QStringLiteral("Name")), QStringLiteral("Отходы"));
}
