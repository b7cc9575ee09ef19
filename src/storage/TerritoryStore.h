#pragma once
// Territory names of the reference OKTMO table, looked up by code.
#include <QSqlDatabase>
#include <QString>

namespace territories {

// The name the list gives the territory with this OKATO (or OKTMO) code; empty when the list has
// no such code. Where several rows share a code, the first name in alphabetical order.
QString nameOfOkato(QSqlDatabase reference, const QString &code);
QString nameOfOktmo(QSqlDatabase reference, const QString &code);

} // namespace territories
