/*
 * Checks an update manifest's entries before anything is fetched. parseManifest turns the
 * Windows-1251 text into entries. relativeTarget and its helpers limit each entry's FilePath and
 * FileName to a relative path below the program folder. refusal then applies the rules about user
 * data, the running program and the download address, and refusalMessage words the outcome.
 * compareVersions orders version strings part by part. placementCommand and isDataFileOfPackage
 * call relativeTarget too, so an entry whose target cannot be formed never counts as the reference
 * database or as a package data file.
 */
#include "UpdateRules.h"

#include "Cp1251.h"
#include "IniFile.h"

#include <QStringList>
#include <QUrl>

namespace {
// An empty part, as in "6..1", is not all digits, so it is compared as text.
bool allDigits(const QString &s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Collapses QString::compare's result, which may be any size, to -1, 0 or 1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

// Leading zeros go but one digit stays, so "000" becomes "0". A longer digit string is then the
// larger number, and digit strings of equal length compare in text order exactly as their values
// do. For example, "010" against "9" becomes "10" against "9", and the lengths 2 and 1 give 1.
int compareNumbers(QString a, QString b) {
    // Compared as digit strings, so no part is too long for an integer type.
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

// Refuses any single path part that Windows could read as something other than a plain name below
// the current folder. This covers the empty part that "a//b" produces, "." and "..", names ending
// in a dot or blank or starting with a blank, control characters, reserved characters (":" rules
// out a drive such as "C:") and device names.
bool validPart(const QString &part) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    // Windows drops trailing dots and blanks, so "..." or ".. " would name the parent folder too.
    if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')) ||
        part.startsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : part) {
        if (c.unicode() < 32) return false;
        if (QStringLiteral("<>:\"/\\|?*").contains(c)) return false;
    }
    // Device names reach no file at all on Windows.
    const QString stem = part.section(QLatin1Char('.'), 0, 0).toUpper();
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    if (devices.contains(stem)) return false;
    // COM or LPT followed by exactly one digit, in any letter case.
    if ((stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
        stem.size() == 4 && stem[3].isDigit())
        return false;
    return true;
}

// An empty FilePath gives an empty list, meaning the program folder itself. One trailing separator
// is dropped, so "Docs\" and "Docs/" both give ["Docs"]. "Docs//" keeps an empty last part, so it
// is refused.
std::optional<QStringList> folderParts(const QString &filePath) {
    QString path = filePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) return QStringList{};
    // A leading separator makes the path absolute, or a network path when it is doubled.
    if (path.startsWith(QLatin1Char('/'))) return std::nullopt;
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (!validPart(part)) return std::nullopt;
    return parts;
}
} // namespace

int compareVersions(const QString &a, const QString &b) {
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMin(pa.size(), pb.size()); ++i) {
        const int c =
            allDigits(pa[i]) && allDigits(pb[i]) ? compareNumbers(pa[i], pb[i]) : sign(pa[i].compare(pb[i]));
        if (c != 0) return c;
    }
    return sign(int(pa.size() - pb.size()));
}

// Sections are taken in the order IniFile gives them, and every value is trimmed. A Command that
// is missing or not an integer becomes 0. SHA256 is lower-cased, so a digest written in capitals
// still compares with lower-case hex.
QList<ManifestEntry> parseManifest(const QByteArray &cp1251) {
    const IniFile ini = IniFile::fromText(fromCp1251(cp1251));
    QList<ManifestEntry> entries;
    for (const QString &section : ini.sections()) {
        auto v = [&](const char *key) { return ini.value(section, QLatin1String(key)).trimmed(); };
        ManifestEntry e;
        e.section = section;
        e.fileName = v("FileName");
        if (e.fileName.isEmpty()) continue;
        e.filePath = v("FilePath");
        e.version = v("Version");
        e.webPath = v("WebPath");
        e.webName = v("WebName");
        bool ok = false;
        const int command = v("Command").toInt(&ok);
        e.command = ok ? command : 0;
        e.sha256 = v("SHA256").toLower();
        entries << e;
    }
    return entries;
}

// validPart refuses "/" and "\" in FileName, so the name cannot add a folder of its own. An empty
// FilePath gives the bare file name.
std::optional<QString> relativeTarget(const QString &filePath, const QString &fileName) {
    const std::optional<QStringList> folder = folderParts(filePath);
    if (!folder || !validPart(fileName)) return std::nullopt;
    QStringList parts = *folder;
    parts << fileName;
    return parts.join(QLatin1Char('/'));
}

// Decided by the ".fdb" extension alone, after trimming and in any letter case.
bool isDatabaseFile(const QString &fileName) {
    return fileName.trimmed().endsWith(QStringLiteral(".fdb"), Qt::CaseInsensitive);
}

// An unsafe FilePath also yields an empty string here.
QString normalizedFolder(const QString &filePath) {
    const std::optional<QStringList> folder = folderParts(filePath);
    return folder ? folder->join(QLatin1Char('/')) : QString();
}

namespace {
// Letter case is ignored, as Windows ignores it in file names.
bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The whole target must equal the name, so only a file at the top of the program folder qualifies;
// "Db/2TP_SERVICE.FDB" does not.
bool isReferenceDatabase(const QString &target) {
    return sameName(target, QStringLiteral("2TP_SERVICE.FDB"));
}
} // namespace

