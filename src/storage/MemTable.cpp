/*
 * Keeps a query's rows in memory as lists of values, one per field, and moves them through a
 * dataset's states while serving them to views as a flat table model. open reads every row before
 * it resets the model, so views see one reset with the rows already filled and their lookups
 * applied. Every move and every new row goes through requireBrowse, which throws on a closed table
 * and posts a pending edit first, so an edit that cannot be stored stops the move. Edits collect
 * in m_buffer, which data, value and valueAt show for the current row; post writes the buffer and
 * only then copies it into m_rows.
 */
#include "MemTable.h"

#include "Db.h"
#include "GuardedUpdate.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

MemTable::MemTable(const QString &name, QObject *parent) : QAbstractTableModel(parent) {
    setObjectName(name);
}

QSqlDatabase MemTable::database() const {
    // Passing false fetches the named connection without opening it.
    return QSqlDatabase::database(m_connection, false);
}

void MemTable::setUpdateTable(const QString &table, const QString &keyField) {
    m_updateTable = table;
    m_keyField = keyField;
}

void MemTable::setFields(const QList<FieldDef> &fields) {
    // Only kept here; the declared list takes effect at the next open.
    m_declared = fields;
}

QString MemTable::sqlName(const QString &name) {
    return quotedName(name);
}

void MemTable::open() {
    // Reopening closes first, which drops any unposted edit and signals Inactive before the new
    // rows arrive.
    if (isOpen()) close();
    QSqlQuery q = ::selectSql(database(), m_selectSql, m_params);
    const QSqlRecord rec = q.record();
    QList<FieldDef> fields = m_declared;
    // Without declared fields, each query column becomes an editable field typed from the record,
    // with size 0.
    if (fields.isEmpty()) {
        for (int i = 0; i < rec.count(); ++i)
            fields << FieldDef{rec.fieldName(i), QMetaType::Type(rec.field(i).metaType().id()), false, 0};
    }
    // A lookup whose field is missing gets an extra read-only, calculated text column at the end;
    // a field already present under that name, in any letter case, is used as it is.
    for (const Lookup &l : m_lookups)
        if (!std::any_of(fields.begin(), fields.end(), [&l](const FieldDef &f) {
                return f.name.compare(l.field, Qt::CaseInsensitive) == 0;
            }))
            fields << FieldDef{l.field, QMetaType::QString, true, 0, true};
    // Map each declared field to the query column of the same name (letter case ignored).
    QList<int> source;
    // source[i] is -1 for calculated fields and for fields the query lacks, so those cells stay
    // null. Example: fields ID, NAME, KIND with KIND calculated and query columns id, name give 0,
    // 1, -1.
    for (const FieldDef &f : fields)
        source << (f.calculated ? -1 : rec.indexOf(f.name));
    // Each value is copied once, from the query into its cell; the rest of a row stays null.
    const int width = int(fields.size());
    QList<Row> rows;
    while (q.next()) {
        Row row(width);
        QVariant *cells = row.data();
        for (int i = 0; i < width; ++i)
            if (source[i] >= 0) cells[i] = q.value(source[i]);
        rows.append(std::move(row));
    }
    beginResetModel();
    m_opened.clear();
    m_filtered = false;
    ++m_openings;
    m_fields = fields;
    m_fieldIndex.clear();
    // Built from the last field back, so when two names differ only in letter case, the first of
    // them owns the shared upper-case key.
    for (int i = int(m_fields.size()) - 1; i >= 0; --i)
        m_fieldIndex.insert(m_fields[i].name.toUpper(), i);
    m_rows = std::move(rows);
    // Each lookup's columns are found once for all rows.
    for (const Lookup &l : m_lookups) {
        const int target = fieldIndex(l.field), key = fieldIndex(l.keyField);
        // A lookup whose target or key column is absent leaves its cells null.
        for (Row &row : m_rows)
            applyLookup(l, target, key, row);
    }
    m_buffer.clear();
    m_state = State::Browse;
    // The first row becomes current, or -1 with eof set when the query returned no rows.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    endResetModel();
    emit stateChanged();
    emit currentChanged(m_current);
    rowEntered();
    emit scrolled();
}

const QVariant &MemTable::openedValueAt(int row, int column) const {
    // While filtered, row indexes point into the snapshot taken by the first showRows; otherwise
    // they point into the shown rows, which are then every row read.
    return (m_filtered ? m_opened : m_rows).at(row).at(column);
}

