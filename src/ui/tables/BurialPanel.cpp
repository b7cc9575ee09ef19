/*
 * Shows and stores the three burial figures of the selected year in three right-aligned line edits
 * built by one helper. showYear reads the year row into m_year, fills the fields and records what
 * they show, and it runs again on each year change. storeFigure runs whenever a field finishes
 * editing and saves the figures through m_year, which is compared against what was shown. A reread
 * that comes while a modified field has focus is put off and done right after that field is
 * stored. The not-standard field is highlighted while it exceeds the number of objects.
 */
#include "tables/BurialPanel.h"

#include "BalanceRules.h"
#include "Databases.h"
#include "Selection.h"
#include "YearStore.h"
#include "common/ErrorBoundary.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace {
// A number or nothing: an emptied field must finish its editing too, or the value the user
// cleared would stay in the database.
class NumberOrEmpty : public QDoubleValidator {
public:
    using QDoubleValidator::QDoubleValidator;
    State validate(QString &input, int &pos) const override {
        // Blank or whitespace-only text is Acceptable, so editingFinished fires and the cleared
        // figure is stored as null; other text gets QDoubleValidator's range and decimals checks.
        return input.trimmed().isEmpty() ? Acceptable : QDoubleValidator::validate(input, pos);
    }
};
} // namespace

BurialPanel::BurialPanel(Env &env, Databases &databases, Selection &selection, QWidget *parent)
    : QWidget(parent), m_env(env), m_databases(databases), m_sel(selection), m_year(years::row()) {
    setObjectName(QStringLiteral("burialPanel"));
    auto *bf = new QFormLayout(this);
    bf->setContentsMargins(4, 0, 4, 0);
    bf->setVerticalSpacing(2);
    auto numberField = [&](const char *name, const QString &label, const QString &hint, int decimals) {
        auto *member = new QLineEdit;
        member->setObjectName(QLatin1String(name));
        member->setAlignment(Qt::AlignRight);
        member->setFixedWidth(90);
        member->setToolTip(hint);
        // The accessible name is the label without its colon.
        member->setAccessibleName(QString(label).remove(QLatin1Char(':')));
        // The range runs from 0 to kBurialFigureMax, with the field's decimals; the validator is
        // parented to the edit.
        auto *validator = new NumberOrEmpty(0, balance::kBurialFigureMax, decimals, member);
        // Standard notation keeps exponent forms such as 1e5 out of the field.
        validator->setNotation(QDoubleValidator::StandardNotation);
        member->setValidator(validator);
        auto *l = new QLabel(label);
        l->setBuddy(member);
        bf->addRow(l, member);
        connect(member, &QLineEdit::editingFinished, this, guardedSlot(m_env, this, [this] {
                    storeFigure();
                    // std::exchange clears the flag as it tests it, so a put-off reread happens
                    // once, after the store it waited for.
                    if (std::exchange(m_showLater, false)) showYear();
                }));
        return member;
    };
    m_number = numberField(
        "DBNumberEditEhNumber", QStringLiteral("Количество объектов:"),
        QStringLiteral("Количество эксплуатируемых респондентом объектов захоронения отходов"), 0);
    m_notStandard =
        numberField("DBNumberEditEhNumberNotStandart", QStringLiteral("Не отвечающих нормативам:"),
                    QStringLiteral("Количество эксплуатируемых респондентом объектов захоронения "
                                   "отходов,<br>не отвечающих установленным требованиям"),
                    0);
    m_area = numberField("DBNumberEditEhAreaOfBurial", QStringLiteral("Занимаемая площадь, га:"),
                         QStringLiteral("Площадь, занимаемая всеми эксплуатируемыми респондентом объектами"),
                         balance::kBurialAreaDecimals);
    // Fills the fields before the first yearChanged arrives.
    showYear();
    connect(&m_sel, &Selection::yearChanged, this, guardedSlot(m_env, this, [this] { showYear(); }));
}

void BurialPanel::showYear() {
    // A figure being typed is never replaced (the year read again after a store elsewhere): the
    // panel reads the year once that figure is stored.
    for (QLineEdit *e : {m_number, m_notStandard, m_area})
        if (e->hasFocus() && e->isModified()) {
            m_showLater = true;
            return;
        }
    // Read afresh: what the panel shows is what a later store compares against.
    const bool year = m_sel.hasYear() && m_year.read(m_databases.dataConnection(), m_sel.yearId());
    for (QLineEdit *e : {m_number, m_notStandard, m_area})
        e->setEnabled(m_sel.hasYear());
    const QLocale locale;
    auto number = [&](const QVariant &value, int decimals) {
        // A null value shows as an empty field, others in the locale's format with fixed decimals:
        // an area of 12.5 with two decimals shows as "12.50", with the locale's separator.
        return value.isNull() ? QString() : locale.toString(value.toDouble(), 'f', decimals);
    };
    const years::BurialFigures stored = year ? years::burialFigures(m_year) : years::BurialFigures{};
    m_number->setText(number(stored.number, 0));
    m_notStandard->setText(number(stored.notStandard, 0));
    m_area->setText(number(stored.area, 2));
    // The shown values, parsed back from the fields, are what storeFigure's save compares against.
    m_year.setShown(figures());
    updateBurialHighlight();
}

FieldValues BurialPanel::figures() const {
    auto value = [](QLineEdit *e) {
        const QString t = e->text().trimmed();
        const std::optional<double> v = t.isEmpty() ? std::nullopt : balance::parseQuantity(t);
        // An empty field, or text parseQuantity rejects, becomes a null double, so the store
        // writes null for it.
        return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
    };
    return years::burialValues({value(m_number), value(m_notStandard), value(m_area)});
}

void BurialPanel::updateBurialHighlight() {
    const std::optional<double> all = balance::parseQuantity(m_number->text());
    const std::optional<double> notStd = balance::parseQuantity(m_notStandard->text());
    // Both fields must parse: 3 objects with 4 not up to the norms is highlighted, 4 with 4 is
    // not, and an empty count never is.
    const bool over = all && notStd && *notStd > *all;
    // The state is kept as a dynamic property as well as in the inline style sheet.
    m_notStandard->setProperty("exceeds", over);
    m_notStandard->setStyleSheet(
        over ? QStringLiteral("QLineEdit { background: #ffe4e1; border: 1px solid #d9534f; }") : QString());
}

void BurialPanel::storeFigure() {
    // The highlight is refreshed even when there is no year, before the early return.
    updateBurialHighlight();
    if (!m_sel.hasYear()) return;
    // Only a changed figure is written, and only while it still holds what the panel read: the
    // others may have been changed by another workstation meanwhile.
    m_year.save(m_databases.dataConnection(), figures());
}
