/*
 * Lists the objects of negative impact for the selection's year and quarter in a read-only table
 * and lets the user add, edit or delete them, or copy those of the previous quarter. Every command
 * works through the impactobjects store on the data connection and then calls changed, which
 * rebuilds m_objects and the table through reload and reopens the selection's quarter. After each
 * reload, row i of gridObjectsNV shows m_objects[i], which is how current maps the table cursor
 * back to an object. Names and addresses are asked through askObject, which the constructor points
 * at askObjectDialog and tests may replace.
 */
#include "tables/ImpactObjectsDialog.h"

#include "Databases.h"
#include "GuardedUpdate.h"
#include "MemTable.h"
#include "Selection.h"
#include "common/ErrorBoundary.h"
#include "common/FormFields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The columns of ObjectsNV hold 255 characters.
constexpr int kTextLength = 255;

// Modal form with two text boxes built with kTextLength and filled with the name and address
// passed in. Only when the user saves are the edited texts written back into name and address and
// true returned. On cancel both are left untouched and false is returned, so the callers' loops
// reopen the form with whatever was last written back.
bool askObjectDialog(QWidget *parent, const QString &caption, QString &name, QString &address) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FormEditObjectNV"));
    dialog.setWindowTitle(caption);
    dialog.setMinimumWidth(460);
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit *nameEdit =
        formfields::addText(form, "EditNameNV", QStringLiteral("Наименование:"), kTextLength);
    QLineEdit *addressEdit =
        formfields::addText(form, "EditAddressNV", QStringLiteral("Адрес:"), kTextLength);
    formfields::put(nameEdit, name);
    formfields::put(addressEdit, address);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сохранить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The dialog and its line edits live on this stack frame, so the edits can still be read after
    // exec returns.
    if (dialog.exec() != QDialog::Accepted) return false;
    name = nameEdit->text();
    address = addressEdit->text();
    return true;
}
} // namespace

// Builds the table and the button row, wires every command, enables copying only past the first
// quarter, and loads the quarter's objects last, once all widgets exist.
ImpactObjectsDialog::ImpactObjectsDialog(Env &env, Databases &databases, Selection &selection,
                                         QWidget *parent)
    : QDialog(parent), m_env(env), m_databases(databases), m_sel(selection) {
    setObjectName(QStringLiteral("FormObjectsNV"));
    setWindowTitle(
        QStringLiteral("Объекты НВ, %1 квартал %2 года").arg(m_sel.quarter()).arg(m_sel.yearText()));
    resize(720, 420);
    // The default asker; since askObject is only called when a command runs, tests can swap it
    // after construction.
    askObject = askObjectDialog;

    auto *layout = new QVBoxLayout(this);
    gridObjectsNV = new QTableWidget(0, 2);
    gridObjectsNV->setObjectName(QStringLiteral("gridObjectsNV"));
    gridObjectsNV->setAccessibleName(QStringLiteral("Объекты негативного воздействия квартала"));
    gridObjectsNV->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Адрес")});
    gridObjectsNV->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridObjectsNV->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    gridObjectsNV->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridObjectsNV->setSelectionMode(QAbstractItemView::SingleSelection);
    // No in-place editing: changes go only through askObject and the store, so the cells keep
    // showing what reload read.
    gridObjectsNV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridObjectsNV->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(gridObjectsNV, 1);

    auto *row = new QHBoxLayout;
    // Creates a button into the member pointer passed by reference and appends it to the row in
    // call order; autoDefault is off so a focused button does not become the dialog's default.
    auto button = [row](QPushButton *&b, const char *name, const QString &text) {
        b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        row->addWidget(b);
    };
    button(addButton, "b_addObjectNV", QStringLiteral("Добавить"));
    button(editButton, "b_editObjectNV", QStringLiteral("Изменить"));
    button(deleteButton, "b_delObjectNV", QStringLiteral("Удалить"));
    button(copyButton, "b_copyObjectsNV", QStringLiteral("Скопировать из предыдущего квартала"));
    row->addStretch(1);
    button(closeButton, "b_close", QStringLiteral("Закрыть"));
    layout->addLayout(row);

    // Each command is wrapped by guardedSlot from the error-boundary header; editObject rethrows
    // the conflicts it does not handle into it. Close just accepts.
    connect(addButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { addObject(); }));
    connect(editButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { editObject(); }));
    // The click before a double-click makes that row current, so editObject works on the clicked
    // object.
    connect(gridObjectsNV, &QTableWidget::cellDoubleClicked, this,
            guardedSlot(m_env, this, [this] { editObject(); }));
    connect(deleteButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { deleteObject(); }));
    connect(copyButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { copyObjects(); }));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Quarter 1 has no previous quarter; copyObjects checks the same again in case it is called
    // directly.
    copyButton->setEnabled(m_sel.quarter() > 1);
    reload();
}

