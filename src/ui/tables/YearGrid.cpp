#include "tables/YearGrid.h"

#include "DataGrid.h"
#include "Db.h"
#include "Selection.h"
#include "TDM.h"
#include "YearStore.h"
#include "common/ErrorBoundary.h"
#include "objects/TFormPickObject.h"
#include "tables/TFormFKKO.h"

#include <QHash>
#include <QKeyEvent>
#include <QTableView>

using namespace balance;

const QString YearGrid::kViewOnly = QStringLiteral("В режиме «по организации» информация представлена только "
                                                   "для просмотра. Для ввода данных выберите объект.");
const QString YearGrid::kNoObjects =
    QStringLiteral("Перед вводом веществ необходимо создать объект с помощью менеджера объектов.");

namespace {
const QColor kCatalogue(253, 254, 168);
const QColor kClass(170, 250, 175);
const QColor kComputed(204, 224, 247);
const QColor kRed(255, 128, 128);
const QColor kLightRed(255, 153, 153);
const QColor kWholeOrg(204, 224, 247);
const QString kError = QStringLiteral("Ошибка");

const char *const kTitles[] = {
    "Наличие отходов на начало отчетного года|1",
    "Образование отходов за отчетный год|2",
    "Поступление отходов из других организаций|всего|3",
    "Поступление отходов из других организаций|в т.ч. по импорту|4",
    "Использование отходов|5",
    "Обезвреживание отходов|6",
    "Передача отходов другим организациям|всего|7",
    "Передача отходов другим организациям|из них:|для использования|8",
    "Передача отходов другим организациям|из них:|для обезвреживания|9",
    "Передача отходов другим организациям|из них:|для хранения|10",
    "Передача отходов другим организациям|из них:|для захоронения|11",
    "Размещение отходов на собственных объектах за отчетный год|всего|12",
    "Размещение отходов на собственных объектах за отчетный год|из них:|хранение|13",
    "Размещение отходов на собственных объектах за отчетный год|из них:|захоронение|14",
    "Наличие на предприятии на конец отчетного года |15",
};
// Columns of the grid before the fifteen quantities.
enum Column {
    Key,
    Org,
    Year,
    Name,
    Fkko,
    DangerClass,
    Transfer,
    FirstGraph,
    ObjectName = FirstGraph + kGraphs
};

const QStringList kFooterLabels = {
    QStringLiteral("Всего по I классу опасности"),   QStringLiteral("Всего по II классу опасности"),
    QStringLiteral("Всего по III классу опасности"), QStringLiteral("Всего по IV классу опасности"),
    QStringLiteral("Всего по V классу опасности"),   QStringLiteral("ВСЕГО")};

double number(const QVariant &v) {
    return v.isNull() ? 0.0 : v.toDouble();
}
} // namespace

YearGrid::YearGrid(Env &env, TDM &dm, Selection &selection, DataGrid *grid, QWidget *dialogParent)
    : QObject(grid), m_env(env), m_dm(dm), m_grid(grid), m_sel(selection), m_dialogParent(dialogParent),
      m_table(dm, YearTable::Context{[this] { return m_sel.orgId(); }, [this] { return m_sel.yearId(); },
                                     [this] { return selectedField(); }, [this] { updateFooters(); }}) {
    m_table.attach();
    m_dm.MemTableEh2TP()->AfterScroll = [this](MemTable &) { UpdateClassEditing(); };
    // Object names by key, rebuilt when the year's objects are reloaded.
    auto names = std::make_shared<QHash<int, QVariant>>();
    auto rebuild = [this, names] {
        names->clear();
        const MemTable *objects = m_dm.DataSetAllObjects();
        for (int row = 0; objects->isOpen() && row < objects->recordCount(); ++row)
            names->insert(objects->valueAt(row, QStringLiteral("_ID_OBJECT")).toInt(),
                          objects->valueAt(row, QStringLiteral("NAME")));
    };
    connect(m_dm.DataSetAllObjects(), &QAbstractItemModel::modelReset, this, rebuild);
    connect(m_dm.DataSetAllObjects(), &QAbstractItemModel::dataChanged, this, rebuild);
    m_dm.MemTableEh2TP()->setLookup(
        QStringLiteral("OBJECT_NAME"), QStringLiteral("ID_OBJECT"),
        [names](const QVariant &key) { return key.isNull() ? QVariant() : names->value(key.toInt()); });
    configure();
    connect(&m_sel, &Selection::objectChanged, this, guardedSlot(m_env, m_dialogParent, [this] {
        if (m_sel.hasYear()) open(m_sel.yearId(), m_sel.objectId());
    }));
}

