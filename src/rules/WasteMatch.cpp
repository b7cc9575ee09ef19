/*
 * Decides whether a catalogue entry matches a search query, and a blank query matches nothing. A
 * query that is all digits once blanks are removed is looked for in the code's search key. Any
 * other query needs each of its words somewhere in the name's search key, in any order.
 */
#include "WasteMatch.h"

#include "ClassifierCodes.h"

#include <QStringList>

namespace wastematch {

bool matches(const QString &query, const QString &code, const QString &name) {
    const QString compact = withoutBlanks(query);
    if (compact.isEmpty()) return false;
    bool digits = true;
    for (const QChar c : compact)
        digits = digits && c.isDigit();
    if (digits) return searchKey(code, true).contains(compact);
    const QString key = searchKey(name);
    const QStringList words = searchKey(query).simplified().split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words)
        if (!key.contains(word)) return false;
    return true;
}

} // namespace wastematch
