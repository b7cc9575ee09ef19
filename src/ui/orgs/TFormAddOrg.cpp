/*
 * A modal dialog that creates an organization from a typed name. Accepting stores the name through
 * orgs::add, reopens the organization table so the new row is in it, has the manager highlight the
 * returned key and posts a notice. Every way out clears the name field first, so the next exec
 * starts blank.
 */
#include "orgs/TFormAddOrg.h"

#include "OrgStore.h"
#include "Selection.h"
#include "TDM.h"
#include "common/ErrorBoundary.h"
#include "orgs/TFormChooseOrg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormAddOrg::TFormAddOrg(Env &env, TDM &dm, Selection &selection, TFormChooseOrg &manager, QWidget *parent)
    : QDialog(parent), m_env(env), m_dm(dm), m_sel(selection), m_manager(manager) {
    setObjectName(QStringLiteral("FormAddOrg"));
    setWindowTitle(QStringLiteral("Добавление новой организации"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    auto *label = new QLabel(QStringLiteral("Введите название организации:"));
    layout->addWidget(label);
    EditNameNewOrg = new QLineEdit;
    EditNameNewOrg->setObjectName(QStringLiteral("EditNameNewOrg"));
    EditNameNewOrg->setMaxLength(150);
    EditNameNewOrg->setAccessibleName(QStringLiteral("Введите название организации"));
    label->setBuddy(EditNameNewOrg);
    layout->addWidget(EditNameNewOrg);
    b_applyAddOrg = new QPushButton(QStringLiteral("Принять"));
    b_applyAddOrg->setObjectName(QStringLiteral("b_applyAddOrg"));
    b_applyAddOrg->setDefault(true);
    b_cancelAddOrg = new QPushButton(QStringLiteral("Закрыть"));
    b_cancelAddOrg->setObjectName(QStringLiteral("b_cancelAddOrg"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(b_applyAddOrg);
    buttons->addWidget(b_cancelAddOrg);
    layout->addLayout(buttons);
    // Apply runs inside guardedSlot; Cancel connects directly, as it only rejects.
    connect(b_applyAddOrg, &QPushButton::clicked, this,
            guardedSlot(m_env, this, [this] { b_applyAddOrgClick(); }));
    connect(b_cancelAddOrg, &QPushButton::clicked, this, &TFormAddOrg::b_cancelAddOrgClick);
    setMinimumWidth(420);
}

void TFormAddOrg::b_applyAddOrgClick() {
    const QString name = EditNameNewOrg->text();
    // An empty name does nothing and leaves the dialog open; a name of spaces only is not empty
    // and is stored as typed.
    if (name.isEmpty()) return;
    const QVariant key = orgs::add(m_dm.ConnectionData(), name);
    // The close and open reload the table, so the new row exists before highlight looks its key
    // up.
    m_dm.DataSetOrg()->close();
    m_dm.DataSetOrg()->open();
    // highlight ignores an invalid or null key, so the current row would then stay where it was.
    m_manager.highlight(key);
    EditNameNewOrg->clear();
    m_sel.postNotice(QStringLiteral("Организация добавлена"));
    accept();
}

void TFormAddOrg::b_cancelAddOrgClick() {
    reject();
}

// Escape and the window's close button both go through reject, so every exit without accepting
// clears the name.
void TFormAddOrg::reject() {
    EditNameNewOrg->clear();
    QDialog::reject();
}
