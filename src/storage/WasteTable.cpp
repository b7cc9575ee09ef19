/*
 * Shows the rows of one yearly or quarterly waste table as a Qt table model and writes each edit,
 * addition, deletion and paste to the database before the model shows it. Updates name the values
 * last read, so a row another workstation changed is not overwritten: store then shows that row as
 * stored, and a multi-row step rereads the whole table. Each stored change emits stepStored with
 * the rows before and after, and totalsChanged for the sums.
 */
#include "WasteTable.h"

#include "CatalogueStore.h"
#include "ClassifierCodes.h"
#include "Db.h"
#include "GuardedUpdate.h"
#include "Logging.h"
#include "Selection.h"
#include "WasteTotals.h"

#include <QSqlError>

using namespace balance;

namespace {
// The leading columns every select list reads: key, organization, year, object.
enum ReadColumn { ReadKey, ReadOrg, ReadYear, ReadObject };

// A null QString becomes a null QVariant, written as NULL; an empty but non-null string stays a
// text value.
QVariant textValue(const QString &text) {
    return text.isNull() ? QVariant() : QVariant(text);
}

// An empty graph becomes NULL rather than 0, so a graph never filled stays distinct from a zero
// quantity.
QVariant graphValue(const Quantities &q, int index) {
    return q.isEmpty(index) ? QVariant() : QVariant(q.value(index));
}

// The same row with the same values: nothing to store, nothing to show anew.
bool sameRow(const WasteRow &a, const WasteRow &b) {
    // Compares every field readRow fills, graphs included; used to skip lines and rows that change
    // nothing and, in deleteUnchanged, to check that the locked row still holds what the step
    // expects.
    return a.id == b.id && a.orgId == b.orgId && a.yearId == b.yearId && a.objectId == b.objectId &&
           a.quarter == b.quarter && a.dangerClass == b.dangerClass && a.name == b.name && a.code == b.code &&
           a.graphs == b.graphs;
}

// Message apply returns when a multi-row step meets a row changed or deleted elsewhere; apply
// rereads the table before returning it.
const QString kChangedElsewhere =
    QStringLiteral("Запись изменена или удалена другим пользователем. Ничего не сохранено; таблица "
                   "прочитана заново.");

// ConflictError is tested first and keeps only its message with the flag set; a DbError also
// carries its failed statement; anything else gives its what() text from the local 8-bit encoding.
StoreResult refusedBy(const std::exception &e) {
    if (const auto *conflict = dynamic_cast<const ConflictError *>(&e))
        return StoreResult::refused(conflict->message(), {}, true);
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return StoreResult::refused(db->message(), db->statement());
    return StoreResult::refused(QString::fromLocal8Bit(e.what()));
}
} // namespace

// m_kind is read from m_layout, not from the moved-from parameter, which relies on m_layout being
// declared before m_kind.
WasteTable::WasteTable(Databases &databases, Selection &selection, Layout layout, QObject *parent)
    : QAbstractTableModel(parent), m_databases(databases), m_sel(selection), m_form(wasteform::standard()),
      m_layout(std::move(layout)), m_kind(m_layout.kind) {}

// Graphs are numbered from zero after the fixed columns: column FirstGraphColumn + 2 gives graph
// 2, and any column before the first or past the last graph gives -1.
int WasteTable::graphOfColumn(int column) const {
    const int graph = column - FirstGraphColumn;
    return graph >= 0 && graph < m_form.size() ? graph : -1;
}

int WasteTable::rowOfId(int id) const {
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].id == id) return i;
    return -1;
}

void WasteTable::setObjectNames(QHash<int, QString> names) {
    // Equal names repaint nothing; otherwise only the object name column is repainted, since names
    // are looked up at display time.
    if (names == m_objectNames) return;
    m_objectNames = std::move(names);
    if (!m_rows.empty())
        emit dataChanged(index(0, objectNameColumn()), index(count() - 1, objectNameColumn()));
}

void WasteTable::close() {
    if (!m_open) return;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_open = false;
    endResetModel();
    emit refreshed();
}

// readRow and the ReadColumn indexes read this order by position: key, organization, year, object,
// QUARTER only in a quarterly layout, name, code, class, then the form's graphs.
QString WasteTable::selectList() const {
    QStringList columns{quotedName(m_layout.keyColumn), QStringLiteral("ID_ORG"), QStringLiteral("ID_YEAR"),
                        m_layout.objectColumn};
    if (m_layout.quarterly) columns << QStringLiteral("QUARTER");
    columns << QStringLiteral("NAME") << QStringLiteral("FKKO") << QStringLiteral("DANGERCLASS");
    columns << m_form.columns();
    return columns.join(QStringLiteral(", "));
}

