/*
 * Checks where the program looks for its data. It covers whether the executable counts as
 * installed by the package, which user folder it uses, and where templates sit relative to the
 * executable's prefix.
 */
#include "DataFolder.h"

#include <gtest/gtest.h>

// Only /usr/bin and /usr/local/bin count, after '..' in the path is resolved; other folders under
// /usr, /opt or a home directory do not.
TEST(DataFolder, OnlyThePackagesPlacesCountAsInstalled) {
    struct Case {
        const char *executable;
        bool packaged;
    } cases[] = {
        {"/usr/bin/valdor2tp", true},
        {"/usr/local/bin/valdor2tp", true},
        {"/usr/bin/../bin/valdor2tp", true},
        {"/home/anna/Valdor2TP/valdor2tp", false},          // the folder run.sh fills
        {"/home/anna/src/build/src/app/valdor2tp", false},  // a build tree
        {"/usr/src/valdor/build/src/app/valdor2tp", false}, // a build tree below /usr
        {"/usr/lib/valdor2tp", false},
        {"/opt/bin/valdor2tp", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(datafolder::runsFromPackage(QString::fromUtf8(c.executable)), c.packaged) << c.executable;
}

// An absolute XDG_DATA_HOME is used with the program's folder appended, and a trailing slash gives
// no doubled separator. Empty or relative values fall back to .local/share under home.
TEST(DataFolder, UserFolderFollowsXdgDataHome) {
    const QString home = QStringLiteral("/home/anna");
    struct Case {
        const char *xdgDataHome, *folder;
    } cases[] = {
        {"", "/home/anna/.local/share/Valdor2TP"},
        {"/data/anna", "/data/anna/Valdor2TP"},
        {"/data/anna/", "/data/anna/Valdor2TP"},
        {"relative/share", "/home/anna/.local/share/Valdor2TP"}, // not absolute: ignored
    };
    for (const Case &c : cases)
        EXPECT_EQ(datafolder::userFolder(QString::fromUtf8(c.xdgDataHome), home), QString::fromUtf8(c.folder))
            << c.xdgDataHome;
    EXPECT_EQ(datafolder::legacyFolder(home), QStringLiteral("/home/anna/Valdor2TP"));
}

// Templates sit in the share folder of the same prefix as the bin folder that holds the
// executable.
TEST(DataFolder, TemplatesBesideThePrefixOfTheExecutable) {
    EXPECT_EQ(datafolder::templatesFolder(QStringLiteral("/usr/bin/valdor2tp")),
              QStringLiteral("/usr/share/valdor2tp"));
    EXPECT_EQ(datafolder::templatesFolder(QStringLiteral("/usr/local/bin/valdor2tp")),
              QStringLiteral("/usr/local/share/valdor2tp"));
}
