/*
 * Lets the user pick a base catalogue code for the current entry of the own waste list, through a
 * search box and a grid that CatalogueSearch builds over the base-code table. The search widgets
 * are exposed as public members under fixed object names. Each typed change or clear runs the
 * search again inside the error boundary. Choosing writes the code into the own list's current
 * record, and the name and class too when their boxes are ticked, then posts it. Any rejection
 * cancels that record's pending edit in done.
 */
#include "tables/BaseCodePicker.h"
#include "tables/CatalogueSearch.h"

#include "BalanceRules.h"
#include "CatalogueStore.h"
#include "ClassifierCodes.h"
#include "Databases.h"
#include "FieldColumns.h"
#include "common/DatasetView.h"
#include "common/ErrorBoundary.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

BaseCodePicker::BaseCodePicker(Env &env, Databases &databases, QWidget *parent)
    : PickerDialog(parent), m_env(env), m_databases(databases) {
    setObjectName(QStringLiteral("FormFKKOPick"));
    setWindowTitle(QStringLiteral("Выбор ФККО"));
    setWindowFlag(Qt::Tool);
    resize(720, 520);
    setMinimumSize(520, 360);

    m_search = new CatalogueSearch(databases, databases.baseCodes(), this);
    // The filters, the clear button and the grid are the search object's own widgets, given names
    // here.
    codeFilter = m_search->code;
    codeFilter->setObjectName(QStringLiteral("sEdit1"));
    nameFilter = m_search->name;
    nameFilter->setObjectName(QStringLiteral("sEdit2"));
    clearFilterButton = m_search->clear;
    clearFilterButton->setObjectName(QStringLiteral("sSpeedButton1"));
    catalogueGrid = m_search->grid;
    catalogueGrid->setObjectName(QStringLiteral("DBGridEh1"));
    addAboveGrid(m_search->box);
    setGridArea(catalogueGrid);

    copyNameCheck = new QCheckBox(QStringLiteral("Копировать наименование"));
    copyNameCheck->setObjectName(QStringLiteral("sCBCopyName"));
    // Both copy boxes start ticked; openAll leaves them as they are, so a change holds while the
    // picker object lives.
    copyNameCheck->setChecked(true);
    copyClassCheck = new QCheckBox(QStringLiteral("Копировать класс опасности"));
    copyClassCheck->setObjectName(QStringLiteral("sCBCopyClass"));
    copyClassCheck->setChecked(true);
    acceptButton = chooseButton();
    acceptButton->setObjectName(QStringLiteral("sb_apply"));
    cancelButton = closeButton();
    cancelButton->setObjectName(QStringLiteral("sb_cancel"));
    setButtonRowSpacing(14);
    addLeading(copyNameCheck);
    addLeading(copyClassCheck);

    // Tab order: the search boxes, the grid, the copy options, then the buttons.
    setTabOrder(codeFilter, nameFilter);
    setTabOrder(nameFilter, clearFilterButton);
    setTabOrder(clearFilterButton, catalogueGrid);
    setTabOrder(catalogueGrid, copyNameCheck);
    setTabOrder(copyNameCheck, copyClassCheck);
    setTabOrder(copyClassCheck, acceptButton);
    setTabOrder(acceptButton, cancelButton);

    // Each keystroke reads the catalogue again: inside the error boundary.
    connect(codeFilter, &QLineEdit::textChanged, this, guardedSlot(m_env, this, [this] { filterByCode(); }));
    connect(nameFilter, &QLineEdit::textChanged, this, guardedSlot(m_env, this, [this] { filterByName(); }));
    connect(clearFilterButton, &QToolButton::clicked, this,
            guardedSlot(m_env, this, [this] { clearFilter(); }));
    // Choose and close requests arrive from PickerDialog and are handled by the two slots below.
    connect(this, &PickerDialog::chooseRequested, this, &BaseCodePicker::acceptChoice);
    connect(this, &PickerDialog::closeRequested, this, &BaseCodePicker::cancelChoice);
    chooseOnDoubleClick(catalogueGrid);
}

void BaseCodePicker::openAll() {
    m_search->openAll();
}

// Both filters lead to the same search call; which box changed is not passed on.
void BaseCodePicker::filterByCode() {
    m_search->search();
}

void BaseCodePicker::filterByName() {
    m_search->search();
}

void BaseCodePicker::clearFilter() {
    m_search->clearSearch();
}

void BaseCodePicker::acceptChoice() {
    MemTable *own = m_databases.ownWastes();
    // Without an open own list or a current catalogue row, choosing does nothing and the picker
    // stays open.
    if (!own->isOpen() || m_search->currentRow() < 0) return;
    const QString code = m_search->currentValue(QStringLiteral("FKKO")).toString();
    const QString name = m_search->currentValue(QStringLiteral("NAME")).toString();
    // The record is put into edit before any value is set; the current own entry may be one just
    // inserted.
    own->edit();
    own->setRuleValue(QStringLiteral("FKKO"), code);
    if (copyNameCheck->isChecked()) own->setRuleValue(QStringLiteral("NAME"), name);
    if (copyClassCheck->isChecked())
        own->setRuleValue(QStringLiteral("CLASS_DANGER"), balance::classFromCode(code));
    // Posted before accept, so the entry is stored by the time the dialog returns Accepted.
    own->post();
    accept();
}

void BaseCodePicker::cancelChoice() {
    reject();
}

void BaseCodePicker::done(int result) {
    // However the picker is closed without a choice, the entry it was opened for is dropped
    // (a new one) or left as it was.
    if (result == QDialog::Rejected && m_databases.ownWastes()->isOpen()) m_databases.ownWastes()->cancel();
    // Called after the cancel, so the own list is back in a settled state when the dialog closes.
    PickerDialog::done(result);
}
