/*
 * Builds the labelled form rows of the requisites dialogs. Every field goes through addRow, which
 * makes the label the field's buddy and derives the accessible name from it. addText adds the
 * length limit and the digits-only validator, and addShown is addText made read-only. addPicked
 * builds a read-only shaded field whose picker opens three ways: the trailing button, a double
 * click and F4. put and fieldText show stored values from their start, with null as empty.
 */
#include "common/FormFields.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace formfields {

namespace {
// Runs the picker on a double click in its field.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(std::function<void()> action, QObject *parent)
        : QObject(parent), m_action(std::move(action)) {}
    // Returning true consumes the double click, so the field does not also select a word.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};
} // namespace

// The cursor is set after the text, because setText leaves it at the end, and a long value would
// otherwise show only its tail.
void put(QLineEdit *edit, const QString &value) {
    edit->setText(value);
    edit->setCursorPosition(0);
}

// A null becomes an empty field rather than whatever toString gives for it.
QString fieldText(const QVariant &value) {
    return value.isNull() ? QString() : value.toString();
}

QFormLayout *newForm(QWidget *group) {
    auto *form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(6);
    form->setContentsMargins(14, 16, 14, 12);
    return form;
}

void addRow(QFormLayout *form, const QString &label, QWidget *field, const QString &hint) {
    auto *caption = new QLabel(label);
    caption->setBuddy(field);
    // A label such as "ИНН:" becomes the accessible name "ИНН", without the colon or blanks.
    field->setAccessibleName(QString(label).remove(QLatin1Char(':')).trimmed());
    if (hint.isEmpty()) {
        form->addRow(caption, field);
        return;
    }
    // With a hint, the caption and the small hint are stacked right-aligned in one widget that
    // fills the label column. The caption stays the buddy, so its mnemonic still focuses the
    // field.
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(caption, 0, Qt::AlignRight);
    auto *small = new QLabel(hint);
    small->setStyleSheet(QStringLiteral("color: #6b7280; font-size: 8pt;"));
    v->addWidget(small, 0, Qt::AlignRight);
    form->addRow(box, field);
    field->setAccessibleDescription(hint);
}

QLineEdit *addText(QFormLayout *form, const char *objectName, const QString &label, int maxLength,
                   Input input, const QString &hint) {
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(objectName));
    // With 0, the field keeps QLineEdit's default limit.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    // With maxLength 6 the pattern is \d{0,6}; with 0 it is \d*, any number of digits. An empty
    // field is always accepted.
    if (input == Input::Digits) {
        const QString pattern =
            maxLength > 0 ? QStringLiteral("\\d{0,%1}").arg(maxLength) : QStringLiteral("\\d*");
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    }
    addRow(form, label, edit, hint);
    return edit;
}

QLineEdit *addShown(QFormLayout *form, const char *objectName, const QString &label, const QString &hint) {
    // The field gets no length limit and free input, because the user cannot type in it anyway.
    QLineEdit *edit = addText(form, objectName, label, 0, Input::Free, hint);
    edit->setReadOnly(true);
    return edit;
}

QLineEdit *addPicked(QFormLayout *form, const char *objectName, const QString &label, QWidget *receiver,
                     std::function<void()> pick) {
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(objectName));
    edit->setReadOnly(true);
    edit->setStyleSheet(QLatin1String(kPickedStyle));
    // The button and F4 are connected with receiver as the context, so pick is no longer called
    // once the receiver is destroyed.
    QAction *button = edit->addAction(receiver->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      QLineEdit::TrailingPosition);
    button->setToolTip(QStringLiteral("Выбрать из справочника"));
    QObject::connect(button, &QAction::triggered, receiver, pick);
    // The filter is parented to the edit and is deleted with it.
    edit->installEventFilter(new DoubleClickFilter(pick, edit));
    addRow(form, label, edit);
    edit->setAccessibleDescription(QStringLiteral("Выбирается из справочника: двойной щелчок или F4"));
    // F4 opens the picker from the keyboard.
    auto *shortcut = new QAction(edit);
    shortcut->setShortcut(Qt::Key_F4);
    // WidgetShortcut limits F4 to the focused field, so several picked fields on one form each
    // open their own picker without clashing.
    shortcut->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(shortcut, &QAction::triggered, receiver, pick);
    // The shortcut only works once the action is added to the edit.
    edit->addAction(shortcut);
    return edit;
}

} // namespace formfields
