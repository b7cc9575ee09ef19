/*
 * Stores edits to a database row only while the fields being changed still hold the values that
 * were read, so another workstation's change is detected instead of overwritten. guardedUpdateSql
 * builds the guarded UPDATE and updateWhereUnchanged binds and runs it. RowEdit keeps the row as
 * read and the values last shown, so save() sends only the fields the user changed and, when the
 * guard fails, reloads the row and reports what differs. A RowEdit is read before it is saved,
 * since read sets the key.
 */
#include "GuardedUpdate.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

// Uppercasing first makes `_id_org` and `_ID_ORG` give the same `"_ID_ORG"`.
QString quotedName(const QString &name) {
    // Every stored name is upper case; quoting covers names that begin with "_" or a digit and
    // reserved words such as YEAR.
    return QLatin1Char('"') + name.toUpper() + QLatin1Char('"');
}

QString guardedUpdateSql(const QString &table, const QString &keyField, const QStringList &columns,
                         const QString &keyMark, const std::function<QString(int)> &writtenMark,
                         const std::function<QString(int)> &readMark) {
    QStringList sets, unchanged;
    for (int i = 0; i < columns.size(); ++i) {
        sets << quotedName(columns[i]) + QStringLiteral(" = ") + writtenMark(i);
        // Another workstation may have changed the row since it was read: the statement finds the
        // row only while the fields it changes still hold what was read.
        unchanged << quotedName(columns[i]) + QStringLiteral(" is not distinct from ") + readMark(i);
    }
    // With table org, key _id_org, columns [name] and "?" marks: `update "ORG" set "NAME" = ?
    // where "_ID_ORG" = ? and "NAME" is not distinct from ?`; written values, key, then read
    // values, and `is not distinct from` lets a null match a null.
    return QStringLiteral("update %1 set %2 where %3 = %4 and %5")
        .arg(quotedName(table), sets.join(QStringLiteral(", ")), quotedName(keyField), keyMark,
             unchanged.join(QStringLiteral(" and ")));
}

bool updateWhereUnchanged(QSqlDatabase db, const QString &table, const QString &keyField, const QVariant &key,
                          const QList<FieldChange> &changes) {
    // No changes count as saved and run no statement, which also keeps an empty SET clause from
    // being built.
    if (changes.isEmpty()) return true;
    QStringList columns;
    for (const FieldChange &c : changes)
        columns << c.column;
    const auto mark = [](int) { return QStringLiteral("?"); };
    const QString statement = guardedUpdateSql(table, keyField, columns, QStringLiteral("?"), mark, mark);
    QSqlQuery q(db);
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    // Bound in the placeholders' order: written values, the key, then the values read.
    for (const FieldChange &c : changes)
        q.addBindValue(c.written);
    q.addBindValue(key);
    for (const FieldChange &c : changes)
        q.addBindValue(c.read);
    if (!q.exec()) {
        // The row is being changed by another workstation right now: the change is kept by the
        // caller, to be stored again.
        if (isConflict(q.lastError())) throw ConflictError(kBusyMessage());
        throw DbError(q.lastError().text(), statement);
    }
    // False means no row matched: the key is gone or a guarded field no longer holds the read
    // value; the caller reads again to tell which.
    return q.numRowsAffected() > 0;
}

namespace {
bool sameValue(const QVariant &a, const QVariant &b) {
    // A null equals only a null, so null against '' or 0 is a difference; otherwise QVariant
    // equality decides.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a == b;
}
} // namespace

RowEdit::RowEdit(QString table, QString keyField, QString goneMessage)
    : m_table(std::move(table)), m_keyField(std::move(keyField)), m_goneMessage(std::move(goneMessage)) {}

QSqlQuery RowEdit::selectRow(QSqlDatabase db) const {
    return selectSql(
        db, QStringLiteral("select * from %1 where %2 = ?").arg(quotedName(m_table), quotedName(m_keyField)),
        {m_key});
}

