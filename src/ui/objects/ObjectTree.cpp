#include "objects/ObjectTree.h"

#include "Databases.h"
#include "ObjectStore.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace objecttree {

namespace {
class Tree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override {
        // A right click selects the node under it, as a left click does.
        if (event->button() == Qt::RightButton)
            if (QTreeWidgetItem *item = itemAt(event->position().toPoint())) setCurrentItem(item);
        QTreeWidget::mousePressEvent(event);
    }
};
} // namespace

QTreeWidget *newTree(QWidget *parent) {
    auto *tree = new Tree(parent);
    tree->setObjectName(QStringLiteral("sTree"));
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setAccessibleName(QStringLiteral("Объекты"));
    tree->setStyleSheet(QStringLiteral("QTreeWidget::item { padding: 3px 2px; }"));
    return tree;
}

void build(QTreeWidget *tree, Databases &databases, const QString &rootName, int rootKey, int yearId) {
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {rootName});
    root->setData(0, Qt::UserRole, QVariant::fromValue(ItemData{kRoot, rootKey}));
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    for (const objects::ObjectRow &object : objects::ofYear(databases.dataConnection(), yearId)) {
        auto *item = new QTreeWidgetItem(root, {object.name});
        item->setData(0, Qt::UserRole, QVariant::fromValue(ItemData{kObject, object.key}));
    }
    tree->expandAll();
}

ItemData dataOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, Qt::UserRole).value<ItemData>() : ItemData{-1, 0};
}

QTreeWidgetItem *find(QTreeWidget *tree, int kind, int key) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const ItemData d = dataOf(*it);
        if (d.kind == kind && d.key == key) return *it;
    }
    return nullptr;
}

} // namespace objecttree
