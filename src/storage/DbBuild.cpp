/*
 * Creates the program's two Firebird databases, as local files or on a server, from schema scripts
 * read out of Qt resources, fills the reference one from tab-separated data files, and reads the
 * schema scripts back as lists of tables and columns. Each build runs openNew, which creates the
 * database, connects under a fresh name, runs the schema and, on a server, grants the role. It
 * then inserts its rows and ends with closeConnection. restrictToRole applies the same grants to
 * an existing served database and revokes them from PUBLIC.
 */
#include "DbBuild.h"

#include "ClassifierCodes.h"
#include "Db.h"
#include "SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

namespace {
// Reads a compiled-in resource whole as UTF-8; a resource that cannot be opened becomes a DbError
// naming it.
QString readResource(const QString &name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("Нет сценария ") + name);
    return QString::fromUtf8(file.readAll());
}

// Rows of a tab-separated file with a header line; fields of each row.
QList<QStringList> readTsv(const QString &path, int columns) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("Не удалось открыть файл ") + path);
    QList<QStringList> rows;
    // lineNo counts every physical line, header and blank ones included, so the number in the
    // error message is the line's place in the file.
    int lineNo = 0;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        ++lineNo;
        // Both LF and CR are stripped, so with CRLF line ends the last field does not carry a
        // '\r'.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The first line is the header and never data; blank lines, such as a final empty one, are
        // skipped instead of failing the field check.
        if (lineNo == 1 || line.isEmpty()) continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        // Only too few fields is an error; extra fields are kept, so callers can read optional
        // trailing ones. With columns 3, "a\tb" throws and "a\tb\tc\td" gives four fields.
        if (fields.size() < columns)
            throw DbError(
                QStringLiteral("%1, строка %2: ожидалось полей: %3").arg(path).arg(lineNo).arg(columns));
        rows << fields;
    }
    return rows;
}

// On a server each person logs in as a user of their own; the administrator grants the role to
// those who keep the register, and the role may use every table, generator and procedure. Other
// users of the same server see nothing. A database made before the role existed gave all that to
// every user: `revokeFromEveryone` takes it back.
void grantToRole(QSqlDatabase db, bool revokeFromEveryone) {
    // The role is created only when rdb$roles has no row with its name, so a second run on the
    // same database does not fail; the create runs before, and outside, the transaction below.
    if (selectValue(db, QStringLiteral("select count(*) from rdb$roles where rdb$role_name = ?"),
                    {QLatin1String(kServedRole)})
            .toInt() == 0)
        execSql(db, QStringLiteral("create role ") + QLatin1String(kServedRole));
    QStringList grants;
    // Turns each name a catalogue query returns into one statement: the blanks the system tables
    // pad names with are trimmed, then the name is quoted with inner quotes doubled, so it is used
    // exactly as stored, e.g. _ID_FILE.
    const auto collect = [&](const QString &query, const QString &grant) {
        QSqlQuery q = selectSql(db, query);
        while (q.next())
            grants << grant.arg(
                QLatin1Char('"') +
                q.value(0).toString().trimmed().replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                QLatin1Char('"'));
    };
    // Only user objects: a null rdb$system_flag counts as 0, so unflagged objects are included and
    // system ones are left alone.
    const QString relations =
        QStringLiteral("select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0");
    const QString generators = QStringLiteral(
        "select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0");
    const QString procedures = QStringLiteral(
        "select rdb$procedure_name from rdb$procedures where coalesce(rdb$system_flag, 0) = 0");
    collect(relations, QStringLiteral("grant all on %1 to ") + QLatin1String(kServedRole));
    collect(generators, QStringLiteral("grant usage on generator %1 to ") + QLatin1String(kServedRole));
    collect(procedures, QStringLiteral("grant execute on procedure %1 to ") + QLatin1String(kServedRole));
    if (revokeFromEveryone) {
        // What was never granted only gives the engine's warning.
        collect(relations, QStringLiteral("revoke all on %1 from public"));
        collect(generators, QStringLiteral("revoke usage on generator %1 from public"));
        collect(procedures, QStringLiteral("revoke execute on procedure %1 from public"));
    }
    // The gathered grants and revokes all run in this one transaction, committed only after the
    // last statement succeeds.
    Transaction tx(db);
    for (const QString &grant : grants)
        execSql(db, grant);
    tx.commit();
}

