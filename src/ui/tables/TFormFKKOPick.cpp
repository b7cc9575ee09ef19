/*
 * A picker over the waste catalogue that writes the chosen code, and optionally the name and the
 * danger class, into the entry being edited in DataSetGarb. CatalogueSearch builds the search
 * boxes, the clear button and a two-column grid over DataSetGarbPick; typing filters the rows
 * already read, while openAll reads the whole catalogue when the table does not already hold it.
 * TFormFKKOPick takes those widgets under its own object names and places them in the PickerDialog
 * layout. Choosing edits and posts DataSetGarb, and done cancels the pending edit on every
 * rejection.
 */
#include "tables/TFormFKKOPick.h"

#include "BalanceRules.h"
#include "ClassifierCodes.h"
#include "FieldColumns.h"
#include "SqlText.h"
#include "TDM.h"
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

// Both conditions must hold: the code part with its blanks removed and the name part, each quoted
// through QuoteSqlText.
QString catalogueSearchSql(const QString &code, const QString &name) {
    // Codes are stored without blanks; a code typed or pasted as papers print it has them.
    return QStringLiteral("select * from ") + TDM::CatalogueTableName() +
           QStringLiteral(" where FKKO containing ") + QuoteSqlText(withoutBlanks(code)) +
           QStringLiteral(" and Name containing ") + QuoteSqlText(name);
}

// Clears the field's read-only flag for one write and restores its previous state, so the picker
// can fill fields the table keeps read-only.
void setValueLifted(MemTable &table, const QString &field, const QVariant &value) {
    const bool readOnly = table.fieldReadOnly(field);
    table.setFieldReadOnly(field, false);
    table.setValue(field, value);
    table.setFieldReadOnly(field, readOnly);
}

// ---- CatalogueSearch

CatalogueSearch::CatalogueSearch(TDM &dm, MemTable *table, QWidget *owner)
    : QObject(owner), m_dm(dm), m_table(table) {
    box = new QGroupBox(QStringLiteral("Поиск"));
    auto *fields = new QGridLayout(box);
    fields->setContentsMargins(10, 8, 10, 10);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(3);
    // Each caption sits above its box in row 0 and is the box's buddy; the box carries the caption
    // as its accessible name.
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
    // The clear button is square, as tall as the code box.
    clear->setFixedSize(code->sizeHint().height(), code->sizeHint().height());
    fields->addWidget(clear, 1, 2);
    // Only the name column takes extra width.
    fields->setColumnStretch(1, 1);

    grid = new QTableView;
    grid->setAccessibleName(QStringLiteral("Каталог отходов"));
    // The grid shows just the FKKO and NAME fields of the table.
    m_columns = new FieldColumns({{QStringLiteral("FKKO"), QStringLiteral("Код")},
                                  {QStringLiteral("NAME"), QStringLiteral("Наименование")}},
                                 this);
    m_columns->setSourceModel(table);
    setUpPickerGrid(grid, m_columns);
    // Wide enough for an eleven-digit code plus padding, and never under 110 pixels.
    grid->setColumnWidth(
        0, std::max(110, grid->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 24));

    followCurrentRow(grid, m_columns, table);
}

// The table is closed before its SQL changes. Without a service connection it stays closed, and
// currentRow then returns -1.
void CatalogueSearch::reopen(const QString &sql) {
    m_table->close();
    m_table->setSelectSql(sql);
    if (m_dm.serviceConnected()) m_table->open();
}

// Column 0 is matched against the code box, column 1 against the name box.
void CatalogueSearch::search() {
    // Over the catalogue read when the window opened; both boxes apply, as a search always did.
    m_search.show(*m_table, {{0, code->text()}, {1, name->text()}});
}

// Signals are blocked so clearing two boxes does not run two searches through textChanged; one
// search follows with both boxes empty.
void CatalogueSearch::clearSearch() {
    for (QLineEdit *edit : {code, name}) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    search();
}

// When the open table already selects the whole catalogue, its hidden rows are shown again instead
// of reading it anew.
void CatalogueSearch::openAll() {
    for (QLineEdit *edit : {code, name}) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    const QString all = QStringLiteral("select * from ") + TDM::CatalogueTableName();
    if (m_table->isOpen() && m_table->selectSql() == all)
        m_table->showAllRows();
    else
        reopen(all);
}

// -1 when the table is closed or empty; otherwise the grid's current row, or the table's record
// number when the grid has none.
int CatalogueSearch::currentRow() const {
    if (!m_table->isOpen() || m_table->isEmpty()) return -1;
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() : m_table->recNo();
}

// A null value when there is no current row.
QVariant CatalogueSearch::currentValue(const QString &field) const {
    const int row = currentRow();
    return row < 0 ? QVariant() : m_table->valueAt(row, field);
}

