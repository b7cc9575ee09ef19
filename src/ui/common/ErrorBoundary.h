#pragma once
// The one place where a failed command or store ends: a database error, or any other exception,
// becomes the standard error box and the command stops there; what it did before stays done.
// Nothing is thrown through Qt's signals and event handlers.
#include "common/Env.h"

#include <exception>
#include <functional>

class QWidget;
struct StoreResult;

void showFailure(const Env &env, QWidget *parent, const std::exception &e);
// A store of a waste table that did not happen, told in the same box as a failure: a row changed
// or being changed by another workstation as a conflict, anything else as an error. Nothing for a
// row that was stored.
void showStoreFailure(const Env &env, QWidget *parent, const StoreResult &result);
// Runs the work; false (after the error box over `parent`) when it failed.
bool guarded(const Env &env, QWidget *parent, const std::function<void()> &work);

// A slot for connect() that runs `work` inside the boundary, for signals of buttons, lists and
// grids whose handlers reach the database.
template <class Work> auto guardedSlot(const Env &env, QWidget *parent, Work work) {
    return [&env, parent, work] { guarded(env, parent, work); };
}