WasteRow WasteTable::readRow(const QSqlQuery &q) const {
    WasteRow row(m_form.size());
    row.id = q.value(ReadKey).toInt();
    row.orgId = q.value(ReadOrg).toInt();
    row.yearId = q.value(ReadYear).toInt();
    row.objectId = q.value(ReadObject).toInt();
    // next follows the optional QUARTER column: NAME is at position 4 in a yearly layout and 5 in
    // a quarterly one.
    int next = ReadObject + 1;
    if (m_layout.quarterly) row.quarter = q.value(next++).toInt();
    row.name = q.value(next++).toString();
    row.code = q.value(next++).toString();
    row.dangerClass = q.value(next++).toInt();
    for (int i = 0; i < m_form.size(); ++i) {
        const QVariant v = q.value(next + i);
        // A NULL graph is left empty in the row, not set to 0.
        if (!v.isNull()) row.graphs.set(i, v.toDouble());
    }
    return row;
}

// The locked form holds the row for the rest of the transaction, so deleteUnchanged can compare
// and delete it with no other writer in between.
QString WasteTable::rowByKeySql(bool locked) const {
    return QStringLiteral("select ") + selectList() + QStringLiteral(" from ") + quotedName(m_layout.table) +
           QStringLiteral(" where ") + quotedName(m_layout.keyColumn) + QStringLiteral(" = ?") +
           (locked ? QStringLiteral(" with lock") : QString());
}

// condition() and conditionValues() give the where clause and its values in the order of its
// placeholders; prepare and exec failures throw DbError with the statement.
std::vector<WasteRow> WasteTable::readRows() const {
    const QString statement = QStringLiteral("select ") + selectList() + QStringLiteral(" from ") +
                              quotedName(m_layout.table) + QStringLiteral(" where ") + condition();
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    const QVariantList values = conditionValues();
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) throw DbError(q.lastError().text(), statement);
    std::vector<WasteRow> rows;
    // A row often repeats its neighbour's name or code: it shares that text instead of a copy.
    auto shared = [&rows](QString WasteRow::*text) {
        // Only the row just before is compared, so equal text two rows apart is still held twice.
        if (rows.size() >= 2 && rows[rows.size() - 2].*text == rows.back().*text)
            rows.back().*text = rows[rows.size() - 2].*text;
    };
    while (q.next()) {
        rows.push_back(readRow(q));
        shared(&WasteRow::name);
        shared(&WasteRow::code);
    }
    q.finish();
    rows.shrink_to_fit();
    return rows;
}

void WasteTable::load() {
    // Reading and afterRead run before the reset, so a throw from them leaves the shown rows and
    // m_open as they were.
    std::vector<WasteRow> rows = readRows();
    afterRead(rows);
    beginResetModel();
    m_rows = std::move(rows);
    m_open = true;
    m_staleEditedRow = false;
    endResetModel();
    qCDebug(lcTables) << "read" << m_rows.size() << "rows of" << m_layout.table << "where"
                      << conditionValues();
    emit refreshed();
}

