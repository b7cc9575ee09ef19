/*
 * Builds a dialog for choosing a position of the OKOGU classifier. A section list and a code box
 * filter a grid over the okoguCodes table, and choosing writes the position's code into the target
 * line edit. The constructor re-reads the table in full once. After that, every filter change runs
 * applyFilter, which scans the opened rows in memory and passes the matching row indexes to the
 * table's showRows. followCurrentRow ties the grid's current row to the table's, and
 * PickerDialog's chooseRequested and closeRequested signals lead to acceptChoice and cancelChoice.
 */
#include "orgs/OkoguPicker.h"

#include "Databases.h"
#include "FieldColumns.h"
#include "OkoguStore.h"
#include "common/DatasetView.h"
#include "common/ErrorBoundary.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

OkoguPicker::OkoguPicker(Env &env, Databases &databases, QLineEdit *target, QWidget *parent)
    : PickerDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_env(env), m_databases(databases), m_target(target) {
    setObjectName(QStringLiteral("FormOKOGU"));
    setWindowTitle(QStringLiteral("Выбор ОКОГУ"));
    setFixedSize(780, 560);

    auto *search = new QGroupBox(QStringLiteral("Поиск"));
    auto *fields = new QGridLayout(search);
    fields->setContentsMargins(10, 8, 10, 10);
    fields->setHorizontalSpacing(14);
    fields->setVerticalSpacing(3);
    auto *sectionLabel = new QLabel(QStringLiteral("Раздел"));
    sectionList = new QListWidget;
    sectionList->setObjectName(QStringLiteral("StringGrid"));
    sectionList->setAccessibleName(QStringLiteral("Раздел"));
    sectionList->setWordWrap(true);
    sectionList->setTextElideMode(Qt::ElideNone);
    sectionList->setResizeMode(QListView::Adjust);
    sectionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sectionList->setSelectionMode(QAbstractItemView::SingleSelection);
    sectionList->setStyleSheet(QStringLiteral("QListWidget::item { padding: 2px 4px; }"));
    sectionList->addItems(
        {QStringLiteral("Все разделы"),
         QStringLiteral(
             "1. Органы государственной власти и местного самоуправления, объединения предприятий и "
             "организаций."),
         QStringLiteral(
             "2. Добровольные объединения экономического взаимодействия субъектов РФ, органов местного "
             "самоуправления, общественные объединения и религиозные организации, межгосударственные органы "
             "управления.")});
    sectionList->setCurrentRow(0);
    sectionList->setFixedHeight(112); // the three rows, the long ones wrapped
    sectionLabel->setBuddy(sectionList);
    auto *codeLabel = new QLabel(QStringLiteral("Код"));
    codeFilter = new QLineEdit;
    codeFilter->setObjectName(QStringLiteral("EditCode"));
    codeFilter->setAccessibleName(QStringLiteral("Код"));
    codeFilter->setClearButtonEnabled(true);
    codeFilter->setFixedWidth(150);
    codeLabel->setBuddy(codeFilter);
    fields->addWidget(sectionLabel, 0, 0);
    fields->addWidget(sectionList, 1, 0);
    fields->addWidget(codeLabel, 0, 1);
    fields->addWidget(codeFilter, 1, 1, Qt::AlignTop);
    fields->setColumnStretch(0, 1);
    addAboveGrid(search);

    okoguGrid = new QTableView;
    okoguGrid->setObjectName(QStringLiteral("DBGridEh1"));
    okoguGrid->setAccessibleName(QStringLiteral("ОКОГУ"));
    m_columns = new FieldColumns({{QStringLiteral("SECTION"), QStringLiteral("Раздел"), true},
                                  {QStringLiteral("POSITIONCODE"), QStringLiteral("Код позиции")},
                                  {QStringLiteral("NAME"), QStringLiteral("Наименование")},
                                  {QStringLiteral("SHORTNAME"), QStringLiteral("Сокр. наименование")},
                                  {QStringLiteral("CAPTION"), QStringLiteral("Описание")}},
                                 this);
    m_columns->setSourceModel(m_databases.okoguCodes());
    setUpPickerGrid(okoguGrid, m_columns);
    // Only the first four columns get a fixed width here; the description column keeps what
    // setUpPickerGrid gave it.
    okoguGrid->setColumnWidth(0, 64);
    okoguGrid->setColumnWidth(1, 100);
    okoguGrid->setColumnWidth(2, 290);
    okoguGrid->setColumnWidth(3, 170);
    setGridArea(okoguGrid);

    acceptButton = chooseButton();
    acceptButton->setObjectName(QStringLiteral("sb_apply"));
    cancelButton = closeButton();
    cancelButton->setObjectName(QStringLiteral("sb_cancel"));

    setTabOrder(sectionList, codeFilter);
    setTabOrder(codeFilter, okoguGrid);
    setTabOrder(okoguGrid, acceptButton);
    setTabOrder(acceptButton, cancelButton);

    // Both filters end in applyFilter, so a change to either one re-filters with the current value
    // of the other.
    connect(sectionList, &QListWidget::currentRowChanged, this,
            [this](int row) { guarded(m_env, this, [&] { showSection(row); }); });
    connect(codeFilter, &QLineEdit::textChanged, this, guardedSlot(m_env, this, [this] { filterByCode(); }));
    connect(this, &PickerDialog::chooseRequested, this, &OkoguPicker::acceptChoice);
    connect(this, &PickerDialog::closeRequested, this, &OkoguPicker::cancelChoice);
    chooseOnDoubleClick(okoguGrid);

    MemTable *table = m_databases.okoguCodes();
    followCurrentRow(okoguGrid, m_columns, table);

    // The table is closed and re-read with okogu::selectAll before any filtering. It is opened
    // only with a service connection; otherwise it stays closed, applyFilter returns at once, and
    // acceptChoice writes nothing.
    table->close();
    okogu::selectAll(*table);
    if (m_databases.serviceConnected()) table->open();
    sectionList->setFocus();
}

