/*
 * A picker dialog over the shared territories table in Databases. The constructor builds three
 * filter edits, a grid that shows the table through FieldColumns, and a group for typing codes by
 * hand. It wires the signals and then calls openAll. Each filter keystroke sends one column and
 * its text to MemorySearch. A typed code is looked up by name once it is complete. acceptChoice
 * takes the typed codes if there are any, otherwise the grid's row. done() closes the table on
 * every exit and showEvent reopens it, so each showing starts from a fresh list.
 */
#include "orgs/TerritoryPicker.h"

#include "ClassifierCodes.h"
#include "Databases.h"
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
// Digits only, at most `digits` of them. Blanks of any kind are dropped as they come, so a code
// pasted as papers and web pages print it ("45 286 590 000") arrives whole.
class TypedCodeValidator : public QValidator {
public:
    TypedCodeValidator(int digits, QObject *parent) : QValidator(parent), m_digits(digits) {}
    // Blanks are stripped before anything else, and pos is moved to the count of non-blank
    // characters before the cursor. Example: "45 286" with pos 6 becomes "45286" with pos 5, so
    // the cursor stays after the same digit.
    State validate(QString &input, int &pos) const override {
        pos = int(withoutBlanks(input.left(pos)).size());
        input = withoutBlanks(input);
        // The length is checked after stripping. Both edits cap at 11, and Invalid makes Qt refuse
        // the keystroke or paste.
        if (input.size() > m_digits) return Invalid;
        // Only ASCII 0 to 9 pass. The result is never Intermediate, and an empty field is
        // Acceptable, so it can always be cleared.
        for (const QChar c : input)
            if (c < u'0' || c > u'9') return Invalid;
        return Acceptable;
    }

private:
    int m_digits;
};
} // namespace

TerritoryPicker::TerritoryPicker(Env &env, Databases &databases, QWidget *parent)
    : PickerDialog(parent), m_env(env), m_databases(databases) {
    setObjectName(QStringLiteral("FormOKATOPick"));
    setWindowTitle(QStringLiteral("Выбор ОКАТО"));
    resize(640, 600);
    setMinimumSize(480, 440);

    auto *search = new QGroupBox(QStringLiteral("Поиск"));
    auto *fields = new QGridLayout(search);
    fields->setContentsMargins(10, 8, 10, 10);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(3);
    // Puts the caption in row 0 and the edit in row 1 of the given column. The buddy lets the
    // caption's mnemonic focus the edit.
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
    // The name column gets twice the stretch of each code column.
    fields->setColumnStretch(2, 2);
    addAboveGrid(search);

    territoryGrid = new QTableView;
    territoryGrid->setObjectName(QStringLiteral("DBGridEh1"));
    territoryGrid->setAccessibleName(QStringLiteral("Территории"));
    m_columns = new FieldColumns({{QStringLiteral("OKATO_CODE"), QStringLiteral("ОКАТО")},
                                  {QStringLiteral("OKTMO_CODE"), QStringLiteral("ОКТМО")},
                                  {QStringLiteral("OKATO_NAME"), QStringLiteral("Наименование ОКАТО")}},
                                 this);
    // The grid shows the same table that filterBy, openAll and acceptChoice work on. The three
    // columns appear in this order, which is why column 0 and column 1 get the code width below.
    m_columns->setSourceModel(m_databases.territories());
    setUpPickerGrid(territoryGrid, m_columns);
    // Eleven digits and a margin; the name takes the rest.
    const int codeWidth = territoryGrid->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 28;
    territoryGrid->setColumnWidth(0, codeWidth);
    territoryGrid->setColumnWidth(1, codeWidth);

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
        // The validator is parented to its edit and is deleted with it.
        edit->setValidator(new TypedCodeValidator(digits, edit));
        label->setBuddy(edit);
        name = new QLabel;
        name->setObjectName(QLatin1String(labelName));
        name->setWordWrap(true);
        typedFields->addWidget(label, 1, column);
        typedFields->addWidget(edit, 2, column);
        typedFields->addWidget(name, 3, column);
    };
    addTyped(typedOkato, typedOkatoName, "EditTypedOKATO", "LabelTypedOKATOName",
             QStringLiteral("Код ОКАТО (11 цифр)"), 11, 0);
    addTyped(typedOktmo, typedOktmoName, "EditTypedOKTMO", "LabelTypedOKTMOName",
             QStringLiteral("Код ОКТМО (8 или 11 цифр)"), 11, 1);
    typedFields->setColumnStretch(0, 1);
    typedFields->setColumnStretch(1, 1);

    // Under the list, where the user who did not find a territory looks next.
    auto *area = new QWidget;
    auto *listAndTyped = new QVBoxLayout(area);
    listAndTyped->setContentsMargins(0, 0, 0, 0);
    listAndTyped->setSpacing(10);
    listAndTyped->addWidget(territoryGrid, 1);
    listAndTyped->addWidget(typed);
    setGridArea(area);

    acceptButton = chooseButton();
    acceptButton->setObjectName(QStringLiteral("sb_apply"));
    cancelButton = closeButton();
    cancelButton->setObjectName(QStringLiteral("sb_cancel"));

    // Tab moves through the filters, the grid, the typed codes and then the buttons, matching the
    // top-to-bottom layout.
    setTabOrder(filterOKATOCode, filterOKTMOCode);
    setTabOrder(filterOKTMOCode, filterOKATOName);
    setTabOrder(filterOKATOName, territoryGrid);
    setTabOrder(territoryGrid, typedOkato);
    setTabOrder(typedOkato, typedOktmo);
    setTabOrder(typedOktmo, acceptButton);
    setTabOrder(acceptButton, cancelButton);

    // Each keystroke reads the list again: inside the error boundary.
    connect(filterOKATOCode, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { filterByOkatoCode(); }));
    connect(filterOKTMOCode, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { filterByOktmoCode(); }));
    connect(filterOKATOName, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { filterByOkatoName(); }));
    // A complete code is looked up in the list as it is typed.
    connect(typedOkato, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { showTypedName(typedOkato, typedOkatoName, true); }));
    connect(typedOktmo, &QLineEdit::textChanged, this,
            guardedSlot(m_env, this, [this] { showTypedName(typedOktmo, typedOktmoName, false); }));
    // acceptChoice and cancelChoice run whichever control of the picker raises these signals.
    connect(this, &PickerDialog::chooseRequested, this, &TerritoryPicker::acceptChoice);
    connect(this, &PickerDialog::closeRequested, this, &TerritoryPicker::cancelChoice);
    chooseOnDoubleClick(territoryGrid);

    followCurrentRow(territoryGrid, m_columns, m_databases.territories());

    // Called here and again in showEvent: a picker built and shown at once finds the table already
    // open and only drops the filter.
    openAll();
}