// Brings an open table up to date without a model reset, so selection and open editors survive.
// The row under an editor is left as shown; m_staleEditedRow records that it differs, so its store
// meets the conflict.
void WasteTable::readAgain() {
    if (!m_open) return;
    const std::vector<WasteRow> fresh = readRows();
    // m_editedRow, when set, gives the index of the row under an editor; editedId stays 0 when
    // there is none or the index is out of range.
    const int edited = m_editedRow ? m_editedRow() : -1;
    const int editedId = edited >= 0 && edited < count() ? m_rows[size_t(edited)].id : 0;
    m_staleEditedRow = false;
    bool changed = false;
    // Gone rows first, from the end, so that the indexes before stay right.
    QHash<int, int> freshIndex;
    // Id to position in the fresh reading, so each shown row is tested in constant time.
    freshIndex.reserve(qsizetype(fresh.size()));
    for (size_t i = 0; i < fresh.size(); ++i)
        freshIndex.insert(fresh[i].id, int(i));
    for (int i = count() - 1; i >= 0; --i) {
        const int id = m_rows[size_t(i)].id;
        if (freshIndex.contains(id)) continue;
        if (id == editedId) {
            // Its store will say it was deleted elsewhere; the user sees that, not a vanished row.
            m_staleEditedRow = true;
            continue;
        }
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
        changed = true;
    }
    // Changed rows in place, new ones after the row the database has before them.
    QHash<int, int> shown;
    shown.reserve(count());
    for (int i = 0; i < count(); ++i)
        shown.insert(m_rows[size_t(i)].id, i);
    // Position of the last fresh row matched or inserted; a new row goes just after it. Shown ids
    // [5, 7], fresh [5, 6, 7]: 6 is inserted at 1, 7 moves to 2.
    int after = -1;
    for (const WasteRow &row : fresh) {
        const auto at = shown.constFind(row.id);
        if (at != shown.constEnd()) {
            after = *at;
            // after is set before this test, so an unchanged row still anchors the next new one.
            if (sameRow(m_rows[size_t(after)], row)) continue;
            if (row.id == editedId) {
                m_staleEditedRow = true;
                continue;
            }
            m_rows[size_t(after)] = row;
            // The whole row as one range: an open editor of another row keeps its text.
            emit dataChanged(index(after, 0), index(after, columnCount() - 1));
            changed = true;
            continue;
        }
        const int place = after + 1;
        beginInsertRows({}, place, place);
        m_rows.insert(m_rows.begin() + place, row);
        endInsertRows();
        // Shown rows at or after the insertion point move down by one, keeping later matches
        // right.
        for (auto it = shown.begin(); it != shown.end(); ++it)
            if (*it >= place) ++*it;
        shown.insert(row.id, place);
        after = place;
        changed = true;
    }
    if (!changed) return;
    qCDebug(lcTables) << "read" << m_layout.table << "again: rows changed elsewhere";
    emit totalsChanged();
}

// Replaces only the graphs of a shown row, without writing, and repaints the graph columns, which
// end just before the object name column; index must be a valid row.
void WasteTable::showStored(int index, const Quantities &graphs) {
    m_rows[size_t(index)].graphs = graphs;
    emit dataChanged(this->index(index, FirstGraphColumn), this->index(index, objectNameColumn() - 1));
}

StoreResult WasteTable::store(int index, WasteRow changed) {
    if (index < 0 || index >= count()) return StoreResult::refused(QStringLiteral("Строка не найдена."));
    // false marks a row already stored, as paste passes isNew; the rules run before writing, so
    // database and model get the same row.
    applyRules(changed, false);
    try {
        // false means the row no longer held the values last read; it is then reread and shown as
        // stored, and nothing of this edit is kept.
        if (!updateRow(m_rows[size_t(index)], changed)) return reloadChangedElsewhere(index);
    } catch (const std::exception &e) {
        qCDebug(lcTables) << "row" << changed.id << "of" << m_layout.table << "not stored:" << e.what();
        return refusedBy(e);
    }
    // Built before m_rows is overwritten, so before is the old image and at is the row's place.
    RowChanges step{{m_rows[size_t(index)], changed, index}};
    m_rows[size_t(index)] = std::move(changed);
    emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
    qCDebug(lcTables) << "stored row" << m_rows[size_t(index)].id << "of" << m_layout.table;
    emit rowStored(index);
    emit totalsChanged();
    emit stepStored(step);
    return {};
}

StoreResult WasteTable::add(int at, WasteRow fresh) {
    // Out-of-range places are clamped: -1 becomes 0 and anything past the end becomes count().
    at = std::clamp(at, 0, count());
    applyRules(fresh, true);
    try {
        // insertRow writes the generated key into fresh, so the model row and the step carry the
        // real id.
        insertRow(fresh);
    } catch (const std::exception &e) {
        qCDebug(lcTables) << "new row of" << m_layout.table << "not stored:" << e.what();
        return refusedBy(e);
    }
    RowChanges step{{std::nullopt, fresh, at}};
    beginInsertRows({}, at, at);
    m_rows.insert(m_rows.begin() + at, std::move(fresh));
    endInsertRows();
    qCDebug(lcTables) << "added row" << m_rows[size_t(at)].id << "to" << m_layout.table;
    emit rowStored(at);
    emit totalsChanged();
    emit stepStored(step);
    return {};
}

