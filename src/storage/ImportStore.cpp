/*
 * Imports one parsed report into the register inside one transaction. It finds or creates the
 * organization, then the year under it, then the object under that year, and locks each parent it
 * finds. It then keeps or deletes the object's earlier waste rows and inserts the file's rows
 * through one prepared statement. New rows take keys from generators, skipping keys already in
 * use, and text values are checked against the lengths the database declares before they are
 * inserted. A value that does not fit throws TooLong; importReport catches it, lets the
 * transaction guard roll everything back and returns a refusal with the reason.
 */
#include "ImportStore.h"

#include "BalanceRules.h"
#include "Db.h"
#include "OrgStore.h"
#include "ReportReader.h"
#include "ReportStore.h"
#include "Requisites.h"
#include "YearStore.h"

#include <QHash>
#include <QSqlQuery>

namespace importing {

namespace {

// A value that does not fit its column: nothing of the file is written.
struct TooLong {
    // The user-facing reason. It is a type of its own, not a DbError, so that importReport can
    // catch exactly this case and turn it into a refusal while database errors still propagate.
    QString text;
};

// The character lengths of a table's text columns, as the database declares them.
QHash<QString, int> columnLengths(QSqlDatabase db, const QString &table) {
    // Only columns with a declared character length are returned, so number and date columns never
    // appear in the map. The names are trimmed so they match the program's column names.
    QSqlQuery q =
        selectSql(db,
                  QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH "
                                 "from RDB$RELATION_FIELDS rf join RDB$FIELDS f "
                                 "on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                 "where rf.RDB$RELATION_NAME = ? and f.RDB$CHARACTER_LENGTH is not null"),
                  {table});
    QHash<QString, int> lengths;
    while (q.next())
        lengths.insert(q.value(0).toString(), q.value(1).toInt());
    return lengths;
}

// Throws for the first string value longer than its column's limit. A column missing from the map
// reads as -1 and is skipped, and so is any value that is not a QString. Example: a limit of 10
// and an 11-character value give a message with `where`, the field's label and 10.
void checkLengths(const QHash<QString, int> &lengths, const FieldValues &values, const QString &where) {
    for (const FieldValue &f : values) {
        const int limit = lengths.value(f.column, -1);
        if (limit < 0 || f.value.typeId() != QMetaType::QString) continue;
        if (f.value.toString().size() > limit)
            throw TooLong{QStringLiteral("%1: значение поля «%2» длиннее %3 символов, его нельзя сохранить.")
                              .arg(where, f.label)
                              .arg(limit)};
    }
}

// INSERT of the key and the fields; column names are the program's own, values are bound.
void insert(QSqlDatabase db, const QString &table, const QString &keyColumn, int key,
            const FieldValues &values) {
    // The key is the first column and the first bound value, so columns and values stay aligned.
    // Every name is quoted, which keeps names such as _ID_ORG valid.
    QStringList columns{u'"' + keyColumn + u'"'};
    QVariantList bound{key};
    for (const FieldValue &f : values) {
        columns << u'"' + f.column + u'"';
        bound << f.value;
    }
    // There is one positional mark per column, matching the bound list in order.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    execSql(
        db,
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), marks.join(u',')),
        bound);
}

// A key from the table's generator that no row has yet: rows copied in from elsewhere may carry
// keys the generator has not reached.
int nextKey(QSqlDatabase db, const char *generator, const QString &table, const QString &keyColumn) {
    // Each pass advances the generator by one and returns the first value that no row holds.
    // Example: the generator gives 42 and a copied row already has 42, so the next pass gets 43
    // and returns it if it is free.
    for (;;) {
        const int key =
            selectValue(
                db, QStringLiteral("select GEN_ID(%1, 1) from RDB$DATABASE").arg(QLatin1String(generator)))
                .toInt();
        if (!selectValue(db, QStringLiteral("select 1 from %1 where \"%2\" = ?").arg(table, keyColumn), {key})
                 .isValid())
            return key;
    }
}

// A null reads as an empty string, so a null column and an empty field in the file compare equal.
QString text(const QVariant &v) {
    return v.isNull() ? QString() : v.toString();
}

