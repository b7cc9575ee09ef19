#pragma once
// The waste catalogue of the reference database, read whole for the pickers that search it.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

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

} // namespace catalogue