StoreResult WasteTable::remove(int index) {
    // An index out of range deletes nothing and returns the same empty result as success.
    if (index < 0 || index >= count()) return {};
    try {
        // Deleted by key with a plain statement; the step below keeps the row as shown so that it
        // can be brought back.
        execSql(db(),
                QStringLiteral("delete from %1 where %2 = ?")
                    .arg(quotedName(m_layout.table), quotedName(m_layout.keyColumn)),
                {m_rows[size_t(index)].id});
    } catch (const std::exception &e) {
        return refusedBy(e);
    }
    qCDebug(lcTables) << "deleted row" << m_rows[size_t(index)].id << "of" << m_layout.table;
    RowChanges step{{m_rows[size_t(index)], std::nullopt, index}};
    beginRemoveRows({}, index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
    emit rowRemoved(index);
    emit totalsChanged();
    emit stepStored(step);
    return {};
}

// With replace on a non-empty table, the waste goes over row index (row 0 when index is out of
// range) and is stored as an edit; otherwise, even replace on an empty table adds a new row with
// zero in each non-computed graph.
StoreResult WasteTable::putChoice(const WasteChoice &choice, int index, bool replace,
                                  const YearSelection &where) {
    auto fillWaste = [&choice](WasteRow &row) {
        row.name = choice.name;
        row.code = choice.code;
        row.dangerClass = choice.dangerClass;
    };
    if (replace && !isEmpty()) {
        if (index < 0 || index >= count()) index = 0;
        WasteRow row = m_rows[size_t(index)];
        fillWaste(row);
        placeChoice(row, where);
        return store(index, std::move(row));
    }
    WasteRow row = newRow(index, where);
    fillWaste(row);
    for (int i = 0; i < m_form.size(); ++i)
        if (!m_form.isComputed(i)) row.graphs.set(i, 0.0);
    return add(newRowPlace(index), std::move(row));
}

// Each line of block goes to the row rows gives it, or to a new row when rows has no entry or an
// out-of-range one. Refused cells are reported without stopping their line; all kept lines are
// written by apply in one transaction and emitted as one step.
WasteTable::PasteResult WasteTable::paste(const std::vector<int> &rows, const std::vector<int> &columns,
                                          const sheet::Block &block, const YearSelection &where) {
    PasteResult out;
    RowChanges changes;
    // Catalogue lookups by code, misses included, kept across lines, so each code is queried once
    // per paste.
    QHash<QString, std::optional<WasteChoice>> found;
    // Cells beyond the given columns map to -1 and are skipped.
    auto columnOf = [&columns](qsizetype cell) {
        return cell < qsizetype(columns.size()) ? columns[size_t(cell)] : -1;
    };
    // Grows only when a new line is kept, so a new line storing nothing gives its number to the
    // next; in a 10-row table the first kept new line is reported and placed as row 10.
    int next = count(); // where the next added row goes
    for (qsizetype line = 0; line < block.size(); ++line) {
        const QStringList &cells = block[line];
        const int index = line < qsizetype(rows.size()) ? rows[size_t(line)] : -1;
        const bool isNew = index < 0 || index >= count();
        const int shownAs = isNew ? next : index;
        // An added row of the quarterly table joins the object of the row the paste began on.
        const int near = rows.empty() ? count() - 1 : rows.front();
        WasteRow row = isNew ? newRow(near, where) : m_rows[size_t(index)];
        if (isNew)
            for (int i = 0; i < m_form.size(); ++i)
                if (!m_form.isComputed(i)) row.graphs.set(i, 0.0);
        // The code first: the name and the class of the line are checked against its waste.
        std::vector<qsizetype> order;
        bool codeGiven = false;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // Only a non-blank code cell counts as given and is moved to the front: cells [name,
            // code, class] are visited as 1, 0, 2.
            const bool code = columnOf(c) == CodeColumn && !cells[c].trimmed().isEmpty();
            codeGiven = codeGiven || code;
            order.insert(code ? order.begin() : order.end(), c);
        }
        bool took = false;
        const qsizetype refusedBefore = out.refused.size();
        // Pasted values for computed graphs, compared with what the rules compute once the line's
        // other cells are taken.
        std::vector<std::pair<qsizetype, double>> computedCells;
        for (const qsizetype c : order) {
            const int column = columnOf(c);
            if (column < 0) continue;
            const QString text = cells[c].trimmed();
            const int graph = graphOfColumn(column);
            if (graph >= 0 && m_form.isComputed(graph)) {
                // Checked once the row is computed: a copied row brings what its graphs computed to.
                if (text.isEmpty()) continue;
                const std::optional<double> value = parseQuantity(text);
                if (!value)
                    out.refused << RefusedCell{shownAs, column, cells[c], QStringLiteral("не число")};
                else
                    computedCells.emplace_back(c, *value);
                continue;
            }
            const QString reason = pasteCell(row, column, text, codeGiven, found);
            if (!reason.isEmpty())
                out.refused << RefusedCell{shownAs, column, cells[c], reason};
            else
                took = took || !text.isEmpty();
        }
        // A refused cell of the line makes its computed graphs differ as well: that is said once.
        if (out.refused.size() > refusedBefore) computedCells.clear();
        // Rules go on a copy, so the test below sees only what the line itself changed.
        WasteRow ruled = row;
        applyRules(ruled, isNew);
        for (const auto &[c, value] : computedCells) {
            const int graph = graphOfColumn(columnOf(c));
            // Differences under 0.0005 count as equal: 12.3 against a computed 12.3004 passes,
            // 12.301 is refused.
            if (std::abs(value - ruled.graphs.value(graph)) >= 0.0005)
                out.refused << RefusedCell{shownAs, columnOf(c), cells[c],
                                           QStringLiteral("графа вычисляется, в нее не вводят")};
        }
        // A line that changes nothing stores nothing (the rules alone would write a row's empty
        // quantities as 0).
        if (isNew ? !took : sameRow(row, m_rows[size_t(index)])) continue;
        row = std::move(ruled);
        // A kept new line takes the next place after the shown rows and earlier kept new lines.
        if (isNew) {
            changes.push_back({std::nullopt, row, next++});
        } else if (!sameRow(row, m_rows[size_t(index)])) {
            changes.push_back({m_rows[size_t(index)], row, index});
        }
    }
    if (changes.empty()) return out;
    out.result = apply(changes);
    if (!out.result.isStored()) return out;
    out.rowsChanged = int(changes.size());
    emit stepStored(changes);
    return out;
}