// ---- TFormFKKOPick

TFormFKKOPick::TFormFKKOPick(Env &env, TDM &dm, QWidget *parent)
    : PickerDialog(parent), m_env(env), m_dm(dm) {
    setObjectName(QStringLiteral("FormFKKOPick"));
    setWindowTitle(QStringLiteral("Выбор ФККО"));
    setWindowFlag(Qt::Tool);
    resize(720, 520);
    setMinimumSize(520, 360);

    // The search reads DataSetGarbPick, while choosing writes DataSetGarb.
    m_search = new CatalogueSearch(dm, dm.DataSetGarbPick(), this);
    sEdit1 = m_search->code;
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit2 = m_search->name;
    sEdit2->setObjectName(QStringLiteral("sEdit2"));
    sSpeedButton1 = m_search->clear;
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    DBGridEh1 = m_search->grid;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    addAboveGrid(m_search->box);
    setGridArea(DBGridEh1);

    sCBCopyName = new QCheckBox(QStringLiteral("Копировать наименование"));
    sCBCopyName->setObjectName(QStringLiteral("sCBCopyName"));
    // Name and class are both copied unless the user unchecks them.
    sCBCopyName->setChecked(true);
    sCBCopyClass = new QCheckBox(QStringLiteral("Копировать класс опасности"));
    sCBCopyClass->setObjectName(QStringLiteral("sCBCopyClass"));
    sCBCopyClass->setChecked(true);
    sb_apply = chooseButton();
    sb_apply->setObjectName(QStringLiteral("sb_apply"));
    sb_cancel = closeButton();
    sb_cancel->setObjectName(QStringLiteral("sb_cancel"));
    setButtonRowSpacing(14);
    addLeading(sCBCopyName);
    addLeading(sCBCopyClass);

    setTabOrder(sEdit1, sEdit2);
    setTabOrder(sEdit2, sSpeedButton1);
    setTabOrder(sSpeedButton1, DBGridEh1);
    setTabOrder(DBGridEh1, sCBCopyName);
    setTabOrder(sCBCopyName, sCBCopyClass);
    setTabOrder(sCBCopyClass, sb_apply);
    setTabOrder(sb_apply, sb_cancel);

    // Each keystroke reads the catalogue again: inside the error boundary.
    connect(sEdit1, &QLineEdit::textChanged, this, guardedSlot(m_env, this, [this] { sEdit1Change(); }));
    connect(sEdit2, &QLineEdit::textChanged, this, guardedSlot(m_env, this, [this] { sEdit2Change(); }));
    connect(sSpeedButton1, &QToolButton::clicked, this,
            guardedSlot(m_env, this, [this] { sSpeedButton1Click(); }));
    // PickerDialog's choose and close requests end in apply and cancel; a double-click on the grid
    // chooses too.
    connect(this, &PickerDialog::chooseRequested, this, &TFormFKKOPick::sb_applyClick);
    connect(this, &PickerDialog::closeRequested, this, &TFormFKKOPick::sb_cancelClick);
    chooseOnDoubleClick(DBGridEh1);
}

void TFormFKKOPick::openAll() {
    m_search->openAll();
}

void TFormFKKOPick::sEdit1Change() {
    m_search->search();
}

void TFormFKKOPick::sEdit2Change() {
    m_search->search();
}

void TFormFKKOPick::sSpeedButton1Click() {
    m_search->clearSearch();
}

void TFormFKKOPick::sb_applyClick() {
    MemTable *own = m_dm.DataSetGarb();
    // Does nothing while the entry's table is closed or no catalogue row is current.
    if (!own->isOpen() || m_search->currentRow() < 0) return;
    const QString code = m_search->currentValue(QStringLiteral("FKKO")).toString();
    const QString name = m_search->currentValue(QStringLiteral("NAME")).toString();
    // The code is always written; name and class only when their boxes are checked, the class
    // being derived from the code by classFromCode.
    own->edit();
    setValueLifted(*own, QStringLiteral("FKKO"), code);
    if (sCBCopyName->isChecked()) setValueLifted(*own, QStringLiteral("NAME"), name);
    if (sCBCopyClass->isChecked())
        setValueLifted(*own, QStringLiteral("CLASS_DANGER"), balance::classFromCode(code));
    // Posted before accept, so done sees Accepted and keeps the edit.
    own->post();
    accept();
}

void TFormFKKOPick::sb_cancelClick() {
    reject();
}

void TFormFKKOPick::done(int result) {
    // However the picker is closed without a choice, the entry it was opened for is dropped
    // (a new one) or left as it was.
    if (result == QDialog::Rejected && m_dm.DataSetGarb()->isOpen()) m_dm.DataSetGarb()->cancel();
    // Every close, chosen or not, ends in PickerDialog's done.
    PickerDialog::done(result);
}