// The organization with the file's INN and KPP (INN alone for a 12-digit INN, which has no
// KPP); the oldest when the register has several. -1 when there is none.
int findOrganization(QSqlDatabase db, const OrgRequisites &org) {
    // A 12-digit INN is matched on INN alone. Otherwise a null INN or KPP is coalesced to empty,
    // so a file with no KPP can match a row whose KPP is null. Rows come in key order, so the
    // first exact match is the oldest.
    QSqlQuery q = org.inn.size() == 12
                      ? selectSql(db,
                                  QStringLiteral("select \"_ID_ORG\", INN from ORGANIZATIONS where INN = ? "
                                                 "order by \"_ID_ORG\""),
                                  {org.inn})
                      : selectSql(db,
                                  QStringLiteral("select \"_ID_ORG\", INN, KPP from ORGANIZATIONS "
                                                 "where coalesce(INN, '') = ? and coalesce(KPP, '') = ? "
                                                 "order by \"_ID_ORG\""),
                                  {org.inn, org.kpp});
    // The database compares texts without their trailing blanks; the register's keys must be equal.
    while (q.next())
        if (text(q.value(1)) == org.inn && (org.inn.size() == 12 || text(q.value(2)) == org.kpp))
            return q.value(0).toInt();
    // -1 makes importReport create a new organization.
    return -1;
}

// The labels of the fields the file carries whose values differ from the register's.
QStringList differingFields(const OrgRequisites &stored, const OrgRequisites &file) {
    // Only these columns are compared; other requisite fields never appear in the result.
    static const QStringList carried = {
        QStringLiteral("NAME"),        QStringLiteral("SNAME"),      QStringLiteral("INN"),
        QStringLiteral("KPP"),         QStringLiteral("ADDJ_INDEX"), QStringLiteral("ADDRESS"),
        QStringLiteral("ADDJ_STREET"), QStringLiteral("ORG_SCALE"),  QStringLiteral("REG_DATE"),
        QStringLiteral("FINDIVID"),    QStringLiteral("SEP_DIV"),    QStringLiteral("OKATO")};
    // The values are compared position by position. This relies on requisiteValues giving the same
    // columns in the same order for both inputs.
    const FieldValues a = orgs::requisiteValues(stored), b = orgs::requisiteValues(file);
    QStringList labels;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!carried.contains(a[i].column)) continue;
        // The isNull test keeps a null value and an empty string apart, because QVariant equality
        // alone treats them as equal.
        bool same = a[i].value == b[i].value && a[i].value.isNull() == b[i].value.isNull();
        // The report carries the first eight characters of the OKATO only.
        if (a[i].column == QLatin1String("OKATO")) same = stored.okato.left(8) == file.okato.left(8);
        if (!same) labels << a[i].label;
    }
    return labels;
}

// The object of the year with exactly this name and address; -1 when there is none.
int findObject(QSqlDatabase db, int yearId, const report::EmissionObject &object) {
    // Name and address are compared here exactly, with null as empty. The first match in key order
    // wins.
    QSqlQuery q = selectSql(
        db,
        QStringLiteral(
            "select \"_ID_OBJECT\", NAME, ADDRESS from OBJECTS where ID_YEAR = ? order by \"_ID_OBJECT\""),
        {yearId});
    while (q.next())
        if (text(q.value(1)) == object.name && text(q.value(2)) == object.address) return q.value(0).toInt();
    return -1;
}

// Each row's computed graphs are recalculated on a copy, so the file's values stay as written. A
// row counts at most once in each counter.
void countRuleBreaks(const QList<WasteRow> &rows, const wasteform::Form &form, Result &result) {
    for (const WasteRow &row : rows) {
        Quantities computed = row.graphs;
        balance::recalc(form, computed, wasteform::TableKind::Year);
        bool off = false, negative = false;
        for (const int g : form.computed()) {
            // The stored value is rounded to three places before the comparison, so 1.2344 is
            // compared as 1.234.
            off = off || balance::roundTo3(row.graphs.value(g)) != computed.value(g);
            negative = negative || balance::computedInvalid(computed.value(g));
        }
        result.rowsOffRules += off ? 1 : 0;
        // As the yearly table shows the row once it has recomputed it; graphs 3 and 4 are the
        // received ones of the form this program reports on.
        const bool red = balance::classInvalid(row.dangerClass) ||
                         balance::importInvalid(computed.value(2), computed.value(3)) || negative;
        // The red test uses the recomputed values, not the file's.
        result.rowsShownRed += red ? 1 : 0;
    }
}

// An empty text binds as a typed null string, so the column gets null rather than an empty string.
QVariant textOrNull(const QString &value) {
    return value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value);
}

} // namespace

