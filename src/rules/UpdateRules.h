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
// The record of installed versions kept in the program folder when the databases are on a server.
inline constexpr const char *kVersionsFile = "versions.ini";

// Why an entry of the manifest is left alone: nothing of it is fetched, put in place or recorded.
enum class Refusal {
    None,
    OutsideFolder,      // FilePath or FileName lead out of the program folder
    UserData,           // the working database, settings, the event log, reports, backups, the version record
    NotTheProgram,      // command 1 for a file that is not the running executable
    ReplacesTheProgram, // another command for the running executable: only command 1 may replace it
    NotHttp,            // WebPath is no http or https address (a local file, for one)
    InsecureAddress,    // WebPath is plain http while the manifest came over https
};
// `programName`: the running executable's file name; `secureManifest`: the manifest came over https.
Refusal refusal(const ManifestEntry &e, const QString &programName, bool secureManifest);
// The message that names the section and why it is not fetched.
QString refusalMessage(const ManifestEntry &e, Refusal why, const QString &programName);

// True for a place (as relativeTarget gives it) that holds the user's data or configuration, or
// is the ".new"/".old" name of one: 2TP_DATA.FDB, settings.ini, Log.txt, versions.ini, the report
// folder "Отчеты" and the backup folder "Резервные копии" with anything under them. Letter case is
// ignored, as Windows ignores it.
bool isProtectedTarget(const QString &relativeTarget);

// How the file is put in place. The reference database only ever arrives as
// "2TP_SERVICE.FDB.new", which the start-up checks before installing it, so it is handled as
// command 2 whatever the manifest says.
int placementCommand(const ManifestEntry &e);

// A database file ("2TP_SERVICE.FDB", any letter case). A program working with a Firebird server
// never replaces databases: the server's administrator keeps them.
bool isDatabaseFile(const QString &fileName);

// What a program installed from a package takes from the update server: the reference database
// and documents such as the manual. The program itself, and anything else that belongs to it,
// comes with the package through the package manager.
bool isDataFileOfPackage(const ManifestEntry &e);