void MemTable::showRows(const QList<int> &openedRows) {
    // A pending edit is posted first; if that post throws, the shown rows stay as they are.
    requireBrowse("showRows");
    // Only the first filter takes the snapshot, so later calls still index the rows as opened, not
    // the rows shown now.
    if (!m_filtered) {
        m_opened = m_rows;
        m_filtered = true;
    }
    QList<Row> rows;
    rows.reserve(openedRows.size());
    // Rows are taken in the given order, and each index must lie within the snapshot.
    for (const int i : openedRows)
        rows << m_opened.at(i);
    showFrom(std::move(rows));
}

void MemTable::showAllRows() {
    // Without an active filter this does nothing and posts nothing, because the check comes before
    // requireBrowse.
    if (!m_filtered) return;
    requireBrowse("showAllRows");
    QList<Row> all = std::move(m_opened);
    m_opened.clear();
    m_filtered = false;
    showFrom(std::move(all));
}

void MemTable::showFrom(QList<Row> rows) {
    // Unlike open, this keeps the state at Browse and sends no stateChanged; the first row becomes
    // current, and rules and views are told as they are after a move.
    beginResetModel();
    m_rows = std::move(rows);
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    endResetModel();
    emit currentChanged(m_current);
    rowEntered();
    emit scrolled();
}

void MemTable::close() {
    // Closing a closed table does nothing; otherwise an edit in the buffer is dropped without
    // posting.
    if (!isOpen()) return;
    beginResetModel();
    m_opened.clear();
    m_filtered = false;
    m_rows.clear();
    m_buffer.clear();
    m_current = -1;
    m_eof = true;
    m_state = State::Inactive;
    endResetModel();
    emit stateChanged();
}

void MemTable::setState(State state) {
    // Signals only on a real change of state.
    if (m_state == state) return;
    m_state = state;
    emit stateChanged();
}

// Throws DbError on a closed table. The post it triggers can also throw (for example ConflictError
// or an error from the rules), and then the caller's operation does not happen.
void MemTable::requireBrowse(const char *operation) {
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("Набор данных %1 закрыт (%2)").arg(name(), QLatin1String(operation)));
    // Moving away from an edited row stores it first, as a data-aware grid does.
    if (m_state == State::Edit || m_state == State::Insert) post();
}

// Records eof, then clamps the target into the rows. Example with 3 rows and row 2 current: next
// asks for 3, so eof becomes true, the row clamps back to 2 and no signal is sent. A negative row
// clamps to 0 with eof false.
void MemTable::setCurrent(int row) {
    // An empty table has no current row: currentChanged(-1) is sent only if there was a current
    // row before, and no rules run.
    if (m_rows.isEmpty()) {
        m_eof = true;
        if (m_current != -1) {
            m_current = -1;
            emit currentChanged(-1);
        }
        return;
    }
    m_eof = row >= m_rows.size();
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    // Staying on the same row sends nothing and runs no rules.
    if (row == m_current) return;
    m_current = row;
    emit currentChanged(row);
    rowEntered();
    emit scrolled();
}

void MemTable::first() {
    requireBrowse("first");
    setCurrent(0);
}

void MemTable::last() {
    requireBrowse("last");
    setCurrent(int(m_rows.size()) - 1);
}

void MemTable::next() {
    requireBrowse("next");
    setCurrent(m_current + 1);
}

void MemTable::prior() {
    requireBrowse("prior");
    // Stepping back always clears eof, even on the first row, where the position does not change.
    m_eof = false;
    setCurrent(std::max(0, m_current - 1));
}

void MemTable::moveTo(int row) {
    requireBrowse("moveTo");
    setCurrent(row);
}

