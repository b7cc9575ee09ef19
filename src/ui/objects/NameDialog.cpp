/*
 * Builds the small dialog that asks for one name. It has a labelled line edit limited to
 * kColumnLength characters above a row of accept and close buttons. Accept is enabled only while
 * the trimmed text is not empty, and name() returns the text.
 */
#include "objects/NameDialog.h"

#include "common/DialogButtons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using dialogbuttons::button;
using dialogbuttons::enableWhileNotBlank;

namespace {
// The columns hold 255 characters: a longer text is refused while typing, not when storing.
constexpr int kColumnLength = 255;
} // namespace

NameDialog::NameDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormChooseName"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    auto *label = new QLabel(QStringLiteral("Введите название"));
    nameEdit = new QLineEdit;
    nameEdit->setObjectName(QStringLiteral("sName"));
    nameEdit->setMaxLength(kColumnLength);
    nameEdit->setAccessibleName(QStringLiteral("Введите название"));
    label->setBuddy(nameEdit);
    layout->addWidget(label);
    layout->addWidget(nameEdit);
    // Default button, so Enter accepts the dialog, but only while enableWhileNotBlank keeps it
    // enabled.
    acceptButton = button("sb_apply", QStringLiteral("Выбрать"));
    acceptButton->setDefault(true);
    closeButton = button("sb_close", QStringLiteral("Закрыть"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(acceptButton);
    row->addWidget(closeButton);
    layout->addLayout(row);
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    enableWhileNotBlank(nameEdit, acceptButton);
    setMinimumWidth(420);
}

// Returns the text as typed, with any surrounding spaces kept.
QString NameDialog::name() const {
    return nameEdit->text();
}
