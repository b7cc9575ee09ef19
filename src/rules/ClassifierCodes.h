#pragma once
// Codes of the national classifiers (the waste catalogue, OKATO, OKTMO) as people write them:
// papers print them in groups separated by blanks, and text copied from a web page brings
// no-break (U+00A0) and narrow no-break (U+202F) spaces along.
#include <QString>
#include <QStringList>

// The text with every blank of any kind (blank, tab, no-break, narrow no-break, line end) left out.
QString withoutBlanks(const QString &text);
// What a picker compares when it looks for typed text inside a value: letter case folded and ё
// read as е, as people type names; a code (`code`) also without blanks, as papers print codes
// grouped. Found when the value's key contains the typed text's key.
QString searchKey(const QString &text, bool code = false);

// What is wrong with territory codes typed in by hand, one message per code; empty when both are
// right. OKATO has 11 digits, OKTMO 8 (a municipal formation) or 11 (a settlement).
QStringList typedTerritoryProblems(const QString &okato, const QString &oktmo);
