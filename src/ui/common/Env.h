#pragma once
// What the windows need from the world outside the program: message boxes, the program
// folder, the clock, the shell and the splash's minimum time. The program uses the real ones;
// tests put in scripted ones, so every message text and caption can be checked.
#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // `details`, when not empty, is shown behind the box's "details" button (the cause of a failure).
    virtual QMessageBox::StandardButton show(QWidget *parent, const QString &text, const QString &caption,
                                             QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                             const QString &details) = 0;
    // The same with a button other than the first as the default; boxes that do not show buttons
    // (the tests' scripted ones) need not tell the difference.
    virtual QMessageBox::StandardButton showWithDefault(QWidget *parent, const QString &text,
                                                        const QString &caption, QMessageBox::Icon icon,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton) {
        Q_UNUSED(defaultButton);
        return show(parent, text, caption, icon, buttons, {});
    }
};

class Shell {
public:
    enum class Result { Ok, NoAssociation, Failed };
    virtual ~Shell() = default;
    // Opens a document, folder or web address with the user's associated program.
    virtual Result open(const QString &target, bool maximized = false) = 0;
};

struct Env {
    MessageBoxes *boxes = nullptr;
    Shell *shell = nullptr;
    QString programDir;
    // Installed from the package: the package manager brings the program, the update only data.
    bool packaged = false;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    int splashMinMs = 3000;
    // Asks for the login to the Firebird server `server` ("host" or "host/port"); `user` comes in
    // as remembered and goes out as typed. False when the user cancels. The program shows the
    // login dialog; tests script the answers.
    std::function<bool(QWidget *parent, const QString &server, QString &user, QString &password)> login;
    // Asks for existing files to open, several at once; empty when the user cancels. The program
    // shows the file dialog; tests script the answer.
    std::function<QStringList(QWidget *parent, const QString &caption, const QString &folder,
                              const QString &filter)>
        openFiles =
            [](QWidget *, const QString &, const QString &, const QString &) { return QStringList(); };
    // Asks where to save a file; empty when the user cancels. `suggested` is the path offered.
    std::function<QString(QWidget *parent, const QString &caption, const QString &suggested,
                          const QString &filter)>
        saveFile = [](QWidget *, const QString &, const QString &, const QString &) { return QString(); };
    // The version of this build, shown in "О программе" and recorded in the working database.
    QString programVersion = QStringLiteral(VALDOR_VERSION);

    QMessageBox::StandardButton message(QWidget *parent, const QString &text, const QString &caption,
                                        QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        const QString &details = {}) const {
        return boxes->show(parent, text, caption, icon, buttons, details);
    }
    // A question that deletes or replaces something takes the safe answer as its default, so
    // Enter never deletes.
    QMessageBox::StandardButton question(QWidget *parent, const QString &text, const QString &caption,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton,
                                         QMessageBox::Icon icon = QMessageBox::Question) const {
        return boxes->showWithDefault(parent, text, caption, icon, buttons, defaultButton);
    }
    QString path(const QString &fileName) const;

    // The environment of the real program: Qt message boxes, the desktop's shell, the folder of
    // the running executable.
    static Env system();
};

// The real implementations.
class QtMessageBoxes : public MessageBoxes {
public:
    QMessageBox::StandardButton show(QWidget *parent, const QString &text, const QString &caption,
                                     QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                     const QString &details) override;
    QMessageBox::StandardButton showWithDefault(QWidget *parent, const QString &text, const QString &caption,
                                                QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) override;
};

class DesktopShell : public Shell {
public:
    Result open(const QString &target, bool maximized) override;
};
