#include "orgs/YearDialogs.h"

#include "ColumnProxy.h"
#include "Requisites.h"
#include "Selection.h"
#include "TDM.h"
#include "YearStore.h"
#include "common/ErrorBoundary.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QPushButton *button(const char *name, const QString &caption) {
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

QHBoxLayout *buttonRow(QPushButton *a, QPushButton *b) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    row->addWidget(b);
    return row;
}
} // namespace

// ---- Add -----------------------------------------------------------------------------------------

TFormAddYear::TFormAddYear(Env &env, TDM &dm, Selection &selection, QWidget *parent)
    : QDialog(parent), m_env(env), m_dm(dm), m_sel(selection) {
    setObjectName(QStringLiteral("FormAddYear"));
    setWindowTitle(QStringLiteral("Добавление года отчетности"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    auto *label = new QLabel(QStringLiteral("Год отчетности:"));
    EditNameNewYear = new QLineEdit;
    EditNameNewYear->setObjectName(QStringLiteral("EditNameNewYear"));
    EditNameNewYear->setMaxLength(4);
    EditNameNewYear->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this));
    EditNameNewYear->setAccessibleName(QStringLiteral("Год отчетности"));
    label->setBuddy(EditNameNewYear);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(EditNameNewYear, 1);
    layout->addLayout(row);
    sCheckCopyFromOrgData = new QCheckBox(QStringLiteral("Заполнить поля с реквизитов организации"));
    sCheckCopyFromOrgData->setObjectName(QStringLiteral("sCheckCopyFromOrgData"));
    sCheckCopyFromOrgData->setChecked(true);
    layout->addWidget(sCheckCopyFromOrgData);
    b_applyAddYear = button("b_applyAddYear", QStringLiteral("Принять"));
    b_applyAddYear->setDefault(true);
    b_applyAddYear->setEnabled(false);
    b_cancelAddYear = button("b_cancelAddYear", QStringLiteral("Закрыть"));
    layout->addLayout(buttonRow(b_applyAddYear, b_cancelAddYear));
    connect(EditNameNewYear, &QLineEdit::textChanged, this, &TFormAddYear::EditNameNewYearChange);
    connect(b_applyAddYear, &QPushButton::clicked, this,
            guardedSlot(m_env, this, [this] { b_applyAddYearClick(); }));
    connect(b_cancelAddYear, &QPushButton::clicked, this, &TFormAddYear::b_cancelAddYearClick);
    setMinimumWidth(380);
}

void TFormAddYear::EditNameNewYearChange() {
    b_applyAddYear->setEnabled(!EditNameNewYear->text().isEmpty());
}

void TFormAddYear::b_applyAddYearClick() {
    const int year = parseYear(EditNameNewYear->text());
    if (!yearInRange(year)) {
        m_env.message(this,
                      QStringLiteral("Указанный год выходит за границы допустимого диапазона [2005-2050]"),
                      QStringLiteral("Сообщение"), QMessageBox::Critical);
        return;
    }
    QSqlDatabase db = m_dm.ConnectionData();
    if (years::exists(db, m_sel.orgId(), year)) {
        m_env.message(this, QStringLiteral("Указанный год уже есть в списках для данной организации"),
                      QStringLiteral("Сообщение"), QMessageBox::Critical);
        return;
    }
    const int objectKey = m_dm.newKey(TDM::Generator::Object);
    m_sel.loadYear(years::add(db, m_sel.orgId(), year, sCheckCopyFromOrgData->isChecked(), objectKey));
    EditNameNewYear->clear();
    accept();
}

void TFormAddYear::b_cancelAddYearClick() {
    reject();
}

void TFormAddYear::reject() {
    EditNameNewYear->clear();
    QDialog::reject();
}

// ---- Year list -------------------------------------------------------------------------------------

YearList::YearList(TDM &dm, QObject *owner) : m_dm(dm) {
    view = new QListView;
    view->setObjectName(QStringLiteral("DBLookupListYears"));
    view->setAccessibleName(QStringLiteral("Год отчетности"));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setStyleSheet(QStringLiteral("QListView::item { padding: 3px 6px; }"));
    proxy = new ColumnProxy(QStringLiteral("YEAR"), owner);
    proxy->setSourceModel(dm.DataSetOrgYears());
    view->setModel(proxy);
}