void OkoguPicker::showSection(int row) {
    // The slot also takes direct calls. Setting the row with signals blocked keeps
    // currentRowChanged from calling back into this slot and filtering a second time.
    if (sectionList->currentRow() != row) {
        const QSignalBlocker quiet(sectionList); // one filter for one choice
        sectionList->setCurrentRow(row);
    }
    applyFilter();
}

void OkoguPicker::filterByCode() {
    applyFilter();
}

void OkoguPicker::applyFilter() {
    // The list is read once; the section and the beginning of the code filter it in memory.
    MemTable *table = m_databases.okoguCodes();
    if (!table->isOpen()) return;
    // Only rows 1 and 2 name a section. Row 0 ("all sections") and no selection (-1) both give 0,
    // which turns the section test off; for example, row 2 keeps only records whose SECTION reads
    // as 2.
    const int section =
        sectionList->currentRow() == 1 || sectionList->currentRow() == 2 ? sectionList->currentRow() : 0;
    const QString start = codeFilter->text();
    const int sectionField = table->fieldIndex(QStringLiteral("SECTION"));
    const int codeField = table->fieldIndex(QStringLiteral("POSITIONCODE"));
    QList<int> found;
    // A record with a null code is always dropped, even when the code box is empty, because an
    // empty prefix only matches non-null codes. For example, prefix "15" with section 1 keeps a
    // code "1500010" only if its SECTION is 1.
    for (int r = 0; r < table->openedRowCount(); ++r) {
        const QVariant &code = table->openedValueAt(r, codeField);
        if (code.isNull() || !code.toString().startsWith(start)) continue;
        if (section != 0 && table->openedValueAt(r, sectionField).toDouble() != section) continue;
        found << r;
    }
    // found holds indexes into the opened rows; when nothing matches, showRows gets an empty list.
    table->showRows(found);
}

void OkoguPicker::acceptChoice() {
    const MemTable *table = m_databases.okoguCodes();
    // Without a valid grid index, the table's own current record is used. If the table is closed
    // or the row falls outside recordCount, the target keeps its text, but the dialog still closes
    // as accepted.
    const int row = okoguGrid->currentIndex().isValid() ? okoguGrid->currentIndex().row() : table->recNo();
    if (m_target && table->isOpen() && row >= 0 && row < table->recordCount())
        m_target->setText(table->valueAt(row, QStringLiteral("POSITIONCODE")).toString());
    accept();
}

void OkoguPicker::cancelChoice() {
    reject();
}