bool YearGrid::wholeOrganization() const {
    return m_sel.objectId() == 0;
}

void YearGrid::configure() {
    QList<GridColumn> columns;
    auto hidden = [](const char *field) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.visible = false;
        return c;
    };
    columns << hidden("_ID_2TP") << hidden("ID_ORG") << hidden("ID_YEAR");
    GridColumn name;
    name.field = QStringLiteral("NAME");
    name.title =
        QStringLiteral("Наименование видов отходов, сгруппированных по классам опасности для окружающей "
                       "природной среды | Б");
    name.width = 200;
    name.readOnly = true;
    name.background = kCatalogue;
    GridColumn fkko;
    fkko.field = QStringLiteral("FKKO");
    fkko.title = QStringLiteral("Код отхода по федеральному классификационному каталогу|В");
    fkko.width = 120;
    fkko.readOnly = true;
    fkko.background = kCatalogue;
    GridColumn cls;
    cls.field = QStringLiteral("DANGERCLASS");
    cls.title = QStringLiteral(
        "Принадлежность к группе опасных свойств отходов из паспорта опасного отхода (№ группы)|Г");
    cls.width = 100;
    cls.background = kClass;
    cls.pickList = cls.keyList = {"0", "1", "2", "3", "4", "5"};
    cls.alignment = Qt::AlignCenter;
    GridColumn transfer;
    transfer.title = QStringLiteral("Перенос веществ");
    transfer.width = 64;
    transfer.buttonColumn = true;
    columns << name << fkko << cls << transfer;
    for (int i = 0; i < kGraphs; ++i) {
        GridColumn g;
        g.field = graphColumns()[i];
        g.title = QString::fromUtf8(kTitles[i]);
        g.width = 100;
        g.decimals = 3;
        if (isComputed(i + 1)) {
            g.readOnly = true;
            g.background = kComputed;
        }
        columns << g;
    }
    columns << hidden("OBJECT_NAME");
    m_grid->setColumns(columns);
    m_grid->setGridBackground(QColor(247, 247, 247));
    m_grid->setFrozenColumnCount(7);
    m_grid->setFooterRowCount(6);
    m_grid->setFooterBackground(kComputed);
    m_grid->setFooterRowBold(5, true);
    for (int row = 0; row < 6; ++row) {
        m_grid->setFooterText(Name, row, kFooterLabels[row]);
        for (int g = 0; g < kGraphs; ++g)
            m_grid->setFooterText(FirstGraph + g, row, formatTotal(0));
    }
    m_grid->setGroupFields({QStringLiteral("OBJECT_NAME"), QStringLiteral("DANGERCLASS")});
    m_grid->setGroupLevelColors({QColor(221, 231, 244), QColor(240, 244, 251)});
    m_grid->setGroupRowText([](int level, const QVariant &value, int count) {
        if (level == 1)
            return QStringLiteral("Класс опасности: ") + value.toString() + QStringLiteral(" [") +
                   QString::number(count) + QStringLiteral("]");
        return value.isNull() ? QStringLiteral("(без объекта)") : value.toString();
    });
    m_grid->setCellBackground([this](int row, int column, const DataGrid::CellState &s) {
        return cellBackground(row, column, s.currentRow && !s.focusedCell && s.gridHasFocus);
    });
    m_grid->setCanEdit([this](int row, int column) {
        if (column != DangerClass) return true;
        return classEditable(m_dm.MemTableEh2TP()->valueAt(row, QStringLiteral("FKKO")));
    });
    // Every grid signal that may store a row or open a window runs inside the error boundary.
    m_grid->setKeyHandler([this](QKeyEvent *e) {
        bool handled = true;
        guarded(m_env, m_dialogParent, [&] { handled = DBGridEh2TPKeyPress(e); });
        return handled;
    });
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this](int row, int column) {
        guarded(m_env, m_dialogParent, [&] { DBGridEh2TPDblClick(row, column); });
    });
    connect(m_grid, &DataGrid::buttonClicked, this,
            [this](int row) { guarded(m_env, m_dialogParent, [&] { transferClick(row); }); });
    connect(m_grid, &DataGrid::columnEntered, this, [this](int) { UpdateClassEditing(); });
    connect(m_grid, &DataGrid::columnExited, this, [this](int) {
        guarded(m_env, m_dialogParent, [this] {
            if (m_dm.MemTableEh2TP()->state() == MemTable::State::Edit) m_dm.MemTableEh2TP()->post();
        });
    });
    connect(m_grid, &DataGrid::currentCellChanged, this, [this](int row) {
        guarded(m_env, m_dialogParent, [this, row] {
            MemTable *t = m_dm.MemTableEh2TP();
            if (row >= 0 && t->isOpen() && row != t->recNo()) t->moveTo(row); // leaving a row stores it
        });
    });
    m_grid->setModel(m_dm.MemTableEh2TP());
}