// Takes one cell into row; returns empty when the cell is taken, matches what the row holds or
// means nothing, and a reason otherwise, leaving row unchanged.
QString WasteTable::pasteCell(WasteRow &row, int column, const QString &text, bool codeGiven,
                              QHash<QString, std::optional<WasteChoice>> &found) {
    if (column == CodeColumn) {
        if (text.isEmpty()) return {};
        const QString code = withoutBlanks(text);
        // Codes compare after withoutBlanks on both sides, so a code already in the row costs no
        // lookup.
        if (code == withoutBlanks(row.code)) return {};
        auto it = found.find(code);
        if (it == found.end())
            it = found.insert(code, catalogue::find(m_databases.serviceConnection(), code));
        if (!*it) return QStringLiteral("кода нет в каталоге ФККО");
        // A known code brings the catalogue's name, code and class together.
        row.name = (*it)->name;
        row.code = (*it)->code;
        row.dangerClass = (*it)->dangerClass;
        return {};
    }
    if (column == NameColumn) {
        if (text.isEmpty() || text.simplified() == row.name.simplified()) return {};
        // A name of the organization's own list comes with its catalogue code, as the picker
        // gives it; alone it would be a waste the catalogue does not know.
        if (!codeGiven) return QStringLiteral("наименование берется из каталога по коду ФККО");
        row.name = text;
        return {};
    }
    if (column == ClassColumn) {
        if (text.isEmpty()) return {};
        bool ok = false;
        const int dangerClass = text.toInt(&ok);
        if (ok && dangerClass == row.dangerClass) return {};
        if (!ok || dangerClass < 1 || dangerClass > 5)
            return QStringLiteral("класс опасности — число от 1 до 5");
        // Checked last, so a malformed value gets the range message before the catalogue one.
        if (!classEditable(textValue(row.code)))
            return QStringLiteral("класс опасности определяется кодом ФККО");
        row.dangerClass = dangerClass;
        return {};
    }
    const int graph = graphOfColumn(column);
    // Other columns are ignored without a reason.
    if (graph < 0) return {};
    const std::optional<double> value = text.isEmpty() ? std::nullopt : parseQuantity(text);
    if (!text.isEmpty() && !value) return QStringLiteral("не число");
    // A graph not typed in accepts only empty text or its present value within 0.0005.
    if (!typedGraph(graph)) {
        if (!value || std::abs(*value - row.graphs.value(graph)) < 0.0005) return {};
        return QStringLiteral("графа переносится из предыдущего периода, в нее не вводят");
    }
    if (value && *value < 0) return QStringLiteral("отрицательное количество");
    row.graphs.set(graph, value);
    return {};
}

