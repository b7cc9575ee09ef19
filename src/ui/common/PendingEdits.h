#pragma once
// What the user has typed but not yet confirmed: a value still in a cell's editor, a row in edit.
// Every command and the program's end store it first, so nothing typed is left out of what the
// command does (a report written right after, a table reopened) or lost with the window.
struct Env;
class Databases;
class QWidget;

// Hands the open cell editor to its table as leaving the cell would, then stores every row in
// edit of the data module's tables. A store that fails is shown through the error boundary; the
// result is false when a row is still in edit afterwards.
bool storePendingEdits(const Env &env, Databases &databases, QWidget *parent);
