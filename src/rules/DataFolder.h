#pragma once
// Where a run keeps its data. A program installed from the package lives in a folder nobody may
// write to, so its data goes where Linux keeps each user's data; a program run from a build
// tree or from a copied folder keeps its data beside itself, as it always has. No file system
// here: these only decide.
#include <QString>

namespace datafolder {

// The folder's name below the user's data folder, and the old folder's name in the home folder.
inline constexpr const char *kFolderName = "Valdor2TP";

// True when the executable is where a package installs programs: /usr/bin or /usr/local/bin.
bool runsFromPackage(const QString &executablePath);
// $XDG_DATA_HOME/Valdor2TP; an unset, empty or relative XDG_DATA_HOME counts as ~/.local/share,
// as the XDG base directory rules say.
QString userFolder(const QString &xdgDataHome, const QString &home);
// <prefix>/share/valdor2tp for an executable in <prefix>/bin: the package's template databases.
QString templatesFolder(const QString &executablePath);
// ~/Valdor2TP, the folder scripts/run.sh fills, which a packaged program offers to move.
QString legacyFolder(const QString &home);

} // namespace datafolder
