/*
 * Turns exceptions and failed stores into one of two message boxes: conflicts as a warning titled
 * "Сообщение", everything else as a critical "Ошибка". guarded wraps work so that a thrown
 * std::exception ends there with false.
 */
#include "common/ErrorBoundary.h"

#include "Db.h"
#include "StoreResult.h"

void showFailure(const Env &env, QWidget *parent, const std::exception &e) {
    // With no message boxes set in the Env, a failure is dropped silently.
    if (!env.boxes) return;
    if (dynamic_cast<const ConflictError *>(&e))
        env.message(parent, failureText(e), QStringLiteral("Сообщение"), QMessageBox::Warning);
    else
        env.message(parent, failureText(e), QStringLiteral("Ошибка"), QMessageBox::Critical);
}

bool guarded(const Env &env, QWidget *parent, const std::function<void()> &work) {
    // Only std::exception and its subclasses are caught; anything else thrown passes through.
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        showFailure(env, parent, e);
    }
    return false;
}

void showStoreFailure(const Env &env, QWidget *parent, const StoreResult &result) {
    if (result.isStored()) return;
    // Either the conflict flag or the ChangedElsewhere outcome makes it a conflict.
    if (result.conflict || result.outcome == StoreResult::Outcome::ChangedElsewhere)
        showFailure(env, parent, ConflictError(result.reason));
    else
        showFailure(env, parent, DbError(result.reason, result.statement));
}
