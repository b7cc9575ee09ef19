/*
 * Runs the objects manager through TDM. A tree shows the current year's objects under the
 * organization, a read-only panel shows the selected object, and buttons add, edit and delete
 * objects. sTreeChange loads the selected object into the panel and keeps its key in m_shownObject
 * for sb_editObjectClick. Every change goes to the database at once; then the selection reopens
 * the year's objects, and the tree node and panel are updated in place.
 */
#include "objects/TFormObjects.h"

#include "GuardedUpdate.h"
#include "ObjectStore.h"
#include "Selection.h"
#include "TDM.h"
#include "common/ErrorBoundary.h"
#include "common/FormFields.h"
#include "objects/ObjectDialogs.h"
#include "objects/ObjectTree.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace formfields;

TFormObjects::TFormObjects(Env &env, TDM &dm, Selection &selection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_env(env), m_dm(dm), m_sel(selection) {
    setObjectName(QStringLiteral("FormObjects"));
    setWindowTitle(QStringLiteral("Менеджер объектов"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    auto *columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    auto *left = new QVBoxLayout;
    sTree = objecttree::newTree(this);
    left->addWidget(sTree, 1);
    auto makeButton = [](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    sb_addObj = makeButton("sb_addObj", QStringLiteral("Добавить\r\nобъект"));
    sb_addObj->setAccessibleName(QStringLiteral("Добавить объект"));
    sb_delObj = makeButton("sb_delObj", QStringLiteral("Удалить\r\nобъект"));
    sb_delObj->setAccessibleName(QStringLiteral("Удалить объект"));
    auto *treeButtons = new QHBoxLayout;
    treeButtons->addWidget(sb_addObj);
    treeButtons->addWidget(sb_delObj);
    left->addLayout(treeButtons);
    columns->addLayout(left, 1);

    auto *group = new QGroupBox(QStringLiteral("Параметры объекта"));
    auto *right = new QVBoxLayout(group);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sEditObjName = addShown(form, "sEditObjName", QStringLiteral("Название:"));
    sEditObjAddress = addShown(form, "sEditObjAddress", QStringLiteral("Адрес:"));
    sComboEditOKATO = addShown(form, "sComboEditOKATO", QStringLiteral("ОКАТО:"));
    sEditObjOKTMO = addShown(form, "sEditObjOKTMO", QStringLiteral("ОКТМО:"));
    right->addLayout(form);
    sb_editObject = makeButton("sb_editObject", QStringLiteral("Изменить"));
    sb_editObject->setEnabled(false);
    auto *editRow = new QHBoxLayout;
    editRow->addStretch();
    editRow->addWidget(sb_editObject);
    right->addLayout(editRow);
    right->addStretch();
    columns->addWidget(group, 1);

    sb_Close = makeButton("sb_Close", QStringLiteral("Закрыть"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(sb_Close);
    layout->addLayout(bottom);

    // The root carries the organization id. The current item and selection are cleared before the
    // signals are connected, so the window opens with an empty panel, and no handler runs during
    // the build.
    objecttree::build(sTree, m_dm, m_sel.orgName(), m_sel.orgId(), m_sel.yearId());
    sTree->setCurrentItem(nullptr);
    sTree->clearSelection();
    clearPanel();
    connect(sTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { guarded(m_env, this, [&] { sTreeChange(current); }); });
    connect(sb_addObj, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { sb_addObjClick(); }));
    connect(sb_delObj, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { sb_delObjClick(); }));
    connect(sb_editObject, &QPushButton::clicked, this,
            guardedSlot(m_env, this, [this] { sb_editObjectClick(); }));
    // Close accepts; each action has already stored its own change.
    connect(sb_Close, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 440);
}

// Empties the four shown fields and disables delete and edit. This is used for the root, for no
// node, and when an action leaves no node current.
void TFormObjects::clearPanel() {
    for (QLineEdit *e : {sEditObjName, sEditObjAddress, sComboEditOKATO, sEditObjOKTMO})
        e->clear();
    sb_delObj->setEnabled(false);
    sb_editObject->setEnabled(false);
}

void TFormObjects::sTreeChange(QTreeWidgetItem *current) {
    const ItemData d = objecttree::dataOf(current);
    if (d.kind != objecttree::kObject) {
        clearPanel();
        return;
    }
    m_shownObject = d.key;
    // Edit stays disabled unless the lookup below succeeds, so an object missing from the database
    // is never opened from this node.
    sb_editObject->setEnabled(false);
    const std::optional<objects::ObjectDetails> object = objects::find(m_dm.ConnectionData(), d.key);
    if (!object) return; // gone meanwhile: the panel keeps what it showed
    sb_editObject->setEnabled(true);
    sb_delObj->setEnabled(true);
    put(sEditObjName, object->name);
    put(sEditObjAddress, object->address);
    put(sComboEditOKATO, object->okato);
    put(sEditObjOKTMO, object->oktmo);
}

void TFormObjects::sb_addObjClick() {
    TFormChooseName dialog(this);
    dialog.setWindowTitle(QStringLiteral("Выбор названия объекта"));
    if (dialog.exec() == QDialog::Accepted) {
        const QString name = dialog.name();
        // A new key from the object generator. The object is stored under the current year before
        // its tree node is made.
        const int key = m_dm.newKey(TDM::Generator::Object);
        objects::add(m_dm.ConnectionData(), key, m_sel.yearId(), name);
        m_sel.openYearObjects();
        // Added as the last child of the root, which build made as the only top-level node. Making
        // it current loads the panel through sTreeChange from the stored row.
        auto *item = new QTreeWidgetItem(sTree->topLevelItem(0), {name});
        item->setData(0, Qt::UserRole, QVariant::fromValue(ItemData{objecttree::kObject, key}));
        sTree->setCurrentItem(item);
    }
    sTree->setFocus();
    // When the name dialog is cancelled and no node is current, the panel stays empty with both
    // buttons disabled.
    if (!sTree->currentItem()) clearPanel();
}

void TFormObjects::sb_editObjectClick() {
    // The object as stored now (another workstation may have changed it since it was shown): the
    // dialog starts from it, and only what the user changes in it is stored.
    RowEdit row = objects::row();
    // Reads the row for m_shownObject, the key that sTreeChange last loaded into the panel.
    row.readOrThrow(m_dm.ConnectionData(), m_shownObject);
    const objects::ObjectDetails stored = objects::details(row);
    row.setShown(objects::fields(stored));
    TFormEditObject dialog(m_env, m_dm, m_sel, this);
    // Dialog fields paired with panel fields. After accept, these pairs copy the accepted values
    // into the panel, so the database is not read again.
    const std::pair<QLineEdit *, QLineEdit *> fields[] = {{dialog.sEditObjName, sEditObjName},
                                                          {dialog.sEditObjAddress, sEditObjAddress},
                                                          {dialog.sEditObjOKATO, sComboEditOKATO},
                                                          {dialog.sEditObjOKTMO, sEditObjOKTMO}};
    for (const auto &[edit, shown] : {std::pair{dialog.sEditObjName, stored.name},
                                      {dialog.sEditObjAddress, stored.address},
                                      {dialog.sEditObjOKATO, stored.okato},
                                      {dialog.sEditObjOKTMO, stored.oktmo}})
        put(edit, shown);
    // Captures row and dialog by reference; both outlive exec, the only place store runs. The
    // saved record uses m_shownObject as its key and the dialog's four texts.
    dialog.store = [&] {
        row.save(m_dm.ConnectionData(),
                 objects::fields({m_shownObject, dialog.sEditObjName->text(), dialog.sEditObjAddress->text(),
                                  dialog.sEditObjOKATO->text(), dialog.sEditObjOKTMO->text()}));
    };
    if (dialog.exec() != QDialog::Accepted) return;
    // Only reached once store has returned: the year's objects are reopened, and then the panel,
    // the node's name and the yearly table take the new values.
    m_sel.openYearObjects();
    for (const auto &[from, to] : fields)
        put(to, from->text());
    // The modal dialog kept the tree from being used, so the current node is still the edited
    // object.
    if (QTreeWidgetItem *node = sTree->currentItem()) node->setText(0, dialog.sEditObjName->text());
    refreshYearTable();
}

void TFormObjects::sb_delObjClick() {
    QTreeWidgetItem *node = sTree->currentItem();
    const ItemData d = objecttree::dataOf(node);
    // The root or an empty current item returns without asking.
    if (d.kind != objecttree::kObject) return;
    if (m_env.question(
            this,
            QStringLiteral("У выбранного объекта негативного воздействия будут удалены все источники "
                           "загрязнения и принадлежащие им загрязняющие вещества. Продолжить "
                           "удаление?"),
            QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The database row goes first, so a throw from remove leaves the node in the tree.
    objects::remove(m_dm.ConnectionData(), m_sel.yearId(), d.key);
    delete node;
    m_sel.openYearObjects();
    // The table changes only where it showed the deleted object's rows; a main window that showed
    // the object itself goes on with the whole organization.
    if (m_sel.objectId() == d.key)
        m_sel.setObject(0);
    else if (m_sel.objectId() == 0)
        refreshYearTable();
    if (!sTree->currentItem()) clearPanel();
}

void TFormObjects::refreshYearTable() {
    // Passing the object already shown reopens the yearly table. For example, with object 7 shown,
    // setObject(7) reopens its rows; with 0, it reopens the whole organization's view.
    m_sel.setObject(m_sel.objectId());
}
