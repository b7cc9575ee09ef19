/*
 * Builds a modal login form that shows the server as selectable text, a user field capped at 31
 * characters and a masked password field. The connect button stays disabled while the user name is
 * blank. ask builds the dialog on the stack and runs it modally. Only on acceptance does it copy
 * the trimmed user name and the password back into its in/out arguments.
 */
#include "common/LoginDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(const QString &server, const QString &user, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormLogin"));
    setWindowTitle(QStringLiteral("Подключение к серверу"));
    auto *form = new QFormLayout;
    auto *serverLabel = new QLabel(server, this);
    serverLabel->setObjectName(QStringLiteral("LabelServer"));
    serverLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Сервер:"), serverLabel);
    userEdit = new QLineEdit(user, this);
    userEdit->setObjectName(QStringLiteral("EditUser"));
    userEdit->setMaxLength(31); // Firebird 3 user names
    form->addRow(QStringLiteral("Пользователь:"), userEdit);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("EditPassword"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Пароль:"), passwordEdit);

    connectButton = new QPushButton(QStringLiteral("Подключить"), this);
    connectButton->setObjectName(QStringLiteral("b_connect"));
    connectButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("b_cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(connectButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(connectButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Spaces alone do not count as a name: "  " trims to empty, so the button stays disabled.
    const auto update = [this] { connectButton->setEnabled(!userEdit->text().trimmed().isEmpty()); };
    connect(userEdit, &QLineEdit::textChanged, this, update);
    // This is run once by hand because the text given to the constructor raises no textChanged, so
    // with an empty remembered user the button would otherwise stay enabled.
    update();
    // The remembered user only needs the password.
    if (user.isEmpty())
        userEdit->setFocus();
    else
        passwordEdit->setFocus();
    setMinimumWidth(360);
}

QString LoginDialog::user() const {
    // The name is trimmed the same way the button's enabling rule trims it, so an accepted dialog
    // never yields a blank name.
    return userEdit->text().trimmed();
}

QString LoginDialog::password() const {
    // The password is not trimmed: leading and trailing spaces are part of it.
    return passwordEdit->text();
}

bool LoginDialog::ask(QWidget *parent, const QString &server, QString &user, QString &password) {
    LoginDialog dialog(server, user, parent);
    // On cancel or close the caller's user and password keep whatever they held before the call.
    if (dialog.exec() != QDialog::Accepted) return false;
    user = dialog.user();
    password = dialog.password();
    return true;
}
