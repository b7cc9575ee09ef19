#pragma once
// The buttons the small dialogs share: keyed by their objectName, in a row to the right.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace dialogbuttons {

inline QPushButton *button(const char *name, const QString &caption) {
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

inline QHBoxLayout *buttonRow(QPushButton *a, QPushButton *b) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    row->addWidget(b);
    return row;
}

// `apply` is offered only while `edit` holds more than blanks.
inline void enableWhileNotBlank(QLineEdit *edit, QPushButton *apply) {
    auto update = [edit, apply] { apply->setEnabled(!edit->text().trimmed().isEmpty()); };
    QObject::connect(edit, &QLineEdit::textChanged, apply, update);
    update();
}

} // namespace dialogbuttons
