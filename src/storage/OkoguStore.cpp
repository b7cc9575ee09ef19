/*
 * Points a MemTable at the whole OKOGU table.
 */
#include "OkoguStore.h"

#include "MemTable.h"

namespace okogu {

void selectAll(MemTable &list) {
    list.setSelectSql(QStringLiteral("select * from OKOGU"));
}

} // namespace okogu