QString YearGrid::selectedField() const {
    const int column = m_grid->currentColumn();
    return column >= 0 && column < m_grid->columns().size() ? m_grid->columns()[column].field : QString();
}

QColor YearGrid::cellBackground(int row, int column, bool lighter) const {
    if (wholeOrganization()) return kWholeOrg;
    const MemTable *t = m_dm.MemTableEh2TP();
    const QColor red = lighter ? kLightRed : kRed;
    auto graph = [t, row](int g) { return number(t->valueAt(row, graphColumns()[g - 1])); };
    if (column == DangerClass)
        return classInvalid(t->valueAt(row, QStringLiteral("DANGERCLASS"))) ? red : QColor();
    if (column == FirstGraph + 3) return importInvalid(graph(3), graph(4)) ? red : QColor();
    for (const int g : {7, 12, 15})
        if (column == FirstGraph + g - 1) return computedInvalid(graph(g)) ? red : QColor();
    return {};
}

void YearGrid::open(int yearId, int objectId) {
    m_grid->setUpdatesEnabled(false);
    try {
        m_table.open(yearId, objectId);
    } catch (...) {
        m_grid->setUpdatesEnabled(true);
        throw;
    }
    m_grid->setReadOnly(objectId == 0);
    m_grid->setGroupingActive(m_groupsOn && !m_dm.MemTableEh2TP()->isEmpty());
    m_grid->setUpdatesEnabled(true);
    updateFooters();
}

void YearGrid::updateFooters() {
    if (!m_dm.MemTableEh2TP()->isOpen()) return;
    const YearTable::Totals totals = m_table.totals(m_sel.yearId(), m_sel.objectId());
    for (int row = 0; row < 6; ++row)
        for (int g = 0; g < kGraphs; ++g)
            m_grid->setFooterText(FirstGraph + g, row, formatTotal(totals[row][g]));
}

void YearGrid::UpdateClassEditing() {
    // Editability of the class column is decided per cell by the grid's edit hook; groups are
    // shown while the table holds rows, unless the user turned them off.
    m_grid->setGroupingActive(m_groupsOn && !m_dm.MemTableEh2TP()->isEmpty());
}

