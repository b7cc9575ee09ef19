#pragma once
// What every benchmark that runs the program's windows needs: message boxes nobody has to
// answer, a shell that opens nothing, and a program folder with fresh template databases.
#include "common/Env.h"

#include <QFile>
#include <QString>

namespace bench {

// OK to every box; Yes or No (as set) where a box asks Yes or No.
class SilentBoxes : public MessageBoxes {
public:
    bool yes = false;
    QMessageBox::StandardButton show(QWidget *, const QString &, const QString &, QMessageBox::Icon,
                                     QMessageBox::StandardButtons buttons, const QString &) override {
        if (buttons.testFlag(QMessageBox::Yes)) return yes ? QMessageBox::Yes : QMessageBox::No;
        return QMessageBox::Ok;
    }
};

class NoShell : public Shell {
public:
    Result open(const QString &, bool) override { return Result::Ok; }
};

// Copies of both databases the build made, writable, into `folder`.
inline void copyTemplateDatabases(const QString &folder) {
    for (const char *name : {"2TP_DATA.FDB", "2TP_SERVICE.FDB"}) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(name);
        QFile::copy(QStringLiteral(VALDOR_TEMPLATE_DIR "/") + QLatin1String(name), target);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace bench