// The steps run in the order organization, year, object, rows, because each insert needs the key
// found or made by the step before it.
Result importReport(QSqlDatabase db, const report::Input &doc, const RpnTable &authorities,
                    ExistingRows onExisting, const wasteform::Form &form) {
    Result result;
    result.year = doc.year.year;
    // Every insert and delete below runs in this transaction. Leaving without commit(), whether by
    // the RowsExist return, TooLong or a DbError, leaves the register unchanged.
    Transaction tx(db);
    try {
        // Organization.
        result.orgId = findOrganization(db, doc.org.requisites);
        if (result.orgId != -1) {
            // A found organization is locked but never updated: its differing requisites are only
            // reported.
            lockParent(db, kOrganizationParent, result.orgId);
            if (const std::optional<OrgRequisites> stored = reportdata::storedOrgRequisites(db, result.orgId))
                result.differingOrgFields = differingFields(*stored, doc.org.requisites);
        } else {
            // The organization's own codes, head and phone are the year's in a new register.
            OrgRequisites org = doc.org.requisites;
            const YearRequisites &y = doc.year.requisites;
            org.director = y.director;
            org.phone = y.phone;
            org.okpo = y.okpo;
            org.okved = y.okved;
            org.oktmo = y.oktmo;
            const FieldValues values = orgs::requisiteValues(org);
            // The lengths are checked before a key is drawn or a row is inserted.
            checkLengths(columnLengths(db, QStringLiteral("ORGANIZATIONS")), values,
                         QStringLiteral("Организация"));
            result.orgId =
                nextKey(db, "GEN_ID_ORG", QStringLiteral("ORGANIZATIONS"), QStringLiteral("_ID_ORG"));
            insert(db, QStringLiteral("ORGANIZATIONS"), QStringLiteral("_ID_ORG"), result.orgId, values);
            result.orgCreated = true;
        }

        // Year.
        if (const std::optional<reportdata::StoredYear> year =
                reportdata::storedYear(db, result.orgId, doc.year.year)) {
            result.yearId = year->key;
            lockParent(db, kYearParent, result.yearId);
        } else {
            YearRequisites requisites = doc.year.requisites;
            // A known authority is stored by its short name. An unknown one leaves the year
            // without an authority and is reported instead. Example: code "12" with no name gives
            // "код 12".
            if (const RpnRow *authority = report::documentAuthority(authorities, doc.authority))
                requisites.authority = authority->shortName;
            else if (!doc.authority.code.isEmpty() || !doc.authority.fullName.isEmpty())
                result.unknownAuthority =
                    doc.authority.code.isEmpty()
                        ? doc.authority.fullName
                        : QStringLiteral("код %1").arg(doc.authority.code) +
                              (doc.authority.fullName.isEmpty()
                                   ? QString()
                                   : QStringLiteral(", «%1»").arg(doc.authority.fullName));
            FieldValues values = years::requisiteValues(requisites);
            checkLengths(columnLengths(db, QStringLiteral("YEARS")), values, QStringLiteral("Отчетный год"));
            // These key and count fields are added after the length check, so they are never
            // length-checked.
            values += FieldValues{
                {QStringLiteral("ID_ORG"), {}, result.orgId},
                {QStringLiteral("YEAR"), {}, doc.year.year},
                {QStringLiteral("NUMBEROFBURIALOBJECTS"), {}, doc.year.burialObjects},
                {QStringLiteral("NUMBEROFBURIALOBJECTSNOTSTD"), {}, doc.year.burialObjectsNotStd},
                {QStringLiteral("AREAOFBURIALOBJETS"), {}, doc.year.burialArea},
            };
            result.yearId = nextKey(db, "GEN_ID_YEAR", QStringLiteral("YEARS"), QStringLiteral("_ID_YEAR"));
            insert(db, QStringLiteral("YEARS"), QStringLiteral("_ID_YEAR"), result.yearId, values);
            result.yearCreated = true;
        }

        // Object.
        result.objectId = result.yearCreated ? -1 : findObject(db, result.yearId, doc.object);
        if (result.objectId != -1) {
            lockParent(db, kObjectParent, result.objectId);
            result.rowsBefore =
                selectValue(
                    db, QStringLiteral("select count(*) from \"2TP\" where ID_YEAR = ? and ID_OBJECT = ?"),
                    {result.yearId, result.objectId})
                    .toInt();
        } else {
            const FieldValues values{
                {QStringLiteral("ID_YEAR"), {}, result.yearId},
                {QStringLiteral("NAME"), QStringLiteral("Наименование объекта"), doc.object.name},
                {QStringLiteral("ADDRESS"), QStringLiteral("Адрес объекта"), doc.object.address},
                {QStringLiteral("OKATO"), QStringLiteral("ОКАТО объекта"), doc.object.okato},
                {QStringLiteral("OKTMO"), QStringLiteral("ОКТМО объекта"), doc.object.oktmo},
            };
            checkLengths(columnLengths(db, QStringLiteral("OBJECTS")), values, QStringLiteral("Объект"));
            result.objectId =
                nextKey(db, "GEN_ID_OBJECT", QStringLiteral("OBJECTS"), QStringLiteral("_ID_OBJECT"));
            insert(db, QStringLiteral("OBJECTS"), QStringLiteral("_ID_OBJECT"), result.objectId, values);
            result.objectCreated = true;
        }
        // Any organization, year or object created above is undone along with everything else.
        if (result.rowsBefore > 0 && onExisting == ExistingRows::Keep) {
            result.outcome = Outcome::RowsExist;
            return result; // the guard rolls back: nothing was written
        }
        // With Replace, the old rows are deleted inside the transaction, so they come back if a
        // later insert fails.
        if (result.rowsBefore > 0)
            execSql(db, QStringLiteral("delete from \"2TP\" where ID_YEAR = ? and ID_OBJECT = ?"),
                    {result.yearId, result.objectId});

        // Rows, through one prepared statement.
        const QHash<QString, int> lengths = columnLengths(db, QStringLiteral("2TP"));
        // The fallback limits 1024 and 50 apply only when the database declares no length for NAME
        // or FKKO.
        const int nameLimit = lengths.value(QStringLiteral("NAME"), 1024);
        const int codeLimit = lengths.value(QStringLiteral("FKKO"), 50);
        // The column order fixes the bind positions: 0 to 5 are fixed, and graph g goes to 6 + g.
        // So form.columns() must list form.size() columns in graph order.
        QStringList columns{QStringLiteral("ID_ORG"),    QStringLiteral("ID_YEAR"),
                            QStringLiteral("ID_OBJECT"), QStringLiteral("NAME"),
                            QStringLiteral("FKKO"),      QStringLiteral("DANGERCLASS")};
        columns += form.columns();
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString statement =
            QStringLiteral("insert into \"2TP\" (%1) values (%2)").arg(columns.join(u','), marks.join(u','));
        QSqlQuery q(db);
        // The statement is prepared once and executed for each row. A failure throws DbError,
        // which is not caught here and leaves through the transaction guard.
        if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
        int number = 0;
        for (const WasteRow &row : doc.rows) {
            ++number;
            // The name is tested first, so when both values are too long the message names the
            // name. Example: row 3 with a 1100-character name and a limit of 1024 reports row 3,
            // the name and 1024.
            if (row.name.size() > nameLimit || row.code.size() > codeLimit)
                throw TooLong{
                    QStringLiteral("Строка отхода %1 (код ФККО %2): %3 длиннее %4 символов, его нельзя "
                                   "сохранить.")
                        .arg(number)
                        .arg(row.code.left(codeLimit), row.name.size() > nameLimit
                                                           ? QStringLiteral("наименование")
                                                           : QStringLiteral("код ФККО"))
                        .arg(row.name.size() > nameLimit ? nameLimit : codeLimit)};
            q.bindValue(0, result.orgId);
            q.bindValue(1, result.yearId);
            q.bindValue(2, result.objectId);
            q.bindValue(3, textOrNull(row.name));
            q.bindValue(4, textOrNull(row.code));
            q.bindValue(5, row.dangerClass);
            // An empty graph binds as a typed null double, so the column holds null, not 0.
            for (int g = 0; g < form.size(); ++g)
                q.bindValue(6 + g, row.graphs.isEmpty(g) ? QVariant(QMetaType(QMetaType::Double))
                                                         : QVariant(row.graphs.value(g)));
            if (!q.exec()) throw DbError(q.lastError().text(), statement);
        }
        // Every row of the file is counted, because any failure would have left the loop by
        // throwing.
        result.rowsWritten = int(doc.rows.size());
        countRuleBreaks(doc.rows, form, result);
        // The counts are made before commit and never touch the database.
        tx.commit();
        result.outcome = result.rowsBefore > 0 ? Outcome::Replaced : Outcome::Imported;
        return result;
    } catch (const TooLong &tooLong) {
        // A fresh Result has its keys at -1, its flags false and Refused as its outcome. So
        // nothing from the rolled-back work is reported.
        Result refused;
        refused.year = doc.year.year;
        refused.refusal = tooLong.text;
        return refused;
    }
}

} // namespace importing