void YearGrid::applySettings(const UserSettings &settings) {
    m_grid->setFootersVisible(settings.year.showSum);
    if (settings.year.showSum) updateFooters();
    m_groupsOn = settings.year.showGroup;
    m_grid->setGroupingActive(m_groupsOn && !m_dm.MemTableEh2TP()->isEmpty());
    m_grid->setFrozenColumnCount(settings.year.lockColumn ? 7 : 0);
}

bool YearGrid::requireYear() {
    if (m_sel.hasYear()) return true;
    m_env.message(m_dialogParent, QStringLiteral("Не выбран год отчетности."), kError, QMessageBox::Warning);
    return false;
}

bool YearGrid::requireObjects() {
    if (!m_dm.DataSetAllObjects()->isEmpty()) return true;
    m_env.message(m_dialogParent, kNoObjects, kError, QMessageBox::Critical);
    return false;
}

void YearGrid::runPicker(bool replace) {
    TFormFKKO picker(m_env, m_dm, YearSelection{m_sel.orgId(), m_sel.yearId(), m_sel.objectId()},
                     m_dialogParent);
    picker.setMode(replace ? TFormFKKO::Mode::Replace : TFormFKKO::Mode::Add);
    picker.exec();
}

void YearGrid::b_addGarbageClick() {
    if (!requireYear() || !requireObjects()) return;
    if (wholeOrganization()) {
        m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
        return;
    }
    runPicker(false);
}

void YearGrid::b_delGarbageClick() {
    if (!requireYear()) return;
    if (wholeOrganization()) {
        m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
        return;
    }
    MemTable *t = m_dm.MemTableEh2TP();
    if (t->isEmpty()) return;
    if (m_env.message(m_dialogParent, QStringLiteral("Удалить вещество?"), QStringLiteral("Сообщение"),
                      QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    t->remove();
    // The totals follow the table at once rather than at the next stored row.
    updateFooters();
}

void YearGrid::sSB_clearTableClick() {
    if (!requireYear()) return;
    if (m_env.message(m_dialogParent, QStringLiteral("Очистить таблицу за текущий отчетный период?"),
                      QStringLiteral("Сообщение"), QMessageBox::Question,
                      QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    years::clearTable(m_dm.ConnectionData(), m_sel.yearId());
    open(m_sel.yearId(), m_sel.objectId());
}

void YearGrid::transferClick(int sourceRow) {
    if (m_grid->isReadOnly() || sourceRow < 0) return;
    m_dm.MemTableEh2TP()->moveTo(sourceRow);
    TFormTransferGarbage transfer(m_env, m_dm, m_sel.orgName(), m_sel.orgId(), m_sel.yearId(),
                                  m_dialogParent);
    transfer.reloadTable = [this] { m_sel.setObject(m_sel.objectId()); };
    transfer.exec();
}

void YearGrid::DBGridEh2TPDblClick(int sourceRow, int column) {
    if (column < 0) return;
    if (column != Name && column != Fkko) return;
    if (!requireObjects()) return;
    if (wholeOrganization()) {
        m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
        return;
    }
    MemTable *t = m_dm.MemTableEh2TP();
    // Below the last row: nothing, except on an empty table, whose first row is made this way.
    if (sourceRow < 0 && !t->isEmpty()) return;
    if (sourceRow >= 0) t->moveTo(sourceRow);
    runPicker(true);
}

bool YearGrid::DBGridEh2TPKeyPress(QKeyEvent *event) {
    // Rows are added and deleted from the keyboard by the same commands as from the ribbon.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        b_addGarbageClick();
        return true;
    }
    if (event->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        b_delGarbageClick();
        return true;
    }
    const QString text = event->text();
    if (wholeOrganization() && !text.isEmpty() && text.at(0).isDigit()) {
        m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid->currentColumn() >= 0) {
        MemTable *t = m_dm.MemTableEh2TP();
        if (t->state() == MemTable::State::Edit) t->post();
        const int column = m_grid->currentColumn();
        if (column == Name || column == Fkko) {
            DBGridEh2TPDblClick(m_grid->currentSourceRow(), column);
            return true;
        }
    }
    return false;
}