// Searches the stored rows, not an edit buffer, and a null cell never matches; an unknown field
// throws, and the move posts any pending edit.
bool MemTable::locate(const QString &field, const QVariant &value) {
    const int column = checkedField(field);
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant &v = m_rows[i][column];
        if (!v.isNull() && v == value) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

int MemTable::fieldIndex(const QString &name) const {
    // Names the program passes are mostly upper case already: try them as they are first.
    const auto it = m_fieldIndex.constFind(name);
    if (it != m_fieldIndex.constEnd()) return *it;
    // Example: "name" misses the exact lookup and is found as "NAME"; an absent name gives -1.
    return m_fieldIndex.value(name.toUpper(), -1);
}

// Like fieldIndex, except that an unknown field throws DbError naming the table.
int MemTable::checkedField(const QString &field) const {
    const int i = fieldIndex(field);
    if (i < 0) throw DbError(QStringLiteral("%1: поле %2 не найдено").arg(name(), field));
    return i;
}

QVariant MemTable::value(const QString &field) const {
    const int column = checkedField(field);
    // While a row is being edited the buffer answers, so rules read the values being typed.
    if (m_state == State::Edit || m_state == State::Insert) return m_buffer[column];
    return m_current >= 0 ? m_rows[m_current][column] : QVariant();
}

QVariant MemTable::valueAt(int row, const QString &field) const {
    const int column = checkedField(field);
    if (row == m_current && (m_state == State::Edit || m_state == State::Insert)) return m_buffer[column];
    return row >= 0 && row < m_rows.size() ? m_rows[row][column] : QVariant();
}

// No bounds check is made: row and column must exist, and the result is a reference into the
// table's own storage.
const QVariant &MemTable::valueAt(int row, int column) const {
    if (row == m_current && (m_state == State::Edit || m_state == State::Insert)) return m_buffer[column];
    return m_rows[row][column];
}

void MemTable::setValue(const QString &field, const QVariant &value) {
    const int column = checkedField(field);
    // Only a row in Edit or Insert takes values; the buffer changes, and the stored row stays
    // untouched until post.
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("%1: запись не редактируется").arg(name()));
    if (m_fields[column].readOnly)
        throw DbError(QStringLiteral("%1: поле %2 только для чтения").arg(name(), m_fields[column].name));
    m_buffer[column] = value;
    // Views repaint only that one cell, which data serves from the buffer.
    emit dataChanged(index(m_current, column), index(m_current, column));
}

void MemTable::setRuleValue(const QString &field, const QVariant &value) {
    const int column = checkedField(field);
    const bool readOnly = m_fields[column].readOnly;
    // The mark is lifted for this one write; the guard restores it even when setValue throws, for
    // example outside Edit and Insert.
    m_fields[column].readOnly = false;
    const auto restore = qScopeGuard([&] { m_fields[column].readOnly = readOnly; });
    setValue(field, value);
}

void MemTable::setFieldReadOnly(const QString &field, bool readOnly) {
    m_fields[checkedField(field)].readOnly = readOnly;
}

bool MemTable::fieldReadOnly(const QString &field) const {
    return m_fields[checkedField(field)].readOnly;
}

void MemTable::setLookup(const QString &field, const QString &keyField,
                         std::function<QVariant(const QVariant &)> lookup) {
    // Only registered here: the calculated column appears at the next open, and the function runs
    // at open, at each post and at a reload.
    m_lookups << Lookup{field, keyField, std::move(lookup)};
}

void MemTable::applyLookups(Row &row) const {
    for (const Lookup &l : m_lookups)
        applyLookup(l, fieldIndex(l.field), fieldIndex(l.keyField), row);
}

void MemTable::applyLookup(const Lookup &l, int target, int key, Row &row) {
    // Skipped when either column is absent, so the target keeps its value.
    if (target >= 0 && key >= 0) row[target] = l.fn(row[key]);
}

void MemTable::setStoredValue(int row, const QString &field, const QVariant &value) {
    const int column = checkedField(field);
    // Writes straight into the stored row, past the edit buffer, read-only marks and the database;
    // row must exist.
    m_rows[row][column] = value;
    emit dataChanged(index(row, column), index(row, column));
}

void MemTable::edit() {
    // While already editing this does nothing, so repeated calls from setData keep the buffer.
    if (m_state == State::Edit || m_state == State::Insert) return;
    requireBrowse("edit");
    // With no current row, an edit becomes an append and leaves the table in Insert.
    if (m_current < 0) {
        append();
        return;
    }
    // The buffer starts as a copy of the stored row; post later compares the two to find what
    // changed.
    m_buffer = m_rows[m_current];
    setState(State::Edit);
}

void MemTable::startNewRow(int at) {
    // A pending edit is posted before the new row appears; if that post throws, no row is added.
    requireBrowse("insert");
    // All cells start null, and writeInsert leaves null cells out of the insert.
    Row row(m_fields.size());
    beginInsertRows({}, at, at);
    m_rows.insert(at, row);
    endInsertRows();
    m_buffer = row;
    m_current = at;
    m_eof = false;
    emit currentChanged(at);
    setState(State::Insert);
    // A new row is a move to another row, as it is for any dataset: views that follow the current
    // row (grouping switched on for a table that was empty, the class's editability) see it.
    rowEntered();
    emit scrolled();
}

