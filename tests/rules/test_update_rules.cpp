/*
 * Tests the rules an update follows, from manifest bytes to a decision on each entry.
 * compareVersions orders dotted version strings, and parseManifest reads an INI-style manifest
 * into ManifestEntry records in file order. relativeTarget maps an entry's path and file name to a
 * target inside the program folder, and refusal decides whether an entry may be fetched at all.
 * placementCommand and isDataFileOfPackage decide how an allowed entry is placed and whether an
 * installed package may take it.
 */
#include "UpdateRules.h"

#include <gtest/gtest.h>

// compareVersions gives -1, 0 or 1. Parts made of digits compare as numbers, so "09" equals "9"
// and "10" beats "9". When one version is a prefix of the other, the longer one is greater: "6.5"
// < "6.5.0". A part that is no number compares as text, blanks around the whole string are
// ignored, and an empty version is lowest.
TEST(UpdateRules, VersionsCompareAsDottedNumbers) {
    struct Case {
        const char *a, *b;
        int result;
    } cases[] = {
        {"10.0", "9.0", 1},
        {"6.5.0.10", "6.5.0.9", 1},
        {"6.5.0.9", "6.5.0.9", 0},
        {"6.5.0.09", "6.5.0.9", 0},
        {"6.5", "6.5.0", -1},
        {"7", "6.9.9.9", 1},
        {"2026.03", "2026.3", 0},
        {"1.0b", "1.0a", 1},  // a part that is no number: text order for that part
        {"1.10b", "1.9", -1}, // "1" < "9" in text order
        {"99999999999999999999.1", "99999999999999999998.9", 1}, // too long for any integer
        {"", "1", -1},
        {" 2.0 ", "2.0", 0},
    };
    for (const Case &c : cases) {
        // Each case is also checked with its sides swapped, so the result must be exactly
        // opposite, e.g. "9.0" against "10.0" must give -1.
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.result)
            << c.a << " vs " << c.b;
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.result)
            << c.b << " vs " << c.a;
    }
}

// Lines end in CRLF and the text is single-byte encoded. Values are trimmed, so "valdor2tp " loses
// its blank. Command=x reads as 0, SHA256 comes back in lower case, and keys left unset, such as
// FilePath, give a null QString.
TEST(UpdateRules, ManifestSectionsInFileOrder) {
    // "Справка" and "Руководство" in Windows-1251.
    const QByteArray manifest =
        "[Program]\r\nFileName = valdor2tp \r\nVersion=6.5.0.10\r\nWebPath=http://h/p\r\n"
        "Command=1\r\n\r\n[Empty]\r\nFileName=\r\nVersion=1\r\n\r\n"
        "[\xD1\xEF\xF0\xE0\xE2\xEA\xE0]\r\nFileName=\xD0\xF3\xEA\xEE\xE2\xEE\xE4\xF1\xF2\xE2\xEE.pdf\r\n"
        "FilePath=Docs\\\r\nCommand=x\r\nSHA256=ABCDEF\r\nWebName=Manual\r\n";
    const QList<ManifestEntry> entries = parseManifest(manifest);
    // Two entries, not three: the [Empty] section has an empty FileName and is dropped.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].section, QStringLiteral("Program"));
    EXPECT_EQ(entries[0].fileName, QStringLiteral("valdor2tp"));
    EXPECT_EQ(entries[0].version, QStringLiteral("6.5.0.10"));
    EXPECT_EQ(entries[0].webPath, QStringLiteral("http://h/p"));
    EXPECT_EQ(entries[0].command, 1);
    EXPECT_EQ(entries[0].filePath, QString());
    EXPECT_EQ(entries[1].section, QStringLiteral("Справка"));
    EXPECT_EQ(entries[1].fileName, QStringLiteral("Руководство.pdf"));
    EXPECT_EQ(entries[1].filePath, QStringLiteral("Docs\\"));
    EXPECT_EQ(entries[1].command, 0);
    EXPECT_EQ(entries[1].sha256, QStringLiteral("abcdef"));
    EXPECT_EQ(entries[1].webName, QStringLiteral("Manual"));
}

