#pragma once
// The waste catalogue of the reference database, read whole for the pickers that search it.
#include "WasteChoice.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

class MemTable;

namespace catalogue {

// Makes `list` read the whole catalogue when it next opens.
void selectAll(MemTable &list);
// Whether `list` is open over the whole catalogue, so showing it whole again needs no reading.
bool allOpen(const MemTable &list);

// The database's own search over the catalogue (both texts apply, letter case ignored, an empty
// text matches all, blanks in the code ignored), run forward only: what the pickers' search in
// memory replaces, kept for the benchmark that compares the two.
QSqlQuery search(QSqlDatabase reference, const QString &code, const QString &name);

// The waste with this code (blanks ignored), its class from the code, as the picker gives it;
// none when the catalogue has no such code.
std::optional<WasteChoice> find(QSqlDatabase reference, const QString &code);

} // namespace catalogue
