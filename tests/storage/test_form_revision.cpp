// A revision of the form is a new definition and nothing else: a graph more, given its own column,
// element and title, is read from the register, written into the XML report and read back,
// imported, and shown on paper with its totals.
#include "Databases.h"
#include "Db.h"
#include "ImportStore.h"
#include "PaperPages.h"
#include "PaperStore.h"
#include "ReportReader.h"
#include "ReportStore.h"
#include "Workbook.h"
#include "support/PaperReaders.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

constexpr int kExtra = 15; // graph 16

wasteform::Form withGraphMore() {
    QList<wasteform::Graph> graphs = wasteform::standard().graphs();
    wasteform::Graph extra;
    extra.number = 16;
    extra.key = QStringLiteral("handedOverAbroad");
    extra.title = QStringLiteral("Передача отходов за рубеж|16");
    extra.column = QStringLiteral("GARBAGEABROAD");
    extra.element = QStringLiteral("TP2_TR_ABROAD");
    graphs << extra;
    return wasteform::Form(graphs);
}

} // namespace

TEST(FormRevision, AGraphMoreReachesEveryOutput) {
    TestEnv t;
    Databases databases;
    ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
    QSqlDatabase db = databases.dataConnection();
    const wasteform::Form form = withGraphMore();
    execSql(db, QStringLiteral("alter table \"2TP\" add GARBAGEABROAD double precision"));
    execSql(db, QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS) "
                               "values (3, 7, 'Площадка', 'г. Москва')"));
    // Object 3: two rows of class II with graph 16, one of class IV without it; object 9 is gone
    // but its row still counts for the year.
    const struct {
        int object;
        const char *name;
        int dangerClass;
        QVariant abroad;
    } rows[] = {
        {3, "Шлам", 2, 1.25},
        {3, "Лампы", 2, 0.5},
        {3, "Опилки", 4, QVariant()},
        {9, "Масло", 2, 2.0},
    };
    for (const auto &r : rows)
        execSql(db,
                QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, DANGERCLASS, "
                               "GARBAGEFORPERIOD, GARBAGEABROAD) values (1, 7, ?, ?, ?, 3, ?)"),
                {r.object, QString::fromUtf8(r.name), r.dangerClass, r.abroad});

    // Storage: the rows carry the graph, "empty" kept apart from 0.
    const QList<WasteRow> stored = reportdata::wasteRows(db, 7, 3, form);
    ASSERT_EQ(stored.size(), 3);
    ASSERT_EQ(stored[0].graphs.size(), 16);
    EXPECT_EQ(stored[0].graphs.at(kExtra), 1.25);
    EXPECT_TRUE(stored[2].graphs.isEmpty(kExtra));
    EXPECT_EQ(stored[2].graphs.at(1), 3.0);

    // The XML report writes its element and reads it back; the standard form's reader refuses the
    // element it does not know rather than drop it unread.
    report::Input in;
    in.year.year = 2025;
    in.object = {3, QStringLiteral("Площадка"), QStringLiteral("г. Москва"), {}, {}};
    in.rows = stored;
    const QByteArray xml = report::reportDocument(in, form);
    EXPECT_TRUE(xml.contains("        <TP2_ACCUM_WASTE>0.000000</TP2_ACCUM_WASTE>\r\n"
                             "        <TP2_TR_ABROAD>1.250000</TP2_TR_ABROAD>\r\n"
                             "      </RPT_2TP_WASTE_FACT>\r\n"));
    const report::ReadReport read = report::readReportDocument(xml, QStringLiteral("отчет.xml"), form);
    ASSERT_TRUE(read.input) << read.refusal.toStdString();
    ASSERT_EQ(read.input->rows.size(), 3);
    EXPECT_EQ(read.input->rows[0].graphs.at(kExtra), 1.25);
    EXPECT_EQ(read.input->rows[1].graphs.at(kExtra), 0.5);
    EXPECT_FALSE(report::readReportDocument(xml, QStringLiteral("отчет.xml")).input);

    // Imported into the register, the graph lands in its column.
    const importing::Result imported =
        importing::importReport(db, *read.input, RpnTable(), importing::ExistingRows::Keep, form);
    ASSERT_EQ(imported.outcome, importing::Outcome::Imported) << imported.refusal.toStdString();
    EXPECT_EQ(selectValue(db, QStringLiteral("select sum(GARBAGEABROAD) from \"2TP\" where ID_OBJECT = ?"),
                          {imported.objectId})
                  .toDouble(),
              1.75);

    // On paper: the title in the head, the value on its line, the totals with it; the summary
    // over the whole organization counts the row of the object that is gone.
    const paper::Form one = paper::form(paperdata::read(db, 7, 3, form), form);
    EXPECT_EQ(one.columns, 3 + 16);
    EXPECT_TRUE(one.head.cells.contains(
        paper::HeadCell{0, 18, one.head.rows - 1, 1, QStringLiteral("Передача отходов за рубеж")}));
    ASSERT_EQ(one.sheets.size(), 1);
    const QList<paper::Line> &lines = one.sheets[0].lines;
    const auto line = [&lines](const QString &name) {
        for (const paper::Line &l : lines)
            if (l.name == name) return l;
        ADD_FAILURE() << "no line " << name.toStdString();
        return paper::Line{};
    };
    const QStringList &totals = wasteform::Form::totalLabels();
    EXPECT_EQ(line(QStringLiteral("Шлам")).values.at(kExtra), 1.25);
    EXPECT_EQ(line(totals[1]).values.at(kExtra), 1.75); // class II
    EXPECT_EQ(line(totals[3]).values.at(kExtra), 0.0);  // class IV: its row has none
    EXPECT_EQ(line(totals[5]).values.at(kExtra), 1.75);
    const paper::Form whole = paper::form(paperdata::read(db, 7, 0, form), form);
    ASSERT_EQ(whole.sheets.size(), 2);
    EXPECT_EQ(whole.sheets[1].lines.last().values.at(kExtra), 3.75);

    // The workbook and the pages draw the column too.
    const QString xlsx = t.file(QStringLiteral("form.xlsx")), pdf = t.file(QStringLiteral("form.pdf"));
    paper::writeWorkbook(one, xlsx);
    const QList<paperread::Sheet> sheets = paperread::workbook(xlsx);
    ASSERT_EQ(sheets.size(), 1);
    const int slag = sheets[0].rowOf(QStringLiteral("Шлам"));
    ASSERT_GT(slag, 0);
    EXPECT_EQ(sheets[0].at(paperread::column(18), slag).number, 1.25);
    EXPECT_EQ(sheets[0].at(paperread::column(18), sheets[0].rowOf(totals[5])).number, 1.75);
    paper::writePdf(one, pdf, QStringLiteral("форма"));
    EXPECT_TRUE(paperread::pdfText(pdf).contains(QStringLiteral("1,250")));
}