void MemTable::insert() {
    // With no current row (-1), the new row goes to position 0.
    startNewRow(std::max(0, m_current));
}

void MemTable::append() {
    startNewRow(int(m_rows.size()));
}

void MemTable::post() {
    if (m_state != State::Edit && m_state != State::Insert) return;
    // Rules run first; if prepareRow throws, the table stays in Edit or Insert with the buffer
    // intact.
    prepareRow();
    // The write uses a copy with lookups applied, and the stored row changes only after the write
    // returns.
    Row row = m_buffer;
    applyLookups(row);
    // Without an update table, the row is kept in memory only.
    if (!m_updateTable.isEmpty()) {
        if (m_state == State::Insert)
            writeInsert(row);
        else if (!writeUpdate(m_rows[m_current], row))
            reloadChangedElsewhere(); // throws
    }
    // Reached only when the write returned; after an insert, the row may now carry the key the
    // database made.
    m_rows[m_current] = row;
    m_buffer.clear();
    setState(State::Browse);
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
    // rowPosted runs in Browse, after views were told of the stored values.
    rowPosted();
}

void MemTable::reloadChangedElsewhere() {
    // The key comes from the stored row, holding the values this table last read, not from the
    // buffer.
    const QVariant key = m_rows[m_current][checkedField(m_keyField)];
    QSqlQuery q = ::selectSql(
        database(),
        QStringLiteral("select * from %1 where %2 = ?").arg(sqlName(m_updateTable), sqlName(m_keyField)),
        {key});
    m_buffer.clear();
    // No row has that key any more, so the row also leaves this table before the error is thrown.
    if (!q.next()) {
        dropCurrentRow();
        throw ConflictError(
            QStringLiteral("Запись удалена другим пользователем. Изменения в ней не сохранены."));
    }
    const QSqlRecord rec = q.record();
    Row &row = m_rows[m_current];
    // Only fields the reread row has are overwritten; calculated ones are recomputed by the
    // lookups below.
    for (int i = 0; i < m_fields.size(); ++i) {
        const int column = m_fields[i].calculated ? -1 : rec.indexOf(m_fields[i].name);
        if (column >= 0) row[i] = q.value(column);
    }
    applyLookups(row);
    setState(State::Browse);
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
    throw ConflictError(
        QStringLiteral("Запись изменена другим пользователем. Показаны сохраненные им значения; "
                       "ваши изменения в этой записи не сохранены, при необходимости внесите их "
                       "снова."));
}