// Writes all changes in one transaction, committed only when every row was written as expected;
// not const because insertRow stores generated keys in the added rows.
StoreResult WasteTable::apply(RowChanges &changes) {
    bool written = false;
    try {
        Transaction tx(db());
        written = writeChanges(changes);
        if (written) tx.commit();
    } catch (const std::exception &e) {
        qCDebug(lcTables) << changes.size() << "rows of" << m_layout.table << "not stored:" << e.what();
        return refusedBy(e);
    }
    // A row changed elsewhere: nothing is committed, and the whole table is reread since any row
    // of the step may now differ from what is shown.
    if (!written) {
        qCDebug(lcTables) << "a row of" << m_layout.table << "was changed by another workstation";
        StoreResult result;
        result.outcome = StoreResult::Outcome::ChangedElsewhere;
        result.reason = kChangedElsewhere;
        try {
            load();
        } catch (const std::exception &e) {
            return refusedBy(e);
        }
        emit totalsChanged();
        return result;
    }
    showChanges(changes);
    return {};
}

// Stops at the first row that no longer holds its before image and returns false, leaving later
// rows unwritten; a change with neither image writes nothing.
bool WasteTable::writeChanges(RowChanges &changes) {
    for (RowChange &c : changes) {
        if (c.before && c.after) {
            if (!updateRow(*c.before, *c.after)) return false;
        } else if (c.after) {
            insertRow(*c.after);
        } else if (c.before && !deleteUnchanged(*c.before)) {
            return false;
        }
    }
    return true;
}

// Reads the row by key with a lock and deletes it only while it equals before; false when it is
// gone or differs. A lock conflict throws ConflictError with kBusyMessage.
bool WasteTable::deleteUnchanged(const WasteRow &before) {
    const QString statement = rowByKeySql(true);
    QSqlQuery q(db());
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    q.addBindValue(before.id);
    if (!q.exec()) {
        if (isConflict(q.lastError())) throw ConflictError(kBusyMessage());
        throw DbError(q.lastError().text(), statement);
    }
    // The row is locked now: it is deleted only while it holds what the step says it held.
    if (!q.next() || !sameRow(readRow(q), before)) return false;
    q.finish();
    execSql(db(),
            QStringLiteral("delete from %1 where %2 = ?")
                .arg(quotedName(m_layout.table), quotedName(m_layout.keyColumn)),
            {before.id});
    return true;
}

// Puts committed changes into the model by id, not by the step's positions, which earlier changes
// move. An after image that shows() accepts replaces its row or is inserted at at, else the end;
// otherwise the row leaves the view.
void WasteTable::showChanges(const RowChanges &changes) {
    int storedId = 0, removedAt = -1;
    for (const RowChange &c : changes) {
        const int id = c.after ? c.after->id : c.before->id;
        const int index = rowOfId(id);
        if (c.after && shows(*c.after)) {
            if (index >= 0) {
                m_rows[size_t(index)] = *c.after;
                emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
            } else {
                const int at = c.at >= 0 && c.at <= count() ? c.at : count();
                beginInsertRows({}, at, at);
                m_rows.insert(m_rows.begin() + at, *c.after);
                endInsertRows();
            }
            storedId = id;
        } else if (index >= 0) {
            beginRemoveRows({}, index, index);
            m_rows.erase(m_rows.begin() + index);
            endRemoveRows();
            removedAt = index;
        }
    }
    qCDebug(lcTables) << "stored" << changes.size() << "rows of" << m_layout.table << "as one step";
    if (storedId != 0) emit rowStored(rowOfId(storedId));
    // Clamped, as later removals in the step may have shortened the table.
    if (removedAt >= 0) emit rowRemoved(std::min(removedAt, count()));
    emit totalsChanged();
}

