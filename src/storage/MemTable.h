#pragma once
// An in-memory table filled from a provider query, with a current row and the states
// browse / edit / insert of a classic dataset. A post writes its row to the database at once
// (when an update table is set), so grids bound to it edit the database directly.
// A table with record rules derives from it and overrides prepareRow, rowPosted and rowEntered;
// a rule that throws stops the operation and leaves the table in the state it was in.
#include "Db.h"
#include "StoreResult.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QVariant>
#include <functional>

struct FieldDef {
    QString name;
    QMetaType::Type type = QMetaType::QString;
    bool readOnly = false;
    int size = 0;            // characters, for texts; 0 = undeclared
    bool calculated = false; // filled by a lookup, never written to the database
};

class MemTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit MemTable(const QString &name = {}, QObject *parent = nullptr);

    QString name() const { return objectName(); }

    // Provider: the connection, the query that fills the table, and where posts are written.
    void setConnection(const QString &connectionName) { m_connection = connectionName; }
    QString connectionName() const { return m_connection; }
    QSqlDatabase database() const;
    void setSelectSql(const QString &sql) { m_selectSql = sql; }
    QString selectSql() const { return m_selectSql; }
    // Values bound to the query's positional placeholders on open.
    void setParams(const QVariantList &params) { m_params = params; }
    // Posts and deletions go to `table`, rows identified by `keyField`. Without it the table is
    // kept in memory only.
    void setUpdateTable(const QString &table, const QString &keyField);
    // Rows belong to these parents through these fields: a new row is written with the parents'
    // rows locked (see lockParent), and refused when one of them is gone.
    void setParents(const QList<std::pair<ParentRow, QString>> &parents) { m_parents = parents; }
    // Declared fields; without them the fields are those of the provider query.
    void setFields(const QList<FieldDef> &fields);

    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_current; } // -1 when empty
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    // Moves to the first row whose field equals value; false (and no move) when none does.
    bool locate(const QString &field, const QVariant &value);

    // Reference lists that are searched at each keystroke are read once and filtered in memory:
    // the rows as opened are kept, and the table shows those whose indexes (into the rows as
    // opened, in that order) are given, as if it had been opened with them; showAllRows() brings
    // every row back. Browse state only; reopening reads the database again.
    int openedRowCount() const { return int(m_filtered ? m_opened.size() : m_rows.size()); }
    // Counts the reads of the database: what was computed from the rows as opened is stale
    // once it changes.
    int openings() const { return m_openings; }
    const QVariant &openedValueAt(int row, int column) const;
    void showRows(const QList<int> &openedRows);
    void showAllRows();

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const;  // letter case ignored; -1 when absent
    QVariant value(const QString &field) const; // of the current row (its edit buffer while editing)
    QVariant valueAt(int row, const QString &field) const;
    // By field index, for loops over many rows.
    const QVariant &valueAt(int row, int column) const;
    void setValue(const QString &field, const QVariant &value);
    // The program's own write: a field's read-only mark keeps out the user, not the rules.
    void setRuleValue(const QString &field, const QVariant &value);
    void setFieldReadOnly(const QString &field, bool readOnly);
    bool fieldReadOnly(const QString &field) const;
    // A calculated field `field` whose value is lookup(value of keyField), recomputed when rows
    // are loaded and stored.
    void setLookup(const QString &field, const QString &keyField,
                   std::function<QVariant(const QVariant &)> lookup);
    // Bulk work: changes a row's value in memory only, as if it had been stored. The caller
    // writes the database itself.
    void setStoredValue(int row, const QString &field, const QVariant &value);

    void edit();
    void insert(); // a new row before the current one
    void append(); // a new row at the end
    void post();
    void cancel();
    void remove();

    // A post that finds its row changed by another workstation reads the row again (or drops it
    // when it was deleted) and throws ConflictError; the edit is not stored. A row being changed
    // elsewhere at that moment throws ConflictError and keeps the edit.

    // QAbstractTableModel. A value set through setData is stored when the view moves to another
    // row; a store that fails there returns false and says why by storeFailed.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void currentChanged(int row);
    void stateChanged();
    // After the record rules of a move to another row (afterScroll): views follow it here.
    void scrolled();
    // A store caused by setData did not happen; the view's window tells the user.
    void storeFailed(const StoreResult &result);

protected:
    // The record rules of a table that has them: before a row is written (keys, defaults), after
    // it was written, and when another row became current (after opening, moving or inserting).
    virtual void prepareRow() {}
    virtual void rowPosted() {}
    virtual void rowEntered() {}

private:
    using Row = QVariantList;
    int checkedField(const QString &field) const;
    void requireBrowse(const char *operation);
    void setCurrent(int row);
    void setState(State state);
    void startNewRow(int at);
    // The table shows `rows` from the first one on, as after opening (showRows, showAllRows).
    void showFrom(QList<Row> rows);
    void writeInsert(Row &row);
    // False when the row no longer holds what this table read (or is gone).
    bool writeUpdate(const Row &before, const Row &after);
    [[noreturn]] void reloadChangedElsewhere();
    // Takes the current row out of the table (the database is not touched), in Browse, and makes
    // its neighbour current.
    void dropCurrentRow();
    static QString sqlName(const QString &name);
    void applyLookups(Row &row) const;
    struct Lookup {
        QString field, keyField;
        std::function<QVariant(const QVariant &)> fn;
    };
    QList<Lookup> m_lookups;
    static void applyLookup(const Lookup &l, int target, int key, Row &row);
    QHash<QString, int> m_fieldIndex; // upper-case name → index

    QString m_connection;
    QString m_selectSql;
    QVariantList m_params;
    QString m_updateTable;
    QString m_keyField;
    QList<std::pair<ParentRow, QString>> m_parents;
    QList<FieldDef> m_declared;
    QList<FieldDef> m_fields;
    QList<Row> m_rows;
    QList<Row> m_opened; // the rows as opened, while showRows() shows a part of them
    bool m_filtered = false;
    int m_openings = 0;
    Row m_buffer; // the edited values of the current row in Edit and Insert
    int m_current = -1;
    bool m_eof = true;
    State m_state = State::Inactive;
};
