/*
 * Three dialogs for the selected organization's reporting years, plus YearList, which Delete and
 * Choose share. The Add dialog takes a typed year, checks its range and that it is not a
 * duplicate, inserts it with a new object key and makes it the selection. YearList shows the YEAR
 * column of the years table through a ColumnProxy and maps between view rows and _ID_YEAR keys.
 * Delete and Choose expect prepare() before they are shown, which moves the highlight to the year
 * given by Selection.
 */
#include "orgs/YearDialogs.h"

#include "ColumnProxy.h"
#include "Databases.h"
#include "Requisites.h"
#include "Selection.h"
#include "YearStore.h"
#include "common/ErrorBoundary.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// A push button with an object name, so it can be found by name.
QPushButton *button(const char *name, const QString &caption) {
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The leading stretch pushes both buttons to the right edge.
QHBoxLayout *buttonRow(QPushButton *a, QPushButton *b) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    row->addWidget(b);
    return row;
}
} // namespace

// ---- Add -----------------------------------------------------------------------------------------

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
    // Allows 0 to 4 digits, so partial years and an empty field are accepted while typing; the
    // range is checked only on accept.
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
    copyFromOrgCheck->setChecked(true);
    layout->addWidget(copyFromOrgCheck);
    acceptButton = button("b_applyAddYear", QStringLiteral("Принять"));
    acceptButton->setDefault(true);
    // Stays disabled until checkTypedYear sees some text.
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
    // An out-of-range year shows the message and keeps the dialog open with the text kept.
    if (!yearInRange(year)) {
        m_env.message(this,
                      QStringLiteral("Указанный год выходит за границы допустимого диапазона [2005-2050]"),
                      QStringLiteral("Сообщение"), QMessageBox::Critical);
        return;
    }
    QSqlDatabase db = m_databases.dataConnection();
    // A year counts as a duplicate only within the selected organization.
    if (years::exists(db, m_sel.orgId(), year)) {
        m_env.message(this, QStringLiteral("Указанный год уже есть в списках для данной организации"),
                      QStringLiteral("Сообщение"), QMessageBox::Critical);
        return;
    }
    // The key is drawn only after both checks pass, so rejected input uses no key.
    const int objectKey = m_databases.newKey(Databases::Generator::Object);
    // The new year becomes the selection. The checkbox decides whether years::add fills it from
    // the organization's data.
    m_sel.loadYear(years::add(db, m_sel.orgId(), year, copyFromOrgCheck->isChecked(), objectKey));
    // Cleared so the next opening of the same dialog starts empty; reject() does the same on
    // cancel.
    yearEdit->clear();
    accept();
}

void AddYearDialog::cancelYear() {
    reject();
}

// QDialog sends Escape and the window's close button to reject(), so those paths clear the field
// too.
void AddYearDialog::reject() {
    yearEdit->clear();
    QDialog::reject();
}

// ---- Year list -------------------------------------------------------------------------------------

YearList::YearList(Databases &databases, QObject *owner) : m_databases(databases) {
    view = new QListView;
    view->setObjectName(QStringLiteral("DBLookupListYears"));
    view->setAccessibleName(QStringLiteral("Год отчетности"));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setStyleSheet(QStringLiteral("QListView::item { padding: 3px 6px; }"));
    // The proxy belongs to the owner. The view has no parent until a dialog puts it in a layout.
    proxy = new ColumnProxy(QStringLiteral("YEAR"), owner);
    proxy->setSourceModel(databases.years());
    view->setModel(proxy);
}

QVariant YearList::highlightedKey() const {
    // A row below zero means no current index, and the key is then an invalid QVariant.
    const int row = proxy->sourceRow(view->currentIndex());
    return row >= 0 ? m_databases.years()->valueAt(row, QStringLiteral("_ID_YEAR")) : QVariant();
}

void YearList::highlightKey(const QVariant &key) {
    const MemTable *years = m_databases.years();
    // Scans rows for the key. An invalid key, a closed table or no match clears both the current
    // index and the selection.
    for (int row = 0; years->isOpen() && row < years->recordCount(); ++row) {
        if (key.isValid() && years->valueAt(row, QStringLiteral("_ID_YEAR")) == key) {
            view->setCurrentIndex(proxy->indexOfRow(row));
            return;
        }
    }
    view->setCurrentIndex({});
    view->clearSelection();
}

// ---- Delete ------------------------------------------------------------------------------------------

DeleteYearDialog::DeleteYearDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent)
    : QDialog(parent), yearList(databases, this), m_env(env), m_databases(databases), m_sel(selection) {
    setObjectName(QStringLiteral("FormDeleteYear"));
    setWindowTitle(QStringLiteral("Удаление года отчетности"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    auto *top = new QHBoxLayout;
    auto *picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
    top->addWidget(yearList.view, 1);
    layout->addLayout(top);
    deleteButton = button("sB_delete", QStringLiteral("Удалить"));
    deleteButton->setDefault(true);
    cancelButton = button("sB_cancel", QStringLiteral("Закрыть"));
    layout->addLayout(buttonRow(deleteButton, cancelButton));
    connect(deleteButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { deleteYear(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The button follows both the view's current item and the table's current row.
    connect(yearList.view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DeleteYearDialog::updateDeleteButton);
    connect(databases.years(), &MemTable::currentChanged, this, &DeleteYearDialog::updateDeleteButton);
    setMinimumSize(320, 300);
}

void DeleteYearDialog::prepare() {
    // Highlights the currently selected year and sets the button to match. Call it before the
    // dialog is shown.
    yearList.highlightKey(QVariant(m_sel.yearId()));
    updateDeleteButton();
}

void DeleteYearDialog::updateDeleteButton() {
    deleteButton->setEnabled(yearList.highlightedKey().isValid());
}

void DeleteYearDialog::deleteYear() {
    const QVariant key = yearList.highlightedKey();
    // The button is disabled with no highlight; the check also covers a call made another way.
    if (!key.isValid()) return;
    if (m_env.question(this, QStringLiteral("Удалить данные выбранного года?"), QStringLiteral("Сообщение"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // After the row is removed, the selection is cleared whether or not the deleted year was the
    // selected one.
    years::remove(m_databases.dataConnection(), key.toInt());
    m_sel.forgetYear();
    m_sel.loadYear(QVariant());
    deleteButton->setEnabled(false);
    accept();
}

// ---- Choose -------------------------------------------------------------------------------------------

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
    // Enabled from the table's current _ID_YEAR, not from the view's highlight.
    chooseButton->setEnabled(m_databases.years()->isOpen() &&
                             !m_databases.years()->value(QStringLiteral("_ID_YEAR")).isNull());
}

void ChooseYearDialog::chooseYear() {
    const QVariant key = yearList.highlightedKey();
    // With nothing highlighted, the dialog still closes as accepted and the selection is left
    // unchanged.
    if (key.isValid()) m_sel.loadYear(key);
    accept();
}

void ChooseYearDialog::cancelChoice() {
    // Puts the highlight back on the selection's year before closing, undoing any browsing in the
    // list.
    yearList.highlightKey(m_sel.highlightedYear());
    reject();
}
