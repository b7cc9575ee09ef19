#pragma once
// What the yearly and the quarterly waste table share: their rows as typed WasteRows in one
// block of memory, shown as a table model (name, code, class, the form's graphs, the name of the
// row's object), the statements that read, store and delete them, and the record rules each kind
// applies before a row is stored. A store says what happened as a value (StoreResult); nothing is
// thrown into the view that edits the table. Changes are announced by signals.
#include "BalanceRules.h"
#include "Databases.h"
#include "SheetText.h"
#include "StoreResult.h"
#include "TableChanges.h"
#include "WasteChoice.h"
#include "WasteRow.h"
#include "YearSelection.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class Selection;

class WasteTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        // true on a value that cannot be right: a class of 0, an import above its total, a
        // negative computed graph
        ImpossibleRole = Qt::UserRole + 64,
        // a ReadOnlyReason (int) on a cell that takes no typing
        ReadOnlyReasonRole,
    };
    enum class ReadOnlyReason { None, Catalogue, Class, Computed, CarriedOver, WholeOrganization, Other };
    // The model's columns; the graphs follow the class, the object's name comes last.
    enum Column { NameColumn, CodeColumn, ClassColumn, FirstGraphColumn };

    const wasteform::Form &form() const { return m_form; }
    wasteform::TableKind kind() const { return m_kind; }
    int graphColumn(int graphIndex) const { return FirstGraphColumn + graphIndex; }
    // -1 for a column that holds no graph.
    int graphOfColumn(int column) const;
    int objectNameColumn() const { return FirstGraphColumn + m_form.size(); }

    bool isOpen() const { return m_open; }
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const WasteRow &row(int index) const { return m_rows[size_t(index)]; }
    std::span<const WasteRow> rows() const { return m_rows; }
    // The row with this key, -1 when none.
    int rowOfId(int id) const;
    // The names shown for the rows' objects, by key; a row whose object has no name shows none.
    void setObjectNames(QHash<int, QString> names);
    // Forgets the rows (the year or the organization went).
    void close();
    // Reads the rows again after a change stored elsewhere (or here: the change's own echo) and
    // shows only what differs, row by row: a changed row in place, a new one where the database
    // has it, a gone one removed; nothing when nothing differs. The current cell, the selection
    // and the scroll stay. The row being edited (editedRow) keeps what it shows until the edit
    // ends: then staleEditedRow() says whether to read again.
    void readAgain();
    // The row whose cell editor is open, -1 for none: the view that edits the table tells it.
    void setEditedRow(std::function<int()> editedRow) { m_editedRow = std::move(editedRow); }
    bool staleEditedRow() const { return m_staleEditedRow; }
    // True while the table shows rows nobody types into (the whole organization).
    virtual bool wholeView() const { return false; }

    // Stores `changed` in place of row `index` with the kind's rules applied. Only the columns
    // that differ are written, and only while the database still holds what this table read.
    StoreResult store(int index, WasteRow changed);
    // Stores a new row at `at` (count(): at the end) with the kind's rules applied.
    StoreResult add(int at, WasteRow fresh);
    StoreResult remove(int index);
    // Puts a waste chosen from the catalogue for `where` into the table: a new row (the kind says
    // where, near `index`) with 0 in every entered graph, or (replace) the waste of row `index`
    // changed and its quantities kept; on an empty table replacing makes the first row.
    StoreResult putChoice(const WasteChoice &choice, int index, bool replace, const YearSelection &where);

    // What a paste did: `result` says whether the cells taken were stored (all of them, in one
    // transaction); `refused` lists the cells not taken, whatever `result` is.
    struct PasteResult {
        StoreResult result;
        QList<RefusedCell> refused;
        int rowsChanged = 0;
    };
    // Pastes a block of cells: line k goes to row `rows[k]` (the rows as the view shows them from
    // the current one down), cell j of a line to the table's column `columns[j]` (-1 or none:
    // dropped); lines past the end of `rows` add rows for `where`. Numbers are read as typed, a catalogue
    // code brings its name and class, the computed graphs follow. A cell that cannot take its text is refused
    // and not written; a computed cell holding what it computes to is taken as it is.
    PasteResult paste(const std::vector<int> &rows, const std::vector<int> &columns,
                      const sheet::Block &block, const YearSelection &where);
    // Applies a step of the history in one transaction: a changed row is written only while it
    // still holds `before` (a deleted one is deleted only then); the ids of added rows are set
    // in `changes`. When another workstation changed a row, nothing is written and the rows are
    // read again.
    StoreResult apply(RowChanges &changes);

    // A bulk run (the carry-over) stored these graphs of row `index` itself: the table shows them
    // without reading the rows again.
    void showStored(int index, const Quantities &graphs);

    // Totals of the graphs per hazard class I..V and overall of the rows the table was opened
    // for, summed by the database.
    balance::ClassTotals totals() const;
    // The same totals of the rows the table holds: right after opening, what totals() gives.
    balance::ClassTotals shownTotals() const;

    // QAbstractTableModel; a typed quantity is text (comma or point, empty for 0) or a number.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Stores the row at once; false when the text is no number or the store was refused (then
    // storeFailed says why).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A row was stored by the user's work (not by opening).
    void rowStored(int index);
    void rowRemoved(int index);
    // The stored rows changed: totals read before are stale.
    void totalsChanged();
    // The rows were read again (or forgotten).
    void refreshed();
    // A store through setData did not happen; the view says why.
    void storeFailed(const StoreResult &result);
    // The user's work stored these rows as one step (a cell, a row added or deleted, a paste):
    // what the history of the table records. Not emitted by apply().
    void stepStored(const RowChanges &changes);