// Assigns a key from the layout's generator only to a row without one, so a row brought back by
// undo keeps its old key.
void WasteTable::insertRow(WasteRow &row) {
    QStringList columns{quotedName(m_layout.keyColumn), QStringLiteral("ID_ORG"), QStringLiteral("ID_YEAR"),
                        m_layout.objectColumn};
    if (row.id == 0) row.id = m_databases.newKey(m_layout.generator);
    QVariantList values{row.id, row.orgId, row.yearId, row.objectId};
    if (m_layout.quarterly) {
        columns << QStringLiteral("QUARTER");
        values << row.quarter;
    }
    // Nothing is written for what is empty, as the database's defaults would have it.
    auto addValue = [&](const QString &column, const QVariant &value) {
        // NULL values drop their column, so the database default applies; the class is an int and
        // so is always written.
        if (value.isNull()) return;
        columns << column;
        values << value;
    };
    addValue(QStringLiteral("NAME"), textValue(row.name));
    addValue(QStringLiteral("FKKO"), textValue(row.code));
    addValue(QStringLiteral("DANGERCLASS"), row.dangerClass);
    for (int i = 0; i < m_form.size(); ++i)
        addValue(m_form.columns()[i], graphValue(row.graphs, i));
    const QStringList marks(columns.size(), QStringLiteral("?"));
    const QString statement = QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(quotedName(m_layout.table), columns.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    Transaction tx(db());
    // A new row is refused under a year or an object another workstation deleted.
    lockParent(db(), kYearParent, row.yearId);
    // Only yearly rows with an object lock it; quarterly rows lock just their year.
    if (!m_layout.quarterly && row.objectId != 0) lockParent(db(), kObjectParent, row.objectId);
    execSql(db(), statement, values);
    tx.commit();
}

// Lists each column whose value differs between before and after, with both values, for
// updateWhereUnchanged to write under before.id; store treats false as a row changed elsewhere.
bool WasteTable::updateRow(const WasteRow &before, const WasteRow &after) {
    QList<FieldChange> changes;
    auto change = [&changes](const QString &column, const QVariant &read, const QVariant &written) {
        // The isNull test also records a change between a null and a non-null value that compare
        // equal.
        if (read != written || read.isNull() != written.isNull()) changes.append({column, read, written});
    };
    change(QStringLiteral("ID_ORG"), before.orgId, after.orgId);
    change(QStringLiteral("ID_YEAR"), before.yearId, after.yearId);
    change(m_layout.objectColumn, before.objectId, after.objectId);
    if (m_layout.quarterly) change(QStringLiteral("QUARTER"), before.quarter, after.quarter);
    change(QStringLiteral("NAME"), textValue(before.name), textValue(after.name));
    change(QStringLiteral("FKKO"), textValue(before.code), textValue(after.code));
    change(QStringLiteral("DANGERCLASS"), before.dangerClass, after.dangerClass);
    for (int i = 0; i < m_form.size(); ++i)
        change(m_form.columns()[i], graphValue(before.graphs, i), graphValue(after.graphs, i));
    return updateWhereUnchanged(db(), m_layout.table, m_layout.keyColumn, before.id, changes);
}

// Rereads row index by key, without a lock, after its update failed: a missing row is removed from
// the model, a present one is shown as stored and returned in result.stored, each with a message.
StoreResult WasteTable::reloadChangedElsewhere(int index) {
    const int key = m_rows[size_t(index)].id;
    StoreResult result;
    result.outcome = StoreResult::Outcome::ChangedElsewhere;
    try {
        QSqlQuery q = selectSql(db(), rowByKeySql(false), {key});
        if (q.next()) result.stored = readRow(q);
    } catch (const std::exception &e) {
        return refusedBy(e);
    }
    qCDebug(lcTables) << "row" << key << "of" << m_layout.table << "was changed by another workstation";
    if (!result.stored) {
        beginRemoveRows({}, index, index);
        m_rows.erase(m_rows.begin() + index);
        endRemoveRows();
        result.reason = QStringLiteral("Запись удалена другим пользователем. Изменения в ней не сохранены.");
        emit rowRemoved(index);
    } else {
        m_rows[size_t(index)] = *result.stored;
        emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
        result.reason =
            QStringLiteral("Запись изменена другим пользователем. Показаны сохраненные им значения; "
                           "ваши изменения в этой записи не сохранены, при необходимости внесите их "
                           "снова.");
    }
    emit totalsChanged();
    return result;
}

// Sums from the database under the table's condition, whatever is shown; shownTotals sums the rows
// in memory.
ClassTotals WasteTable::totals() const {
    return wastetables::classTotals(db(), m_form, quotedName(m_layout.table), condition(), conditionValues());
}

ClassTotals WasteTable::shownTotals() const {
    return classTotals(m_form, m_rows);
}

int WasteTable::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

int WasteTable::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : objectNameColumn() + 1;
}

