/*
 * Shows the year's objects under the organization's root and preselects the node of the object
 * shown now. On accept or double click, it records the selected node's data in result before
 * closing.
 */
#include "objects/ObjectPicker.h"

#include "Databases.h"

#include <QPushButton>

using objecttree::layOut;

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
    // Object 0 means the whole organization, so the root is preselected. For any other id, the
    // object's node is looked up by kind and key.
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
        // An empty selection or a node without data (kind -1) leaves result as it was: the root,
        // with the year as key. accept runs either way.
        if (d.kind >= 0) result = d;
    }
    accept();
}