// Backslashes and slashes in the manifest are both accepted and the target is joined with '/'; a
// path with or without a trailing separator gives the same target. Refused (nullopt) are: "..",
// "." or "..." parts, drive letters, rooted and UNC paths, an empty part from a doubled separator,
// a separator inside the name, a name ending in '.', device names such as NUL or COM1, and an
// empty name.
TEST(UpdateRules, TargetsStayInsideTheProgramFolder) {
    struct Case {
        const char *path, *name;
        const char *target; // nullptr: refused
    } cases[] = {
        {"", "2TP_SERVICE.FDB", "2TP_SERVICE.FDB"},
        {"Docs\\", "a b.pdf", "Docs/a b.pdf"},
        {"Docs\\Sub\\", "x", "Docs/Sub/x"},
        {"Docs/Sub/", "x", "Docs/Sub/x"},
        {"Docs\\Sub/", "x", "Docs/Sub/x"},
        {"Docs", "x", "Docs/x"},
        {"..\\", "x", nullptr},
        {"Docs\\..\\..\\", "x", nullptr},
        {"", "..", nullptr},
        {"", "../x", nullptr},
        {"", "..\\x", nullptr},
        {"Docs\\", "sub\\x", nullptr},
        {"C:\\Windows\\", "x", nullptr},
        {"C:", "x", nullptr},
        {"", "C:x", nullptr},
        {"\\", "x", nullptr},
        {"/etc/", "x", nullptr},
        {"\\\\server\\share\\", "x", nullptr},
        {"Docs\\\\", "x", nullptr},
        {".\\", "x", nullptr},
        {"...\\", "x", nullptr},
        {"Docs\\", "x.", nullptr},
        {"", "NUL", nullptr},
        {"COM1\\", "x", nullptr},
        {"", "", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QString> t = relativeTarget(QString::fromUtf8(c.path), QString::fromUtf8(c.name));
        if (c.target) {
            ASSERT_TRUE(t.has_value()) << c.path << " + " << c.name;
            EXPECT_EQ(*t, QString::fromUtf8(c.target));
        } else {
            // gtest builds the streamed message only when the expectation fails, that is only when
            // t holds a value, so t is dereferenced only then.
            EXPECT_FALSE(t.has_value()) << c.path << " + " << c.name << " gave " << t->toStdString();
        }
    }
}

// What an update may never do, whatever its manifest says.
TEST(UpdateRules, EntriesThatMayNotBeFetched) {
    // Each case fixes a path, name, command, address and whether only secure transfer is allowed.
    // The user's database, settings, log, versions file and the reports and backups folders are
    // refused as UserData in the folder root, in any letter case, with suffixes like .OLD or .new,
    // and anywhere under those folders. The same names lower down are allowed. Command 1 must name
    // exactly the running program in the root, or the entry is NotTheProgram; any other command
    // naming it gives ReplacesTheProgram. The address must be http or https in any case, and only
    // https when secure is set.
    struct Case {
        const char *path, *name;
        int command;
        const char *webPath;
        bool secure;
        Refusal refusal;
    } cases[] = {
        {"", "a.txt", 3, "http://h/a", false, Refusal::None},
        {"Docs\\", "settings.ini", 3, "http://h/a", false, Refusal::None}, // not the program's own
        {"..\\", "a.txt", 3, "http://h/a", false, Refusal::OutsideFolder},
        {"", "2TP_DATA.FDB", 3, "http://h/a", false, Refusal::UserData},
        {"", "2tp_data.fdb.OLD", 0, "http://h/a", false, Refusal::UserData},
        {"", "Settings.ini", 2, "http://h/a", false, Refusal::UserData},
        {"", "settings.ini.new", 3, "http://h/a", false, Refusal::UserData},
        {"", "log.txt", 3, "http://h/a", false, Refusal::UserData},
        {"", "versions.ini", 3, "http://h/a", false, Refusal::UserData},
        {"", "Отчеты", 3, "http://h/a", false, Refusal::UserData},
        {"ОТЧЕТЫ\\1\\2025\\", "r.xml", 3, "http://h/a", false, Refusal::UserData},
        {"Резервные копии\\", "2TP_DATA.FDB", 3, "http://h/a", false, Refusal::UserData},
        {"", "valdor2tp", 1, "http://h/a", false, Refusal::None},
        {"", "Valdor2TP", 1, "http://h/a", false, Refusal::NotTheProgram},
        {"", "Valdor2TP.exe", 1, "http://h/a", false, Refusal::NotTheProgram},
        {"bin\\", "valdor2tp", 1, "http://h/a", false, Refusal::NotTheProgram},
        {"", "VALDOR2TP", 3, "http://h/a", false, Refusal::ReplacesTheProgram},
        {"", "valdor2tp", 0, "http://h/a", false, Refusal::ReplacesTheProgram},
        {"", "a.txt", 3, "file:///etc/passwd", false, Refusal::NotHttp},
        {"", "a.txt", 3, "ftp://h/a", true, Refusal::NotHttp},
        {"", "a.txt", 3, "http://h/a", true, Refusal::InsecureAddress},
        {"", "a.txt", 3, "HTTPS://h/a", true, Refusal::None},
        {"", "a.txt", 3, "", true, Refusal::None}, // fails as a transfer, as it always did
    };
    for (const Case &c : cases) {
        ManifestEntry e;
        e.filePath = QString::fromUtf8(c.path);
        e.fileName = QString::fromUtf8(c.name);
        e.command = c.command;
        e.webPath = QString::fromUtf8(c.webPath);
        // Fields left unset, such as version and sha256, keep their defaults, so only path, name,
        // command and address decide the result.
        EXPECT_EQ(refusal(e, QStringLiteral("valdor2tp"), c.secure), c.refusal)
            << c.path << c.name << " " << c.command << " " << c.webPath;
    }
}

// The reference database is only ever delivered for the start-up's check.
TEST(UpdateRules, TheReferenceDatabaseIsAlwaysLeftForTheStart) {
    // For the reference database in the folder root, placementCommand gives 2 whatever command the
    // manifest names.
    for (const int command : {0, 2, 3, 7}) {
        ManifestEntry e;
        e.fileName = QStringLiteral("2tp_service.fdb");
        e.command = command;
        EXPECT_EQ(placementCommand(e), 2) << command;
        // The same file in a subfolder is no longer the reference database, so its own command
        // comes back unchanged.
        e.filePath = QStringLiteral("Архив\\");
        EXPECT_EQ(placementCommand(e), command) << command;
    }
}

// An installed package takes data from the server, never a part of the program.
TEST(UpdateRules, AnInstalledPackageFetchesOnlyData) {
    // Allowed as data in this table: the reference database in the root in any letter case, PDF
    // documents in the root or a subfolder, and readme.txt with command 0. Every entry with
    // command 1 is refused, as are the program, executables and libraries, the reference database
    // elsewhere, a plain file in a folder named pdf, and a path leaving the folder.
    struct Case {
        const char *path, *name;
        int command;
        bool data;
    } cases[] = {
        {"", "2TP_SERVICE.FDB", 2, true},
        {"", "2tp_service.fdb", 3, true},
        {"", "Руководство по Valdor-2ТП (отходы).pdf", 3, true},
        {"Docs\\", "Guide.PDF", 2, true},
        {"", "readme.txt", 0, true},
        {"", "valdor2tp", 1, false},
        {"", "Руководство.pdf", 1, false}, // command 1 replaces the running program
        {"", "Valdor2TP.exe", 3, false},
        {"", "libfbclient.so.2", 3, false},
        {"", "fbembed.dll", 3, false},
        {"Архив\\", "2TP_SERVICE.FDB", 3, false}, // not the reference database the program opens
        {"pdf\\", "tool", 3, false},
        {"..\\", "Guide.pdf", 3, false},
    };
    for (const Case &c : cases) {
        ManifestEntry e;
        e.filePath = QString::fromUtf8(c.path);
        e.fileName = QString::fromUtf8(c.name);
        e.command = c.command;
        EXPECT_EQ(isDataFileOfPackage(e), c.data) << c.path << c.name << " " << c.command;
    }
}
