#include "PickerDialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int PartSpacing = 10;
}

PickerDialog::PickerDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 10, 12, 12);
    m_column->setSpacing(PartSpacing);

    // "Выбрать" stands first and "Закрыть" last on every desktop, as in all of the program's
    // dialogs; GNOME and macOS would swap them. The box reads its order when its direction is set,
    // and sees its own style sheet only once polished.
    m_buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_buttons->setStyleSheet(QStringLiteral("QDialogButtonBox { button-layout: 0; }"));
    m_buttons->ensurePolished();
    m_buttons->setOrientation(Qt::Horizontal);
    // The buttons keep their own width; the row's stretch takes what is left.
    m_buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_choose = m_buttons->addButton(QStringLiteral("Выбрать"), QDialogButtonBox::AcceptRole);
    m_close = m_buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    for (QPushButton *b : {m_choose, m_close})
        b->setMinimumSize(96, 28);
    m_choose->setDefault(true);
    // The box would stand in the tab order for its first button, at the place it was made (before
    // everything else); the buttons take their own places instead.
    m_buttons->setFocusProxy(nullptr);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PickerDialog::chooseRequested);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PickerDialog::closeRequested);

    m_row = new QHBoxLayout;
    m_stretch = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_row->addItem(m_stretch);
    m_row->addWidget(m_buttons);
    m_column->addLayout(m_row);
    setButtonRowSpacing(PartSpacing);
}

void PickerDialog::addAboveGrid(QWidget *widget) {
    m_column->insertWidget(m_gridArea ? m_column->indexOf(m_gridArea) : m_column->indexOf(m_row), widget);
}

void PickerDialog::setGridArea(QWidget *area) {
    m_gridArea = area;
    m_column->insertWidget(m_column->indexOf(m_row), area, 1);
}

void PickerDialog::chooseOnDoubleClick(QAbstractItemView *view) {
    connect(view, &QAbstractItemView::doubleClicked, this, &PickerDialog::chooseRequested);
}

void PickerDialog::addLeading(QWidget *widget) {
    m_row->insertWidget(m_row->indexOf(m_stretch), widget);
}

void PickerDialog::addBeforeButtons(QWidget *widget, int gap) {
    m_row->insertWidget(m_row->indexOf(m_buttons), widget);
    if (gap > 0) m_row->insertSpacing(m_row->indexOf(m_buttons), gap);
}

void PickerDialog::setButtonRowSpacing(int spacing) {
    m_row->setSpacing(spacing);
    m_buttons->layout()->setSpacing(spacing);
}