// Inserts only the cells that are neither null nor calculated. Example: with ID null and NAME set
// to A, the statement is an insert of NAME with one placeholder, returning ID, and the returned
// value goes into row[ID].
void MemTable::writeInsert(Row &row) {
    QStringList columns, marks;
    QVariantList values;
    const int key = fieldIndex(m_keyField);
    for (int i = 0; i < m_fields.size(); ++i) {
        if (row[i].isNull() || m_fields[i].calculated) continue;
        columns << sqlName(m_fields[i].name);
        marks << QStringLiteral("?");
        values << row[i];
    }
    QString statement = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(sqlName(m_updateTable), columns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    // With every cell null, an empty column list cannot form a statement, so the table's defaults
    // are inserted.
    if (columns.isEmpty())
        statement = QStringLiteral("insert into %1 default values").arg(sqlName(m_updateTable));
    // The key is read back only when the key field exists and the row left it null; a key set by
    // prepareRow is sent as an ordinary value.
    const bool readKey = key >= 0 && row[key].isNull();
    // The database makes the key; read it back so the row can be updated later.
    if (readKey) statement += QStringLiteral(" returning ") + sqlName(m_keyField);
    // The parent locks and the insert share one transaction; commit is reached only when none of
    // them threw.
    Transaction tx(database());
    for (const auto &[parent, field] : m_parents) {
        const int column = fieldIndex(field);
        // Keys start at 1; 0 stands for none (a row of the whole organization has no object).
        if (column >= 0 && !row[column].isNull() && row[column].toLongLong() != 0)
            lockParent(database(), parent, row[column]);
    }
    if (readKey) {
        QSqlQuery q = ::selectSql(database(), statement, values);
        // If the statement returned no row, the key stays null.
        if (q.next()) row[key] = q.value(0);
    } else {
        execSql(database(), statement, values);
    }
    tx.commit();
}

bool MemTable::writeUpdate(const Row &before, const Row &after) {
    const int key = checkedField(m_keyField);
    QList<FieldChange> changes;
    for (int i = 0; i < m_fields.size(); ++i) {
        // The key, calculated fields and unchanged cells are left out; nullness is compared as
        // well, so a null that became an empty value counts as a change.
        if (i == key || m_fields[i].calculated ||
            (before[i] == after[i] && before[i].isNull() == after[i].isNull()))
            continue;
        changes.append({m_fields[i].name, before[i], after[i]});
    }
    // The key and old values of the stored row go along with the changes; false makes post call
    // reloadChangedElsewhere.
    return updateWhereUnchanged(database(), m_updateTable, m_keyField, before[key], changes);
}

void MemTable::cancel() {
    // A new row was never written, so cancelling it only takes it out of memory.
    if (m_state == State::Insert) {
        m_buffer.clear();
        dropCurrentRow();
    } else if (m_state == State::Edit) {
        m_buffer.clear();
        setState(State::Browse);
        // Views repaint the row from its stored values.
        emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
    } else {
        return;
    }
}

void MemTable::remove() {
    // A row still being inserted is only cancelled, and no delete is sent.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Unposted edits are discarded before the delete, which uses the stored key.
    if (m_state == State::Edit) cancel();
    if (m_current < 0) return;
    // The row leaves memory only after the delete statement returned; without an update table,
    // only memory changes.
    if (!m_updateTable.isEmpty()) {
        const QVariant key = m_rows[m_current][checkedField(m_keyField)];
        execSql(
            database(),
            QStringLiteral("delete from %1 where %2 = ?").arg(sqlName(m_updateTable), sqlName(m_keyField)),
            {key});
    }
    dropCurrentRow();
}

void MemTable::dropCurrentRow() {
    // Browse before the row goes: a view that follows the removal and moves the current row
    // must not store the row being dropped.
    const bool wasBrowsing = m_state == State::Browse;
    // Set directly, so stateChanged is sent only after the row has been removed.
    m_state = State::Browse;
    const int removed = m_current;
    beginRemoveRows({}, removed, removed);
    m_rows.removeAt(removed);
    endRemoveRows();
    if (!wasBrowsing) emit stateChanged();
    m_current = -2; // force the scroll notification
    // Example: with three rows, removing row 2 makes row 1 current; removing the only row leaves
    // -1 and sends currentChanged(-1), but runs no rules and sends no scrolled.
    setCurrent(std::min(removed, int(m_rows.size()) - 1));
}

int MemTable::rowCount(const QModelIndex &parent) const {
    // The table is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MemTable::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant MemTable::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // The row being edited shows its buffer, so views see typed values before post.
    if (index.row() == m_current && (m_state == State::Edit || m_state == State::Insert))
        return m_buffer[index.column()];
    return m_rows[index.row()][index.column()];
}

bool MemTable::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Read-only fields, calculated ones included, refuse edits outright.
    if (!index.isValid() || role != Qt::EditRole || m_fields[index.column()].readOnly) return false;
    // A view calls this from its event handling: what went wrong is told by a signal, never thrown
    // into the view.
    try {
        // Moving to another row posts the edit waiting there; a failure of that post reaches the
        // handlers below.
        if (index.row() != m_current) moveTo(index.row());
        // edit does nothing when this row is already being edited; the value waits in the buffer
        // until a later post.
        edit();
        setValue(m_fields[index.column()].name, value);
        return true;
    } catch (const ConflictError &e) {
        // A conflict is reported without a statement and with the extra flag set; other database
        // errors carry their statement.
        emit storeFailed(StoreResult::refused(e.message(), {}, true));
    } catch (const DbError &e) {
        emit storeFailed(StoreResult::refused(e.message(), e.statement()));
    } catch (const std::exception &e) {
        emit storeFailed(StoreResult::refused(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

QVariant MemTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_fields.size() ? QVariant(m_fields[section].name) : QVariant();
    // The vertical header numbers rows from 1.
    return section + 1;
}

Qt::ItemFlags MemTable::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Calculated lookup fields are added read-only, so they never become editable.
    if (!m_fields[index.column()].readOnly) f |= Qt::ItemIsEditable;
    return f;
}
