#pragma once
// The login to a Firebird server, asked before the databases on it are opened. The password is
// handed to the connection and kept nowhere else.
#include <QDialog>

class QLineEdit;
class QPushButton;

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QString &server, const QString &user, QWidget *parent = nullptr);
    QString user() const;
    QString password() const;

    QLineEdit *userEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QPushButton *connectButton = nullptr;
    QPushButton *cancelButton = nullptr;

    // Shows the dialog; true with the user's entries when "Подключить" was pressed.
    static bool ask(QWidget *parent, const QString &server, QString &user, QString &password);
};
