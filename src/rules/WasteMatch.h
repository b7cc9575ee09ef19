#pragma once
// What the find line over a waste grid matches: a code with its blanks ignored, or the words of
// a name in any order, letter case ignored and ё read as е.
#include <QString>

namespace wastematch {

// True when `query` finds the waste: a query of digits (blanks ignored) is looked for inside the
// code; any other query matches a name that contains each of its words. An empty query matches
// nothing.
bool matches(const QString &query, const QString &code, const QString &name);

} // namespace wastematch
