#pragma once
// Searching a reference list in memory. A picker's table is read once; each keystroke shows the
// rows whose columns contain the typed texts, by their search keys (letter case and ё ignored,
// blanks too in codes), in the order the table was read. The database is not asked again: a
// "containing" scan of the whole list at every keystroke is felt on a list of tens of
// thousands of territories.
#include "MemTable.h"

#include <QList>
#include <QString>
#include <QStringList>

class MemorySearch {
public:
    struct Column {
        QString field;
        bool code = false;
    };
    // One searched column and the text typed for it. Like "containing", an empty text matches
    // every value but a missing one.
    struct Condition {
        int column; // index into the columns given to the constructor
        QString text;
    };

    explicit MemorySearch(QList<Column> columns) : m_columns(std::move(columns)) {}

    // Shows the rows of `table` (open, with every row it read) that meet every condition; no
    // condition: every row. The keys are made at the first search after the table was opened.
    void show(MemTable &table, const QList<Condition> &conditions);

private:
    void index(const MemTable &table);
    QList<Column> m_columns;
    QList<QStringList> m_keys;    // per column, per row as opened
    QList<QList<bool>> m_missing; // per column, per row: no value at all
    const MemTable *m_indexed = nullptr;
    int m_indexedOpening = -1;
    int m_indexedRows = 0;
};
