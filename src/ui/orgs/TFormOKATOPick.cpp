/*
 * Picks an OKATO and OKTMO code pair, either from the OKTMO list in the grid or typed by hand into
 * two code fields. The list lives in TDM's DataSetOKTMO: openAll reads it, or only unfilters it
 * when it is already open with the full query, the three filters narrow it in memory through
 * m_search, and done closes it again. sb_applyClick fills m_okato and m_oktmo, taking the typed
 * codes whenever either typed field has text and the grid's current row otherwise. openAll runs
 * from the constructor and again on every show, clearing all fields and the previous result.
 */
#include "orgs/TFormOKATOPick.h"

#include "ClassifierCodes.h"
#include "SqlText.h"
#include "TDM.h"
#include "TerritoryStore.h"
#include "common/DatasetView.h"
#include "common/ErrorBoundary.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QValidator>

namespace {
// kSelect + kOrder is both the query read and the text openAll compares against to decide whether
// the open table can be reused.
const QString kSelect = QStringLiteral("select OKATO_NAME, OKATO_CODE, OKTMO_CODE  from OKTMO");
const QString kOrder = QStringLiteral(" order by OKATO_CODE");

// Digits only, at most `digits` of them. Blanks of any kind are dropped as they come, so a code
// pasted as papers and web pages print it ("45 286 590 000") arrives whole.
class TypedCodeValidator : public QValidator {
public:
    TypedCodeValidator(int digits, QObject *parent) : QValidator(parent), m_digits(digits) {}
    // The cursor is moved to the number of non-blank characters before it, so it stays after the
    // same character once blanks are removed; for "45 2" with the cursor at 4, input becomes "452"
    // and the cursor 3.
    State validate(QString &input, int &pos) const override {
        pos = int(withoutBlanks(input.left(pos)).size());
        input = withoutBlanks(input);
        // Only Invalid and Acceptable are returned, so any run of up to m_digits digits, the empty
        // one included, is accepted; whether a code is complete is judged later by showTypedName
        // and typedTerritoryProblems.
        if (input.size() > m_digits) return Invalid;
        for (const QChar c : input)
            if (c < u'0' || c > u'9') return Invalid;
        return Acceptable;
    }

private:
    int m_digits;
};
} // namespace

