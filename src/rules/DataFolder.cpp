/*
 * Pure path decisions: whether the executable sits in a packaged bin folder, and which data,
 * template and old folders follow from that and from the environment.
 */
#include "DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace datafolder {

bool runsFromPackage(const QString &executablePath) {
    // cleanPath folds "." and ".." first, so "/usr/bin/../bin/app" still counts as /usr/bin.
    const QString folder = QFileInfo(QDir::cleanPath(executablePath)).path();
    return folder == QLatin1String("/usr/bin") || folder == QLatin1String("/usr/local/bin");
}

QString userFolder(const QString &xdgDataHome, const QString &home) {
    // A relative XDG_DATA_HOME is ignored as well as an empty one.
    const QString base = !xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome)
                             ? xdgDataHome
                             : QDir(home).filePath(QStringLiteral(".local/share"));
    return QDir::cleanPath(QDir(base).filePath(QLatin1String(kFolderName)));
}

QString templatesFolder(const QString &executablePath) {
    const QString bin = QFileInfo(QDir::cleanPath(executablePath)).path();
    // "/usr/bin/app" gives "/usr/share/valdor2tp"; "/opt/x/bin/app" gives
    // "/opt/x/share/valdor2tp".
    return QDir::cleanPath(bin + QStringLiteral("/../share/valdor2tp"));
}

QString legacyFolder(const QString &home) {
    return QDir::cleanPath(QDir(home).filePath(QLatin1String(kFolderName)));
}

} // namespace datafolder
