#pragma once
// What the terminal commands share in reading their keys and writing their lines.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace cli {

// The keys a command takes: `valued` ones take the next argument as their value (an integer for
// those also in `numbers`), `flags` stand alone; `required` must be given, checked in their order.
struct KeySpec {
    QStringList valued, numbers, required;
    QStringList flags{};
};

// Each key given with its value (empty for a flag); nullopt after `refuse` was told what is
// wrong: an unknown key, a key without its value, a key given twice (a second value would
// silently win: a script with a slip would work on another organization), a value that is no
// integer, a required key missing.
std::optional<QHash<QString, QString>> parseKeys(const QStringList &args, const KeySpec &spec,
                                                 const std::function<void(const QString &)> &refuse);

// A name as one tab-separated field: tabs and line breaks inside would break the columns and lines
// a script reads.
QString tableField(QString text);

} // namespace cli