bool RowEdit::read(QSqlDatabase db, const QVariant &key) {
    // Reading resets the shown values; a missing row leaves an empty record, keeps the key and
    // returns false.
    m_key = key;
    m_shown.clear();
    QSqlQuery q = selectRow(db);
    if (!q.next()) {
        m_record = QSqlRecord();
        return false;
    }
    m_record = q.record();
    return true;
}

void RowEdit::readOrThrow(QSqlDatabase db, const QVariant &key) {
    if (!read(db, key)) throw ConflictError(m_goneMessage);
}

QVariant RowEdit::value(const QString &column) const {
    const int i = m_record.indexOf(column);
    // A missing column gives a null QVariant, which then equals only other nulls.
    return i < 0 ? QVariant() : m_record.value(i);
}

void RowEdit::setShown(const FieldValues &fields) {
    m_shown = fields;
}

QList<FieldChange> RowEdit::save(QSqlDatabase db, const FieldValues &fields) {
    QList<FieldChange> changes;
    FieldValues changedFields;
    for (const FieldValue &f : fields) {
        const auto shown = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                        [&f](const FieldValue &s) { return s.column == f.column; });
        // A field is sent when its column has no shown value or the shown value differs. Shown
        // NAME 'A' with field 'A' is skipped; field 'B' becomes {NAME, read as last read, written
        // 'B'}.
        if (shown != m_shown.cend() && sameValue(shown->value, f.value)) continue;
        changes.append({f.column, value(f.column), f.value});
        changedFields.append(f);
    }
    if (!updateWhereUnchanged(db, m_table, m_keyField, m_key, changes)) {
        QSqlQuery q = selectRow(db);
        // The row was deleted meanwhile.
        if (!q.next()) throw ConflictError(m_goneMessage);
        const QSqlRecord fresh = q.record();
        FieldValues stored;
        QStringList lines;
        for (const FieldValue &f : changedFields) {
            const QVariant now = fresh.value(f.column);
            // Only fields whose stored value now differs from the one read are reported; the
            // record takes the fresh value, so saving again passes the guard and the user's values
            // replace the other user's.
            if (sameValue(now, value(f.column))) continue;
            stored.append({f.column, f.label, now});
            const QString line = QStringLiteral("%1: %2").arg(f.label, storedValueText(now));
            if (!lines.contains(line)) lines << line; // two columns may store one field
            m_record.setValue(f.column, now);
        }
        if (lines.isEmpty()) {
            // Changed and changed back meanwhile: what is stored now is what the next save
            // compares against.
            for (const FieldValue &f : changedFields)
                m_record.setValue(f.column, fresh.value(f.column));
            throw FieldsConflict(QStringLiteral("Эти данные только что изменил другой пользователь. Ваши "
                                                "изменения не сохранены и остались на экране; сохраните их "
                                                "еще раз."),
                                 stored);
        }
        throw FieldsConflict(
            QStringLiteral("Пока вы редактировали эти данные, другой пользователь изменил и сохранил:\n%1\n\n"
                           "Ваши изменения не сохранены и остались на экране. Сохраните их еще раз, чтобы "
                           "заменить значения другого пользователя, или исправьте их.")
                .arg(lines.join(QLatin1Char('\n'))),
            stored);
    }
    // On success the record and shown values take what was written, so the next save neither
    // resends it nor guards against stale values.
    for (const FieldChange &c : changes) {
        m_record.setValue(c.column, c.written);
        for (FieldValue &s : m_shown)
            if (s.column == c.column) s.value = c.written;
    }
    // Changed fields with no shown value are added, so a later save skips them while they stay
    // unchanged.
    for (const FieldValue &f : changedFields)
        if (std::none_of(m_shown.cbegin(), m_shown.cend(),
                         [&f](const FieldValue &s) { return s.column == f.column; }))
            m_shown.append(f);
    return changes;
}

QString storedValueText(const QVariant &value) {
    // Null and '' give "(пусто)", 2.5 gives "2.5", an integer 5 gives «5», since only Double has
    // its own branch.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return QStringLiteral("(пусто)");
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    // Fifteen significant digits print 0.1 as "0.1" and not the longer digits of its binary value.
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15);
    return QStringLiteral("«%1»").arg(value.toString());
}
