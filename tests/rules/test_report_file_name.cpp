/*
 * Tests how an export's place on disk is built: reportFileName composes the file name,
 * reportFolder and reportsRoot build the folder under the program directory, and reportPlace joins
 * the two. The file name is the OKATO's region part, "_2тпо_", the cleaned short name, the year
 * and the export time. The folder is "Отчеты/INN-KPP/year". isSafeName holds the rules every
 * produced name must meet. It is applied to cleaned short names and to INN-KPP folder names built
 * from hostile text. kMaxNameBytes, from the header, is the limit measured in UTF-8 bytes.
 */
#include "ReportFileName.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

using namespace report;

namespace {

const QDateTime kExported(QDate(2026, 12, 9), QTime(15, 4, 14));
// kTail is what follows the short name for year 2016 and kExported: date as dd-MM-yyyy, time as
// HH-mm-ss.
const QString kTail = QStringLiteral("_2016_год_09-12-2026_15-04-14.xml");

QString fileName(const QString &shortName) {
    // The region part of this OKATO is "45", so names built here start with "45_2тпо_".
    return reportFileName(QStringLiteral("45286575000"), shortName, 2016, kExported);
}

// What every file or folder name must be, whatever the user typed.
::testing::AssertionResult isSafeName(const QString &name) {
    // Checks run in order: empty or dot names, then the byte limit, then dots or blanks at the
    // ends, then reserved characters, C0 controls, DEL and the C1 range, then unpaired surrogates.
    if (name.isEmpty() || name == u'.' || name == QStringLiteral(".."))
        return ::testing::AssertionFailure() << "empty or a dot name: " << name.toStdString();
    if (name.toUtf8().size() > kMaxNameBytes)
        return ::testing::AssertionFailure() << name.toUtf8().size() << " bytes: " << name.toStdString();
    if (name.front() == u'.' || name.front().isSpace() || name.back() == u'.' || name.back().isSpace())
        return ::testing::AssertionFailure() << "dot or blank at an end: " << name.toStdString();
    for (const QChar c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 0x20 ||
            (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            return ::testing::AssertionFailure()
                   << "holds U+" << int(c.unicode()) << ": " << name.toStdString();
    // An unpaired surrogate has no UTF-8 form, so the round trip comes back changed while a proper
    // pair survives it.
    if (QString::fromUtf8(name.toUtf8()) != name)
        return ::testing::AssertionFailure() << "not valid UTF-16: " << name.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// The region part is the first two characters of the trimmed OKATO, so " 45 " gives "45" and "7"
// gives "7". Milliseconds are dropped, so 00:00:05.999 prints "00-00-05".
TEST(ReportFileName, IsComposedAsDescribed) {
    const struct {
        QString okato, shortName;
        int year;
        QDateTime exported;
        QString expected;
    } cases[] = {
        {QStringLiteral("45286575000"), QStringLiteral("ГорВодоканал"), 2016, kExported,
         QStringLiteral("45_2тпо_ГорВодоканал_2016_год_09-12-2026_15-04-14.xml")},
        // Every field two digits; milliseconds are not part of the name.
        {QStringLiteral("03"), QStringLiteral("ООО Ромашка"), 2027,
         QDateTime(QDate(2028, 1, 2), QTime(0, 0, 5, 999)),
         QStringLiteral("03_2тпо_ООО Ромашка_2027_год_02-01-2028_00-00-05.xml")},
        // An OKATO shorter than the region part gives what there is.
        {QStringLiteral("7"), QStringLiteral("А"), 2020, kExported,
         QStringLiteral("7_2тпо_А_2020_год_09-12-2026_15-04-14.xml")},
        // Blanks typed before the code do not take the region's place.
        {QStringLiteral(" 45 "), QStringLiteral("А"), 2016, kExported, QStringLiteral("45_2тпо_А") + kTail},
        // A character outside the basic plane is one character: its pair of halves stays together.
        {QStringLiteral("4😀5"), QStringLiteral("А"), 2016, kExported, QStringLiteral("4😀_2тпо_А") + kTail},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reportFileName(c.okato, c.shortName, c.year, c.exported), c.expected)
            << c.expected.toStdString();
}

// Removal comes before trimming: "\"...\"" loses its quotes, and the remaining dots are then
// stripped, leaving nothing. The INN, OKATO and tail pass through untouched.
TEST(ReportFileName, DropsWhatNoFileSystemTakesFromTheShortNameOnly) {
    const struct {
        QString shortName, kept;
    } cases[] = {
        {QStringLiteral("Рога\\и/Копыта"), QStringLiteral("РогаиКопыта")},
        {QStringLiteral("a:b*c?d\"e<f>g|h"), QStringLiteral("abcdefgh")},
        {QStringLiteral("ООО \"Ромашка\""), QStringLiteral("ООО Ромашка")},
        {QStringLiteral("\\/:*?\"<>|"), QString()},
        {QStringLiteral("Таб\tПеревод\nстроки\r") + QChar(0x7f) + QChar(0x85) + QChar(0),
         QStringLiteral("ТабПереводстроки")},
        // Dots and blanks inside stay; at the ends they would hide the file or be eaten by Windows.
        {QStringLiteral("  ..ИП Иванов И. И.. "), QStringLiteral("ИП Иванов И. И")},
        {QStringLiteral("\"...\""), QString()},
        // An unpaired surrogate has no UTF-8 form; a paired one is a letter like any other.
        {QStringLiteral("А") + QChar(0xd83d) + QStringLiteral("Б😀"), QStringLiteral("АБ😀")},
    };
    for (const auto &c : cases) {
        const QString name = fileName(c.shortName);
        // Even an empty kept part leaves both underscores around it.
        EXPECT_EQ(name, QStringLiteral("45_2тпо_") + c.kept + kTail) << c.shortName.toStdString();
        EXPECT_TRUE(isSafeName(name));
    }
}

// The head "45_2тпо_" takes 11 UTF-8 bytes and kTail 36, so room is kMaxNameBytes minus 47.
TEST(ReportFileName, ShortensOnlyTheShortNameToTheFileSystemLimit) {
    const QString head = QStringLiteral("45_2тпо_");
    const qsizetype room = kMaxNameBytes - head.toUtf8().size() - kTail.toUtf8().size();
    // Both code units of the decomposed letter take two bytes each, so a whole letter is four
    // bytes.
    const QString decomposedY = QStringLiteral("и") + QChar(0x0306); // й as a letter and its accent
    // slack: how many bytes short of the limit the kept part may end, less than one more letter.
    const struct {
        const char *what;
        QString shortName;
        qsizetype slack;
    } cases[] = {
        {"Cyrillic, two bytes a letter", QString(150, QChar(u'Ж')), 1},
        {"four-byte letters", QStringLiteral("😀").repeated(80), 3},
        {"letters with accents", decomposedY.repeated(100), 3},
        {"a blank where the cut falls", QString(room / 2 - 1, QChar(u'Ж')) + QStringLiteral(" . Ж"), 2},
        {"exactly fitting", QString(room / 2, QChar(u'Ж')) + QString(room % 2, QChar(u'x')), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = fileName(c.shortName);
        ASSERT_TRUE(isSafeName(name));
        ASSERT_TRUE(name.startsWith(head));
        ASSERT_TRUE(name.endsWith(kTail));
        // Head and tail are fixed text, so cutting them off by their lengths in code units leaves
        // exactly the kept short name.
        const QString kept = name.mid(head.size(), name.size() - head.size() - kTail.size());
        EXPECT_TRUE(c.shortName.startsWith(kept));
        EXPECT_GE(kept.toUtf8().size(), room - c.slack);
        EXPECT_FALSE(kept.endsWith(u' ') || kept.endsWith(u'.'));
        // A short name that already fits must come through unchanged, with nothing trimmed.
        if (c.shortName.toUtf8().size() <= room) {
            EXPECT_EQ(kept, c.shortName);
            continue;
        }
        // The cut falls between letters: what follows is neither an accent nor half a letter.
        const QChar next = c.shortName.at(kept.size());
        EXPECT_NE(next.category(), QChar::Mark_NonSpacing);
        EXPECT_FALSE(next.isLowSurrogate());
    }
}

// Empty INN or KPP become "Без ИНН" or "Без КПП", and a trailing slash on the program directory
// gives no doubled slash.
TEST(ReportFolder, IsTheInnKppFolderAndTheYearBelowReports) {
    const QString dir = QStringLiteral("/opt/valdor");
    const struct {
        QString programDir, inn, kpp;
        int year;
        QString expected;
    } cases[] = {
        {dir, QStringLiteral("7701234567"), QStringLiteral("770101001"), 2016,
         QStringLiteral("/opt/valdor/Отчеты/7701234567-770101001/2016")},
        {dir, QStringLiteral("770123456789"), QString(), 2016,
         QStringLiteral("/opt/valdor/Отчеты/770123456789-Без КПП/2016")},
        {dir, QString(), QStringLiteral("770101001"), 2016,
         QStringLiteral("/opt/valdor/Отчеты/Без ИНН-770101001/2016")},
        {dir, QString(), QString(), 2023, QStringLiteral("/opt/valdor/Отчеты/Без ИНН-Без КПП/2023")},
        {QStringLiteral("/opt/valdor/"), QStringLiteral("1"), QStringLiteral("2"), 2016,
         QStringLiteral("/opt/valdor/Отчеты/1-2/2016")},
        {QStringLiteral("C:/Program Files/Valdor"), QStringLiteral("1"), QStringLiteral("2"), 2016,
         QStringLiteral("C:/Program Files/Valdor/Отчеты/1-2/2016")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reportFolder(c.programDir, c.inn, c.kpp, c.year), c.expected) << c.expected.toStdString();
}

// All 225 INN and KPP pairs from the 15 hostile values must land exactly two levels below the
// root: a safe INN-KPP name, then the year. Equality with cleanPath shows that no ".", ".." or
// doubled slash survives.
TEST(ReportFolder, StaysInsideReportsWhateverTheInnAndKppHold) {
    const QString dir = QStringLiteral("/opt/valdor");
    const QString root = reportsRoot(dir);
    ASSERT_EQ(root, QStringLiteral("/opt/valdor/Отчеты"));
    const QStringList hostile = {
        QString(),
        QStringLiteral(".."),
        QStringLiteral("."),
        QStringLiteral("../.."),
        QStringLiteral("..\\.."),
        QStringLiteral("/"),
        QStringLiteral("/etc"),
        QStringLiteral("C:"),
        QStringLiteral("C:\\Windows"),
        QStringLiteral("\\\\server\\share"),
        QStringLiteral("..."),
        QStringLiteral(" . "),
        QStringLiteral("a\nb"),
        QString(50, QChar(u'Ж')),
        QStringLiteral("😀").repeated(50),
    };
    for (const QString &inn : hostile)
        for (const QString &kpp : hostile) {
            const QString folder = reportFolder(dir, inn, kpp, 2016);
            SCOPED_TRACE(folder.toStdString());
            ASSERT_TRUE(folder.startsWith(root + u'/'));
            EXPECT_EQ(QDir::cleanPath(folder), folder);
            const QStringList below = folder.mid(root.size() + 1).split(u'/');
            ASSERT_EQ(below.size(), 2);
            EXPECT_TRUE(isSafeName(below[0]));
            EXPECT_EQ(below[1], QStringLiteral("2016"));
        }
}

TEST(ReportPlace, JoinsTheFolderAndTheFileName) {
    const FileNameInput in{QStringLiteral("/opt/valdor"),
                           QStringLiteral("7701234567"),
                           QStringLiteral("770101001"),
                           2016,
                           QStringLiteral("ГорВодоканал"),
                           QStringLiteral("45286575000"),
                           kExported};
    // filePath is the folder, a slash and the file name.
    const ReportPlace place = reportPlace(in);
    EXPECT_EQ(place.filePath(), QStringLiteral("/opt/valdor/Отчеты/7701234567-770101001/2016/"
                                               "45_2тпо_ГорВодоканал_2016_год_09-12-2026_15-04-14.xml"));
    // The same second gives the same name: a second export then replaces the first.
    EXPECT_EQ(reportPlace(in).filePath(), place.filePath());
}
