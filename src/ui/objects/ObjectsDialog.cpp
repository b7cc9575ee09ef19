/*
 * Runs the objects manager: a tree of the current year's objects under the organization, a
 * read-only panel with the selected object's fields, and buttons to add, edit and delete.
 * Selecting a node loads the object through the data connection into the panel and remembers its
 * key in m_shownObject, which editObject reads. Each change is written to the database at once.
 * Then the selection's year objects are reopened, and the tree node and panel are updated in place
 * instead of being rebuilt.
 */
#include "objects/ObjectsDialog.h"

#include "Databases.h"
#include "GuardedUpdate.h"
#include "ObjectStore.h"
#include "Selection.h"
#include "common/ErrorBoundary.h"
#include "common/FormFields.h"
#include "objects/EditObjectDialog.h"
#include "objects/NameDialog.h"
#include "objects/ObjectTree.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace formfields;

ObjectsDialog::ObjectsDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_env(env), m_databases(databases), m_sel(selection) {
    setObjectName(QStringLiteral("FormObjects"));
    setWindowTitle(QStringLiteral("Менеджер объектов"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    auto *columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    auto *left = new QVBoxLayout;
    objectTree = objecttree::newTree(this);
    left->addWidget(objectTree, 1);
    auto makeButton = [](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    addObjectButton = makeButton("sb_addObj", QStringLiteral("Добавить\r\nобъект"));
    addObjectButton->setAccessibleName(QStringLiteral("Добавить объект"));
    deleteObjectButton = makeButton("sb_delObj", QStringLiteral("Удалить\r\nобъект"));
    deleteObjectButton->setAccessibleName(QStringLiteral("Удалить объект"));
    auto *treeButtons = new QHBoxLayout;
    treeButtons->addWidget(addObjectButton);
    treeButtons->addWidget(deleteObjectButton);
    left->addLayout(treeButtons);
    columns->addLayout(left, 1);

    auto *group = new QGroupBox(QStringLiteral("Параметры объекта"));
    auto *right = new QVBoxLayout(group);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameEdit = addShown(form, "sEditObjName", QStringLiteral("Название:"));
    addressEdit = addShown(form, "sEditObjAddress", QStringLiteral("Адрес:"));
    okatoEdit = addShown(form, "sComboEditOKATO", QStringLiteral("ОКАТО:"));
    oktmoEdit = addShown(form, "sEditObjOKTMO", QStringLiteral("ОКТМО:"));
    right->addLayout(form);
    editObjectButton = makeButton("sb_editObject", QStringLiteral("Изменить"));
    editObjectButton->setEnabled(false);
    auto *editRow = new QHBoxLayout;
    editRow->addStretch();
    editRow->addWidget(editObjectButton);
    right->addLayout(editRow);
    right->addStretch();
    columns->addWidget(group, 1);

    closeButton = makeButton("sb_Close", QStringLiteral("Закрыть"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);
    layout->addLayout(bottom);

    // The root key here is the organization id. The current item and selection are cleared before
    // the signals are connected, so the dialog opens with an empty panel and disabled buttons, and
    // no handler runs while the tree is built.
    objecttree::build(objectTree, m_databases, m_sel.orgName(), m_sel.orgId(), m_sel.yearId());
    objectTree->setCurrentItem(nullptr);
    objectTree->clearSelection();
    clearPanel();
    connect(objectTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { guarded(m_env, this, [&] { showCurrentObject(current); }); });
    connect(addObjectButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { addObject(); }));
    connect(deleteObjectButton, &QPushButton::clicked, this,
            guardedSlot(m_env, this, [this] { deleteObject(); }));
    connect(editObjectButton, &QPushButton::clicked, this,
            guardedSlot(m_env, this, [this] { editObject(); }));
    // Close simply accepts, since each action has already stored its change.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 440);
}

// Empties the four shown fields and disables delete and edit. This is the state for the root, for
// no node, and after an action leaves no node current.
void ObjectsDialog::clearPanel() {
    for (QLineEdit *e : {nameEdit, addressEdit, okatoEdit, oktmoEdit})
        e->clear();
    deleteObjectButton->setEnabled(false);
    editObjectButton->setEnabled(false);
}

void ObjectsDialog::showCurrentObject(QTreeWidgetItem *current) {
    const ItemData d = objecttree::dataOf(current);
    if (d.kind != objecttree::kObject) {
        clearPanel();
        return;
    }
    m_shownObject = d.key;
    // Edit stays disabled until the lookup succeeds, so an object that cannot be found cannot be
    // opened for editing from this node.
    editObjectButton->setEnabled(false);
    const std::optional<objects::ObjectDetails> object = objects::find(m_databases.dataConnection(), d.key);
    if (!object) return; // gone meanwhile: the panel keeps what it showed
    editObjectButton->setEnabled(true);
    deleteObjectButton->setEnabled(true);
    put(nameEdit, object->name);
    put(addressEdit, object->address);
    put(okatoEdit, object->okato);
    put(oktmoEdit, object->oktmo);
}

void ObjectsDialog::addObject() {
    NameDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Выбор названия объекта"));
    if (dialog.exec() == QDialog::Accepted) {
        const QString name = dialog.name();
        // A fresh key from the object generator. The object is stored under the current year
        // before any node for it exists.
        const int key = m_databases.newKey(Databases::Generator::Object);
        objects::add(m_databases.dataConnection(), key, m_sel.yearId(), name);
        m_sel.openYearObjects();
        // Appended as the last child of the root, the first top-level node made by build. Making
        // it current fills the panel through showCurrentObject, which reads the object back from
        // the database.
        auto *item = new QTreeWidgetItem(objectTree->topLevelItem(0), {name});
        item->setData(0, Qt::UserRole, QVariant::fromValue(ItemData{objecttree::kObject, key}));
        objectTree->setCurrentItem(item);
    }
    objectTree->setFocus();
    // Cancelling with no node current leaves the panel empty and both buttons disabled.
    if (!objectTree->currentItem()) clearPanel();
}

void ObjectsDialog::editObject() {
    // The object as stored now (another workstation may have changed it since it was shown): the
    // dialog starts from it, and only what the user changes in it is stored.
    RowEdit row = objects::row();
    // Reads the row for m_shownObject, the key last loaded into the panel by showCurrentObject.
    row.readOrThrow(m_databases.dataConnection(), m_shownObject);
    const objects::ObjectDetails stored = objects::details(row);
    row.setShown(objects::fields(stored));
    EditObjectDialog dialog(m_env, m_databases, m_sel, this);
    // Pairs each dialog field with its panel field. After accept, the pairs copy the accepted
    // values into the panel without reading the database again.
    const std::pair<QLineEdit *, QLineEdit *> fields[] = {{dialog.nameEdit, nameEdit},
                                                          {dialog.addressEdit, addressEdit},
                                                          {dialog.okatoEdit, okatoEdit},
                                                          {dialog.oktmoEdit, oktmoEdit}};
    for (const auto &[edit, shown] : {std::pair{dialog.nameEdit, stored.name},
                                      {dialog.addressEdit, stored.address},
                                      {dialog.okatoEdit, stored.okato},
                                      {dialog.oktmoEdit, stored.oktmo}})
        put(edit, shown);
    // Captures row and dialog by reference. Both live until this method returns, and store runs
    // only inside exec. The record keeps m_shownObject as its key, with the four texts as typed.
    dialog.store = [&] {
        row.save(m_databases.dataConnection(),
                 objects::fields({m_shownObject, dialog.nameEdit->text(), dialog.addressEdit->text(),
                                  dialog.okatoEdit->text(), dialog.oktmoEdit->text()}));
    };
    if (dialog.exec() != QDialog::Accepted) return;
    // Reached only after store has returned. The year's objects are reopened, then the panel, the
    // node's name and the yearly table follow the new values.
    m_sel.openYearObjects();
    for (const auto &[from, to] : fields)
        put(to, from->text());
    // The current node is still the edited object, since the modal dialog kept the tree from being
    // used while it was open.
    if (QTreeWidgetItem *node = objectTree->currentItem()) node->setText(0, dialog.nameEdit->text());
    refreshYearTable();
}

void ObjectsDialog::deleteObject() {
    QTreeWidgetItem *node = objectTree->currentItem();
    const ItemData d = objecttree::dataOf(node);
    // Only object nodes are deleted; the root or no current item returns here.
    if (d.kind != objecttree::kObject) return;
    if (m_env.question(
            this,
            QStringLiteral("У выбранного объекта негативного воздействия будут удалены все источники "
                           "загрязнения и принадлежащие им загрязняющие вещества. Продолжить "
                           "удаление?"),
            QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The object is removed from the database before its node, so a throw from remove leaves the
    // tree as it was.
    objects::remove(m_databases.dataConnection(), m_sel.yearId(), d.key);
    delete node;
    m_sel.openYearObjects();
    // The table changes only where it showed the deleted object's rows; a main window that showed
    // the object itself goes on with the whole organization.
    if (m_sel.objectId() == d.key)
        m_sel.setObject(0);
    else if (m_sel.objectId() == 0)
        refreshYearTable();
    if (!objectTree->currentItem()) clearPanel();
}

void ObjectsDialog::refreshYearTable() {
    // Setting the object to the one already shown opens the yearly table again. For example, with
    // object 7 shown, setObject(7) reopens its rows; with 0, it reopens the organization view.
    m_sel.setObject(m_sel.objectId());
}
