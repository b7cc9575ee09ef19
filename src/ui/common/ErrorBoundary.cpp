#include "common/ErrorBoundary.h"

#include "Db.h"

void showFailure(const Env &env, QWidget *parent, const std::exception &e) {
    if (!env.boxes) return;
    if (dynamic_cast<const ConflictError *>(&e))
        env.message(parent, failureText(e), QStringLiteral("Сообщение"), QMessageBox::Warning);
    else
        env.message(parent, failureText(e), QStringLiteral("Ошибка"), QMessageBox::Critical);
}

bool guarded(const Env &env, QWidget *parent, const std::function<void()> &work) {
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        showFailure(env, parent, e);
    }
    return false;
}
