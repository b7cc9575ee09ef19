/*
 * Chooses the current reporting year from a YearList over the years table. The owner calls prepare
 * before each showing: it highlights Selection's highlighted year and enables Choose only when the
 * years table is open and its current _ID_YEAR is not null. Choosing loads the highlighted key
 * into Selection. The Close button first restores the highlight to Selection's year.
 */
#include "orgs/ChooseYearDialog.h"

#include "ColumnProxy.h"
#include "Databases.h"
#include "Selection.h"
#include "common/DialogButtons.h"
#include "common/ErrorBoundary.h"

#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using dialogbuttons::button;
using dialogbuttons::buttonRow;

ChooseYearDialog::ChooseYearDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent)
    : QDialog(parent), yearList(databases, this), m_env(env), m_databases(databases), m_sel(selection) {
    setObjectName(QStringLiteral("FormChooseYear"));
    setWindowTitle(QStringLiteral("Выберите год"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addWidget(yearList.view, 1);
    chooseButton = button("sB_choose", QStringLiteral("Выбрать"));
    chooseButton->setDefault(true);
    cancelButton = button("sB_cancel", QStringLiteral("Закрыть"));
    layout->addLayout(buttonRow(chooseButton, cancelButton));
    connect(chooseButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { chooseYear(); }));
    connect(cancelButton, &QPushButton::clicked, this, &ChooseYearDialog::cancelChoice);
    connect(yearList.view, &QListView::doubleClicked, this,
            guardedSlot(m_env, this, [this] { chooseYear(); }));
    setMinimumSize(260, 300);
}

void ChooseYearDialog::prepare() {
    yearList.highlightKey(m_sel.highlightedYear());
    chooseButton->setEnabled(m_databases.years()->isOpen() &&
                             !m_databases.years()->value(QStringLiteral("_ID_YEAR")).isNull());
}

void ChooseYearDialog::chooseYear() {
    const QVariant key = yearList.highlightedKey();
    // An invalid key loads nothing, yet the dialog still accepts.
    if (key.isValid()) m_sel.loadYear(key);
    accept();
}

void ChooseYearDialog::cancelChoice() {
    // Only the Close button comes here. Escape and the title-bar close go straight to
    // QDialog::reject, which this class does not override.
    yearList.highlightKey(m_sel.highlightedYear());
    reject();
}
