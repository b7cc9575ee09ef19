/*
 * Catalogue window that adds a chosen waste to a yearly or a quarterly waste table, with a second
 * page for the organization's own wastes that the catalogue lacks. The two public constructors
 * hand on to the common one and then set which table receives choices; m_mode, m_row and the
 * selection decide whether putChoice adds a row or replaces one. The own page edits the ownWastes
 * MemTable directly, through a FieldColumns view and a delegate whose code cell opens the shared
 * BaseCodePicker. done refuses to close while any own entry lacks a base code, so every way out
 * first stores the pending entry and checks the list.
 */
#include "tables/CatalogueDialog.h"

#include "BalanceRules.h"
#include "Databases.h"
#include "FieldColumns.h"
#include "QuarterTable.h"
#include "YearStore.h"
#include "YearTable.h"
#include "common/DatasetView.h"
#include "common/Env.h"
#include "common/ErrorBoundary.h"
#include "tables/BaseCodePicker.h"
#include "tables/CatalogueSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Tab indexes, in the order the pages are added in the constructor.
constexpr int kCataloguePage = 0;
constexpr int kOwnPage = 1;
// Column order of m_ownColumns, used by the delegate and by the column widths.
enum OwnColumn { OwnCode, OwnName, OwnClass };

// Edit or insert state means the current own entry has changes that are not posted yet.
bool editing(const MemTable *t) {
    return t->state() == MemTable::State::Edit || t->state() == MemTable::State::Insert;
}

// The own list's cells: the base code shaded as not typed in, with a "…" button that opens the
// base-code picker; the hazard class chosen from 0..5.
class OwnListDelegate : public QStyledItemDelegate {
public:
    OwnListDelegate(std::function<void()> onButton, QObject *parent)
        : QStyledItemDelegate(parent), m_onButton(std::move(onButton)) {}

