#pragma once
// The start of a run: splash, data module, main window and long-lived dialogs, the organization
// manager, then the message loop.
#include "common/Env.h"

#include <QApplication>

// Loads Qt's Russian texts and the Russian number and date formats.
void installRussian(QApplication &app);
// The program's style: Fusion with a few rules of our own.
void applyLook(QApplication &app);
// The event log is off unless settings.ini has "[Diagnostics] EventLog=1".
bool eventLogSwitchedOn(const Env &env);
// The application's name, language and look, before any window exists.
void prepareApplication(QApplication &app);
// The whole run; returns the exit code. A failure that escapes it is shown in the standard
// error box and ends the run with 1.
int runApplication(QApplication &app, Env &env);

// After an update the program starts its new self and ends; the new run must not open the register
// while the old one still holds it (the embedded engine lets one process open it). The old run
// starts the new one with its own process id in the environment, and the new one waits, keeping
// its splash alive, until that process has ended or `limitMs` passed. An ordinary start waits for
// nothing. Starts `program` in `dir`; false when it could not be started.
bool startReplacement(const QString &program, const QString &dir);
void waitForReplacedRun(const bool &ended, int limitMs = 30000);