bool isProtectedTarget(const QString &relativeTarget) {
    const QStringList parts = relativeTarget.split(QLatin1Char('/'));
    static const QStringList folders = {QStringLiteral("Отчеты"), QStringLiteral("Резервные копии")};
    static const QStringList files = {QStringLiteral("2TP_DATA.FDB"), QStringLiteral("settings.ini"),
                                      QStringLiteral("Log.txt"), QLatin1String(kVersionsFile)};
    QString first = parts.first();
    for (const QString &folder : folders)
        if (sameName(first, folder) && parts.size() > 1) return true;
    // A deeper target outside the two folders is never protected, so "Docs/settings.ini" passes.
    if (parts.size() > 1) return false;
    // A file of the same name as a protected one with ".new" or ".old" would be renamed over it.
    for (const QString &suffix : {QStringLiteral(".new"), QStringLiteral(".old")})
        if (first.endsWith(suffix, Qt::CaseInsensitive)) first.chop(suffix.size());
    // The folder names are checked here too, so a top-level file named like either folder, or like
    // its ".new"/".old" form, is refused.
    return files.contains(first, Qt::CaseInsensitive) || folders.contains(first, Qt::CaseInsensitive);
}

int placementCommand(const ManifestEntry &e) {
    const std::optional<QString> target = relativeTarget(e.filePath, e.fileName);
    return target && isReferenceDatabase(*target) ? 2 : e.command;
}

// The checks run in order and the first failure wins. A target that cannot be formed is refused
// before anything else is looked at, and the address is checked only for entries that pass the
// file rules. Command 1 needs the exact name of the program, including letter case. Any other
// command is refused for that name in any letter case.
Refusal refusal(const ManifestEntry &e, const QString &programName, bool secureManifest) {
    const std::optional<QString> target = relativeTarget(e.filePath, e.fileName);
    if (!target) return Refusal::OutsideFolder;
    if (isProtectedTarget(*target)) return Refusal::UserData;
    // The program is replaced only under its own name: a file of another name would leave
    // nothing to start once the running one is moved aside.
    if (e.command == 1 && *target != programName) return Refusal::NotTheProgram;
    if (e.command != 1 && sameName(*target, programName)) return Refusal::ReplacesTheProgram;
    // An empty WebPath skips both address checks. A bare path with no scheme gives an empty scheme
    // and is refused as NotHttp.
    if (!e.webPath.isEmpty()) {
        const QString scheme = QUrl(e.webPath).scheme().toLower();
        if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return Refusal::NotHttp;
        if (secureManifest && scheme != QLatin1String("https")) return Refusal::InsecureAddress;
    }
    return Refusal::None;
}

// Refusal::None falls through to an empty message.
QString refusalMessage(const ManifestEntry &e, Refusal why, const QString &programName) {
    const QString section = QStringLiteral("Раздел «") + e.section + QStringLiteral("» файла обновления ");
    const QString end = QStringLiteral(". Этот файл не будет загружен.");
    switch (why) {
    case Refusal::None:
        break;
    case Refusal::OutsideFolder:
        return section + QStringLiteral("указывает на файл вне папки программы (") + e.filePath + e.fileName +
               QStringLiteral(")") + end;
    case Refusal::UserData:
        return section + QStringLiteral("указывает на данные или настройки пользователя (") + e.filePath +
               e.fileName + QStringLiteral("): обновление их не заменяет") + end;
    case Refusal::NotTheProgram:
        return section + QStringLiteral("заменяет программу файлом ") + e.filePath + e.fileName +
               QStringLiteral(", а программа называется ") + programName + end;
    case Refusal::ReplacesTheProgram:
        return section + QStringLiteral("заменяет программу ") + e.fileName +
               QStringLiteral(" не как программу (Command=%1)").arg(e.command) + end;
    case Refusal::NotHttp:
        return section + QStringLiteral("указывает адрес, который не является адресом HTTP (") + e.webPath +
               QStringLiteral(")") + end;
    case Refusal::InsecureAddress:
        return section +
               QStringLiteral("получен по защищенному соединению, но указывает адрес файла без "
                              "него (") +
               e.webPath + QStringLiteral(")") + end;
    }
    return {};
}

// Command 1 entries never count. Apart from the reference database, the extension after the last
// dot decides, but only when that dot lies in the last path part. "Docs/Guide.pdf" has its dot at
// 10 and slash at 4, so "pdf" is tested. A top-level name with no dot gives -1 > -1, which is
// false.
bool isDataFileOfPackage(const ManifestEntry &e) {
    const std::optional<QString> target = relativeTarget(e.filePath, e.fileName);
    if (!target || e.command == 1) return false;
    if (isReferenceDatabase(*target)) return true;
    static const QStringList documents = {
        QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("odt"),
        QStringLiteral("rtf"), QStringLiteral("txt"), QStringLiteral("htm"),  QStringLiteral("html")};
    const qsizetype dot = target->lastIndexOf(QLatin1Char('.'));
    return dot > target->lastIndexOf(QLatin1Char('/')) &&
           documents.contains(target->mid(dot + 1), Qt::CaseInsensitive);
}
