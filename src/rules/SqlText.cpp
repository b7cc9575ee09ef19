/*
 * Quotes SQL literals and splits scripts into statements in a single pass that tracks only whether
 * it is inside an apostrophe string.
 */
#include "SqlText.h"

#include <QRegularExpression>

QString quoteSqlText(const QString &text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList splitSqlScript(const QString &script) {
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    bool inString = false;
    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        // SET TERM is itself ended by the old terminator. "SET TERM ^ ;" arrives here as "SET TERM
        // ^", switches the terminator to ^, and is never kept as a statement.
        const auto match = setTerm.match(statement);
        if (match.hasMatch())
            terminator = match.captured(1);
        else if (!statement.isEmpty())
            statements << statement;
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('\'')) {
            inString = !inString; // a doubled apostrophe toggles twice and stays inside
        } else if (!inString && c == QLatin1Char('-') && script.mid(i, 2) == QLatin1String("--")) {
            // Skips to the newline, which the loop then steps over and replaces with one. This
            // keeps the words on either side of the comment apart.
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        } else if (!inString && script.mid(i, terminator.size()) == terminator) {
            i += terminator.size() - 1;
            finish();
            continue;
        }
        current += c;
    }
    // A last statement with no terminator is still kept.
    finish();
    return statements;
}