QSqlDatabase openNew(const FirebirdTarget &target, const QString &schema) {
    if (target.served()) {
        // The server refuses to create over an existing database.
        createFirebirdDatabase(target);
    } else {
        // A local file is never overwritten: an existing path is an error before anything is
        // created.
        const QString &path = target.database;
        if (QFileInfo::exists(path))
            throw DbError(QStringLiteral("Файл уже существует и не будет перезаписан: ") + path);
        try {
            createFirebirdDatabase(path);
        } catch (const DbError &) {
            // A failed create can leave a partial file behind; remove it and try once more.
            QFile::remove(path);
            // A second failure is not caught and reaches the caller as that attempt's DbError.
            createFirebirdDatabase(path);
        }
    }
    // A UUID in the connection name keeps concurrent or repeated builds from colliding with a name
    // already registered with Qt.
    const QString name = QStringLiteral("build-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    OpenFailure failure;
    if (!openFirebird(name, target, &failure))
        throw DbError(failure.summary + QLatin1Char(' ') + failure.engine);
    QSqlDatabase db = QSqlDatabase::database(name);
    // The schema runs on the fresh connection; on a server the role is then granted the new
    // objects without revoking anything from PUBLIC.
    runSqlScript(db, schema);
    if (target.served()) grantToRole(db, false);
    // The caller owns the returned connection and must end it with closeConnection.
    return db;
}

void closeConnection(QSqlDatabase &db) {
    // The caller's handle is emptied before closeFirebird gets the name, so the caller holds no
    // copy of the connection while it is closed; db is left invalid.
    const QString name = db.connectionName();
    db = QSqlDatabase();
    closeFirebird(name);
}

// Prepares once and runs once per row, binding values by position in row order; an empty list
// inserts nothing but still checks the statement. A prepare or exec failure throws with the
// statement text.
void insertRows(QSqlDatabase db, const QString &statement, const QList<QVariantList> &rows) {
    QSqlQuery q(db);
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    for (const QVariantList &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row[i]);
        if (!q.exec()) throw DbError(q.lastError().text(), statement);
    }
}
} // namespace

QString workingSchemaScript() {
    return readResource(QStringLiteral(":/sql/data_schema.sql"));
}
QString referenceSchemaScript() {
    return readResource(QStringLiteral(":/sql/service_schema.sql"));
}

namespace {
// A name as the engine stores it: a quoted one as written, any other in capitals. `text` starts
// with the name; *rest gets what follows it.
QString engineName(const QString &text, QString *rest) {
    // A quoted name ends at the next quote: `"_ID_ORG" INTEGER` gives _ID_ORG with rest `
    // INTEGER`.
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype end = text.indexOf(QLatin1Char('"'), 1);
        *rest = text.mid(end + 1);
        return text.mid(1, end - 1);
    }
    // An unquoted name runs over letters, digits, '_' and '$': `year_no integer,` gives YEAR_NO
    // with rest ` integer,`.
    qsizetype end = 0;
    while (end < text.size() &&
           (text[end].isLetterOrNumber() || text[end] == QLatin1Char('_') || text[end] == QLatin1Char('$')))
        ++end;
    *rest = text.mid(end);
    return text.left(end).toUpper();
}
} // namespace

