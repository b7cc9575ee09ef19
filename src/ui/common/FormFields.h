#pragma once
// Building the labelled fields of the requisites dialogs the same way everywhere: the label is
// the field's buddy and accessible name, input rules sit on the field, picked fields are shaded.
#include <QString>
#include <QVariant>
#include <functional>

class QFormLayout;
class QLineEdit;
class QWidget;

namespace formfields {

enum class Input { Free, Digits };

// A text field; maxLength 0 = no limit.
QLineEdit *addText(QFormLayout *form, const char *objectName, const QString &label, int maxLength = 0,
                   Input input = Input::Free, const QString &hint = {});
// A field that only shows a value (the work pages): read-only, still reachable by keyboard.
QLineEdit *addShown(QFormLayout *form, const char *objectName, const QString &label,
                    const QString &hint = {});
// A field filled only by a picker: read-only, light yellow, with a button (and a double click)
// that runs `pick`.
QLineEdit *addPicked(QFormLayout *form, const char *objectName, const QString &label, QWidget *receiver,
                     std::function<void()> pick);
// Adds `field` with its label (buddy, accessible name) and an optional small hint under the label.
void addRow(QFormLayout *form, const QString &label, QWidget *field, const QString &hint = {});
QFormLayout *newForm(QWidget *group);
// Shows a value in a field from its beginning, not scrolled to its end.
void put(QLineEdit *edit, const QString &value);
// A stored value as a field shows it: a null is an empty field.
QString fieldText(const QVariant &value);
// Picked values are shown on this background.
inline constexpr const char *kPickedStyle = "background: #ffffe1;";

} // namespace formfields
