/*
 * Picks a position of the OKOGU classifier from DataSetOKOGU, which the constructor reads once
 * with "select * from OKOGU" when the service is connected. The section list and the code field
 * both call applyFilter, which scans every row read and shows only those with the chosen section
 * and a code starting with the typed text. Choosing writes the POSITIONCODE of the grid's current
 * row into the target line edit, if there is one, and accepts; without a valid row it accepts and
 * leaves the target unchanged. Closing rejects.
 */
#include "orgs/TFormOKOGU.h"

#include "FieldColumns.h"
#include "SqlText.h"
#include "TDM.h"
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

TFormOKOGU::TFormOKOGU(Env &env, TDM &dm, QLineEdit *target, QWidget *parent)
    : PickerDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_env(env), m_dm(dm), m_target(target) {
    setObjectName(QStringLiteral("FormOKOGU"));
    setWindowTitle(QStringLiteral("Выбор ОКОГУ"));
    setFixedSize(780, 560);

    auto *search = new QGroupBox(QStringLiteral("Поиск"));
    auto *fields = new QGridLayout(search);
    fields->setContentsMargins(10, 8, 10, 10);
    fields->setHorizontalSpacing(14);
    fields->setVerticalSpacing(3);
    auto *sectionLabel = new QLabel(QStringLiteral("Раздел"));
    StringGrid = new QListWidget;
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setAccessibleName(QStringLiteral("Раздел"));
    StringGrid->setWordWrap(true);
    StringGrid->setTextElideMode(Qt::ElideNone);
    StringGrid->setResizeMode(QListView::Adjust);
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setStyleSheet(QStringLiteral("QListWidget::item { padding: 2px 4px; }"));
    StringGrid->addItems(
        {QStringLiteral("Все разделы"),
         QStringLiteral(
             "1. Органы государственной власти и местного самоуправления, объединения предприятий и "
             "организаций."),
         QStringLiteral(
             "2. Добровольные объединения экономического взаимодействия субъектов РФ, органов местного "
             "самоуправления, общественные объединения и религиозные организации, межгосударственные органы "
             "управления.")});
    // The first row, all sections, is made current before its signal is connected, so no filter
    // runs here and the list opens unfiltered.
    StringGrid->setCurrentRow(0);
    // The height is a fixed pixel count.
    StringGrid->setFixedHeight(112); // the three rows, the long ones wrapped
    sectionLabel->setBuddy(StringGrid);
    auto *codeLabel = new QLabel(QStringLiteral("Код"));
    EditCode = new QLineEdit;
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditCode->setAccessibleName(QStringLiteral("Код"));
    EditCode->setClearButtonEnabled(true);
    EditCode->setFixedWidth(150);
    codeLabel->setBuddy(EditCode);
    fields->addWidget(sectionLabel, 0, 0);
    fields->addWidget(StringGrid, 1, 0);
    fields->addWidget(codeLabel, 0, 1);
    fields->addWidget(EditCode, 1, 1, Qt::AlignTop);
    fields->setColumnStretch(0, 1);
    addAboveGrid(search);

    DBGridEh1 = new QTableView;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setAccessibleName(QStringLiteral("ОКОГУ"));
    m_columns = new FieldColumns({{QStringLiteral("SECTION"), QStringLiteral("Раздел"), true},
                                  {QStringLiteral("POSITIONCODE"), QStringLiteral("Код позиции")},
                                  {QStringLiteral("NAME"), QStringLiteral("Наименование")},
                                  {QStringLiteral("SHORTNAME"), QStringLiteral("Сокр. наименование")},
                                  {QStringLiteral("CAPTION"), QStringLiteral("Описание")}},
                                 this);
    m_columns->setSourceModel(m_dm.DataSetOKOGU());
    setUpPickerGrid(DBGridEh1, m_columns);
    DBGridEh1->setColumnWidth(0, 64);
    DBGridEh1->setColumnWidth(1, 100);
    DBGridEh1->setColumnWidth(2, 290);
    DBGridEh1->setColumnWidth(3, 170);
    setGridArea(DBGridEh1);

    sb_apply = chooseButton();
    sb_apply->setObjectName(QStringLiteral("sb_apply"));
    sb_cancel = closeButton();
    sb_cancel->setObjectName(QStringLiteral("sb_cancel"));

    setTabOrder(StringGrid, EditCode);
    setTabOrder(EditCode, DBGridEh1);
    setTabOrder(DBGridEh1, sb_apply);
    setTabOrder(sb_apply, sb_cancel);

    // currentRowChanged carries the row, so the guarded call is wrapped in a lambda that passes it
    // on.
    connect(StringGrid, &QListWidget::currentRowChanged, this,
            [this](int row) { guarded(m_env, this, [&] { StringGridSelectCell(row); }); });
    connect(EditCode, &QLineEdit::textChanged, this, guardedSlot(m_env, this, [this] { EditCodeChange(); }));
    connect(this, &PickerDialog::chooseRequested, this, &TFormOKOGU::sb_applyClick);
    connect(this, &PickerDialog::closeRequested, this, &TFormOKOGU::sb_cancelClick);
    chooseOnDoubleClick(DBGridEh1);

    MemTable *table = m_dm.DataSetOKOGU();
    followCurrentRow(DBGridEh1, m_columns, table);

    table->close();
    table->setSelectSql(QStringLiteral("select * from OKOGU"));
    // Without a connection the table stays closed, and applyFilter then returns at once on every
    // change.
    if (m_dm.serviceConnected()) table->open();
    StringGrid->setFocus();
}

