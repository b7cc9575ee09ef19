#pragma once
// The program folder of a run: the working database, the reference database, settings.ini,
// Log.txt, reports, backups and the record of versions. A program installed from the package
// keeps it in the user's data folder and fills it from the package's templates at its first
// start; run from a build tree or a copied folder, it is the executable's own folder.
#include "common/Env.h"

#include <QProcessEnvironment>

struct ProgramFolder {
    QString path;
    bool packaged = false;
    QString templates; // the package's template databases (packaged only)
    QString legacy;    // ~/Valdor2TP, which a packaged program offers to move (packaged only)
};

ProgramFolder programFolderOf(const QString &executablePath, const QProcessEnvironment &environment);

// Makes a packaged run's folder ready: offers to move the old folder there when the new one has
// no working database yet, then copies what is missing from the templates and delivers a
// reference database the package changed as "2TP_SERVICE.FDB.new" for the start-up to install.
// The user's working database is never replaced. False when the run cannot go on; a box has
// said why. A run that is not packaged has nothing to prepare.
bool prepareProgramFolder(const Env &env, const ProgramFolder &folder);

// The same for a terminal command, which has nobody to ask: the folder is filled from the
// templates as at the first start of the window, except while the old folder holds a register
// and the new one none (moving it is the user's choice, which only the window offers: a register
// made here would take that choice away). Empty when ready, otherwise the message to print.
QString prepareProgramFolderForTerminal(const ProgramFolder &folder);

// Moves the folder `from` to `to` so that a failure at any moment loses nothing: a rename where
// both are on one file system, otherwise a copy that is read back and compared before `from` is
// removed. Anything already at `to` is kept under a name of its own beside it. Empty when
// moved, otherwise why not; `from` is then as it was.
QString moveFolder(const QString &from, const QString &to);