void TerritoryPicker::openAll() {
    // Drops any earlier choice, so okato() and oktmo() stay empty until "Выбрать".
    m_okato.clear();
    m_oktmo.clear();
    for (QLineEdit *edit : {filterOKATOCode, filterOKTMOCode, filterOKATOName, typedOkato, typedOktmo}) {
        // Blocks textChanged, so clearing runs neither filterBy nor showTypedName. The blocker
        // ends with each pass of the loop.
        const QSignalBlocker quiet(edit); // clearing is not a filter
        edit->clear();
    }
    typedOkatoName->clear();
    typedOktmoName->clear();
    // Made and then shown at once: the whole list read when made is still open and unfiltered
    // (closing the window closes it). A full list has tens of thousands of rows.
    MemTable *table = m_databases.territories();
    // An already open full list only needs its filter dropped, which avoids reading tens of
    // thousands of rows again.
    if (territories::allOpen(*table)) {
        table->showAllRows();
        return;
    }
    table->close();
    territories::selectAll(*table);
    // Without the reference connection the query is set but never opened, so the grid stays empty,
    // as the header says.
    if (m_databases.serviceConnected()) table->open();
}

void TerritoryPicker::filterBy(int column, const QString &text) {
    // Only the field just edited filters, over the list read when the window opened.
    m_search.show(*m_databases.territories(), {{column, text}});
}

void TerritoryPicker::filterByOkatoCode() {
    filterBy(0, filterOKATOCode->text());
}

void TerritoryPicker::filterByOktmoCode() {
    filterBy(1, filterOKTMOCode->text());
}

void TerritoryPicker::filterByOkatoName() {
    filterBy(2, filterOKATOName->text());
}

void TerritoryPicker::showTypedName(QLineEdit *edit, QLabel *label, bool okato) {
    const QString code = edit->text();
    // OKATO is complete only at 11 digits; OKTMO at 8 or 11. Example: a 9-digit OKTMO clears the
    // label and makes no lookup.
    const bool complete = okato ? code.size() == 11 : code.size() == 8 || code.size() == 11;
    // Without the reference connection no lookup runs, and the label is cleared rather than
    // claiming the code is missing.
    if (!complete || !m_databases.serviceConnected()) {
        label->clear();
        return;
    }
    const QString name = okato ? territories::nameOfOkato(m_databases.serviceConnection(), code)
                               : territories::nameOfOktmo(m_databases.serviceConnection(), code);
    // An empty name is read as "not in the list", and the label then says the code will be stored
    // as typed.
    label->setText(name.isEmpty() ? QStringLiteral("Кода нет в списке; он будет записан, как введен.")
                                  : name);
}

void TerritoryPicker::acceptChoice() {
    const QString okato = typedOkato->text(), oktmo = typedOktmo->text();
    // Text in either typed edit takes priority over the grid. If typedTerritoryProblems reports
    // anything, the problems are shown one per line and the dialog stays open with no choice set.
    if (!okato.isEmpty() || !oktmo.isEmpty()) {
        const QStringList problems = typedTerritoryProblems(okato, oktmo);
        if (!problems.isEmpty()) {
            m_env.message(this, problems.join(QLatin1Char('\n')), QStringLiteral("Ошибка"),
                          QMessageBox::Critical);
            return;
        }
        m_okato = okato;
        m_oktmo = oktmo;
        accept();
        return;
    }
    const MemTable *table = m_databases.territories();
    // Uses the grid's current row if it has one; otherwise the table's current record.
    const int row =
        territoryGrid->currentIndex().isValid() ? territoryGrid->currentIndex().row() : table->recNo();
    // A closed table or an out-of-range row still accepts, with both codes empty.
    const bool hasRow = table->isOpen() && row >= 0 && row < table->recordCount();
    m_okato = hasRow ? table->valueAt(row, QStringLiteral("OKATO_CODE")).toString() : QString();
    m_oktmo = hasRow ? table->valueAt(row, QStringLiteral("OKTMO_CODE")).toString() : QString();
    accept();
}

void TerritoryPicker::cancelChoice() {
    reject();
}

// Each showing reopens and clears everything, so a picker that is kept and shown again starts with
// no filter and no choice.
void TerritoryPicker::showEvent(QShowEvent *event) {
    PickerDialog::showEvent(event);
    openAll();
    filterOKATOName->setFocus();
}

void TerritoryPicker::done(int result) {
    // Closes the table on accept and on reject alike. acceptChoice has already read the codes by
    // then, and the next showEvent opens it again.
    m_databases.territories()->close();
    PickerDialog::done(result);
}