QVariant WasteTable::displayValue(const WasteRow &row, int column) const {
    switch (column) {
    case NameColumn:
        return textValue(row.name);
    case CodeColumn:
        return textValue(row.code);
    case ClassColumn:
        return row.dangerClass;
    default:
        break;
    }
    if (column == objectNameColumn()) {
        const auto it = m_objectNames.constFind(row.objectId);
        return it == m_objectNames.constEnd() ? QVariant() : QVariant(*it);
    }
    const int graph = graphOfColumn(column);
    return graph >= 0 ? graphValue(row.graphs, graph) : QVariant();
}

// Marks values that cannot be right: an invalid class, an import graph checked against the graph
// before it, or an invalid computed graph.
bool WasteTable::impossible(const WasteRow &row, int column) const {
    if (column == ClassColumn) return classInvalid(row.dangerClass);
    const int graph = graphOfColumn(column);
    if (graph < 0) return false;
    // Graph 4 is the part of graph 3 that came by import.
    if (m_form.graph(graph).key == QLatin1String("receivedByImport"))
        return importInvalid(row.graphs.value(graph - 1), row.graphs.value(graph));
    return m_form.isComputed(graph) && computedInvalid(row.graphs.value(graph));
}

WasteTable::ReadOnlyReason WasteTable::readOnlyReason(const WasteRow &row, int column) const {
    // The whole-organization view is tested first, so there every cell is read-only.
    if (wholeView()) return ReadOnlyReason::WholeOrganization;
    if (column == NameColumn || column == CodeColumn) return ReadOnlyReason::Catalogue;
    if (column == ClassColumn)
        return classEditable(textValue(row.code)) ? ReadOnlyReason::None : ReadOnlyReason::Class;
    const int graph = graphOfColumn(column);
    if (graph < 0) return ReadOnlyReason::Other;
    if (m_form.isComputed(graph)) return ReadOnlyReason::Computed;
    return typedGraph(graph) ? ReadOnlyReason::None : ReadOnlyReason::CarriedOver;
}

QVariant WasteTable::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count() || index.column() >= columnCount()) return {};
    const WasteRow &row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayValue(row, index.column());
    case ImpossibleRole:
        return impossible(row, index.column());
    case ReadOnlyReasonRole:
        return int(readOnlyReason(row, index.column()));
    default:
        return {};
    }
}

bool WasteTable::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Only editable cells are written, as flags decides through readOnlyReason.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    WasteRow row = m_rows[size_t(index.row())];
    if (index.column() == ClassColumn) {
        bool ok = false;
        const int dangerClass = value.toInt(&ok);
        if (!ok) return false;
        row.dangerClass = dangerClass;
    } else {
        const int graph = graphOfColumn(index.column());
        if (graph < 0) return false;
        if (value.typeId() == QMetaType::QString) {
            // Typed text: a number (comma or point), empty for 0; anything else is dropped.
            const std::optional<double> parsed = parseQuantity(value.toString());
            if (!parsed) return false;
            row.graphs.set(graph, *parsed);
        } else if (!value.isValid() || value.isNull()) {
            row.graphs.clear(graph);
        } else {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok) return false;
            row.graphs.set(graph, number);
        }
    }
    // The edit reaches the model only through store; a refusal goes out through storeFailed and
    // the view gets false.
    const StoreResult result = store(index.row(), std::move(row));
    if (result.isStored()) return true;
    emit storeFailed(result);
    return false;
}

QVariant WasteTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
    case NameColumn:
        return QStringLiteral("NAME");
    case CodeColumn:
        return QStringLiteral("FKKO");
    case ClassColumn:
        return QStringLiteral("DANGERCLASS");
    default:
        break;
    }
    if (section == objectNameColumn()) return m_layout.objectHeader;
    const int graph = graphOfColumn(section);
    return graph >= 0 ? QVariant(m_form.columns()[graph]) : QVariant();
}

Qt::ItemFlags WasteTable::flags(const QModelIndex &index) const {
    if (!index.isValid() || index.row() >= count()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (readOnlyReason(m_rows[size_t(index.row())], index.column()) == ReadOnlyReason::None)
        f |= Qt::ItemIsEditable;
    return f;
}
