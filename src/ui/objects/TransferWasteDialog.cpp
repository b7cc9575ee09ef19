/*
 * Moves one row of a YearTable to another object of the year, using a tree built from Databases.
 * Apply is enabled only on object items. acceptChoice stores a copy of the row with its objectId
 * replaced, then calls reloadTable. A failed store shows a message and keeps the dialog open.
 */
#include "objects/TransferWasteDialog.h"

#include "Databases.h"
#include "YearTable.h"
#include "common/ErrorBoundary.h"

#include <QPushButton>

using objecttree::layOut;

TransferWasteDialog::TransferWasteDialog(Env &env, Databases &databases, YearTable &table, int row,
                                         const QString &orgName, int orgId, int yearId, QWidget *parent)
    : QDialog(parent), m_env(env), m_table(table), m_row(row) {
    setObjectName(QStringLiteral("FormTransferGarbage"));
    setWindowTitle(QStringLiteral("Перенос вещества"));
    objectTree = objecttree::newTree(this);
    acceptButton = new QPushButton(QStringLiteral("Принять"));
    cancelButton = new QPushButton(QStringLiteral("Отменить"));
    layOut(this, objectTree, acceptButton, cancelButton);
    acceptButton->setEnabled(false);
    objecttree::build(objectTree, databases, orgName, orgId, yearId);
    connect(objectTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        acceptButton->setEnabled(objecttree::dataOf(item).kind == objecttree::kObject);
    });
    // A row index outside 0..count-1 gets no preselection, and Apply stays disabled until an
    // object is picked.
    if (QTreeWidgetItem *own =
            row >= 0 && row < table.count()
                ? objecttree::find(objectTree, objecttree::kObject, table.row(row).objectId)
                : nullptr)
        objectTree->setCurrentItem(own);
    connect(acceptButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { acceptChoice(); }));
    connect(objectTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const bool isObject = objecttree::dataOf(item).kind == objecttree::kObject;
        acceptButton->setEnabled(isObject);
        if (isObject) guarded(m_env, this, [this] { acceptChoice(); });
    });
}

void TransferWasteDialog::acceptChoice() {
    const ItemData target = objecttree::dataOf(objectTree->currentItem());
    // The row index is checked again at accept time. An out-of-range row or a non-object target
    // stores nothing and just closes the dialog.
    if (m_row >= 0 && m_row < m_table.count() && target.kind == objecttree::kObject) {
        WasteRow moved = m_table.row(m_row);
        moved.objectId = target.key;
        // On failure the dialog returns without accept and without reloadTable, so the user can
        // choose again or cancel.
        const StoreResult result = m_table.store(m_row, moved);
        if (!result.isStored()) {
            showStoreFailure(m_env, this, result);
            return;
        }
        reloadTable();
    }
    accept();
}
