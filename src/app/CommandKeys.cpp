/*
 * Reads a command's keys against a KeySpec, and turns names into single tab-separated fields.
 * parseKeys walks the arguments once. It stores a flag with an empty value and gives each valued
 * key the argument that follows it, then checks the required keys. On the first fault it calls
 * refuse and returns nullopt.
 */
#include "CommandKeys.h"

namespace cli {

std::optional<QHash<QString, QString>> parseKeys(const QStringList &args, const KeySpec &spec,
                                                 const std::function<void(const QString &)> &refuse) {
    QHash<QString, QString> values;
    for (int i = 0; i < args.size(); ++i) {
        const QString &name = args[i];
        // A repeated flag is simply stored again; only valued keys are refused when repeated.
        if (spec.flags.contains(name)) {
            values.insert(name, QString());
            continue;
        }
        if (!spec.valued.contains(name)) {
            refuse(QStringLiteral("Неизвестный ключ: ") + name);
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            refuse(QStringLiteral("После ключа %1 не указано значение.").arg(name));
            return std::nullopt;
        }
        if (values.contains(name)) {
            refuse(QStringLiteral("Ключ %1 указан больше одного раза.").arg(name));
            return std::nullopt;
        }
        // The value is taken as it stands even when it starts with "-": "--out --yes" makes
        // "--yes" the folder, and "--org --year" is refused only because the value is not a
        // number.
        const QString value = args[++i];
        bool isNumber = true;
        if (spec.numbers.contains(name)) value.toInt(&isNumber);
        if (!isNumber) {
            refuse(QStringLiteral("Значение ключа %1 должно быть целым числом: %2").arg(name, value));
            return std::nullopt;
        }
        values.insert(name, value);
    }
    for (const QString &name : spec.required)
        if (!values.contains(name)) {
            refuse(QStringLiteral("Не указан ключ %1.").arg(name));
            return std::nullopt;
        }
    return values;
}

QString tableField(QString text) {
    // Each tab, CR or LF becomes one space, so "a\r\nb" becomes "a  b" with two spaces.
    return text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
}

} // namespace cli
