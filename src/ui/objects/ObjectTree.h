#pragma once
// The tree of a year's objects under the organization, shared by the object picker and the
// waste transfer window.
#include <QTreeWidget>

class Databases;
class QDialog;
class QPushButton;

// Kind 0: the root (the organization); kind 5: an object with its key.
struct ItemData {
    int kind = 0;
    int key = 0;
};
Q_DECLARE_METATYPE(ItemData)

namespace objecttree {
inline constexpr int kRoot = 0;
inline constexpr int kObject = 5;

// Fills `tree` with the root (`rootName`, kind 0 and `rootKey`) and one child per object of the
// year, in key order, fully expanded.
void build(QTreeWidget *tree, Databases &databases, const QString &rootName, int rootKey, int yearId);
ItemData dataOf(const QTreeWidgetItem *item);
// The first node in display order with this kind and key, or nullptr.
QTreeWidgetItem *find(QTreeWidget *tree, int kind, int key);
// A tree as both windows show it: read-only labels, whole-row selection, right click selects.
QTreeWidget *newTree(QWidget *parent);
// Lays both windows out alike: the tree above the accept and cancel buttons; cancel rejects.
void layOut(QDialog *dialog, QTreeWidget *tree, QPushButton *apply, QPushButton *cancel);
} // namespace objecttree