void TFormOKOGU::StringGridSelectCell(int row) {
    // When called directly with a row other than the current one, the list is moved under a
    // blocker so currentRowChanged does not call back in and filter a second time.
    if (StringGrid->currentRow() != row) {
        const QSignalBlocker quiet(StringGrid); // one filter for one choice
        StringGrid->setCurrentRow(row);
    }
    applyFilter();
}

void TFormOKOGU::EditCodeChange() {
    applyFilter();
}

void TFormOKOGU::applyFilter() {
    // The list is read once; the section and the beginning of the code filter it in memory.
    MemTable *table = m_dm.DataSetOKOGU();
    if (!table->isOpen()) return;
    const int section =
        StringGrid->currentRow() == 1 || StringGrid->currentRow() == 2 ? StringGrid->currentRow() : 0;
    const QString start = EditCode->text();
    const int sectionField = table->fieldIndex(QStringLiteral("SECTION"));
    const int codeField = table->fieldIndex(QStringLiteral("POSITIONCODE"));
    QList<int> found;
    // The scan covers every row read when the table was opened, not only the rows shown now, so
    // each change filters the whole list afresh.
    for (int r = 0; r < table->openedRowCount(); ++r) {
        const QVariant &code = table->openedValueAt(r, codeField);
        // Rows with a null code are always dropped; an empty prefix keeps every other row. A
        // prefix of "13" keeps "1300000" but not "2130000".
        if (code.isNull() || !code.toString().startsWith(start)) continue;
        // The section is compared as a number, so a stored 1 or 1.0 matches section 1.
        if (section != 0 && table->openedValueAt(r, sectionField).toDouble() != section) continue;
        found << r;
    }
    table->showRows(found);
}

void TFormOKOGU::sb_applyClick() {
    const MemTable *table = m_dm.DataSetOKOGU();
    // The grid's current index is used when valid; otherwise the table's record number is used.
    const int row = DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : table->recNo();
    // A null target is allowed: the dialog then only accepts.
    if (m_target && table->isOpen() && row >= 0 && row < table->recordCount())
        m_target->setText(table->valueAt(row, QStringLiteral("POSITIONCODE")).toString());
    accept();
}

void TFormOKOGU::sb_cancelClick() {
    reject();
}
