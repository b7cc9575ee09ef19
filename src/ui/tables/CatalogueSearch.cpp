/*
 * Builds the search group (a "Код" box, a "Наименование" box and a square clear button) and a
 * read-only grid that shows the FKKO and NAME fields of the given MemTable through FieldColumns.
 * search() filters the rows already read into the table, using both boxes' texts. clearSearch()
 * and openAll() empty the boxes with their signals blocked. The first then searches once; the
 * second lists the whole catalogue, rereading it only when needed. currentRow() and currentValue()
 * read the dataset row under the grid's cursor, or give -1 and a null value when the table is
 * closed or empty.
 */
#include "tables/CatalogueSearch.h"

#include "CatalogueStore.h"
#include "ClassifierCodes.h"
#include "Databases.h"
#include "FieldColumns.h"
#include "common/DatasetView.h"
#include "common/ErrorBoundary.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

CatalogueSearch::CatalogueSearch(Databases &databases, MemTable *table, QWidget *owner)
    : QObject(owner), m_databases(databases), m_table(table) {
    box = new QGroupBox(QStringLiteral("Поиск"));
    auto *fields = new QGridLayout(box);
    fields->setContentsMargins(10, 8, 10, 10);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(3);
    auto addBox = [&](QLineEdit *&edit, const QString &caption, int column) {
        auto *label = new QLabel(caption);
        edit = new QLineEdit;
        edit->setAccessibleName(caption);
        label->setBuddy(edit);
        fields->addWidget(label, 0, column);
        fields->addWidget(edit, 1, column);
    };
    addBox(code, QStringLiteral("Код"), 0);
    addBox(name, QStringLiteral("Наименование"), 1);
    // Room for an eleven-digit code with blanks typed in.
    code->setFixedWidth(code->fontMetrics().horizontalAdvance(QStringLiteral("0 00 000 00 00 0")) + 24);
    clear = new QToolButton;
    clear->setToolTip(QStringLiteral("Очистить поиск"));
    clear->setAccessibleName(QStringLiteral("Очистить поиск"));
    clear->setIcon(owner->style()->standardIcon(QStyle::SP_LineEditClearButton));
    clear->setAutoRaise(false);
    // The clear button is square, as tall as the code box's preferred height, so it lines up with
    // the boxes in the second grid row.
    clear->setFixedSize(code->sizeHint().height(), code->sizeHint().height());
    fields->addWidget(clear, 1, 2);
    // Only the name column grows with the group; the code box keeps its fixed width.
    fields->setColumnStretch(1, 1);

    grid = new QTableView;
    grid->setAccessibleName(QStringLiteral("Каталог отходов"));
    m_columns = new FieldColumns({{QStringLiteral("FKKO"), QStringLiteral("Код")},
                                  {QStringLiteral("NAME"), QStringLiteral("Наименование")}},
                                 this);
    m_columns->setSourceModel(table);
    setUpPickerGrid(grid, m_columns);
    // The code column is at least 110 px wide, or wider when eleven digits plus 24 px of margin
    // need more.
    grid->setColumnWidth(
        0, std::max(110, grid->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 24));

    followCurrentRow(grid, m_columns, table);
}

void CatalogueSearch::search() {
    // Over the catalogue read when the window opened; both boxes apply, as a search always did.
    m_search.show(*m_table, {{0, code->text()}, {1, name->text()}});
}

void CatalogueSearch::clearSearch() {
    for (QLineEdit *edit : {code, name}) {
        // The blocker keeps clearing from emitting text signals for each box, so the only search
        // is the one after the loop.
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    search();
}

void CatalogueSearch::openAll() {
    for (QLineEdit *edit : {code, name}) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    // The whole catalogue is already loaded, so hidden rows are shown again without rereading.
    if (catalogue::allOpen(*m_table)) {
        m_table->showAllRows();
        return;
    }
    // Otherwise the table is closed and given the select-all query, and it is reopened only when
    // the service is connected; if it is not, the table stays closed and currentRow() returns -1.
    m_table->close();
    catalogue::selectAll(*m_table);
    if (m_databases.serviceConnected()) m_table->open();
}

int CatalogueSearch::currentRow() const {
    if (!m_table->isOpen() || m_table->isEmpty()) return -1;
    const QModelIndex current = grid->currentIndex();
    // With no valid grid cursor, the dataset's own record number stands in for the current row.
    return current.isValid() ? current.row() : m_table->recNo();
}

QVariant CatalogueSearch::currentValue(const QString &field) const {
    const int row = currentRow();
    return row < 0 ? QVariant() : m_table->valueAt(row, field);
}
