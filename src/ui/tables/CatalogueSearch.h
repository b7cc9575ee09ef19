#pragma once
// The catalogue search both waste pickers share.
#include "MemorySearch.h"

#include <QObject>
#include <QVariant>

class Databases;
class MemTable;
class FieldColumns;
class QGroupBox;
class QLineEdit;
class QTableView;
class QToolButton;
class QWidget;

// The search group ("Код", "Наименование", a clear button) and a read-only grid over a catalogue
// dataset of the reference database; every change in a box searches again. The grid's current
// row and the dataset's are kept the same.
class CatalogueSearch : public QObject {
    Q_OBJECT
public:
    CatalogueSearch(Databases &databases, MemTable *table, QWidget *owner);

    QGroupBox *box = nullptr;
    QLineEdit *code = nullptr, *name = nullptr;
    QToolButton *clear = nullptr;
    QTableView *grid = nullptr;

    // Runs the search of the boxes' texts.
    void search();
    // Both boxes emptied and one search (the whole catalogue).
    void clearSearch();
    // Both boxes emptied without a search, the whole catalogue listed.
    void openAll();
    // The dataset row on the grid; -1 when there is none.
    int currentRow() const;
    QVariant currentValue(const QString &field) const;

private:
    Databases &m_databases;
    MemTable *m_table;
    FieldColumns *m_columns = nullptr;
    MemorySearch m_search{{{QStringLiteral("FKKO"), true}, {QStringLiteral("NAME"), false}}};
};
