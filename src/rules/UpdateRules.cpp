#include "UpdateRules.h"

#include "Cp1251.h"
#include "IniFile.h"

#include <QStringList>

namespace {
bool allDigits(const QString &s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

int compareNumbers(QString a, QString b) {
    // Compared as digit strings, so no part is too long for an integer type.
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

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
    if ((stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
        stem.size() == 4 && stem[3].isDigit())
        return false;
    return true;
}

std::optional<QStringList> folderParts(const QString &filePath) {
    QString path = filePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) return QStringList{};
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

std::optional<QString> relativeTarget(const QString &filePath, const QString &fileName) {
    const std::optional<QStringList> folder = folderParts(filePath);
    if (!folder || !validPart(fileName)) return std::nullopt;
    QStringList parts = *folder;
    parts << fileName;
    return parts.join(QLatin1Char('/'));
}

bool isDatabaseFile(const QString &fileName) {
    return fileName.trimmed().endsWith(QStringLiteral(".fdb"), Qt::CaseInsensitive);
}

QString normalizedFolder(const QString &filePath) {
    const std::optional<QStringList> folder = folderParts(filePath);
    return folder ? folder->join(QLatin1Char('/')) : QString();
}
