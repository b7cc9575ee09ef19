#include "objects/ObjectPicker.h"

#include "Databases.h"
#include "common/ErrorBoundary.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
void layOut(QDialog *d, QTreeWidget *tree, QPushButton *apply, QPushButton *cancel) {
    auto *layout = new QVBoxLayout(d);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(tree, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(apply);
    row->addWidget(cancel);
    layout->addLayout(row);
    apply->setObjectName(QStringLiteral("b_apply"));
    apply->setDefault(true);
    cancel->setObjectName(QStringLiteral("b_cancel"));
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    d->resize(420, 460);
}
} // namespace

ObjectPicker::ObjectPicker(Databases &databases, const QString &orgName, int yearId, int currentObjectId,
                           QWidget *parent)
    : QDialog(parent), result{objecttree::kRoot, yearId} {
    setObjectName(QStringLiteral("FormPickObject"));
    setWindowTitle(QStringLiteral("Выбор объекта"));
    objectTree = objecttree::newTree(this);
    acceptButton = new QPushButton(QStringLiteral("Принять"));
    cancelButton = new QPushButton(QStringLiteral("Отменить"));
    layOut(this, objectTree, acceptButton, cancelButton);
    objecttree::build(objectTree, databases, orgName, yearId, yearId);
    QTreeWidgetItem *current = currentObjectId == 0
                                   ? objectTree->topLevelItem(0)
                                   : objecttree::find(objectTree, objecttree::kObject, currentObjectId);
    if (current)
        objectTree->setCurrentItem(current);
    else
        objectTree->setCurrentItem(nullptr); // the shown object no longer exists
    connect(acceptButton, &QPushButton::clicked, this, &ObjectPicker::acceptChoice);
    connect(objectTree, &QTreeWidget::itemDoubleClicked, this, [this] { acceptChoice(); });
}

void ObjectPicker::acceptChoice() {
    const QList<QTreeWidgetItem *> selected = objectTree->selectedItems();
    if (!selected.isEmpty()) {
        const ItemData d = objecttree::dataOf(selected.first());
        if (d.kind >= 0) result = d;
    }
    accept();
}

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
