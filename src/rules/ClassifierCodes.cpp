#include "ClassifierCodes.h"

namespace {
bool digitsOnly(const QString &text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return !text.isEmpty();
}
} // namespace

QString withoutBlanks(const QString &text) {
    QString code;
    code.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace()) code += c;
    return code;
}

QStringList typedTerritoryProblems(const QString &okato, const QString &oktmo) {
    QStringList problems;
    if (!digitsOnly(okato) || okato.size() != 11)
        problems << QStringLiteral("Код ОКАТО должен состоять из 11 цифр.");
    if (!digitsOnly(oktmo) || (oktmo.size() != 8 && oktmo.size() != 11))
        problems << QStringLiteral("Код ОКТМО должен состоять из 8 или 11 цифр.");
    return problems;
}
