// The program folder of an installed program: filled from the package's templates, the old
// folder of scripts/run.sh moved on request without losing anything, the working database never
// replaced.
#include "ProgramFolder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// Returns the marker "<missing>" instead of empty bytes when the file cannot be opened, so a file
// that is absent never compares equal to an expected empty content and the failure output shows
// why.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// Creates the parent folders first, so nested paths such as the reports tree in fillLegacy can be
// written in one call; the ASSERT_TRUE only leaves this helper, and the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Hidden and system entries are listed too, so a leftover dot file or broken link in the folder
// makes an exact comparison fail.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
} // namespace

// Each test gets a fresh temporary root holding the package templates, the new data folder and the
// old folder side by side, so the tests never share files.
class ProgramFolderTest : public ::testing::Test {
protected:
    // Marking the folder as packaged makes prepareProgramFolder do its work; the two template
    // contents set here are the values the tests later expect to find in the data folder.
    void SetUp() override {
        folder.packaged = true;
        folder.templates = root.filePath(QStringLiteral("usr/share/valdor2tp"));
        folder.path = root.filePath(QStringLiteral("home/.local/share/Valdor2TP"));
        folder.legacy = root.filePath(QStringLiteral("home/Valdor2TP"));
        writeFile(templ(QStringLiteral("2TP_DATA.FDB")), "empty register");
        writeFile(templ(QStringLiteral("2TP_SERVICE.FDB")), "reference 1");
    }
    QString templ(const QString &name) const { return QDir(folder.templates).filePath(name); }
    QString data(const QString &name) const { return QDir(folder.path).filePath(name); }
    QString legacy(const QString &name) const { return QDir(folder.legacy).filePath(name); }
    // Scripted answers are consumed one per message box that takes an answer, so a leftover answer
    // means a box the test expected was never shown; the default of no answers suits runs that
    // must show nothing.
    bool prepare(const QList<QMessageBox::StandardButton> &answers = {}) {
        t.boxes.answers = answers;
        const bool ready = prepareProgramFolder(t.env, folder);
        EXPECT_TRUE(t.boxes.answers.isEmpty()) << "a scripted answer was left";
        return ready;
    }
    // The old folder holds the user's register, an older reference file ("reference 0"), settings
    // with CRLF line ends and a deeply nested Cyrillic path, so a move is checked on nested and
    // non-ASCII names as well.
    void fillLegacy() {
        writeFile(legacy(QStringLiteral("2TP_DATA.FDB")), "the user's register");
        writeFile(legacy(QStringLiteral("2TP_SERVICE.FDB")), "reference 0");
        writeFile(legacy(QStringLiteral("settings.ini")), "[Common]\r\n");
        writeFile(legacy(QStringLiteral("Отчеты/1234567890-123456789/2025/report.xml")), "<DATA_PACKET_NI/>");
    }
    // The reference file is left out of this check, because after a move its content is checked
    // separately against the package's newer one.
    void expectLegacyContentsIn(const QString &dir) {
        EXPECT_EQ(readFile(QDir(dir).filePath(QStringLiteral("2TP_DATA.FDB"))), "the user's register");
        EXPECT_EQ(readFile(QDir(dir).filePath(QStringLiteral("settings.ini"))), "[Common]\r\n");
        EXPECT_EQ(readFile(QDir(dir).filePath(QStringLiteral("Отчеты/1234567890-123456789/2025/report.xml"))),
                  "<DATA_PACKET_NI/>");
    }

    // Declared before folder, and SetUp builds every path from it, so all files live under the
    // temporary root and are removed with it.
    QTemporaryDir root;
    // t.env is what prepareProgramFolder receives, and t.boxes records each message box shown and
    // supplies its scripted answers.
    TestEnv t{false};
    ProgramFolder folder;
};

