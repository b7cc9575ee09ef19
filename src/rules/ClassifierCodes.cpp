/*
 * Normalizes typed classifier codes for comparison and checks hand-typed OKATO and OKTMO codes for
 * digit count.
 */
#include "ClassifierCodes.h"

namespace {
// Only ASCII 0–9 count, so other digit characters fail; empty text is not digits.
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

QString searchKey(const QString &text, bool code) {
    QString key = text.toCaseFolded();
    key.replace(QChar(0x0451), QChar(0x0435)); // ё → е (Ё is folded to ё first)
    return code ? withoutBlanks(key) : key;
}

QStringList typedTerritoryProblems(const QString &okato, const QString &oktmo) {
    QStringList problems;
    // A wrong length and a non-digit give the same single message.
    if (!digitsOnly(okato) || okato.size() != 11)
        problems << QStringLiteral("Код ОКАТО должен состоять из 11 цифр.");
    // Both checks always run, so both messages can come back together.
    if (!digitsOnly(oktmo) || (oktmo.size() != 8 && oktmo.size() != 11))
        problems << QStringLiteral("Код ОКТМО должен состоять из 8 или 11 цифр.");
    return problems;
}