QList<SchemaTable> schemaTables(const QString &script) {
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression constraint(
        QStringLiteral("^(CONSTRAINT|PRIMARY|FOREIGN|UNIQUE|CHECK)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QList<SchemaTable> tables;
    // Statements are trimmed so the anchored patterns match from their first word; all but CREATE
    // TABLE are ignored.
    for (const QString &statement : splitSqlScript(script)) {
        const QString text = statement.trimmed();
        const QRegularExpressionMatch m = createTable.match(text);
        if (!m.hasMatch()) continue;
        QString rest;
        SchemaTable table;
        table.name = engineName(text.mid(m.capturedEnd()), &rest);
        // The definitions lie between the first '(' after the name and the last ')' of the
        // statement; without such a pair the statement gives no table.
        const qsizetype open = rest.indexOf(QLatin1Char('('));
        const qsizetype close = rest.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close <= open) continue;
        // The definitions are separated by the commas outside parentheses (VARCHAR(150) has none).
        QStringList parts(QString{});
        // parts starts with one empty entry so last() always exists; a depth-0 comma opens the
        // next. `ID integer, NAME varchar(150), primary key (ID)` gives three parts.
        int depth = 0;
        for (const QChar c : QStringView(rest).mid(open + 1, close - open - 1)) {
            if (c == QLatin1Char('(')) ++depth;
            if (c == QLatin1Char(')')) --depth;
            if (c == QLatin1Char(',') && depth == 0)
                parts.append(QString());
            else
                parts.last() += c;
        }
        for (const QString &part : parts) {
            const QString definition = part.trimmed();
            // Empty parts and table-level constraints are skipped; each other part gives its
            // leading name, so the example above yields ID and NAME.
            if (definition.isEmpty() || constraint.match(definition).hasMatch()) continue;
            QString ignored;
            table.columns << engineName(definition, &ignored);
        }
        tables << table;
    }
    return tables;
}

QList<SchemaTable> addedColumns(const QString &script) {
    static const QRegularExpression alterTable(QStringLiteral("^ALTER\\s+TABLE\\s+"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression add(QStringLiteral("^\\s*ADD\\s+"),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<SchemaTable> added;
    for (const QString &statement : splitSqlScript(script)) {
        const QString text = statement.trimmed();
        const QRegularExpressionMatch m = alterTable.match(text);
        if (!m.hasMatch()) continue;
        QString rest;
        SchemaTable table;
        table.name = engineName(text.mid(m.capturedEnd()), &rest);
        // The pattern allows leading blanks because rest still starts with the space after the
        // table name.
        const QRegularExpressionMatch column = add.match(rest);
        // "ADD CONSTRAINT …" adds no column.
        if (!column.hasMatch() ||
            rest.mid(column.capturedEnd()).startsWith(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive))
            continue;
        QString ignored;
        // Only the first name after ADD is taken, so each statement gives one entry and a table
        // altered twice appears twice: `ALTER TABLE ORG ADD INN varchar(12)` gives {ORG, [INN]}.
        table.columns << engineName(rest.mid(column.capturedEnd()), &ignored);
        added << table;
    }
    return added;
}

QList<SchemaTable> workingSchemaTables() {
    return schemaTables(workingSchemaScript());
}

// Works on its own uniquely named connection, closed whether granting succeeds or throws; the
// exception is rethrown unchanged.
void restrictToRole(const FirebirdTarget &target) {
    const QString name = QStringLiteral("role-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    OpenFailure failure;
    if (!openFirebird(name, target, &failure))
        throw DbError(failure.summary + QLatin1Char(' ') + failure.engine);
    QSqlDatabase db = QSqlDatabase::database(name);
    try {
        grantToRole(db, true);
    } catch (...) {
        closeConnection(db);
        throw;
    }
    closeConnection(db);
}

void buildWorkingDatabase(const QString &path) {
    buildWorkingDatabase(FirebirdTarget::file(path));
}

void buildWorkingDatabase(const FirebirdTarget &target) {
    // Nothing is inserted: the working database holds only what its schema script creates.
    QSqlDatabase db = openNew(target, workingSchemaScript());
    closeConnection(db);
}

CatalogueFile readCatalogueFile(const QString &path) {
    static const QRegularExpression digits11(QStringLiteral("^\\d{11}$"));
    CatalogueFile file;
    // line is 1 for the header and raised before each row, so the first data row is reported as 2;
    // only the first two fields are read.
    int line = 1;
    for (const QStringList &f : readTsv(path, 2)) {
        ++line;
        const QString code = withoutBlanks(f[0]);
        // The code, with blanks dropped, must be exactly 11 digits; otherwise the row is listed by
        // its raw first field and not stored.
        if (!digits11.match(code).hasMatch()) {
            file.skipped << QStringLiteral("строка %1: %2").arg(line).arg(f[0]);
            continue;
        }
        QString name = f[1].trimmed();
        // Surrounding quotes go and each doubled quote becomes one: `"a ""b"" c"` gives `a "b" c`;
        // a quote at one end only is kept.
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        // The danger class is the code's last digit: "12345678901" gives "1".
        file.rows << CatalogueRow{code, name, code.right(1)};
    }
    return file;
}

QStringList buildReferenceDatabase(const QString &path, const QString &dataDir, const QString &fkkoFile,
                                   const QString &oktmoFile) {
    return buildReferenceDatabase(FirebirdTarget::file(path), dataDir, fkkoFile, oktmoFile);
}

QStringList buildReferenceDatabase(const FirebirdTarget &target, const QString &dataDir,
                                   const QString &fkkoFile, const QString &oktmoFile) {
    // The catalogue is read before the database is created, so an unreadable catalogue fails with
    // nothing created.
    const CatalogueFile file = readCatalogueFile(fkkoFile);
    const QList<CatalogueRow> &catalogue = file.rows;
    QSqlDatabase db = openNew(target, referenceSchemaScript());
    {
        // Every insert, the version row included, belongs to this one transaction, committed at
        // the end.
        Transaction tx(db);
        QList<QVariantList> rows;
        for (const CatalogueRow &r : catalogue)
            rows << QVariantList{r.code, r.name, r.dangerClass};
        // The same catalogue rows fill both tables.
        insertRows(db, QStringLiteral("insert into FKKO_2014 (FKKO, NAME, CLASS_DANGER) values (?, ?, ?)"),
                   rows);
        insertRows(db, QStringLiteral("insert into DIRGARBAGE (FKKO, NAME, CLASS_DANGER) values (?, ?, ?)"),
                   rows);

        rows.clear();
        // An explicit territory file replaces dataDir's oktmo.tsv.
        const QString territories = oktmoFile.isEmpty() ? dataDir + QStringLiteral("/oktmo.tsv") : oktmoFile;
        // Codes are kept as digits only; a fuller list may print them in groups.
        for (const QStringList &f : readTsv(territories, 3))
            rows << QVariantList{f[0].trimmed(), withoutBlanks(f[1]), withoutBlanks(f[2])};
        insertRows(db,
                   QStringLiteral("insert into OKTMO (OKATO_NAME, OKATO_CODE, OKTMO_CODE) values (?, ?, ?)"),
                   rows);
        // OKATO is taken from the same territory rows, code first: {name, okato, oktmo} gives
        // {okato, name}.
        QList<QVariantList> okato;
        for (const QVariantList &r : rows)
            okato << QVariantList{r[1], r[0]};
        insertRows(db, QStringLiteral("insert into OKATO (OKATO_CODE, OKATO_NAME) values (?, ?)"), okato);

        rows.clear();
        int id = 0;
        for (const QStringList &f : readTsv(dataDir + QStringLiteral("/okogu.tsv"), 3))
            rows << QVariantList{++id, f[0].toDouble(), f[1], f[2], f.value(3), f.value(4)};
        insertRows(db,
                   QStringLiteral(
                       "insert into OKOGU (\"_ID_OKOGU\", SECTION, POSITIONCODE, NAME, SHORTNAME, CAPTION) "
                       "values (?, ?, ?, ?, ?, ?)"),
                   rows);

        rows.clear();
        // Keys start again at 1 for DANGERGROUP.
        id = 0;
        for (const QStringList &f : readTsv(dataDir + QStringLiteral("/danger_group.tsv"), 3))
            rows << QVariantList{++id, f[0], f[1], f[2]};
        insertRows(db,
                   QStringLiteral("insert into DANGERGROUP (\"_ID_DANGERGROUP\", CLASS_UN, CODE, PROPERTY) "
                                  "values (?, ?, ?, ?)"),
                   rows);

        QFile versionFile(dataDir + QStringLiteral("/service_version.txt"));
        if (!versionFile.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Не удалось открыть файл ") + versionFile.fileName());
        // The version file's text, trimmed, becomes the single row of SERVICE_TABLE.
        execSql(db, QStringLiteral("insert into SERVICE_TABLE (SPR_VERSION) values (?)"),
                {QString::fromUtf8(versionFile.readAll()).trimmed()});
        tx.commit();
    }
    closeConnection(db);
    // The damaged catalogue rows go back to the caller; the build itself has succeeded.
    return file.skipped;
}