    // The button sits at the cell's right edge, at most 22 px wide or half the cell, inset 2 px
    // top and bottom: a 100×24 cell at x 0 gets x 76, width 22, height 20.
    static QRect buttonRect(const QRect &cell) {
        const int width = std::min(22, cell.width() / 2);
        return QRect(cell.right() - width - 1, cell.top() + 2, width, cell.height() - 4);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        if (index.column() != OwnCode) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // Yellow background only on unselected cells, so the selection colour still shows.
        if (!(item.state & QStyle::State_Selected)) item.backgroundBrush = QColor(255, 255, 128);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.palette = option.palette;
        button.fontMetrics = option.fontMetrics;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        // The button is only drawn here; clicks on it are caught in editorEvent.
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override {
        if (index.column() == OwnCode && event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Only a left-button release inside the drawn button opens the picker and is consumed;
            // other clicks in the cell go to the base delegate as usual.
            if (mouse->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(mouse->position().toPoint())) {
                m_onButton();
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        if (index.column() != OwnClass) return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        combo->setAccessibleName(QStringLiteral("Класс опасности"));
        // The item index equals the class, which setEditorData and setModelData rely on.
        for (int c = 0; c <= 5; ++c)
            combo->addItem(QString::number(c));
        // A class picked from the list is taken at once, as a typed value is on Enter.
        connect(combo, &QComboBox::activated, this,
                [this, combo] { emit const_cast<OwnListDelegate *>(this)->commitData(combo); });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(std::clamp(index.data(Qt::EditRole).toInt(), 0, 5));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        const QVariant old = index.data(Qt::EditRole);
        // Written only when the class differs or was null, so picking the shown class again writes
        // nothing.
        if (old.isNull() || old.toInt() != combo->currentIndex())
            model->setData(index, combo->currentIndex());
    }

private:
    std::function<void()> m_onButton;
};
} // namespace

CatalogueDialog::CatalogueDialog(Env &env, Databases &databases, YearSelection selection, QWidget *parent)
    : PickerDialog(parent,
                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_env(env), m_databases(databases), m_selection(selection) {
    setObjectName(QStringLiteral("FormFKKO"));
    setWindowTitle(QStringLiteral("Федеральный Классификационный Каталог Отходов"));
    setFixedSize(860, 600);
    // By default the picker runs modally; the member can be replaced to run it another way.
    runBasePicker = [](BaseCodePicker &picker) { return picker.exec(); };

    pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("sPageControl1"));
    // The tab widget fills the picker's grid area, so both pages sit above the shared bottom bar.
    setGridArea(pages);

    // The catalogue.
    auto *cataloguePage = new QWidget;
    cataloguePage->setObjectName(QStringLiteral("sTabSheet1"));
    auto *catalogueLayout = new QVBoxLayout(cataloguePage);
    catalogueLayout->setContentsMargins(8, 8, 8, 8);
    catalogueLayout->setSpacing(8);
    m_search = new CatalogueSearch(databases, databases.catalogue(), this);
    codeFilter = m_search->code;
    codeFilter->setObjectName(QStringLiteral("sEdit1"));
    nameFilter = m_search->name;
    nameFilter->setObjectName(QStringLiteral("sEdit2"));
    clearFilterButton = m_search->clear;
    clearFilterButton->setObjectName(QStringLiteral("sSpeedButton1"));
    catalogueGrid = m_search->grid;
    catalogueGrid->setObjectName(QStringLiteral("DBGridEh1"));
    catalogueLayout->addWidget(m_search->box);
    catalogueLayout->addWidget(catalogueGrid, 1);
    pages->addTab(cataloguePage, QStringLiteral("ФККО"));

    // The organization's own wastes.
    auto *ownPage = new QWidget;
    ownPage->setObjectName(QStringLiteral("sTabSheet2"));
    auto *ownLayout = new QVBoxLayout(ownPage);
    ownLayout->setContentsMargins(8, 8, 8, 8);
    ownListGrid = new QTableView;
    ownListGrid->setObjectName(QStringLiteral("DBGridEh2"));
    ownListGrid->setAccessibleName(QStringLiteral("Отходы, не вошедшие в ФККО"));
    m_ownColumns =
        new FieldColumns({{QStringLiteral("FKKO"), QStringLiteral("Базовый код ФККО")},
                          {QStringLiteral("NAME"), QStringLiteral("Наименование"), false, true},
                          {QStringLiteral("CLASS_DANGER"), QStringLiteral("Класс опасности"), false, true}},
                         this);
    // The own grid's columns read the ownWastes table directly, so cell edits go straight into it.
    m_ownColumns->setSourceModel(databases.ownWastes());
    // An entry the grid stores because the user moved to another one may be refused: the list
    // says so, and the box tells the user.
    connect(databases.ownWastes(), &MemTable::storeFailed, this, [&env](const StoreResult &result) {
        showStoreFailure(env, QApplication::activeWindow(), result);
    });
    setUpPickerGrid(ownListGrid, m_ownColumns);
    // Cells are selected one by one and editing starts on a key or a double click, so entries are
    // edited in place.
    ownListGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    ownListGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    ownListGrid->setTabKeyNavigation(true);
    auto *delegate = new OwnListDelegate([this] { openBasePicker(); }, ownListGrid);
    ownListGrid->setItemDelegate(delegate);
    // Enter in a cell editor stores the entry, not only the cell.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                guarded(m_env, this, [&] {
                    // Only SubmitModelCache, the hint Enter gives, posts the entry; closing the
                    // editor with Tab or Escape leaves it pending.
                    if (hint == QAbstractItemDelegate::SubmitModelCache && editing(m_databases.ownWastes()))
                        m_databases.ownWastes()->post();
                });
            });
    ownListGrid->setColumnWidth(
        OwnCode, ownListGrid->fontMetrics().horizontalAdvance(QStringLiteral("Базовый код ФККО")) + 34);
    ownListGrid->horizontalHeader()->setStretchLastSection(false);
    ownListGrid->horizontalHeader()->setSectionResizeMode(OwnName, QHeaderView::Stretch);
    ownListGrid->setColumnWidth(
        OwnClass, ownListGrid->fontMetrics().horizontalAdvance(QStringLiteral("Класс опасности")) + 24);
    // Key presses in the own grid go through eventFilter before the grid sees them.
    ownListGrid->installEventFilter(this);
    ownLayout->addWidget(ownListGrid);
    pages->addTab(ownPage, QStringLiteral("Отходы, не вошедшие в ФККО"));

    MemTable *own = databases.ownWastes();
    followCurrentRow(ownListGrid, m_ownColumns, own);

    // The bottom bar.
    auto toolButton = [](QToolButton *&button, const char *name, const QString &tip,
                         QStyle::StandardPixmap icon, QWidget *owner) {
        button = new QToolButton;
        button->setObjectName(QLatin1String(name));
        button->setText(tip);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setIcon(owner->style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setMinimumHeight(28);
    };
    toolButton(addOwnButton, "sBitBtn1", QStringLiteral("Добавить"), QStyle::SP_FileIcon, this);
    toolButton(deleteOwnButton, "sBitBtn2", QStringLiteral("Удалить"), QStyle::SP_TrashIcon, this);
    toolButton(storeOwnButton, "sBitBtn3", QStringLiteral("Сохранить"), QStyle::SP_DialogSaveButton, this);
    hideOnAddCheck = new QCheckBox(QStringLiteral("Закрывать при добавлении"));
    hideOnAddCheck->setObjectName(QStringLiteral("sCheckBoxHideOnAdd"));
    hideOnAddCheck->setChecked(true);
    addWasteButton = chooseButton();
    addWasteButton->setObjectName(QStringLiteral("sb_addGarbage"));
    closeDialogButton = closeButton();
    closeDialogButton->setObjectName(QStringLiteral("sb_Close"));
    setButtonRowSpacing(6);
    addLeading(addOwnButton);
    addLeading(deleteOwnButton);
    addLeading(storeOwnButton);
    // A 10 px gap before the choose and close buttons.
    addBeforeButtons(hideOnAddCheck, 10);

    // One picker, parented to this window, is reused for every base-code edit.
    basePicker = new BaseCodePicker(env, databases, this);

    setTabOrder(codeFilter, nameFilter);
    setTabOrder(nameFilter, clearFilterButton);
    setTabOrder(clearFilterButton, catalogueGrid);
    setTabOrder(catalogueGrid, hideOnAddCheck);
    setTabOrder(hideOnAddCheck, addWasteButton);
    // The own page's grid is left out of this chain.
    setTabOrder(addWasteButton, closeDialogButton);

    // Searching, adding and the own list's commands reach the database: inside the error boundary.
    connect(codeFilter, &QLineEdit::textChanged, this, guardedSlot(m_env, this, [this] { filterByCode(); }));
    connect(nameFilter, &QLineEdit::textChanged, this, guardedSlot(m_env, this, [this] { filterByName(); }));
    connect(clearFilterButton, &QToolButton::clicked, this,
            guardedSlot(m_env, this, [this] { clearFilter(); }));
    connect(pages, &QTabWidget::currentChanged, this,
            [this](int page) { guarded(m_env, this, [&] { showPage(page); }); });
    connect(this, &PickerDialog::chooseRequested, this,
            guardedSlot(m_env, this, [this] { addChosenWaste(); }));
    connect(this, &PickerDialog::closeRequested, this, &CatalogueDialog::closeCatalogue);
    connect(addOwnButton, &QToolButton::clicked, this, guardedSlot(m_env, this, [this] { addOwnWaste(); }));
    connect(deleteOwnButton, &QToolButton::clicked, this,
            guardedSlot(m_env, this, [this] { deleteOwnWaste(); }));
    connect(storeOwnButton, &QToolButton::clicked, this,
            guardedSlot(m_env, this, [this] { storeOwnWaste(); }));
    // Only the catalogue: a double click in the own list edits the cell.
    chooseOnDoubleClick(catalogueGrid);

    // Hides the own-list buttons from the start, as the catalogue page is shown first.
    showPage(kCataloguePage);
}

