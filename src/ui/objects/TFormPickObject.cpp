/*
 * Two dialogs built on the organization's object tree from objecttree::build, sharing one layout
 * helper. TFormPickObject chooses what the yearly table shows and leaves the choice in `result`.
 * TFormTransferGarbage writes the chosen object's key into ID_OBJECT of the current row of TDM's
 * MemTableEh2TP, then calls reloadTable. Each acts on an Apply click or a double-click, and both
 * close with accept.
 */
#include "objects/TFormPickObject.h"

#include "TDM.h"
#include "common/ErrorBoundary.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by both dialogs: the tree takes all spare height above a right-aligned button row. Apply
// is the default button, so Enter triggers it. Only Cancel is wired here; each constructor
// connects Apply itself.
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

// `result` starts as the root with the year as key. That value stays when Apply runs with no
// usable selection, so the caller then gets the whole-organization view.
TFormPickObject::TFormPickObject(TDM &dm, const QString &orgName, int yearId, int currentObjectId,
                                 QWidget *parent)
    : QDialog(parent), result{objecttree::kRoot, yearId} {
    setObjectName(QStringLiteral("FormPickObject"));
    setWindowTitle(QStringLiteral("Выбор объекта"));
    sTree = objecttree::newTree(this);
    b_apply = new QPushButton(QStringLiteral("Принять"));
    b_cancel = new QPushButton(QStringLiteral("Отменить"));
    layOut(this, sTree, b_apply, b_cancel);
    objecttree::build(sTree, dm, orgName, yearId, yearId);
    // A currentObjectId of 0 selects the first top-level item, the whole-organization entry. Any
    // other id is looked up among object items and gives null when no such object is in the tree.
    QTreeWidgetItem *current = currentObjectId == 0
                                   ? sTree->topLevelItem(0)
                                   : objecttree::find(sTree, objecttree::kObject, currentObjectId);
    if (current)
        sTree->setCurrentItem(current);
    else
        sTree->setCurrentItem(nullptr); // the shown object no longer exists
    connect(b_apply, &QPushButton::clicked, this, &TFormPickObject::b_applyClick);
    connect(sTree, &QTreeWidget::itemDoubleClicked, this, [this] { b_applyClick(); });
}

// Only the first selected item counts, and only when its kind is not negative. Otherwise `result`
// keeps its previous value. The dialog accepts in every case.
void TFormPickObject::b_applyClick() {
    const QList<QTreeWidgetItem *> selected = sTree->selectedItems();
    if (!selected.isEmpty()) {
        const ItemData d = objecttree::dataOf(selected.first());
        if (d.kind >= 0) result = d;
    }
    accept();
}

TFormTransferGarbage::TFormTransferGarbage(Env &env, TDM &dm, const QString &orgName, int orgId, int yearId,
                                           QWidget *parent)
    : QDialog(parent), m_env(env), m_dm(dm) {
    setObjectName(QStringLiteral("FormTransferGarbage"));
    setWindowTitle(QStringLiteral("Перенос вещества"));
    sTree = objecttree::newTree(this);
    b_apply = new QPushButton(QStringLiteral("Принять"));
    b_cancel = new QPushButton(QStringLiteral("Отменить"));
    layOut(this, sTree, b_apply, b_cancel);
    // Apply stays disabled unless the current item is an object, so the root or any other node can
    // never become the target.
    b_apply->setEnabled(false);
    objecttree::build(sTree, dm, orgName, orgId, yearId);
    connect(sTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        b_apply->setEnabled(objecttree::dataOf(item).kind == objecttree::kObject);
    });
    // Preselects the object the current row already belongs to, read from its ID_OBJECT. The
    // currentItemChanged handler is connected before this, so the preselection also enables Apply.
    // When no such object is found, nothing is current and Apply stays off.
    if (QTreeWidgetItem *own = objecttree::find(
            sTree, objecttree::kObject, dm.MemTableEh2TP()->value(QStringLiteral("ID_OBJECT")).toInt()))
        sTree->setCurrentItem(own);
    connect(b_apply, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { b_applyClick(); }));
    // A double-click updates the button for the clicked item and applies the move only when that
    // item is an object.
    connect(sTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const bool isObject = objecttree::dataOf(item).kind == objecttree::kObject;
        b_apply->setEnabled(isObject);
        if (isObject) guarded(m_env, this, [this] { b_applyClick(); });
    });
}

// The current row is edited in place and posted, and reloadTable runs only after the post. With an
// empty table or a non-object target nothing is written, but the dialog still accepts.
void TFormTransferGarbage::b_applyClick() {
    MemTable *table = m_dm.MemTableEh2TP();
    const ItemData target = objecttree::dataOf(sTree->currentItem());
    if (!table->isEmpty() && target.kind == objecttree::kObject) {
        table->edit();
        table->setValue(QStringLiteral("ID_OBJECT"), target.key);
        table->post();
        reloadTable();
    }
    accept();
}