TFormOKATOPick::TFormOKATOPick(Env &env, TDM &dm, QWidget *parent)
    : PickerDialog(parent), m_env(env), m_dm(dm) {
    setObjectName(QStringLiteral("FormOKATOPick"));
    setWindowTitle(QStringLiteral("Выбор ОКАТО"));
    resize(640, 600);
    setMinimumSize(480, 440);

    auto *search = new QGroupBox(QStringLiteral("Поиск"));
    auto *fields = new QGridLayout(search);
    fields->setContentsMargins(10, 8, 10, 10);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(3);
    auto addFilter = [&](QLineEdit *&edit, const char *name, const QString &caption, int column) {
        auto *label = new QLabel(caption);
        edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(caption);
        edit->setClearButtonEnabled(true);
        label->setBuddy(edit);
        fields->addWidget(label, 0, column);
        fields->addWidget(edit, 1, column);
    };
    addFilter(filterOKATOCode, "filterOKATOCode", QStringLiteral("Код ОКАТО"), 0);
    addFilter(filterOKTMOCode, "filterOKTMOCode", QStringLiteral("Код ОКТМО"), 1);
    addFilter(filterOKATOName, "filterOKATOName", QStringLiteral("Наименование ОКАТО"), 2);
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(2, 2);
    addAboveGrid(search);

    DBGridEh1 = new QTableView;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setAccessibleName(QStringLiteral("Территории"));
    m_columns = new FieldColumns({{QStringLiteral("OKATO_CODE"), QStringLiteral("ОКАТО")},
                                  {QStringLiteral("OKTMO_CODE"), QStringLiteral("ОКТМО")},
                                  {QStringLiteral("OKATO_NAME"), QStringLiteral("Наименование ОКАТО")}},
                                 this);
    m_columns->setSourceModel(m_dm.DataSetOKTMO());
    setUpPickerGrid(DBGridEh1, m_columns);
    // Eleven digits and a margin; the name takes the rest.
    const int codeWidth = DBGridEh1->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 28;
    // Columns 0 and 1 are the two code columns in the order FieldColumns was given them.
    DBGridEh1->setColumnWidth(0, codeWidth);
    DBGridEh1->setColumnWidth(1, codeWidth);

    auto *typed = new QGroupBox(QStringLiteral("Территории нет в списке"));
    typed->setObjectName(QStringLiteral("GroupTypedCodes"));
    auto *typedFields = new QGridLayout(typed);
    typedFields->setContentsMargins(10, 8, 10, 10);
    typedFields->setHorizontalSpacing(10);
    typedFields->setVerticalSpacing(3);
    auto *hint = new QLabel(QStringLiteral(
        "Введите оба кода; пока здесь есть текст, «Выбрать» возьмет введенные коды вместо строки списка."));
    hint->setWordWrap(true);
    typedFields->addWidget(hint, 0, 0, 1, 2);
    auto addTyped = [&](QLineEdit *&edit, QLabel *&name, const char *editName, const char *labelName,
                        const QString &caption, int digits, int column) {
        auto *label = new QLabel(caption);
        edit = new QLineEdit;
        edit->setObjectName(QLatin1String(editName));
        edit->setAccessibleName(caption);
        edit->setClearButtonEnabled(true);
        edit->setValidator(new TypedCodeValidator(digits, edit));
        label->setBuddy(edit);
        name = new QLabel;
        name->setObjectName(QLatin1String(labelName));
        name->setWordWrap(true);
        typedFields->addWidget(label, 1, column);
        typedFields->addWidget(edit, 2, column);
        typedFields->addWidget(name, 3, column);
    };
    addTyped(EditTypedOKATO, LabelTypedOKATOName, "EditTypedOKATO", "LabelTypedOKATOName",
             QStringLiteral("Код ОКАТО (11 цифр)"), 11, 0);
    // OKTMO codes may have 8 or 11 digits, so this validator also allows 11; the 8-or-11 rule is
    // applied in showTypedName.
    addTyped(EditTypedOKTMO, LabelTypedOKTMOName, "EditTypedOKTMO", "LabelTypedOKTMOName",
             QStringLiteral("Код ОКТМО (8 или 11 цифр)"), 11, 1);
    typedFields->setColumnStretch(0, 1);
    typedFields->setColumnStretch(1, 1);

    // Under the list, where the user who did not find a territory looks next.
    auto *area = new QWidget;
    auto *listAndTyped = new QVBoxLayout(area);
    listAndTyped->setContentsMargins(0, 0, 0, 0);
    listAndTyped->setSpacing(10);
    listAndTyped->addWidget(DBGridEh1, 1);
    listAndTyped->addWidget(typed);
    setGridArea(area);

    sb_apply = chooseButton();
    sb_apply->setObjectName(QStringLiteral("sb_apply"));
    sb_cancel = closeButton();
    sb_cancel->setObjectName(QStringLiteral("sb_cancel"));

    setTabOrder(filterOKATOCode, filterOKTMOCode);
    setTabOrder(filterOKTMOCode, filterOKATOName);
    setTabOrder(filterOKATOName, DBGridEh1);
    setTabOrder(DBGridEh1, EditTypedOKATO);
    setTabOrder(EditTypedOKATO, EditTypedOKTMO);
    setTabOrder(EditTypedOKTMO, sb_apply);
    setTabOrder(sb_apply, sb_cancel);

    // Each keystroke reads the list again: inside the error boundary.
    connect(filterOKATOCode, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { filterOKATOCodeChange(); }));
    connect(filterOKTMOCode, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { filterOKTMOCodeChange(); }));
    connect(filterOKATOName, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { filterOKATONameChange(); }));
    // A complete code is looked up in the list as it is typed.
    connect(EditTypedOKATO, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { showTypedName(EditTypedOKATO, LabelTypedOKATOName, true); }));
    connect(EditTypedOKTMO, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { showTypedName(EditTypedOKTMO, LabelTypedOKTMOName, false); }));
    // PickerDialog's own choose and close requests are routed to this dialog's slots.
    connect(this, &PickerDialog::chooseRequested, this, &TFormOKATOPick::sb_applyClick);
    connect(this, &PickerDialog::closeRequested, this, &TFormOKATOPick::sb_cancelClick);
    chooseOnDoubleClick(DBGridEh1);

    followCurrentRow(DBGridEh1, m_columns, m_dm.DataSetOKTMO());

    // The table is closed when the dialog finishes, so this call reads it again, and the call from
    // showEvent right after finds it open and unfiltered.
    openAll();
}

