/*
 * Builds a modal login form that shows the server as selectable text, a user field capped at 31
 * characters and a masked password field. The connect button is enabled only while the user name
 * holds something other than spaces. ask runs the dialog modally and, only when it is accepted,
 * writes the trimmed name and the password into its in/out arguments.
 */
#include "common/TFormLogin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormLogin::TFormLogin(const QString &server, const QString &user, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormLogin"));
    setWindowTitle(QStringLiteral("Подключение к серверу"));
    auto *form = new QFormLayout;
    auto *serverLabel = new QLabel(server, this);
    serverLabel->setObjectName(QStringLiteral("LabelServer"));
    serverLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Сервер:"), serverLabel);
    EditUser = new QLineEdit(user, this);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditUser->setMaxLength(31); // Firebird 3 user names
    form->addRow(QStringLiteral("Пользователь:"), EditUser);
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Пароль:"), EditPassword);

    b_connect = new QPushButton(QStringLiteral("Подключить"), this);
    b_connect->setObjectName(QStringLiteral("b_connect"));
    b_connect->setDefault(true);
    b_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    b_cancel->setObjectName(QStringLiteral("b_cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(b_connect);
    buttons->addWidget(b_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(b_connect, &QPushButton::clicked, this, &QDialog::accept);
    connect(b_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Spaces alone do not count as a name: "  " trims to empty, so the button stays disabled.
    const auto update = [this] { b_connect->setEnabled(!EditUser->text().trimmed().isEmpty()); };
    connect(EditUser, &QLineEdit::textChanged, this, update);
    // This is called once directly because the constructor's text raises no textChanged, so with
    // an empty remembered user the button would otherwise start enabled.
    update();
    // The remembered user only needs the password.
    if (user.isEmpty())
        EditUser->setFocus();
    else
        EditPassword->setFocus();
    setMinimumWidth(360);
}

QString TFormLogin::user() const {
    // The name is trimmed to match the enabling rule, so an accepted dialog never returns a blank
    // name.
    return EditUser->text().trimmed();
}

QString TFormLogin::password() const {
    // The password is not trimmed: any spaces are part of it.
    return EditPassword->text();
}

bool TFormLogin::ask(QWidget *parent, const QString &server, QString &user, QString &password) {
    TFormLogin dialog(server, user, parent);
    // On cancel or close the caller's user and password are left unchanged.
    if (dialog.exec() != QDialog::Accepted) return false;
    user = dialog.user();
    password = dialog.password();
    return true;
}
