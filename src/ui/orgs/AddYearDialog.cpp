/*
 * Adds a reporting year to the current organization. The edit accepts at most four digits, and
 * Accept is enabled only while it holds text. acceptYear rejects years out of range or already
 * present, takes a new Object key, and adds the year with years::add. The new year is then loaded
 * into Selection. Accepting and cancelling both clear the edit, so the reused dialog opens empty.
 */
#include "orgs/AddYearDialog.h"

#include "Databases.h"
#include "Requisites.h"
#include "Selection.h"
#include "YearStore.h"
#include "common/DialogButtons.h"
#include "common/ErrorBoundary.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using dialogbuttons::button;
using dialogbuttons::buttonRow;

AddYearDialog::AddYearDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent)
    : QDialog(parent), m_env(env), m_databases(databases), m_sel(selection) {
    setObjectName(QStringLiteral("FormAddYear"));
    setWindowTitle(QStringLiteral("Добавление года отчетности"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    auto *label = new QLabel(QStringLiteral("Год отчетности:"));
    yearEdit = new QLineEdit;
    yearEdit->setObjectName(QStringLiteral("EditNameNewYear"));
    yearEdit->setMaxLength(4);
    // The pattern allows zero to four digits, so the field can be erased while typing; anything
    // other than a digit is refused.
    yearEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this));
    yearEdit->setAccessibleName(QStringLiteral("Год отчетности"));
    label->setBuddy(yearEdit);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(yearEdit, 1);
    layout->addLayout(row);
    copyFromOrgCheck = new QCheckBox(QStringLiteral("Заполнить поля с реквизитов организации"));
    copyFromOrgCheck->setObjectName(QStringLiteral("sCheckCopyFromOrgData"));
    // Copying the organization's requisites into the new year is on by default.
    copyFromOrgCheck->setChecked(true);
    layout->addWidget(copyFromOrgCheck);
    acceptButton = button("b_applyAddYear", QStringLiteral("Принять"));
    acceptButton->setDefault(true);
    // Disabled at first; checkTypedYear enables it once any text is typed.
    acceptButton->setEnabled(false);
    cancelButton = button("b_cancelAddYear", QStringLiteral("Закрыть"));
    layout->addLayout(buttonRow(acceptButton, cancelButton));
    connect(yearEdit, &QLineEdit::textChanged, this, &AddYearDialog::checkTypedYear);
    connect(acceptButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { acceptYear(); }));
    connect(cancelButton, &QPushButton::clicked, this, &AddYearDialog::cancelYear);
    setMinimumWidth(380);
}

void AddYearDialog::checkTypedYear() {
    acceptButton->setEnabled(!yearEdit->text().isEmpty());
}

void AddYearDialog::acceptYear() {
    const int year = parseYear(yearEdit->text());
    // The error message names the allowed range as [2005-2050].
    if (!yearInRange(year)) {
        m_env.message(this,
                      QStringLiteral("Указанный год выходит за границы допустимого диапазона [2005-2050]"),
                      QStringLiteral("Сообщение"), QMessageBox::Critical);
        return;
    }
    QSqlDatabase db = m_databases.dataConnection();
    // The duplicate check is per organization, so the same year can exist for different
    // organizations.
    if (years::exists(db, m_sel.orgId(), year)) {
        m_env.message(this, QStringLiteral("Указанный год уже есть в списках для данной организации"),
                      QStringLiteral("Сообщение"), QMessageBox::Critical);
        return;
    }
    // The key is drawn from the Object generator before the insert and handed to years::add along
    // with the copy flag.
    const int objectKey = m_databases.newKey(Databases::Generator::Object);
    // Whatever years::add returns is loaded into Selection as the current year.
    m_sel.loadYear(years::add(db, m_sel.orgId(), year, copyFromOrgCheck->isChecked(), objectKey));
    yearEdit->clear();
    accept();
}

void AddYearDialog::cancelYear() {
    reject();
}

// Also clears the edit on Escape and the title-bar close.
void AddYearDialog::reject() {
    yearEdit->clear();
    QDialog::reject();
}