QVariant YearList::highlightedKey() const {
    const int row = proxy->sourceRow(view->currentIndex());
    return row >= 0 ? m_dm.DataSetOrgYears()->valueAt(row, QStringLiteral("_ID_YEAR")) : QVariant();
}

void YearList::highlightKey(const QVariant &key) {
    const MemTable *years = m_dm.DataSetOrgYears();
    for (int row = 0; years->isOpen() && row < years->recordCount(); ++row) {
        if (key.isValid() && years->valueAt(row, QStringLiteral("_ID_YEAR")) == key) {
            view->setCurrentIndex(proxy->indexOfRow(row));
            return;
        }
    }
    view->setCurrentIndex({});
    view->clearSelection();
}

// ---- Delete ------------------------------------------------------------------------------------------

TFormDeleteYear::TFormDeleteYear(Env &env, TDM &dm, Selection &selection, QWidget *parent)
    : QDialog(parent), DBLookupListYears(dm, this), m_env(env), m_dm(dm), m_sel(selection) {
    setObjectName(QStringLiteral("FormDeleteYear"));
    setWindowTitle(QStringLiteral("Удаление года отчетности"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    auto *top = new QHBoxLayout;
    auto *picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
    top->addWidget(DBLookupListYears.view, 1);
    layout->addLayout(top);
    sB_delete = button("sB_delete", QStringLiteral("Удалить"));
    sB_delete->setDefault(true);
    sB_cancel = button("sB_cancel", QStringLiteral("Закрыть"));
    layout->addLayout(buttonRow(sB_delete, sB_cancel));
    connect(sB_delete, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { sB_deleteClick(); }));
    connect(sB_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBLookupListYears.view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormDeleteYear::updateDeleteButton);
    connect(dm.DataSetOrgYears(), &MemTable::currentChanged, this, &TFormDeleteYear::updateDeleteButton);
    setMinimumSize(320, 300);
}

void TFormDeleteYear::prepare() {
    DBLookupListYears.highlightKey(QVariant(m_sel.yearId()));
    updateDeleteButton();
}

void TFormDeleteYear::updateDeleteButton() {
    sB_delete->setEnabled(DBLookupListYears.highlightedKey().isValid());
}

void TFormDeleteYear::sB_deleteClick() {
    const QVariant key = DBLookupListYears.highlightedKey();
    if (!key.isValid()) return;
    if (m_env.question(this, QStringLiteral("Удалить данные выбранного года?"), QStringLiteral("Сообщение"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    years::remove(m_dm.ConnectionData(), key.toInt());
    m_sel.forgetYear();
    m_sel.loadYear(QVariant());
    sB_delete->setEnabled(false);
    accept();
}

// ---- Choose -------------------------------------------------------------------------------------------

TFormChooseYear::TFormChooseYear(Env &env, TDM &dm, Selection &selection, QWidget *parent)
    : QDialog(parent), DBLookupListYears(dm, this), m_env(env), m_dm(dm), m_sel(selection) {
    setObjectName(QStringLiteral("FormChooseYear"));
    setWindowTitle(QStringLiteral("Выберите год"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addWidget(DBLookupListYears.view, 1);
    sB_choose = button("sB_choose", QStringLiteral("Выбрать"));
    sB_choose->setDefault(true);
    sB_cancel = button("sB_cancel", QStringLiteral("Закрыть"));
    layout->addLayout(buttonRow(sB_choose, sB_cancel));
    connect(sB_choose, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { sB_chooseClick(); }));
    connect(sB_cancel, &QPushButton::clicked, this, &TFormChooseYear::sB_cancelClick);
    connect(DBLookupListYears.view, &QListView::doubleClicked, this,
            guardedSlot(m_env, this, [this] { sB_chooseClick(); }));
    setMinimumSize(260, 300);
}

void TFormChooseYear::prepare() {
    DBLookupListYears.highlightKey(m_sel.highlightedYear());
    sB_choose->setEnabled(m_dm.DataSetOrgYears()->isOpen() &&
                          !m_dm.DataSetOrgYears()->value(QStringLiteral("_ID_YEAR")).isNull());
}

void TFormChooseYear::sB_chooseClick() {
    const QVariant key = DBLookupListYears.highlightedKey();
    if (key.isValid()) m_sel.loadYear(key);
    accept();
}

void TFormChooseYear::sB_cancelClick() {
    DBLookupListYears.highlightKey(m_sel.highlightedYear());
    reject();
}
