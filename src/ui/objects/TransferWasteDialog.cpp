#include "objects/TransferWasteDialog.h"

#include "Databases.h"
#include "common/ErrorBoundary.h"

#include <QPushButton>

using objecttree::layOut;

TransferWasteDialog::TransferWasteDialog(Env &env, Databases &databases, const QString &orgName, int orgId,
                                         int yearId, QWidget *parent)
    : QDialog(parent), m_env(env), m_databases(databases) {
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
    if (QTreeWidgetItem *own =
            objecttree::find(objectTree, objecttree::kObject,
                             databases.yearRows()->value(QStringLiteral("ID_OBJECT")).toInt()))
        objectTree->setCurrentItem(own);
    connect(acceptButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { acceptChoice(); }));
    connect(objectTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const bool isObject = objecttree::dataOf(item).kind == objecttree::kObject;
        acceptButton->setEnabled(isObject);
        if (isObject) guarded(m_env, this, [this] { acceptChoice(); });
    });
}

void TransferWasteDialog::acceptChoice() {
    MemTable *table = m_databases.yearRows();
    const ItemData target = objecttree::dataOf(objectTree->currentItem());
    if (!table->isEmpty() && target.kind == objecttree::kObject) {
        table->edit();
        table->setValue(QStringLiteral("ID_OBJECT"), target.key);
        table->post();
        reloadTable();
    }
    accept();
}
