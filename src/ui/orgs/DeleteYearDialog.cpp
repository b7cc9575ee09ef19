/*
 * Deletes a reporting year picked from a YearList, shown beside a trash icon. Delete is enabled
 * only while the list has a valid highlighted key. That is rechecked when the view's current index
 * changes, when the years table's current row moves, and in prepare, which first highlights
 * Selection's year. Deleting asks for confirmation, removes the year with years::remove, and
 * clears the year in Selection.
 */
#include "orgs/DeleteYearDialog.h"

#include "ColumnProxy.h"
#include "Databases.h"
#include "Selection.h"
#include "YearStore.h"
#include "common/DialogButtons.h"
#include "common/ErrorBoundary.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using dialogbuttons::button;
using dialogbuttons::buttonRow;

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
    // Two sources can move the highlight, the view and the years table itself, so the button
    // follows both.
    connect(yearList.view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DeleteYearDialog::updateDeleteButton);
    connect(databases.years(), &MemTable::currentChanged, this, &DeleteYearDialog::updateDeleteButton);
    setMinimumSize(320, 300);
}

void DeleteYearDialog::prepare() {
    yearList.highlightKey(QVariant(m_sel.yearId()));
    updateDeleteButton();
}

void DeleteYearDialog::updateDeleteButton() {
    deleteButton->setEnabled(yearList.highlightedKey().isValid());
}

void DeleteYearDialog::deleteYear() {
    const QVariant key = yearList.highlightedKey();
    // Checked again because the slot can run without a highlighted year.
    if (!key.isValid()) return;
    // Cancel is the default answer. Anything but Ok returns with the dialog still open.
    if (m_env.question(this, QStringLiteral("Удалить данные выбранного года?"), QStringLiteral("Сообщение"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    years::remove(m_databases.dataConnection(), key.toInt());
    // The deleted year is dropped from Selection before an empty key is loaded in its place.
    m_sel.forgetYear();
    m_sel.loadYear(QVariant());
    // The highlighted year is gone, so Delete is turned off; prepare re-evaluates it before the
    // next showing.
    deleteButton->setEnabled(false);
    accept();
}
