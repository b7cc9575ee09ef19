/*
 * Holds the helpers shared by the windows that show a year's objects. newTree makes the tree
 * widget, and build fills it from the object store. dataOf and find read the kind and key kept in
 * each node's user role, and layOut places the tree and the buttons. Callers build before looking
 * nodes up, since build clears the tree first.
 */
#include "objects/ObjectTree.h"

#include "Databases.h"
#include "ObjectStore.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace objecttree {

namespace {
class Tree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Only the right button is handled here, and a right click on empty space changes nothing
    // before the base handler runs.
    void mousePressEvent(QMouseEvent *event) override {
        // A right click selects the node under it, as a left click does.
        if (event->button() == Qt::RightButton)
            if (QTreeWidgetItem *item = itemAt(event->position().toPoint())) setCurrentItem(item);
        // The base handler still runs for every button, so ordinary selection and click behavior
        // are kept.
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
    // The root keeps the caller's key: the picker passes the year, and the manager passes the
    // organization id.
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
    // A null item yields kind -1, which matches neither kRoot nor kObject, so callers can test the
    // kind without checking for null.
    return item ? item->data(0, Qt::UserRole).value<ItemData>() : ItemData{-1, 0};
}

QTreeWidgetItem *find(QTreeWidget *tree, int kind, int key) {
    // Walks every node, root first, and returns at the first match, so a duplicated kind and key
    // finds only the earlier node.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const ItemData d = dataOf(*it);
        if (d.kind == kind && d.key == key) return *it;
    }
    return nullptr;
}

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
    // Only cancel is wired here; each window connects its own accept behavior.
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    d->resize(420, 460);
}

} // namespace objecttree