// Rereads the quarter's objects and rewrites every row. The row made current is the object whose
// key equals keyToShow, else the first row, else none. Example: keys 7, 12, 15 and keyToShow 12
// make row 1 current; keyToShow 9 makes row 0 current.
void ImpactObjectsDialog::reload(int keyToShow) {
    m_objects = impactobjects::ofQuarter(m_databases.dataConnection(), m_sel.yearId(), m_sel.quarter());
    gridObjectsNV->setRowCount(int(m_objects.size()));
    int show = m_objects.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_objects.size(); ++i) {
        gridObjectsNV->setItem(i, 0, new QTableWidgetItem(m_objects[i].name));
        gridObjectsNV->setItem(i, 1, new QTableWidgetItem(m_objects[i].address));
        if (m_objects[i].key == keyToShow) show = i;
    }
    // An empty list passes -1, which setCurrentObject ignores.
    setCurrentObject(show);
    const bool any = !m_objects.isEmpty();
    // Edit and delete need a current object, so they are off while the quarter has none.
    editButton->setEnabled(any);
    deleteButton->setEnabled(any);
}

// Indexes outside the table, including -1, are ignored and the cursor stays where it was.
void ImpactObjectsDialog::setCurrentObject(int index) {
    if (index >= 0 && index < gridObjectsNV->rowCount()) gridObjectsNV->setCurrentCell(index, 0);
}

// Null when no row is current or the row lies past m_objects. The pointer refers into m_objects
// and becomes invalid at the next reload.
const impactobjects::ObjectNV *ImpactObjectsDialog::current() const {
    const int row = gridObjectsNV->currentRow();
    return row >= 0 && row < m_objects.size() ? &m_objects[row] : nullptr;
}

// Called after each store change. A key that matches no object lets reload fall back to the first
// row.
void ImpactObjectsDialog::changed(int keyToShow) {
    reload(keyToShow);
    // The quarterly table shows the objects' names: it is read again.
    m_sel.reopenQuarter();
}

void ImpactObjectsDialog::addObject() {
    QString name, address;
    // Repeats until the name has a non-blank character or the user cancels; the blank name and the
    // address are shown again. The name is stored as typed, untrimmed.
    for (;;) {
        if (!askObject(this, QStringLiteral("Новый объект НВ"), name, address)) return;
        if (!name.trimmed().isEmpty()) break;
        m_env.message(this, QStringLiteral("Не указано наименование объекта."), QStringLiteral("Ошибка"),
                      QMessageBox::Warning);
    }
    // add's result is passed as the key to show, so the new object becomes current.
    changed(impactobjects::add(m_databases.dataConnection(), m_sel.yearId(), m_sel.quarter(), name, address));
}

