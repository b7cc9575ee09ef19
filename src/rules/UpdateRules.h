#pragma once
// The update's rules that need neither network nor database: reading the manifest, comparing
// versions and keeping every file the manifest names inside the program folder.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Versions compare as dotted numbers: part by part from the left, numerically where both parts
// are numbers (10.0 > 9.0, 6.5.0.10 > 6.5.0.9), in text order where either is not; with equal
// parts up to the shorter one's end, the shorter is smaller. Negative, zero or positive.
int compareVersions(const QString &a, const QString &b);

struct ManifestEntry {
    QString section;
    QString fileName;
    QString filePath; // as the manifest gives it, "\" or "/" separated
    QString version;
    QString webPath;
    QString webName;
    int command = 0; // missing or not an integer: 0, which leaves the file as ".new"
    QString sha256;  // lower-case hex, empty when the section gives none
};

// The sections of updates.ini (Windows-1251) in file order, values trimmed. Sections whose
// FileName is empty are left out.
QList<ManifestEntry> parseManifest(const QByteArray &cp1251);

// The file's place below the program folder, "/"-separated ("Docs/Guide.pdf"), or nothing when
// FilePath or FileName could lead elsewhere: an absolute path, a drive or device name, a "." or
// ".." part, an empty part between separators, a separator inside FileName, or a character
// Windows refuses in names.
std::optional<QString> relativeTarget(const QString &filePath, const QString &fileName);
// The "/"-separated folder of FilePath ("" for the program folder itself), when it is safe.
QString normalizedFolder(const QString &filePath);
// A database file ("2TP_SERVICE.FDB", any letter case). A program working with a Firebird server
// never replaces databases: the server's administrator keeps them.
bool isDatabaseFile(const QString &fileName);
