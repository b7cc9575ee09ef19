/*
 * A non-modal window listing where the selected reporting year differs from the organization's
 * previous one. check compares the current organization and year, writes a summary line and
 * refills the findings table. A double click on a row selects that finding's object and, when its
 * row is known, shows it in the yearly grid through the caller's goToRow callback. m_comparison
 * holds the last result, and goTo indexes it, so table rows match it until the next check.
 */
#include "dynamics/YearCheckWindow.h"

#include "BalanceRules.h"
#include "Databases.h"
#include "Selection.h"
#include "common/ErrorBoundary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace yearcheck;

YearCheckWindow::YearCheckWindow(Env &env, Databases &databases, Selection &selection,
                                 std::function<void(int)> goToRow, QWidget *parent)
    : QDialog(parent, Qt::Window), m_env(env), m_databases(databases), m_sel(selection),
      m_goToRow(std::move(goToRow)) {
    setObjectName(QStringLiteral("YearCheckWindow"));
    resize(1000, 500);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("checkSummary"));
    m_summary->setWordWrap(true);
    m_list = new QTableWidget(this);
    m_list->setObjectName(QStringLiteral("findingsTable"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    auto *again = new QPushButton(QStringLiteral("Проверить снова"), this);
    again->setObjectName(QStringLiteral("checkAgainButton"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(again);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(m_list, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { guarded(m_env, this, [this, row] { goTo(row); }); });
    connect(again, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { check(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void YearCheckWindow::check() {
    // The result is reset first: without an organization or a year it stays empty, has no previous
    // year, and the summary says there is nothing to compare with.
    m_comparison = {};
    // The year is the selection's year text read as a number; text that is not a number gives 0.
    const int year = m_sel.yearText().toInt();
    if (m_sel.hasOrg() && m_sel.hasYear())
        m_comparison =
            yearcheck::check(m_databases.dataConnection(), wasteform::standard(), m_sel.orgId(), year);
    setWindowTitle(QStringLiteral("Проверка %1 года по прошлому году").arg(year));
    if (!m_comparison.previousYear)
        m_summary->setText(
            QStringLiteral("У организации нет отчетного года раньше %1: сравнивать не с чем.").arg(year));
    else if (m_comparison.findings.empty())
        m_summary->setText(
            QStringLiteral("Расхождений с %1 годом не найдено.").arg(*m_comparison.previousYear));
    else
        m_summary->setText(
            QStringLiteral("Расхождения с %1 годом: %2. Двойной щелчок по строке показывает ее в "
                           "таблице отчетного года.")
                .arg(*m_comparison.previousYear)
                .arg(m_comparison.findings.size()));
    const QStringList head{QStringLiteral("Объект"),      QStringLiteral("Код ФККО"),
                           QStringLiteral("Отход"),       QStringLiteral("Расхождение"),
                           QStringLiteral("Прошлый год"), QStringLiteral("Этот год"),
                           QStringLiteral("Разница")};
    m_list->clear();
    m_list->setColumnCount(int(head.size()));
    m_list->setHorizontalHeaderLabels(head);
    // There is one row per finding, in the comparison's order, which goTo relies on when it maps a
    // row back.
    m_list->setRowCount(int(m_comparison.findings.size()));
    int r = 0;
    for (const Finding &f : m_comparison.findings) {
        const QStringList texts{f.object,
                                f.code,
                                f.name,
                                problemText(f.problem),
                                balance::formatTotal(f.previous),
                                f.problem == Problem::StockMissing ? QStringLiteral("—")
                                                                   : balance::formatTotal(f.current),
                                balance::formatTotal(f.difference())};
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // Columns 4 to 6 hold amounts and are aligned right.
            if (c >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_list->setItem(r, c, item);
        }
        ++r;
    }
    // The waste's name takes what the other columns leave.
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

void YearCheckWindow::goTo(int position) {
    // Positions outside the findings are ignored.
    if (position < 0 || size_t(position) >= m_comparison.findings.size()) return;
    const Finding &f = m_comparison.findings[size_t(position)];
    // An objectId of 0 means the object has no counterpart in the reporting year, so there is
    // nothing to select and the user is told so.
    if (f.objectId == 0) {
        m_env.message(this, QStringLiteral("В отчетном году нет объекта «%1».").arg(f.object),
                      QStringLiteral("Сообщение"), QMessageBox::Information);
        return;
    }
    m_sel.setObject(f.objectId);
    // When rowId is 0, only the object is selected and the grid's current row is left alone.
    if (f.rowId != 0) m_goToRow(f.rowId);
}