void CatalogueDialog::prepare() {
    // setCurrentIndex emits currentChanged only when the page changes, so showPage is also called
    // directly.
    pages->setCurrentIndex(kCataloguePage);
    showPage(kCataloguePage);
    m_search->openAll();
    // Focus goes to the name box so a search can be typed at once.
    nameFilter->setFocus();
}

void CatalogueDialog::showEvent(QShowEvent *event) {
    PickerDialog::showEvent(event);
    // Not when the window comes back from being minimized: the search typed so far stays.
    if (!event->spontaneous()) prepare();
}

void CatalogueDialog::filterByCode() {
    m_search->search();
}

void CatalogueDialog::filterByName() {
    m_search->search();
}

void CatalogueDialog::clearFilter() {
    m_search->clearSearch();
}

void CatalogueDialog::showPage(int page) {
    // Add, delete and store are visible only on the own page.
    for (QToolButton *b : {addOwnButton, deleteOwnButton, storeOwnButton})
        b->setVisible(page == kOwnPage);
}

void CatalogueDialog::addChosenWaste() {
    QString name, code;
    int dangerClass = 0;
    // On the own page the values come from the own list's current entry, with its stored class; on
    // the catalogue page the class is derived from the code.
    if (pages->currentIndex() == kOwnPage) {
        const MemTable *own = m_databases.ownWastes();
        const bool current = own->isOpen() && own->recNo() >= 0;
        code = current ? own->value(QStringLiteral("FKKO")).toString() : QString();
        // An own entry without a base code, or no current entry at all, cannot be added; the
        // window stays open.
        if (code.isEmpty()) {
            m_env.message(this, QStringLiteral("Для выбранного отхода не задан базовый код ФККО. "),
                          QStringLiteral("Ошибка"), QMessageBox::Critical);
            return;
        }
        name = own->value(QStringLiteral("NAME")).toString();
        dangerClass = own->value(QStringLiteral("CLASS_DANGER")).toInt();
    } else {
        if (m_search->currentRow() < 0) return;
        name = m_search->currentValue(QStringLiteral("NAME")).toString();
        code = m_search->currentValue(QStringLiteral("FKKO")).toString();
        dangerClass = balance::classFromCode(code);
    }

    // The code "-1" skips the check for a waste already listed.
    if (code != QStringLiteral("-1")) {
        // A notice only: the same waste may well be listed twice.
        const bool listed =
            m_quarterTable
                ? quarters::listsWaste(m_databases.dataConnection(), m_selection.yearId, m_quarter, code)
                : years::listsWaste(m_databases.dataConnection(), m_selection.yearId, m_selection.objectId,
                                    code);
        // A warning icon only when replacing a row of a quarterly table; otherwise the icon is
        // information.
        const bool warn = m_quarterTable && m_mode == Mode::Replace;
        if (listed)
            m_env.message(this, QStringLiteral("Указанный отход уже есть в списках."),
                          QStringLiteral("Сообщение"),
                          warn ? QMessageBox::Warning : QMessageBox::Information);
    }

    const WasteChoice choice{name, code, dangerClass};
    const bool replace = m_mode == Mode::Replace;
    // Both tables share WasteTable's putChoice; the quarterly table is used whenever one was
    // given.
    WasteTable &table = m_quarterTable ? static_cast<WasteTable &>(*m_quarterTable) : *m_yearTable;
    const StoreResult result = table.putChoice(choice, m_row, replace, m_selection);
    // A refused store keeps the window open and the mode unchanged, so the next choice tries the
    // replacement again.
    if (!result.isStored()) {
        showStoreFailure(m_env, this, result);
        return;
    }
    // A replacement is done once: the next choice adds a row.
    m_mode = Mode::Add;
    // With the box unticked the window stays open for more choices, which now add rows.
    if (hideOnAddCheck->isChecked()) accept();
}

