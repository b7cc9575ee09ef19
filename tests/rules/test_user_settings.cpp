/*
 * Tests how user settings move between an IniFile and the settings types. settingSwitch turns one
 * value into a boolean, and readUserSettings and writeUserSettings map the year and quarters grid
 * switches and one common switch onto fixed sections and keys. readUpdateSource builds the
 * manifest address, and readDatabaseServer reads the [Database] section into a server and paths,
 * or into a problem message. Sections and keys are found in any letter case, and writing leaves
 * other sections and their order as they were.
 */
#include "UserSettings.h"

#include <gtest/gtest.h>

// A value that is a whole integer after trimming is on unless it is zero, so "00" is off while " 7
// " and "-1" are on. Any other text, including "1.0", "yes" and the empty string, gives the
// fallback.
TEST(UserSettings, SwitchReadingRules) {
    struct Case {
        const char *text;
        bool fallback;
        bool on;
    } cases[] = {
        {"1", false, true},    {"0", true, false},  {"2", false, true},    {"-1", false, true},
        {" 7 ", false, true},  {"yes", true, true}, {"yes", false, false}, {"", true, true},
        {"1.0", false, false}, {"00", true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(settingSwitch(QString::fromUtf8(c.text), c.fallback), c.on) << c.text << " " << c.fallback;
}

// With none of the settings sections present, every grid switch is on for both tables and the
// common switch is off.
TEST(UserSettings, MissingKeysGiveTheDefaults) {
    const UserSettings s = readUserSettings(IniFile::fromText(QStringLiteral("[Diagnostics]\nEventLog=1\n")));
    EXPECT_EQ(s.year, (GridSettings{true, true, true}));
    EXPECT_EQ(s.quarters, (GridSettings{true, true, true}));
    EXPECT_FALSE(s.enableChangeNotZero);
}

TEST(UserSettings, ReadsEachKeyFromItsSection) {
    const UserSettings s = readUserSettings(IniFile::fromText(QStringLiteral(
        "[2TP_Form]\nShowSum=abc\nShowGroup=0\nLockColumn=5\n"
        "[quarters]\nshowsum=0\nShowGroup=1\nLockColumn=0\n[Common]\nEnableChangeNotZero=3\n")));
    // The braces list ShowSum, ShowGroup and LockColumn in that order. "abc" falls back to on,
    // LockColumn=5 counts as on, and the lower-case [quarters] and showsum are still found.
    EXPECT_EQ(s.year, (GridSettings{true, false, true}));
    EXPECT_EQ(s.quarters, (GridSettings{false, true, false}));
    EXPECT_TRUE(s.enableChangeNotZero);
}

// A key already present keeps its line, and the missing keys of that section follow it.
// [LastExecution] keeps its place, and the absent [Quarters] and [Common] sections are appended at
// the end, each after a blank line and with the file's CRLF line ends.
TEST(UserSettings, WritesAllSevenKeysAndKeepsOtherSections) {
    IniFile ini = IniFile::fromText(QStringLiteral("[Diagnostics]\r\nEventLog=1\r\n\r\n[2TP_Form]\r\nShowSum="
                                                   "1\r\n\r\n[LastExecution]\r\nVersion=6.0.0.0\r\n"));
    UserSettings s;
    s.year.showGroup = false;
    s.quarters.lockColumn = false;
    s.enableChangeNotZero = true;
    // Every switch not set above keeps its default of on, and the common switch is set on here.
    writeUserSettings(ini, s);
    EXPECT_EQ(ini.text(), QStringLiteral("[Diagnostics]\r\nEventLog=1\r\n\r\n"
                                         "[2TP_Form]\r\nShowSum=1\r\nShowGroup=0\r\nLockColumn=1\r\n\r\n"
                                         "[LastExecution]\r\nVersion=6.0.0.0\r\n\r\n"
                                         "[Quarters]\r\nShowSum=1\r\nShowGroup=1\r\nLockColumn=0\r\n\r\n"
                                         "[Common]\r\nEnableChangeNotZero=1\r\n"));
    // Reading back what was written gives the same settings, so the write loses nothing.
    EXPECT_EQ(readUserSettings(ini), s);
}

// With no [Update] section the built-in address is used. A trailing '/' on BaseUrl is dropped, so
// manifestUrl joins base, edition and updates.ini with one slash between each.
TEST(UserSettings, UpdateSourceDefaultsAndTrailingSlash) {
    const UpdateSource none = readUpdateSource(IniFile::fromText(QString()));
    EXPECT_EQ(none.manifestUrl(), QStringLiteral("https://update.valdor.ru/2TP_FKKO2016/updates.ini"));
    const UpdateSource own = readUpdateSource(
        IniFile::fromText(QStringLiteral("[Update]\nBaseUrl=http://127.0.0.1:8080/\nEdition=Test\n")));
    EXPECT_EQ(own.baseUrl, QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(own.manifestUrl(), QStringLiteral("http://127.0.0.1:8080/Test/updates.ini"));
}

// served() holds once Server names a host. A "/port" after the host is split off and both parts
// are trimmed; a port that is no number or lies above 65535 leaves -1 and a problem. A port with
// no host is still read, but the section is not served. A missing Data or Service path is a
// problem, while no Server at all is none.
TEST(UserSettings, DatabaseSectionNamesTheServerOrSaysWhatIsWrong) {
    struct Case {
        const char *section;
        bool served;
        const char *host;
        int port;
        const char *problem; // part of the message; "" when the section can be used
    } cases[] = {
        {"", false, "", -1, ""},
        {"Data=x\nService=y\n", false, "", -1, ""},
        {"Server=fs\nData=reg\nService=ref\nUser=IVANOVA\n", true, "fs", -1, ""},
        {"Server= fs / 3051 \nData=reg\nService=ref\n", true, "fs", 3051, ""},
        {"Server=fs/port\nData=reg\nService=ref\n", true, "fs", -1, "неверный порт"},
        {"Server=fs/70000\nData=reg\nService=ref\n", true, "fs", -1, "неверный порт"},
        {"Server=/3050\nData=reg\nService=ref\n", false, "", 3050, "не указано имя сервера"},
        {"Server=fs\nData=reg\n", true, "fs", -1, "не указаны пути"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        const DatabaseServer s = readDatabaseServer(
            IniFile::fromText(QStringLiteral("[Database]\n") + QString::fromUtf8(c.section)));
        EXPECT_EQ(s.served(), c.served);
        EXPECT_EQ(s.host, QString::fromUtf8(c.host));
        EXPECT_EQ(s.port, c.port);
        // An empty expected text means the section must give no message at all, not just one
        // without the wrong words.
        if (*c.problem)
            EXPECT_TRUE(s.problem.contains(QString::fromUtf8(c.problem))) << s.problem.toStdString();
        else
            EXPECT_TRUE(s.problem.isEmpty()) << s.problem.toStdString();
    }
    const DatabaseServer named = readDatabaseServer(IniFile::fromText(
        QStringLiteral("[Database]\nServer=fs/3051\nData=reg\nService=ref\nUser=IVANOVA\n")));
    // address() joins host and port back into the "host/port" form the section used.
    EXPECT_EQ(named.address(), QStringLiteral("fs/3051"));
    EXPECT_EQ(named.data, QStringLiteral("reg"));
    EXPECT_EQ(named.service, QStringLiteral("ref"));
    EXPECT_EQ(named.user, QStringLiteral("IVANOVA"));
}
