#pragma once
// A field of a record as a window shows and stores it: its column, its label for the user, and
// its value in the form it is written.
#include <QList>
#include <QString>
#include <QVariant>

struct FieldValue {
    QString column;
    QString label;
    QVariant value;
};
using FieldValues = QList<FieldValue>;
