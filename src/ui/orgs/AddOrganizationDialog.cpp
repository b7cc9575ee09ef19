/*
 * Asks for a new organization's name and adds it with orgs::add on the data connection. It then
 * reopens the organizations table and highlights the returned key in the managing
 * OrganizationsDialog. Every way of leaving the dialog clears the name, so the same instance can
 * be shown again empty.
 */
#include "orgs/AddOrganizationDialog.h"

#include "Databases.h"
#include "OrgStore.h"
#include "Selection.h"
#include "common/ErrorBoundary.h"
#include "orgs/OrganizationsDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddOrganizationDialog::AddOrganizationDialog(Env &env, Databases &databases, Selection &selection,
                                             OrganizationsDialog &manager, QWidget *parent)
    : QDialog(parent), m_env(env), m_databases(databases), m_sel(selection), m_manager(manager) {
    setObjectName(QStringLiteral("FormAddOrg"));
    setWindowTitle(QStringLiteral("Добавление новой организации"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    auto *label = new QLabel(QStringLiteral("Введите название организации:"));
    layout->addWidget(label);
    nameEdit = new QLineEdit;
    nameEdit->setObjectName(QStringLiteral("EditNameNewOrg"));
    // Names longer than 150 characters cannot be typed.
    nameEdit->setMaxLength(150);
    nameEdit->setAccessibleName(QStringLiteral("Введите название организации"));
    label->setBuddy(nameEdit);
    layout->addWidget(nameEdit);
    acceptButton = new QPushButton(QStringLiteral("Принять"));
    acceptButton->setObjectName(QStringLiteral("b_applyAddOrg"));
    acceptButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Закрыть"));
    cancelButton->setObjectName(QStringLiteral("b_cancelAddOrg"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(acceptButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(acceptButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { acceptName(); }));
    connect(cancelButton, &QPushButton::clicked, this, &AddOrganizationDialog::cancelName);
    setMinimumWidth(420);
}

void AddOrganizationDialog::acceptName() {
    const QString name = nameEdit->text();
    // An empty name leaves the dialog open with no message. A name of only spaces is not empty and
    // passes.
    if (name.isEmpty()) return;
    const QVariant key = orgs::add(m_databases.dataConnection(), name);
    // Closing and reopening reloads the table, so the new row exists before highlight looks for
    // its key. This must come before highlight.
    m_databases.organizations()->close();
    m_databases.organizations()->open();
    m_manager.highlight(key);
    nameEdit->clear();
    // The notice is posted before accept closes the dialog.
    m_sel.postNotice(QStringLiteral("Организация добавлена"));
    accept();
}

void AddOrganizationDialog::cancelName() {
    reject();
}

// Overridden so Escape and the title-bar close also clear the name, not only the Close button.
void AddOrganizationDialog::reject() {
    nameEdit->clear();
    QDialog::reject();
}
