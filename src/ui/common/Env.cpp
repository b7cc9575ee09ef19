/*
 * Builds the real environment: one program-wide message box implementation and shell, the
 * executable's folder, the login dialog and Qt's file dialogs. It also implements the message
 * boxes, which return the pressed standard button, and a desktop shell that reports a local file
 * with no associated program separately from a plain failure.
 */
#include "common/Env.h"

#include "common/LoginDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

// QDir::filePath returns an absolute fileName unchanged, so only relative names end up under the
// program folder.
QString Env::path(const QString &fileName) const {
    return QDir(programDir).filePath(fileName);
}

Env Env::system() {
    // These are function-local statics: every Env returned holds pointers to the same two objects,
    // and those pointers stay valid for the program's whole life even though the Env itself is
    // returned by value.
    static QtMessageBoxes boxes;
    static DesktopShell shell;
    Env env;
    env.boxes = &boxes;
    env.shell = &shell;
    env.programDir = QCoreApplication::applicationDirPath();
    env.login = &LoginDialog::ask;
    env.openFiles = [](QWidget *parent, const QString &caption, const QString &folder,
                       const QString &filter) {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    };
    env.saveFile = [](QWidget *parent, const QString &caption, const QString &suggested,
                      const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    };
    return env;
}

// exec returns the clicked button's value as an int, which is cast back to the standard button.
QMessageBox::StandardButton QtMessageBoxes::show(QWidget *parent, const QString &text, const QString &caption,
                                                 QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                 const QString &details) {
    QMessageBox box(icon, caption, text, buttons, parent);
    if (!details.isEmpty()) box.setDetailedText(details);
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox::StandardButton QtMessageBoxes::showWithDefault(QWidget *parent, const QString &text,
                                                            const QString &caption, QMessageBox::Icon icon,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

Shell::Result DesktopShell::open(const QString &target, bool) {
    const bool isWeb =
        target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://"));
    const QUrl url = isWeb ? QUrl(target) : QUrl::fromLocalFile(target);
    // Folders and web addresses skip the query. For a file, a query that does not finish within
    // 3000 ms, or that prints nothing, counts as no associated program, and then nothing is
    // opened.
    if (!isWeb && QFileInfo(target).isFile()) {
        // The desktop has no "no association" error code; ask it which program opens the type.
        const QString mime = QMimeDatabase().mimeTypeForFile(target).name();
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
        if (!query.waitForFinished(3000) || query.readAllStandardOutput().trimmed().isEmpty())
            return Result::NoAssociation;
    }
    return QDesktopServices::openUrl(url) ? Result::Ok : Result::Failed;
}
