#include "common/ErrorBoundary.h"

#include "Db.h"

QString failureText(const std::exception &e) {
    // A change another workstation made first is no fault: its message says it all.
    if (const auto *conflict = dynamic_cast<const ConflictError *>(&e)) return conflict->message();
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return QStringLiteral("Ошибка базы данных: ") + db->message() +
               (db->statement().isEmpty() ? QString() : QStringLiteral("\n\n") + db->statement());
    return QString::fromUtf8(e.what());
}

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