void CatalogueDialog::closeCatalogue() {
    reject();
}

void CatalogueDialog::addOwnWaste() {
    MemTable *own = m_databases.ownWastes();
    if (!own->isOpen()) return;
    // From browse state a new entry is inserted; while an entry is being edited, append is used
    // instead.
    if (own->state() == MemTable::State::Browse)
        own->insert();
    else
        own->append();
    ownListGrid->setFocus();
    // The picker opens at once so the new entry gets its base code; cancelling it drops the new
    // entry through BaseCodePicker::done.
    openBasePicker();
}

void CatalogueDialog::deleteOwnWaste() {
    MemTable *own = m_databases.ownWastes();
    if (!own->isOpen() || own->isEmpty()) return;
    // Cancel is the default answer; the icon is information for the quarterly table and a warning
    // for the yearly one.
    if (m_env.question(this, QStringLiteral("Удалить загрязняющее вещество?"), QStringLiteral("Сообщение"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
                       m_quarterTable ? QMessageBox::Information : QMessageBox::Warning) == QMessageBox::Ok)
        own->remove();
}

void CatalogueDialog::storeOwnWaste() {
    // Does nothing when no entry is pending.
    if (editing(m_databases.ownWastes())) m_databases.ownWastes()->post();
}

void CatalogueDialog::openBasePicker() {
    // Each opening empties the search and lists the whole base catalogue.
    basePicker->openAll();
    runBasePicker(*basePicker);
}

bool CatalogueDialog::ownListComplete() {
    MemTable *own = m_databases.ownWastes();
    // A closed list has nothing to check and never blocks closing.
    if (!own->isOpen()) return true;
    // As when the grid is left: a pending entry is stored first.
    if (editing(own)) own->post();
    // Any entry with an empty FKKO blocks closing: three entries with the second one blank give
    // false.
    for (int row = 0; row < own->recordCount(); ++row)
        if (own->valueAt(row, QStringLiteral("FKKO")).toString().isEmpty()) return false;
    return true;
}

void CatalogueDialog::done(int result) {
    // Every way of closing, by accept, reject or the title bar, passes here; a blocked close
    // leaves the window open behind the message.
    if (!ownListComplete()) {
        m_env.message(
            this,
            QStringLiteral("В таблице содержатся отходы без базового кода ФККО. Для продолжения работы "
                           "укажите код для каждого отхода."),
            QStringLiteral("Ошибка"), QMessageBox::Critical);
        return;
    }
    PickerDialog::done(result);
}

bool CatalogueDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ownListGrid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter posts the pending entry instead of reaching the grid; with nothing pending it
        // passes on as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            editing(m_databases.ownWastes())) {
            m_databases.ownWastes()->post();
            return true;
        }
        // The quarterly dialog's own list takes new and deleted entries in the grid itself, as
        // the tables' grids do: Insert adds, Ctrl+Delete deletes after the question.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // The keypad modifier is masked off above, so the keypad's Insert and Delete keys act the
        // same.
        if (m_quarterTable && key->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
            guarded(m_env, this, [this] { addOwnWaste(); });
            return true;
        }
        if (m_quarterTable && key->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
            guarded(m_env, this, [this] { deleteOwnWaste(); });
            return true;
        }
        // The keyboard's way to the cell's "…" button.
        const bool dropDown =
            key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
        // F4 or Alt+Down on the code cell opens the picker, only while the list is open and has
        // entries.
        if (dropDown && ownListGrid->currentIndex().column() == OwnCode &&
            m_databases.ownWastes()->isOpen() && !m_databases.ownWastes()->isEmpty()) {
            openBasePicker();
            return true;
        }
    }
    // Keys not handled above, and every event of other watched objects, go to the base class.
    return PickerDialog::eventFilter(watched, event);
}

CatalogueDialog::CatalogueDialog(Env &env, Databases &databases, YearTable &table, YearSelection selection,
                                 QWidget *parent)
    : CatalogueDialog(env, databases, selection, parent) {
    // Choices go to the yearly table; m_quarterTable stays null, which every branch on it reads as
    // the yearly case.
    m_yearTable = &table;
}

CatalogueDialog::CatalogueDialog(Env &env, Databases &databases, QuarterTable &table, YearSelection selection,
                                 int quarter, QWidget *parent)
    : CatalogueDialog(env, databases, selection, parent) {
    // The quarter is used in the quarterly check for a waste already listed.
    m_quarter = quarter;
    m_quarterTable = &table;
}