protected:
    // What tells one kind of table from the other.
    struct Layout {
        wasteform::TableKind kind;
        QString table;        // "2TP", "2TP_QUARTERS"
        QString keyColumn;    // "_ID_2TP", "_ID_2TPQ"
        QString objectColumn; // "ID_OBJECT", "ID_OBJECTNV"
        QString objectHeader; // the header of the object's name column, which the grid groups by
        Databases::Generator generator;
        bool quarterly;
    };
    WasteTable(Databases &databases, Selection &selection, Layout layout, QObject *parent);

    // The kind's rules on a row about to be stored: keys and defaults, rounding, computed graphs.
    virtual void applyRules(WasteRow &row, bool isNew) const = 0;
    // Whether the user types this graph (index 0 = graph 1) when the table takes typing at all.
    virtual bool typedGraph(int graphIndex) const { return !m_form.isComputed(graphIndex); }
    // A new row for a catalogue choice for `where` made next to row `index` (-1: none): its keys.
    virtual WasteRow newRow(int index, const YearSelection &where) const = 0;
    // What a choice for `where` changes in a row besides its waste.
    virtual void placeChoice(WasteRow &, const YearSelection &) const {}
    // Where a new row goes for a catalogue choice made next to row `index`.
    virtual int newRowPlace(int index) const = 0;
    // Whether a stored row belongs to the rows the table shows.
    virtual bool shows(const WasteRow &row) const = 0;
    // The rows' condition and its values, for reading them and their totals.
    virtual QString condition() const = 0;
    virtual QVariantList conditionValues() const = 0;

    // Reads the rows that condition() names (the organization's, the year's and the object's or
    // quarter's keys set by the kind before).
    void load();
    // The rows as read, before the model shows them (the yearly table writes stale graphs here).
    virtual void afterRead(std::vector<WasteRow> &) {}
    QString selectList() const;
    // "select <selectList> from <table> where <key> = ?", the row's lock taken when `locked`.
    QString rowByKeySql(bool locked) const;
    QSqlDatabase db() const { return m_databases.dataConnection(); }
    Databases &m_databases;
    Selection &m_sel;
    const wasteform::Form &m_form;

private:
    WasteRow readRow(const QSqlQuery &q) const;
    std::vector<WasteRow> readRows() const;
    // Reads row `index` again after another workstation changed it (drops it when it is gone).
    StoreResult reloadChangedElsewhere(int index);
    void insertRow(WasteRow &row);
    bool updateRow(const WasteRow &before, const WasteRow &after);
    // Deletes the row while it still holds what `before` says; false when it does not.
    bool deleteUnchanged(const WasteRow &before);
    // Writes the changes inside the caller's transaction; false when a row was changed elsewhere.
    bool writeChanges(RowChanges &changes);
    // The rows in memory after `changes` were stored.
    void showChanges(const RowChanges &changes);
    // The row with one pasted cell taken, or why it is refused. `codeGiven`: the line brings a
    // catalogue code, so a name pasted beside it is taken as the name (as the own list names a
    // catalogue code); `found` keeps the codes looked up during one paste.
    QString pasteCell(WasteRow &row, int column, const QString &text, bool codeGiven,
                      QHash<QString, std::optional<WasteChoice>> &found);
    QVariant displayValue(const WasteRow &row, int column) const;
    bool impossible(const WasteRow &row, int column) const;
    ReadOnlyReason readOnlyReason(const WasteRow &row, int column) const;

    Layout m_layout;
    wasteform::TableKind m_kind;
    std::vector<WasteRow> m_rows;
    QHash<int, QString> m_objectNames;
    bool m_open = false;
    std::function<int()> m_editedRow;
    bool m_staleEditedRow = false;
};