void ImpactObjectsDialog::editObject() {
    const impactobjects::ObjectNV *object = current();
    if (!object) return;
    // Copied now, because changed reloads m_objects and leaves object dangling.
    const int key = object->key;
    // As stored now: the dialog starts from it, and only what the user changes is stored.
    RowEdit row = impactobjects::row();
    row.readOrThrow(m_databases.dataConnection(), key);
    QString name = row.value(QStringLiteral("NAMENV")).toString();
    QString address = row.value(QStringLiteral("ADDRESS")).toString();
    row.setShown(impactobjects::fields(name, address));
    // On a conflict or a blank name the loop reopens the form with the values as typed, since
    // askObject wrote them back.
    for (;;) {
        if (!askObject(this, QStringLiteral("Объект НВ"), name, address)) return;
        if (name.trimmed().isEmpty()) {
            m_env.message(this, QStringLiteral("Не указано наименование объекта."), QStringLiteral("Ошибка"),
                          QMessageBox::Warning);
            continue;
        }
        try {
            impactobjects::update(m_databases.dataConnection(), row, name, address);
            break;
        } catch (const ConflictError &e) {
            // Changed elsewhere meanwhile, or being changed right now: the dialog comes back with
            // what the user typed. A row deleted meanwhile ends here.
            if (!dynamic_cast<const FieldsConflict *>(&e) && e.message() != kBusyMessage()) throw;
            showFailure(m_env, this, e);
        }
    }
    // The edited object stays current after the reload.
    changed(key);
}

void ImpactObjectsDialog::deleteObject() {
    const impactobjects::ObjectNV *object = current();
    if (!object) return;
    const int key = object->key;
    const QString name = object->name;
    // Counted before asking, so the refusal can give the number of referring rows and no
    // confirmation is shown.
    const int rows = impactobjects::rowsReferring(m_databases.dataConnection(), key);
    if (rows > 0) {
        m_env.message(
            this,
            QStringLiteral("Объект «%1» нельзя удалить: к нему относятся отходы квартальной таблицы "
                           "(строк: %2). Сначала удалите эти строки.")
                .arg(name)
                .arg(rows),
            QStringLiteral("Ошибка"), QMessageBox::Warning);
        return;
    }
    // Cancel is the default button; any answer but Ok keeps the object.
    if (m_env.question(this, QStringLiteral("Удалить объект «%1»?").arg(name), QStringLiteral("Сообщение"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // A row could have been given the object in the meantime only by another program; the store
    // checks again in the same transaction as the deletion.
    if (!impactobjects::removeUnreferenced(m_databases.dataConnection(), key))
        m_env.message(this,
                      QStringLiteral("Объект «%1» нельзя удалить: к нему относятся отходы квартальной "
                                     "таблицы.")
                          .arg(name),
                      QStringLiteral("Ошибка"), QMessageBox::Warning);
    // Runs whether or not the store removed the object, so the list matches the store either way;
    // 0 makes the first row current unless some object's key is 0.
    changed(0);
}

// Copies from quarter − 1 into the current quarter, e.g. from 2 into 3. Each refusal ends with a
// message and no reload.
void ImpactObjectsDialog::copyObjects() {
    const int quarter = m_sel.quarter();
    if (quarter <= 1) {
        m_env.message(this, QStringLiteral("У первого квартала нет предыдущего квартала."),
                      QStringLiteral("Сообщение"), QMessageBox::Information);
        return;
    }
    // Read only to tell an empty source quarter apart from a copy that added nothing.
    if (impactobjects::ofQuarter(m_databases.dataConnection(), m_sel.yearId(), quarter - 1).isEmpty()) {
        m_env.message(this, QStringLiteral("В %1 квартале нет объектов НВ.").arg(quarter - 1),
                      QStringLiteral("Сообщение"), QMessageBox::Information);
        return;
    }
    const int copied =
        impactobjects::copyFromQuarter(m_databases.dataConnection(), m_sel.yearId(), quarter - 1, quarter);
    // A count of 0 is reported as every object of the previous quarter already being present.
    if (copied == 0) {
        m_env.message(
            this, QStringLiteral("Все объекты НВ %1 квартала уже есть в текущем квартале.").arg(quarter - 1),
            QStringLiteral("Сообщение"), QMessageBox::Information);
        return;
    }
    // The count goes out as a notice on the selection, then the list is reloaded with the first
    // row current.
    m_sel.postNotice(QStringLiteral("Скопировано объектов НВ: %1").arg(copied));
    changed(0);
}
