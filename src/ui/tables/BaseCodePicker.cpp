#include "tables/BaseCodePicker.h"

#include "BalanceRules.h"
#include "CatalogueStore.h"
#include "ClassifierCodes.h"
#include "Databases.h"
#include "FieldColumns.h"
#include "common/DatasetView.h"
#include "common/ErrorBoundary.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

// ---- CatalogueSearch

CatalogueSearch::CatalogueSearch(Databases &databases, MemTable *table, QWidget *owner)
    : QObject(owner), m_databases(databases), m_table(table) {
    box = new QGroupBox(QStringLiteral("Поиск"));
    auto *fields = new QGridLayout(box);
    fields->setContentsMargins(10, 8, 10, 10);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(3);
    auto addBox = [&](QLineEdit *&edit, const QString &caption, int column) {
        auto *label = new QLabel(caption);
        edit = new QLineEdit;
        edit->setAccessibleName(caption);
        label->setBuddy(edit);
        fields->addWidget(label, 0, column);
        fields->addWidget(edit, 1, column);
    };
    addBox(code, QStringLiteral("Код"), 0);
    addBox(name, QStringLiteral("Наименование"), 1);
    // Room for an eleven-digit code with blanks typed in.
    code->setFixedWidth(code->fontMetrics().horizontalAdvance(QStringLiteral("0 00 000 00 00 0")) + 24);
    clear = new QToolButton;
    clear->setToolTip(QStringLiteral("Очистить поиск"));
    clear->setAccessibleName(QStringLiteral("Очистить поиск"));
    clear->setIcon(owner->style()->standardIcon(QStyle::SP_LineEditClearButton));
    clear->setAutoRaise(false);
    clear->setFixedSize(code->sizeHint().height(), code->sizeHint().height());
    fields->addWidget(clear, 1, 2);
    fields->setColumnStretch(1, 1);

    grid = new QTableView;
    grid->setAccessibleName(QStringLiteral("Каталог отходов"));
    m_columns = new FieldColumns({{QStringLiteral("FKKO"), QStringLiteral("Код")},
                                  {QStringLiteral("NAME"), QStringLiteral("Наименование")}},
                                 this);
    m_columns->setSourceModel(table);
    setUpPickerGrid(grid, m_columns);
    grid->setColumnWidth(
        0, std::max(110, grid->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 24));

    followCurrentRow(grid, m_columns, table);
}

void CatalogueSearch::search() {
    // Over the catalogue read when the window opened; both boxes apply, as a search always did.
    m_search.show(*m_table, {{0, code->text()}, {1, name->text()}});
}

void CatalogueSearch::clearSearch() {
    for (QLineEdit *edit : {code, name}) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    search();
}

void CatalogueSearch::openAll() {
    for (QLineEdit *edit : {code, name}) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    if (catalogue::allOpen(*m_table)) {
        m_table->showAllRows();
        return;
    }
    m_table->close();
    catalogue::selectAll(*m_table);
    if (m_databases.serviceConnected()) m_table->open();
}

int CatalogueSearch::currentRow() const {
    if (!m_table->isOpen() || m_table->isEmpty()) return -1;
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() : m_table->recNo();
}

QVariant CatalogueSearch::currentValue(const QString &field) const {
    const int row = currentRow();
    return row < 0 ? QVariant() : m_table->valueAt(row, field);
}

// ---- BaseCodePicker

BaseCodePicker::BaseCodePicker(Env &env, Databases &databases, QWidget *parent)
    : PickerDialog(parent), m_env(env), m_databases(databases) {
    setObjectName(QStringLiteral("FormFKKOPick"));
    setWindowTitle(QStringLiteral("Выбор ФККО"));
    setWindowFlag(Qt::Tool);
    resize(720, 520);
    setMinimumSize(520, 360);

    m_search = new CatalogueSearch(databases, databases.baseCodes(), this);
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
    connect(this, &PickerDialog::chooseRequested, this, &BaseCodePicker::acceptChoice);
    connect(this, &PickerDialog::closeRequested, this, &BaseCodePicker::cancelChoice);
    chooseOnDoubleClick(catalogueGrid);
}

void BaseCodePicker::openAll() {
    m_search->openAll();
}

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
    if (!own->isOpen() || m_search->currentRow() < 0) return;
    const QString code = m_search->currentValue(QStringLiteral("FKKO")).toString();
    const QString name = m_search->currentValue(QStringLiteral("NAME")).toString();
    own->edit();
    own->setRuleValue(QStringLiteral("FKKO"), code);
    if (copyNameCheck->isChecked()) own->setRuleValue(QStringLiteral("NAME"), name);
    if (copyClassCheck->isChecked())
        own->setRuleValue(QStringLiteral("CLASS_DANGER"), balance::classFromCode(code));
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
    PickerDialog::done(result);
}
