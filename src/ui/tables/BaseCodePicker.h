#pragma once
// "Выбор ФККО": gives an entry of the organization's own waste list its base catalogue code and,
// if asked, the catalogue's name and hazard class. Also the catalogue search both waste pickers
// share.
#include "MemorySearch.h"
#include "PickerDialog.h"
#include "common/Env.h"

#include <QVariant>

class Databases;
class MemTable;
class FieldColumns;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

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

class BaseCodePicker : public PickerDialog {
    Q_OBJECT
public:
    BaseCodePicker(Env &env, Databases &databases, QWidget *parent = nullptr);

    // Search boxes emptied, the whole catalogue listed.
    void openAll();

    QLineEdit *codeFilter = nullptr, *nameFilter = nullptr;
    QToolButton *clearFilterButton = nullptr;
    QTableView *catalogueGrid = nullptr;
    QPushButton *acceptButton = nullptr, *cancelButton = nullptr;
    QCheckBox *copyNameCheck = nullptr, *copyClassCheck = nullptr;

public slots:
    void filterByCode();
    void filterByName();
    void clearFilter();
    void acceptChoice();
    void cancelChoice();

protected:
    void done(int result) override;

private:
    Env &m_env;
    Databases &m_databases;
    CatalogueSearch *m_search = nullptr;
};
