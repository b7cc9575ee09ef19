#pragma once
// Codes of the national classifiers (the waste catalogue, OKATO, OKTMO) as people write them:
// papers print them in groups separated by blanks, and text copied from a web page brings
// no-break (U+00A0) and narrow no-break (U+202F) spaces along.
#include <QString>
#include <QStringList>

// The text with every blank of any kind (blank, tab, no-break, narrow no-break, line end) left out.
QString withoutBlanks(const QString &text);

// What is wrong with territory codes typed in by hand, one message per code; empty when both are
// right. OKATO has 11 digits, OKTMO 8 (a municipal formation) or 11 (a settlement).
QStringList typedTerritoryProblems(const QString &okato, const QString &oktmo);