// An executable under /usr/bin gives a packaged folder whose data path is built from HOME, with
// the templates in /usr/share and the old folder directly in the home folder.
TEST_F(ProgramFolderTest, WhereTheDataLives) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/anna"));
    const ProgramFolder installed = programFolderOf(QStringLiteral("/usr/bin/valdor2tp"), environment);
    EXPECT_TRUE(installed.packaged);
    EXPECT_EQ(installed.path, QStringLiteral("/home/anna/.local/share/Valdor2TP"));
    EXPECT_EQ(installed.templates, QStringLiteral("/usr/share/valdor2tp"));
    EXPECT_EQ(installed.legacy, QStringLiteral("/home/anna/Valdor2TP"));
    // XDG_DATA_HOME replaces only the base of the data path: /srv/anna plus Valdor2TP gives
    // /srv/anna/Valdor2TP.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/srv/anna"));
    EXPECT_EQ(programFolderOf(QStringLiteral("/usr/bin/valdor2tp"), environment).path,
              QStringLiteral("/srv/anna/Valdor2TP"));
    // A build tree or a copied folder keeps its data beside the executable; nothing to prepare.
    const ProgramFolder copied =
        programFolderOf(QStringLiteral("/home/anna/Valdor2TP/valdor2tp"), environment);
    // An executable elsewhere is not packaged and its data path is its own folder; preparing such
    // a folder succeeds without showing any box.
    EXPECT_FALSE(copied.packaged);
    EXPECT_EQ(copied.path, QStringLiteral("/home/anna/Valdor2TP"));
    EXPECT_TRUE(prepareProgramFolder(t.env, copied));
    EXPECT_TRUE(t.boxes.shown.isEmpty());
}

TEST_F(ProgramFolderTest, FilledFromTheTemplatesWithoutEverReplacingTheRegister) {
    // The first start copies both templates, and the register must end up writable.
    ASSERT_TRUE(prepare());
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_DATA.FDB"))), "empty register");
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_SERVICE.FDB"))), "reference 1");
    EXPECT_TRUE(QFileInfo(data(QStringLiteral("2TP_DATA.FDB"))).isWritable());

    // Later starts: the register is the user's.
    writeFile(data(QStringLiteral("2TP_DATA.FDB")), "the user's register");
    ASSERT_TRUE(prepare());
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_DATA.FDB"))), "the user's register");
    // With the template unchanged, no .new reference file is delivered.
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("2TP_SERVICE.FDB.new"))));

    // A newer package's reference data is delivered for the start-up to install, once.
    writeFile(templ(QStringLiteral("2TP_SERVICE.FDB")), "reference 2");
    ASSERT_TRUE(prepare());
    // A changed template is delivered as 2TP_SERVICE.FDB.new while the current reference file
    // keeps "reference 1".
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_SERVICE.FDB.new"))), "reference 2");
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_SERVICE.FDB"))), "reference 1");
    QFile::remove(data(QStringLiteral("2TP_SERVICE.FDB.new"))); // the start-up installed it
    // The data copy still reads "reference 1" and the template "reference 2", yet no second .new
    // appears: each template content is delivered only once.
    ASSERT_TRUE(prepare());
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("2TP_SERVICE.FDB.new"))));

    // A file an update delivered is not replaced by the package's.
    writeFile(data(QStringLiteral("2TP_SERVICE.FDB.new")), "from the update server");
    writeFile(templ(QStringLiteral("2TP_SERVICE.FDB")), "reference 3");
    // A .new already present, here one from the update server, is kept even though the template
    // changed again, and the register still holds the user's content.
    ASSERT_TRUE(prepare());
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_SERVICE.FDB.new"))), "from the update server");
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_DATA.FDB"))), "the user's register");
    EXPECT_TRUE(t.boxes.shown.isEmpty());
}

// A new user's first command may be a terminal one: it prepares the folder as the window would,
// but never makes a register beside an old folder that the window will offer to move.
TEST_F(ProgramFolderTest, ATerminalCommandPreparesTheFolderButLeavesTheMoveToTheWindow) {
    // While the old folder exists, the terminal path returns a non-empty message naming it and
    // creates no register, so the window can still offer the move.
    fillLegacy();
    const QString waiting = prepareProgramFolderForTerminal(folder);
    EXPECT_TRUE(waiting.contains(QDir::toNativeSeparators(folder.legacy))) << waiting.toStdString();
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("2TP_DATA.FDB"))));
    expectLegacyContentsIn(folder.legacy);

    // With the old folder gone, an empty string means ready, and the templates are copied as on a
    // first start.
    QDir(folder.legacy).removeRecursively();
    EXPECT_EQ(prepareProgramFolderForTerminal(folder), QString());
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_DATA.FDB"))), "empty register");
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_SERVICE.FDB"))), "reference 1");
    EXPECT_TRUE(t.boxes.shown.isEmpty());
}

TEST_F(ProgramFolderTest, TheOldFolderIsMovedOnlyWhenTheUserSaysSo) {
    fillLegacy();
    // Answering No shows exactly one question, naming both folders, with Yes and No buttons; the
    // old folder is left intact and the new one is filled from the templates.
    ASSERT_TRUE(prepare({QMessageBox::No}));
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QDir::toNativeSeparators(folder.legacy)));
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QDir::toNativeSeparators(folder.path)));
    EXPECT_EQ(t.boxes.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    expectLegacyContentsIn(folder.legacy);
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_DATA.FDB"))), "empty register");
    // Once the new folder has its register, the question is not asked again.
    ASSERT_TRUE(prepare());
    EXPECT_EQ(t.boxes.shown.size(), 1);
}

