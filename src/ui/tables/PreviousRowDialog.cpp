/*
 * A modal chooser: the upper grid shows the one row being filled, the lower grid the previous
 * year's candidate rows, and choose returns the index of the candidate taken or -1. Both grids are
 * table views over item models the dialog owns; fill rebuilds a model from Row values, and choose
 * refills both on every call. Keys taken are collected in m_chosen across calls, so rows taken
 * earlier are painted kChosen in later calls until clearChosen empties the list.
 */
#include "tables/PreviousRowDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// Background of every cell of a row whose key is in m_chosen.
const QColor PreviousRowDialog::kChosen = QColor(204, 204, 204);

namespace {
// Five read-only columns selected a whole row at a time; the fifth holds the row key and is
// hidden. Only the quantity column's title differs between the two grids.
QTableView *makeGrid(const char *name, QStandardItemModel *model, const QString &quantityTitle) {
    model->setHorizontalHeaderLabels({QStringLiteral("Наименование отхода"), QStringLiteral("ФККО"),
                                      QStringLiteral("Класс опасности"), quantityTitle,
                                      QStringLiteral("_ID_2TP")});
    auto *grid = new QTableView;
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setColumnHidden(4, true);
    grid->setColumnWidth(0, 330);
    grid->setColumnWidth(1, 100);
    grid->setColumnWidth(2, 80);
    // Long titles are broken into lines rather than cut.
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    grid->horizontalHeader()->setFixedHeight(44);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setWordWrap(false);
    return grid;
}

void fill(QStandardItemModel *model, const QList<PreviousRowDialog::Row> &rows, const QList<int> &chosen) {
    model->setRowCount(0);
    for (const PreviousRowDialog::Row &r : rows) {
        QList<QStandardItem *> items;
        items << new QStandardItem(r.name) << new QStandardItem(r.fkko);
        auto *cls = new QStandardItem;
        cls->setData(r.dangerClass, Qt::DisplayRole);
        cls->setTextAlignment(Qt::AlignCenter);
        auto *quantity = new QStandardItem;
        quantity->setData(r.quantity.isNull() ? QVariant() : QVariant(r.quantity.toDouble()),
                          Qt::DisplayRole);
        quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *key = new QStandardItem;
        key->setData(r.key, Qt::DisplayRole);
        items << cls << quantity << key;
        if (chosen.contains(r.key))
            for (QStandardItem *item : items)
                item->setBackground(PreviousRowDialog::kChosen);
        model->appendRow(items);
    }
}
} // namespace

// Tool window whose flags ask only for a title bar, so it ends through Choose, Skip or Esc, which
// rejects.
PreviousRowDialog::PreviousRowDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_currentModel(new QStandardItemModel(this)), m_candidateModel(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("FormChooseRecord"));
    setWindowTitle(QStringLiteral("Выбор записи"));
    setSizeGripEnabled(true);
    resize(820, 400);

    m_current = makeGrid("DBGridEh1", m_currentModel,
                         QStringLiteral("Наличие на предприятии на начало отчетного года"));
    m_candidates = makeGrid("DBGridEh2", m_candidateModel,
                            QStringLiteral("Наличие на предприятии на конец отчетного года"));
    auto group = [](const QString &title, QWidget *content) {
        auto *box = new QGroupBox(title);
        auto *l = new QVBoxLayout(box);
        l->addWidget(content);
        return box;
    };
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(group(QStringLiteral("Текущий год"), m_current));
    splitter->addWidget(group(QStringLiteral("Прошлый год"), m_candidates));
    // The candidates get three parts of the height to the current row's one.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    auto *choose = new QPushButton(QStringLiteral("Выбрать"));
    choose->setObjectName(QStringLiteral("sB_choose"));
    choose->setDefault(true);
    auto *miss = new QPushButton(QStringLiteral("Пропустить"));
    miss->setObjectName(QStringLiteral("sB_miss"));
    // Choose and a double-click on a candidate both take it; Skip rejects and leaves m_taken at
    // -1.
    connect(choose, &QPushButton::clicked, this, &PreviousRowDialog::takeCandidate);
    connect(miss, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_candidates, &QTableView::doubleClicked, this, &PreviousRowDialog::takeCandidate);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(choose);
    buttons->addWidget(miss);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
}

// m_taken is reset before exec, so any way of closing other than taking a candidate returns -1.
// m_rows keeps the candidates so takeCandidate can map a view row back to one. Selecting row 0
// lets Choose take the first candidate without a click.
int PreviousRowDialog::choose(const Row &current, const QList<Row> &candidates) {
    m_rows = candidates;
    m_taken = -1;
    fill(m_currentModel, {current}, {});
    fill(m_candidateModel, candidates, m_chosen);
    m_current->selectRow(0);
    m_candidates->selectRow(0);
    m_candidates->setFocus();
    exec();
    return m_taken;
}

// The models are never sorted, so a view row equals its index in m_rows. With no current row, for
// instance when there are no candidates, nothing happens and the window stays open. Taking a grey
// row again appends its key once more.
void PreviousRowDialog::takeCandidate() {
    const int row = m_candidates->currentIndex().row();
    if (row < 0 || row >= m_rows.size()) return;
    m_taken = row;
    m_chosen.append(m_rows[row].key);
    accept();
}
