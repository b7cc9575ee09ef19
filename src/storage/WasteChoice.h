#pragma once
// A waste chosen for a row of the yearly or the quarterly table, from the catalogue or from the
// organization's own list; WasteTable::putChoice puts it into either table.
#include <QString>

struct WasteChoice {
    QString name;
    QString code;
    int dangerClass = 0;
};