TEST_F(ProgramFolderTest, MovedWholeAndTheReferenceDataOfThePackageFollows) {
    fillLegacy();
    // After Yes, the user's files are in the new folder and the old one is gone; the moved
    // reference file keeps "reference 0" and the package's "reference 1" waits as .new for the
    // start-up.
    ASSERT_TRUE(prepare({QMessageBox::Yes}));
    expectLegacyContentsIn(folder.path);
    EXPECT_FALSE(QFileInfo::exists(folder.legacy));
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_SERVICE.FDB"))), "reference 0");
    EXPECT_EQ(readFile(data(QStringLiteral("2TP_SERVICE.FDB.new"))), "reference 1");
}

// Something already where the data goes (an earlier start that could not finish, say): a copy is
// made, read back and compared; what was there is kept beside it.
TEST_F(ProgramFolderTest, WhatWasAlreadyThereIsKeptAside) {
    fillLegacy();
    writeFile(data(QStringLiteral("notes.txt")), "mine");
    ASSERT_TRUE(prepare({QMessageBox::Yes}));
    expectLegacyContentsIn(folder.path);
    EXPECT_FALSE(QFileInfo::exists(folder.legacy));
    // No ".moving" working folder may remain after a successful copy.
    EXPECT_FALSE(QFileInfo::exists(folder.path + QStringLiteral(".moving")));
    const QStringList beside = QDir(QFileInfo(folder.path).path())
                                   .entryList({QStringLiteral("Valdor2TP.before-move-*")}, QDir::Dirs);
    // The earlier content is renamed to exactly one Valdor2TP.before-move-* folder beside the data
    // folder, and notes.txt is still readable in it.
    ASSERT_EQ(beside.size(), 1);
    EXPECT_EQ(
        readFile(QDir(QFileInfo(folder.path).path()).filePath(beside[0] + QStringLiteral("/notes.txt"))),
        "mine");
}

TEST_F(ProgramFolderTest, AMoveThatFailsHalfWayLosesNothing) {
    fillLegacy();
    writeFile(data(QStringLiteral("notes.txt")), "mine"); // forces the copy
    // A file that cannot be read stops the copy after others were copied.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/file"), legacy(QStringLiteral("zz-broken-link"))));
    // The answers are Yes to the move and Ok to the error box; the run then returns false.
    EXPECT_FALSE(prepare({QMessageBox::Yes, QMessageBox::Ok}));
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_EQ(t.boxes.shown[1].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(t.boxes.shown[1].text.startsWith(QStringLiteral("Не удалось перенести данные в папку ")));
    EXPECT_TRUE(t.boxes.shown[1].text.endsWith(QStringLiteral("Данные остались в папке ") +
                                               QDir::toNativeSeparators(folder.legacy) +
                                               QStringLiteral(".")));
    expectLegacyContentsIn(folder.legacy);
    // The data folder holds only what was there before, so nothing half-copied is left in it, and
    // the ".moving" folder is gone too.
    EXPECT_EQ(entries(folder.path), QStringList{QStringLiteral("notes.txt")});
    EXPECT_FALSE(QFileInfo::exists(folder.path + QStringLiteral(".moving")));
}

TEST_F(ProgramFolderTest, ARegisterOpenElsewhereIsNotMoved) {
    fillLegacy();
    // The engine of a running copy holds its database with an exclusive lock.
    const int fd = ::open(QFile::encodeName(legacy(QStringLiteral("2TP_DATA.FDB"))).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(prepare({QMessageBox::Yes, QMessageBox::Ok}));
    ::close(fd);
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[1].text.contains(QStringLiteral("открыта другой запущенной программой")));
    expectLegacyContentsIn(folder.legacy);
    // The second box gives the reason as a file opened by another running program; the old folder
    // is intact and no register was made in the new one.
    EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("2TP_DATA.FDB"))));
}

TEST_F(ProgramFolderTest, MissingTemplatesEndTheRunWithAReason) {
    // With one template missing, preparation fails with a single box asking the user to reinstall
    // the package, and no register is created.
    QFile::remove(templ(QStringLiteral("2TP_SERVICE.FDB")));
    EXPECT_FALSE(prepare({QMessageBox::Ok}));
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QStringLiteral("переустановите пакет valdor2tp")));
    EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("2TP_DATA.FDB"))));
}
