/*
 * Builds the parts shared by the requisites dialogs and shows the problems of a form before it is
 * stored. addCodeFields lays the visible codes into the given group and the other codes into a
 * hidden group owned by the dialog; the pickers write what is chosen into the line edits passed to
 * them. goOnDespite asks about all problems in one box and, when the user stays, marks the named
 * fields with a property and a style sheet. A mark is removed by the field's next change, or at
 * the start of the next goOnDespite call.
 */
#include "orgs/RequisitesFields.h"

#include "DateField.h"
#include "Requisites.h"
#include "common/Env.h"
#include "common/FormFields.h"
#include "orgs/OkoguPicker.h"
#include "orgs/TerritoryPicker.h"

#include <QDate>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace formfields;

namespace requisites {

CodeFields addCodeFields(QDialog *dialog, QGroupBox *codes, const char *prefix,
                         std::function<void()> pickTerritory, std::function<void()> pickOkogu) {
    auto name = [prefix](const char *code) { return QByteArray(prefix) + code; };
    CodeFields c;
    QFormLayout *f = newForm(codes);
    c.okpo = addText(f, name("OKPO"), QStringLiteral("Код организации по ОКПО:"), 50, Input::Digits);
    c.okved = addText(f, name("OKVED"), QStringLiteral("Код вида деятельности по ОКВЭД:"), 50);
    c.okato = addPicked(f, name("OKATO"), QStringLiteral("Код территории по ОКАТО:"), dialog,
                        std::move(pickTerritory));
    c.oktmo = addText(f, name("OKTMO"), QStringLiteral("Код территории по ОКТМО:"));
    // Read-only, so the value can only come from code; pickTerritory below writes it together with
    // OKATO.
    c.oktmo->setReadOnly(true);

    // Parented to the dialog rather than to `codes`, so the group is owned and destroyed with the
    // dialog although it is never laid out or shown; its fields still exist for loading and
    // writing back.
    auto *hidden = new QGroupBox(dialog);
    hidden->hide();
    f = newForm(hidden);
    c.okonh = addText(f, name("OKONH"), QStringLiteral("Код отрасли по ОКОНХ:"));
    c.okogu = addPicked(f, name("OKOGU"), QStringLiteral("Код министерства, органа управления по ОКОГУ:"),
                        dialog, std::move(pickOkogu));
    c.okfs = addText(f, name("OKFS"), QStringLiteral("Код формы собственности по ОКФС:"));
    c.okopf = addText(f, name("OKOPF"), QStringLiteral("Код организационно-правовой формы по ОКОПФ:"));
    return c;
}

// Only a Yes answer goes on; No, or any other result of the box, means the user stays.
bool goOnDespite(Env &env, QWidget *parent, const QStringList &problems) {
    return problems.isEmpty() ||
           env.message(parent, problemsQuestion(problems), QStringLiteral("Сообщение"), QMessageBox::Warning,
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

namespace {
const char *const kProblemMark = "requisitesProblem";

void setMarked(QWidget *field, bool on) {
    // The early return matters when clearing: an unmarked field keeps whatever style sheet it had,
    // because setting an empty style sheet would wipe it.
    if (field->property(kProblemMark).toBool() == on) return;
    field->setProperty(kProblemMark, on);
    // A frame in the colour of a warning; the field keeps its own background (a picked value's
    // yellow, say).
    field->setStyleSheet(on ? QStringLiteral("QLineEdit { border: 2px solid #d32f2f; border-radius: 3px; }")
                            : QString());
}
} // namespace

bool goOnDespite(Env &env, QWidget *parent, const FormProblems &problems,
                 const QHash<QString, QWidget *> &fields) {
    // Every field is cleared first, even when the user then goes on, so marks from an earlier try
    // never outlast it; null entries in the hash are skipped.
    for (QWidget *field : fields) // the problems of this try only
        if (field) setMarked(field, false);
    // Going on returns here with no field marked.
    if (goOnDespite(env, parent, problems.texts)) return true;
    QWidget *first = nullptr;
    // A column missing from `fields`, or mapped to null, is skipped; its problem text still
    // appeared in the box.
    for (const QString &column : problems.fields) {
        QWidget *field = fields.value(column);
        if (!field) continue;
        // The frame is removed by the first text or date change through a single-shot connection,
        // so nothing stays connected once the field is mended; a field of any other type keeps its
        // frame until the next call.
        setMarked(field, true);
        // The focus goes to the first field in the order of problems.fields, not in the order of
        // the layout.
        if (!first) first = field;
        // Changing the field is taken as mending it.
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            QObject::connect(
                edit, &QLineEdit::textChanged, field, [field] { setMarked(field, false); },
                Qt::SingleShotConnection);
        else if (auto *date = qobject_cast<DateField *>(field))
            QObject::connect(
                date, &DateField::dateChanged, field, [field] { setMarked(field, false); },
                Qt::SingleShotConnection);
    }
    if (first) first->setFocus(Qt::OtherFocusReason);
    return false;
}

// A null field counts as unmarked.
bool isMarked(const QWidget *field) {
    return field && field->property(kProblemMark).toBool();
}

// The picker is a local modal dialog; on cancel both fields keep their values, on accept both are
// overwritten.
void pickTerritory(Env &env, Databases &databases, QWidget *parent, QLineEdit *okato, QLineEdit *oktmo) {
    TerritoryPicker picker(env, databases, parent);
    if (picker.exec() == QDialog::Accepted) {
        put(okato, picker.okato());
        put(oktmo, picker.oktmo());
    }
}

void pickOkogu(Env &env, Databases &databases, QWidget *parent, QLineEdit *okogu) {
    // The picker gets the edit itself and fills it; the result of exec is not looked at here.
    OkoguPicker picker(env, databases, okogu, parent);
    picker.exec();
}

DateField *addDate(QFormLayout *form, const char *objectName, const QString &label) {
    auto *date = new DateField;
    date->setObjectName(QLatin1String(objectName));
    date->setMinimumDate(QDate(2000, 1, 1));
    date->setHighlighted(true);
    addRow(form, label, date);
    return date;
}

// Only Cancel is wired here, to reject; the caller must connect Apply to its own storing.
void addApplyCancel(QBoxLayout *layout, QDialog *dialog, QPushButton *&apply, QPushButton *&cancel,
                    QWidget *leading) {
    apply = new QPushButton(QStringLiteral("Применить"));
    apply->setObjectName(QStringLiteral("sb_apply"));
    // Default, so Enter in a field of the dialog presses Apply.
    apply->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("sb_cancel"));
    auto *buttons = new QHBoxLayout;
    // `leading` sits at the far left, before the stretch that pushes the two buttons right.
    if (leading) buttons->addWidget(leading);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace requisites
