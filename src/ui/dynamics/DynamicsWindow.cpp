/*
 * A non-modal window that reads per-year totals for the selected organization, optionally narrowed
 * to one object name, and shows one graph of them as a chart above a table. reload refills the
 * object list and calls readYears; readYears reads the totals and calls draw, which rebuilds chart
 * and table from m_years. Selection signals act only while the window is visible, and showEvent
 * reloads on each showing, so a hidden window reads nothing. m_filling mutes the combo and list
 * handlers while reload repopulates the combo.
 */
#include "dynamics/DynamicsWindow.h"

#include "Databases.h"
#include "Selection.h"
#include "YearTable.h"
#include "YearlyTotals.h"
#include "common/ErrorBoundary.h"
#include "dynamics/DynamicsChart.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// This is the object list's first entry, at index 0; any higher index is an object's name.
const QString kWholeOrganization = QStringLiteral("Вся организация");
}

DynamicsWindow::DynamicsWindow(Env &env, Databases &databases, Selection &selection, QWidget *parent)
    : QDialog(parent, Qt::Window), m_env(env), m_databases(databases), m_sel(selection) {
    setObjectName(QStringLiteral("DynamicsWindow"));
    setWindowTitle(QStringLiteral("Динамика"));
    resize(1100, 750);

    m_object = new QComboBox(this);
    m_object->setObjectName(QStringLiteral("objectChoice"));
    m_object->setAccessibleName(QStringLiteral("Объект"));
    m_graphs = new QListWidget(this);
    m_graphs->setObjectName(QStringLiteral("graphList"));
    m_graphs->setAccessibleName(QStringLiteral("Графа"));
    // The list of main graphs is taken from the form; list row r shows graph m_graphIndexes[r].
    m_graphIndexes = dynamics::mainGraphs(wasteform::standard());
    for (int g : m_graphIndexes)
        m_graphs->addItem(dynamics::graphLabel(wasteform::standard().graph(g)));
    m_graphs->setMaximumWidth(300);
    m_graphs->setWordWrap(true);
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(300);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("yearTotalsTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto *save = new QPushButton(QStringLiteral("Сохранить диаграмму…"), this);
    save->setObjectName(QStringLiteral("saveChartButton"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("closeButton"));

    auto *top = new QHBoxLayout;
    auto *objectLabel = new QLabel(QStringLiteral("Объект:"), this);
    objectLabel->setBuddy(m_object);
    top->addWidget(objectLabel);
    top->addWidget(m_object, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Графа:"), this));
    left->addWidget(m_graphs);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_view);
    splitter->addWidget(m_table);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(splitter, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Choosing another graph only redraws; the years already read are kept.
    connect(m_graphs, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling) draw();
    });
    // Choosing another object needs its totals read again. This is skipped while reload refills
    // the list, because reload calls readYears itself.
    connect(m_object, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) guarded(m_env, this, [this] { readYears(); });
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { guarded(m_env, this, [this, row] { openYear(row); }); });
    connect(save, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { saveChart(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Another organization: its years; the same one's data changed: the sums again.
    connect(&m_sel, &Selection::orgChanged, this, [this] {
        if (isVisible()) guarded(m_env, this, [this] { reload(); });
    });
    // The current year stands out in the table.
    connect(&m_sel, &Selection::yearChanged, this, [this] {
        // Only the bold year line changes, so the window redraws without reading.
        if (isVisible()) draw();
    });
    // Totals edited in the yearly table are read again with the chosen object kept, whereas
    // orgChanged also rebuilds the object list.
    connect(&m_sel.yearTable(), &WasteTable::totalsChanged, this, [this] {
        if (isVisible()) guarded(m_env, this, [this] { readYears(); });
    });
    // This triggers a first draw with no years read yet and gives graph() a current row.
    m_graphs->setCurrentRow(0);
}

void DynamicsWindow::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Each showing reads afresh because the selection signals are ignored while the window is
    // hidden.
    guarded(m_env, this, [this] { reload(); });
}

QChart *DynamicsWindow::chart() const {
    return m_view->chart();
}

int DynamicsWindow::graph() const {
    // A current row of -1 (none) counts as the first row; -1 is returned only when there are no
    // graphs, which draw and saveChart treat as nothing to do.
    return m_graphIndexes.value(std::max(0, m_graphs->currentRow()), -1);
}

void DynamicsWindow::showObject(const QString &name) {
    // An empty name picks the whole organization; a name not found leaves the current choice
    // unchanged.
    const int at = name.isEmpty() ? 0 : m_object->findText(name);
    if (at >= 0) m_object->setCurrentIndex(at);
}

void DynamicsWindow::showGraph(int graph) {
    const int at = int(m_graphIndexes.indexOf(graph));
    if (at >= 0) m_graphs->setCurrentRow(at);
}

void DynamicsWindow::reload() {
    // The chosen object is remembered by name because the list is rebuilt. If the object is still
    // listed it stays chosen; otherwise findText gives -1, and max turns that into 0, the whole
    // organization.
    const QString chosen = m_object->currentIndex() > 0 ? m_object->currentText() : QString();
    m_filling = true;
    m_object->clear();
    m_object->addItem(kWholeOrganization);
    if (m_sel.hasOrg())
        m_object->addItems(dynamics::objectNames(m_databases.dataConnection(), m_sel.orgId()));
    m_object->setCurrentIndex(std::max(0, chosen.isEmpty() ? 0 : m_object->findText(chosen)));
    m_filling = false;
    setWindowTitle(m_sel.hasOrg() ? QStringLiteral("Динамика — ") + m_sel.orgName()
                                  : QStringLiteral("Динамика"));
    // readYears is called directly because the setCurrentIndex above was muted by m_filling.
    readYears();
}

void DynamicsWindow::readYears() {
    m_years.clear();
    if (m_sel.hasOrg())
        m_years = dynamics::readYears(m_databases.dataConnection(), wasteform::standard(), m_sel.orgId(),
                                      m_object->currentIndex() > 0 ? m_object->currentText() : QString());
    draw();
}

QString DynamicsWindow::subject() const {
    // For the whole organization the chart is titled with the organization's name.
    return m_object->currentIndex() > 0 ? m_object->currentText() : m_sel.orgName();
}

void DynamicsWindow::draw() {
    const int g = graph();
    if (g < 0) return;
    QChart *chart = dynamics::makeChart(wasteform::standard(), m_years, g, subject());
    for (QAbstractSeries *series : chart->series())
        if (auto *bars = qobject_cast<QStackedBarSeries *>(series))
            connect(bars, &QStackedBarSeries::clicked, this, [this](int index, QBarSet *) {
                guarded(m_env, this, [this, index] { openYear(index); });
            });
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    // setChart does not delete the chart it replaces, so the old one is deleted here, after the
    // view has switched to the new one.
    delete old;

    QStringList head{QStringLiteral("Год")};
    for (const QString &name : dynamics::classNames())
        head << name + QStringLiteral(" класс");
    head << QStringLiteral("Всего");
    // clear() removes the header labels too, so the header is set again on every draw.
    m_table->clear();
    m_table->setColumnCount(int(head.size()));
    m_table->setHorizontalHeaderLabels(head);
    m_table->setRowCount(int(m_years.size()));
    for (int r = 0; r < m_years.size(); ++r) {
        auto *year = new QTableWidgetItem(QString::number(m_years[r].year));
        // The year open in the selection is shown in bold, which is why yearChanged leads to a
        // redraw.
        if (m_years[r].yearId == m_sel.yearId()) {
            QFont bold = year->font();
            bold.setBold(true);
            year->setFont(bold);
        }
        m_table->setItem(r, 0, year);
        // Six columns follow the year: totals[0..5], the five classes and then the "Всего" column.
        for (int c = 0; c < 6; ++c) {
            auto *item = new QTableWidgetItem(balance::formatTotal(m_years[r].totals[size_t(c)].value(g)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c + 1, item);
        }
    }
}

void DynamicsWindow::openYear(int position) {
    // Positions outside m_years are ignored.
    if (position < 0 || position >= m_years.size()) return;
    m_sel.loadYear(m_years[position].yearId);
}

void DynamicsWindow::saveChart() {
    const int g = graph();
    if (g < 0) return;
    // The suggested file lies in the program's folder and carries the graph's number in the form.
    const QString suggested =
        QDir(m_env.programDir)
            .filePath(QStringLiteral("Динамика, графа %1.png").arg(wasteform::standard().graph(g).number));
    const QString path = m_env.saveFile(this, QStringLiteral("Сохранить диаграмму"), suggested,
                                        QStringLiteral("Рисунок PNG (*.png);;Рисунок SVG (*.svg)"));
    if (path.isEmpty()) return;
    // A name typed into the file dialog may end in something other than the filter's endings, so
    // the path is checked before anything is drawn.
    if (!dynamics::savableChart(path)) {
        m_env.message(this, QStringLiteral("Диаграмма сохраняется в файл PNG или SVG."),
                      QStringLiteral("Внимание"), QMessageBox::Warning);
        return;
    }
    // The chart is saved at saveChart's default size, whatever the size of the chart on screen.
    const QString why = dynamics::saveChart(wasteform::standard(), m_years, g, subject(), path);
    if (!why.isEmpty())
        m_env.message(
            this,
            QStringLiteral("Не удалось сохранить диаграмму в файл %1.").arg(QDir::toNativeSeparators(path)),
            QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok, why);
    else
        m_sel.postNotice(QStringLiteral("Диаграмма сохранена"));
}