void TFormOKATOPick::openAll() {
    m_okato.clear();
    m_oktmo.clear();
    for (QLineEdit *edit :
         {filterOKATOCode, filterOKTMOCode, filterOKATOName, EditTypedOKATO, EditTypedOKTMO}) {
        // The blocker keeps textChanged from running a filter or a name lookup while fields are
        // cleared.
        const QSignalBlocker quiet(edit); // clearing is not a filter
        edit->clear();
    }
    // The name labels are cleared by hand because the lookups that would clear them were blocked
    // above.
    LabelTypedOKATOName->clear();
    LabelTypedOKTMOName->clear();
    // Made and then shown at once: the whole list read when made is still open and unfiltered
    // (closing the window closes it). A full list has tens of thousands of rows.
    MemTable *table = m_dm.DataSetOKTMO();
    // Reuse needs both an open table and exactly this query; anything else, such as a table left
    // open with other SQL, is read again.
    if (table->isOpen() && table->selectSql() == kSelect + kOrder) {
        table->showAllRows();
        return;
    }
    reopen(kSelect + kOrder);
}

// The table is closed before its SQL is replaced, and it is opened only when the service is
// connected; otherwise it stays closed, the grid is empty and sb_applyClick finds no row.
void TFormOKATOPick::reopen(const QString &sql) {
    MemTable *table = m_dm.DataSetOKTMO();
    table->close();
    table->setSelectSql(sql);
    if (m_dm.serviceConnected()) table->open();
}

// For example, typing "45" in the OKATO code field and then "Моск" in the name field shows every
// name match, whatever its OKATO code.
void TFormOKATOPick::filterBy(int column, const QString &text) {
    // Only the field just edited filters, over the list read when the window opened.
    m_search.show(*m_dm.DataSetOKTMO(), {{column, text}});
}

void TFormOKATOPick::filterOKATOCodeChange() {
    filterBy(0, filterOKATOCode->text());
}

void TFormOKATOPick::filterOKTMOCodeChange() {
    filterBy(1, filterOKTMOCode->text());
}

void TFormOKATOPick::filterOKATONameChange() {
    filterBy(2, filterOKATOName->text());
}

void TFormOKATOPick::showTypedName(QLineEdit *edit, QLabel *label, bool okato) {
    const QString code = edit->text();
    // OKATO is complete only at 11 digits, OKTMO at 8 or 11; "45286590" is complete as an OKTMO
    // code but not as an OKATO one.
    const bool complete = okato ? code.size() == 11 : code.size() == 8 || code.size() == 11;
    // An incomplete code or a missing connection clears the label, so a name found for an earlier,
    // longer text does not stay shown.
    if (!complete || !m_dm.serviceConnected()) {
        label->clear();
        return;
    }
    // The name is looked up through the service connection on every complete code, not in the
    // in-memory list.
    const QString name = okato ? territories::nameOfOkato(m_dm.ConnectionService(), code)
                               : territories::nameOfOktmo(m_dm.ConnectionService(), code);
    // An empty name is taken as a code not in the list; the user can still choose it.
    label->setText(name.isEmpty() ? QStringLiteral("Кода нет в списке; он будет записан, как введен.")
                                  : name);
}

void TFormOKATOPick::sb_applyClick() {
    const QString typedOkato = EditTypedOKATO->text(), typedOktmo = EditTypedOKTMO->text();
    // Text in either typed field switches to the typed path, even while a grid row is current;
    // problems keep the dialog open with all messages listed one per line.
    if (!typedOkato.isEmpty() || !typedOktmo.isEmpty()) {
        const QStringList problems = typedTerritoryProblems(typedOkato, typedOktmo);
        if (!problems.isEmpty()) {
            m_env.message(this, problems.join(QLatin1Char('\n')), QStringLiteral("Ошибка"),
                          QMessageBox::Critical);
            return;
        }
        // The typed codes are stored as the fields hold them, which the validator has already
        // stripped of blanks.
        m_okato = typedOkato;
        m_oktmo = typedOktmo;
        accept();
        return;
    }
    const MemTable *table = m_dm.DataSetOKTMO();
    // The grid's current index is used when it has one; otherwise the table's own record number is
    // used.
    const int row = DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : table->recNo();
    // A closed table or an out-of-range row still accepts, with both codes empty.
    const bool hasRow = table->isOpen() && row >= 0 && row < table->recordCount();
    m_okato = hasRow ? table->valueAt(row, QStringLiteral("OKATO_CODE")).toString() : QString();
    m_oktmo = hasRow ? table->valueAt(row, QStringLiteral("OKTMO_CODE")).toString() : QString();
    accept();
}

void TFormOKATOPick::sb_cancelClick() {
    reject();
}

void TFormOKATOPick::showEvent(QShowEvent *event) {
    PickerDialog::showEvent(event);
    openAll();
    // Focus goes to the name filter on every show, after openAll has cleared it.
    filterOKATOName->setFocus();
}

void TFormOKATOPick::done(int result) {
    // Closing here on both accept and reject means the list never stays open from one dialog to
    // the next.
    m_dm.DataSetOKTMO()->close();
    PickerDialog::done(result);
}
