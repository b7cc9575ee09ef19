#pragma once
// The reference OKTMO table: territory names looked up by code, and the whole list for the picker.
#include <QSqlDatabase>
#include <QString>

class MemTable;

namespace territories {

// The name the list gives the territory with this OKATO (or OKTMO) code; empty when the list has
// no such code. Where several rows share a code, the first name in alphabetical order.
QString nameOfOkato(QSqlDatabase reference, const QString &code);
QString nameOfOktmo(QSqlDatabase reference, const QString &code);

// Makes `list` read every territory (name, OKATO and OKTMO codes, in the order of the OKATO codes)
// when it next opens.
void selectAll(MemTable &list);
// Whether `list` is open over every territory, so showing it whole again needs no reading.
bool allOpen(const MemTable &list);

} // namespace territories
