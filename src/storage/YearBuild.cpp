#include "YearBuild.h"

#include "BalanceRules.h"
#include "Databases.h"
#include "Db.h"
#include "Requisites.h"
#include "YearTable.h"

#include <QStringList>

using namespace balance;

namespace yearbuild {

namespace {
// The yearly rows are built in the form this program reports on.
const wasteform::Form &form() {
    return wasteform::standard();
}

// Graph `index` of a summed row `a`: an entered graph its sum, a computed one as the database
// computes it from the sums, rounded to three places like the yearly rule.
QString graphOf(int index) {
    const wasteform::Graph &g = form().graph(index);
    if (!g.computed()) return QStringLiteral("a.S%1").arg(index + 1);
    QString sum;
    for (const wasteform::Term &t : g.sumOf)
        sum += (sum.isEmpty() ? (t.sign < 0 ? QStringLiteral("-") : QString())
                              : (t.sign < 0 ? QStringLiteral(" - ") : QStringLiteral(" + "))) +
               graphOf(t.graph - 1);
    return QStringLiteral("round(%1, 3)").arg(sum);
}

// Inserts the yearly rows `grouped` selects (organization, year, name, code, class, the sums S1…Sn
// and the object OBJ). The computed graphs go in as the database computes them, so that the
// yearly rule, which adds in extended precision, has to correct hardly any row afterwards: an
// update of every row cost a third of the insert.
QString insertFrom(const QString &grouped) {
    QStringList graphs;
    for (int i = 0; i < form().size(); ++i)
        graphs << graphOf(i);
    return QStringLiteral("INSERT INTO \"2TP\" ( ID_Org, ID_Year, Name, FKKO, DangerClass, ") +
           form().columns().join(QStringLiteral(", ")) +
           QStringLiteral(", ID_Object ) SELECT a.ID_Org, a.ID_Year, a.Name, a.FKKO, a.DangerClass, ") +
           graphs.join(QStringLiteral(", ")) + QStringLiteral(", a.OBJ FROM (") + grouped +
           QStringLiteral(") a");
}

// "round(Sum(q.X),3) As Sn" for every graph, each after a comma.
QString sums(const QString &prefix) {
    QString s;
    for (int i = 0; i < form().size(); ++i)
        s += QStringLiteral(", round(Sum(%1%2),3) As S%3").arg(prefix, form().columns()[i]).arg(i + 1);
    return s;
}

QString text(const QSqlQuery &q, int column) {
    return q.value(column).isNull() ? QString() : q.value(column).toString();
}

// The object everything goes to in merge mode when there is not exactly one object of negative
// impact: named after the organization, with the year's address and codes.
int addOrgObject(QSqlDatabase db, int orgId, int yearId) {
    const QVariant key = selectValue(db, Databases::generatorStatement(Databases::Generator::Object));
    if (!key.isValid()) throw DbError(QStringLiteral("Генератор не вернул значение"));
    const QString shortName =
        selectValue(db, QStringLiteral("select SNAME from Organizations where \"_ID_ORG\" = ?"), {orgId})
            .toString();
    QSqlQuery y = selectSql(
        db,
        QStringLiteral(
            "select ADDJ_INDEX, ADDRESS, ADDJ_STREET, OKATO, OKTMO from Years where \"_ID_YEAR\" = ?"),
        {yearId});
    QStringList values{QString(), QString(), QString()};
    QString address;
    if (y.next()) {
        address = objectAddress(text(y, 0), text(y, 1), text(y, 2));
        values = {address, text(y, 3), text(y, 4)};
    }
    y.finish();
    // Empty texts rather than nulls, as the object has always been written.
    const auto filled = filledText;
    execSql(
        db,
        QStringLiteral("insert into \"OBJECTS\" (\"_ID_OBJECT\", \"ID_YEAR\", \"NAME\", \"ADDRESS\", "
                       "\"OKATO\", \"OKTMO\") values (?, ?, ?, ?, ?, ?)"),
        {key.toInt(), yearId, filled(shortName), filled(values[0]), filled(values[1]), filled(values[2])});
    return key.toInt();
}

// The computed graphs of the new rows from their summed quantities, as the yearly table computes
// them; only rows whose sums differ are written.
void recomputeRows(QSqlDatabase db, int yearId) {
    const wasteform::Form &f = form();
    QSqlQuery q = selectSql(db,
                            QStringLiteral("select \"_ID_2TP\", ") + f.columns().join(QLatin1Char(',')) +
                                QStringLiteral(" from \"2TP\" where ID_Year = ?"),
                            {yearId});
    QList<QVariantList> updates;
    while (q.next()) {
        Quantities g(f.size());
        bool missing = false;
        for (int i = 0; i < f.size(); ++i) {
            const QVariant v = q.value(i + 1);
            missing = missing || (f.isComputed(i) && v.isNull());
            g.set(i, v.isNull() ? 0.0 : v.toDouble());
        }
        const Quantities summed = g;
        recalc(f, g, wasteform::TableKind::Year);
        bool differs = missing;
        QVariantList update;
        for (const int i : f.computed()) {
            differs = differs || summed.value(i) != g.value(i);
            update << g.value(i);
        }
        update << q.value(0);
        if (differs) updates << update;
    }
    q.finish();
    YearTable::storeComputed(db, updates);
}

// The grouped yearly rows of the quarter rows of objects of negative impact, their values added
// to `values`. Each quarter's object is matched to its yearly object once, by name and address;
// matching every quarter row cost half as much as the insert. With very many such objects the
// statement would grow too long: every row is matched then.
QString impactRows(QSqlDatabase db, int yearId, QVariantList &values) {
    const QString summed = sums(QStringLiteral("q."));
    QVariantList map;
    QStringList whens, marks;
    QSqlQuery m = selectSql(
        db,
        QStringLiteral("select nv.\"_ID_OBJECTNV\", o.\"_ID_OBJECT\" from (select distinct id_objectnv "
                       "from \"2TP_QUARTERS\" where ID_Year = ? and id_objectnv != 0) d join objectsnv nv on "
                       "nv.\"_ID_OBJECTNV\" = d.id_objectnv left join OBJECTS O on O.name = nv.name and "
                       "O.address = nv.address and O.ID_YEAR = ?"),
        {yearId, yearId});
    QVariantList ids;
    while (m.next()) {
        ids << m.value(0);
        map << m.value(0) << m.value(1);
    }
    m.finish();
    constexpr int kMatchedAtOnce = 200;
    if (!ids.isEmpty() && ids.size() <= kMatchedAtOnce) {
        for (int i = 0; i < ids.size(); ++i) {
            whens << QStringLiteral("when ? then cast(? as integer)");
            marks << QStringLiteral("?");
        }
        values << map << yearId << ids;
        return QStringLiteral("SELECT q.ID_Org, q.ID_Year, q.Name, q.FKKO, q.DangerClass") + summed +
               QStringLiteral(", q.OBJ from (select x.*, case x.id_objectnv %1 end As OBJ from "
                              "\"2TP_QUARTERS\" x Where x.ID_Year = ? and x.id_objectnv in (%2)) q "
                              "GROUP BY q.ID_Org, q.ID_Year, q.FKKO, q.Name, q.DangerClass, q.OBJ")
                   .arg(whens.join(QLatin1Char(' ')), marks.join(QLatin1Char(',')));
    }
    values << yearId << yearId;
    return QStringLiteral("SELECT q.ID_Org, q.ID_Year, q.Name, q.FKKO, q.DangerClass") + summed +
           QStringLiteral(", o.\"_ID_OBJECT\" As OBJ from \"2TP_QUARTERS\" Q join objectsnv nv on "
                          "q.id_objectnv = nv.\"_ID_OBJECTNV\" left join OBJECTS O on O.name = nv.name and "
                          "O.address = nv.address and O.ID_YEAR = ? "
                          "Where q.ID_Year = ? and q.id_objectnv != 0 "
                          "GROUP BY q.ID_Org, q.ID_Year, q.FKKO, q.Name, q.DangerClass, o.\"_ID_OBJECT\"");
}
} // namespace

Counts count(QSqlDatabase db, int yearId) {
    Counts c;
    QSqlQuery q =
        selectSql(db,
                  QStringLiteral(
                      "select count(*), sum(iif(id_objectnv = 0, 1, 0)), "
                      "(select count(*) from (select distinct o.id_nv from objectsnv o where o.id_year = ?)) "
                      "from \"2TP_QUARTERS\" Where ID_Year = ?"),
                  {yearId, yearId});
    if (q.next()) {
        c.quarterRows = q.value(0).toInt();
        c.manualRows = q.value(1).toInt();
        c.nvObjects = q.value(2).toInt();
    }
    return c;
}

void build(QSqlDatabase db, int orgId, int yearId, Mode mode, const Counts &counts,
           const std::function<void(int, int)> &step) {
    constexpr int kSteps = 5;
    int done = 0;
    auto next = [&] {
        if (step) step(++done, kSteps);
    };
    Transaction tx(db);
    lockParent(db, kYearParent, yearId);
    execSql(db, QStringLiteral("Delete from \"2TP\" Where ID_Year = ?"), {yearId});
    execSql(db, QStringLiteral("Delete from \"OBJECTS\" Where ID_Year = ?"), {yearId});
    next();
    if (mode == Mode::Merge) {
        QVariant target;
        if (counts.nvObjects == 1) {
            execSql(
                db,
                QStringLiteral("insert into objects (idp, name, address, id_year) select distinct o.id_nv, "
                               "o.name, o.address, o.id_year from objectsnv o where o.id_year = ?"),
                {yearId});
            target =
                selectValue(db,
                            QStringLiteral("select \"_ID_OBJECT\" from objects where id_year = ? order by "
                                           "\"_ID_OBJECT\""),
                            {yearId});
        } else {
            target = addOrgObject(db, orgId, yearId);
        }
        next();
        execSql(
            db,
            insertFrom(QStringLiteral("SELECT ID_Org, ID_Year, Name, FKKO, DangerClass") + sums({}) +
                       QStringLiteral(", cast(? as integer) As OBJ from \"2TP_QUARTERS\" Where ID_Year = ? "
                                      "GROUP BY FKKO, ID_Org, ID_Year, Name, DangerClass")),
            {target, yearId});
    } else {
        if (counts.manualRows != 0)
            execSql(db, QStringLiteral("insert into objects (id_year, idp, name) values (?, 0, ?)"),
                    {yearId, QStringLiteral("Ручной ввод")});
        if (counts.nvObjects > 0)
            execSql(db,
                    QStringLiteral("insert into objects (name, address, id_year) select distinct o.name, "
                                   "o.address, o.id_year from objectsnv o where o.id_year = ?"),
                    {yearId});
        next();
        // Rows of an object of negative impact go to the object of the same name and address (an
        // empty address matches none), hand-entered rows to "Ручной ввод". The two parts share no
        // row (the first one's objects are never "Ручной ввод"), so they are not sorted to merge.
        const QString select = QStringLiteral("SELECT q.ID_Org, q.ID_Year, q.Name, q.FKKO, q.DangerClass") +
                               sums(QStringLiteral("q.")) + QStringLiteral(", o.\"_ID_OBJECT\" As OBJ ");
        QVariantList values;
        const QString impact = impactRows(db, yearId, values);
        values << yearId << yearId;
        execSql(db,
                insertFrom(impact + QStringLiteral(" union all ") + select +
                           QStringLiteral(
                               "from \"2TP_QUARTERS\" Q left join OBJECTS O on O.IDP = 0 and O.ID_YEAR = ? "
                               "Where q.ID_Year = ? and q.id_objectnv = 0 "
                               "GROUP BY q.ID_Org, q.ID_Year, q.FKKO, q.Name, q.DangerClass, "
                               "o.\"_ID_OBJECT\"")),
                values);
    }
    next();
    recomputeRows(db, yearId);
    next();
    tx.commit();
    next();
}

} // namespace yearbuild
