// "Динамика" and "Проверить по прошлому году" as a user runs them: the chart against the
// database's own sums, a year opened from it, the chart saved, the list of findings and the row it
// leads to, and the workbook's sheet of the years.
#include "DataGrid.h"
#include "PaperOutputs.h"
#include "YearCheckStore.h"
#include "YearTable.h"
#include "YearlyTotals.h"
#include "dynamics/DynamicsWindow.h"
#include "dynamics/YearCheckWindow.h"
#include "support/AppFixture.h"
#include "support/PaperReaders.h"

#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QImage>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Three years: 2023 without rows, 2024 with "Цех 1" and "Склад", 2025 with "Цех 1" only.
class Dynamics : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        connectDatabases({
            "insert into Organizations (\"_ID_ORG\", Name, SName, INN, KPP) values "
            "(1, 'ООО Завод', 'Завод', '7707083893', '773601001')",
            "insert into Organizations (\"_ID_ORG\", Name) values (2, 'АО Другое')",
            "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (5, 1, 2023)",
            "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (6, 1, 2024)",
            "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)",
            "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (9, 2, 2025)",
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (11, 6, 'Цех 1')",
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (12, 6, 'Склад')",
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (21, 7, 'Цех 1 ')",
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (91, 9, 'Цех 1')",
            row(101, 6, 11, "Лампы", "47110101521", 1, 0, 2, 1.5),
            row(102, 6, 11, "Шлам", "72220001394", 4, 0, 3, 4),
            row(103, 6, 12, "Лом", "46101001205", 5, 0, 10, 2),
            row(104, 6, 12, "Тара", "43811102514", 4, 0, 0.25, 0),
            row(201, 7, 21, "Лампы", "47110101521", 1, 1.5, 40, 0.5),
            row(202, 7, 21, "Шлам", "72220001394", 4, 3, 3.5, 1),
            row(203, 7, 21, "Без класса", "", 0, 2, 7, 7),
            row(901, 9, 91, "Чужое", "47110101521", 1, 0, 1000, 1000),
        });
        manager().chooseOrg(); // organization 1 with its latest year, 2025
    }
    // A yearly row: graphs 1, 2 and 15 as given, 5 a fifth of 2, the rest empty.
    static QString row(int id, int year, int object, const char *name, const char *code, int dangerClass,
                       double start, double generated, double end) {
        return QStringLiteral(
                   "insert into \"2TP\" (\"_ID_2TP\", ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                   "GARBAGEONSTARTPERIOD, GARBAGEFORPERIOD, GARBAGEUSING, GARBAGEONENDPERIOD) values "
                   "(%1, 1, %2, %3, '%4', '%5', %6, %7, %8, %9, %10)")
            .arg(id)
            .arg(year)
            .arg(object)
            .arg(QString::fromUtf8(name), QString::fromUtf8(code))
            .arg(dangerClass)
            .arg(start)
            .arg(generated)
            .arg(generated / 5)
            .arg(end);
    }
    DynamicsWindow *openDynamics() {
        press("sB_dynamics");
        auto *window = mf().findChild<DynamicsWindow *>(QStringLiteral("DynamicsWindow"));
        EXPECT_NE(window, nullptr);
        return window;
    }
    static QStackedBarSeries *bars(DynamicsWindow *window) {
        return qobject_cast<QStackedBarSeries *>(window->chart()->series().value(0));
    }
    // The database's own sums of a graph's column by year and class, of every object or of those
    // of one name.
    QHash<std::pair<int, int>, double> databaseSums(int graph, const QString &object = {}) {
        QString sql =
            QStringLiteral("select y.\"YEAR\", t.DANGERCLASS, sum(t.%1) from \"2TP\" t join YEARS y on "
                           "y.\"_ID_YEAR\" = t.ID_YEAR join OBJECTS o on o.\"_ID_OBJECT\" = t.ID_OBJECT "
                           "where y.ID_ORG = 1")
                .arg(wasteform::standard().columns()[graph]);
        QVariantList values;
        if (!object.isEmpty()) {
            sql += QStringLiteral(" and trim(o.NAME) = ?");
            values << object;
        }
        QHash<std::pair<int, int>, double> sums;
        QSqlQuery q = selectSql(data(), sql + QStringLiteral(" group by 1, 2"), values);
        while (q.next())
            sums.insert({q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toDouble());
        return sums;
    }
};

} // namespace

TEST_F(Dynamics, TheChartShowsTheDatabasesSumsOfEveryYear) {
    DynamicsWindow *window = openDynamics();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    for (const QString &object : {QString(), QStringLiteral("Цех 1")}) {
        window->showObject(object);
        for (int g : dynamics::mainGraphs(wasteform::standard())) {
            window->showGraph(g);
            QStackedBarSeries *series = bars(window);
            ASSERT_NE(series, nullptr);
            ASSERT_EQ(series->count(), 5);
            const auto sums = databaseSums(g, object);
            for (int c = 0; c < 5; ++c) {
                const QBarSet *set = series->barSets()[c];
                ASSERT_EQ(set->count(), 3); // 2023 has no rows and still stands on the chart
                for (int y = 0; y < 3; ++y)
                    EXPECT_NEAR(set->at(y), sums.value({2023 + y, c + 1}), 1e-9)
                        << "graph " << g + 1 << ", class " << c + 1 << ", year " << 2023 + y << ", object "
                        << object.toStdString();
            }
        }
    }
    // Every row counts in the total, a row without a class too; another organization's never.
    const dynamics::Years years = window->years();
    ASSERT_EQ(years.size(), 3);
    const int generated = wasteform::standard().indexOfKey(QStringLiteral("generated"));
    EXPECT_DOUBLE_EQ(years[2].totals[5].value(generated), 40 + 3.5 + 7);
    window->showObject(QStringLiteral("Склад"));
    EXPECT_DOUBLE_EQ(window->years()[1].totals[5].value(generated), 10.25);
    EXPECT_DOUBLE_EQ(window->years()[2].totals[5].value(generated), 0);
}

TEST_F(Dynamics, AClickOnAYearsBarOpensThatYear) {
    DynamicsWindow *window = openDynamics();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(sel().yearText(), QStringLiteral("2025"));
    QStackedBarSeries *series = bars(window);
    ASSERT_NE(series, nullptr);
    emit series->clicked(1, series->barSets()[0]);
    EXPECT_EQ(sel().yearId(), 6);
    EXPECT_EQ(sel().yearText(), QStringLiteral("2024"));
}

TEST_F(Dynamics, TheChartIsSavedAsPngAndSvg) {
    DynamicsWindow *window = openDynamics();
    ASSERT_NE(window, nullptr);
    QTemporaryDir dir;
    QString asked;
    t.env.saveFile = [&](QWidget *, const QString &, const QString &, const QString &) { return asked; };
    asked = dir.filePath(QStringLiteral("годы.png"));
    window->saveChart();
    const QImage image(asked);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1000, 600));

    asked = dir.filePath(QStringLiteral("годы.svg"));
    window->saveChart();
    QFile svg(asked);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<svg")));
    EXPECT_TRUE(text.contains(QStringLiteral("Завод — 2. Образование отходов за отчетный год")));

    // A folder that is not there: the box says so and nothing is left behind.
    asked = dir.filePath(QStringLiteral("нет/годы.png"));
    t.boxes.answers = {QMessageBox::Ok};
    window->saveChart();
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(QStringLiteral("Не удалось сохранить диаграмму")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(Dynamics, TheCheckListsTheFindingsAndADoubleClickGoesToTheRow) {
    press("sB_checkPrevYear");
    auto *window = mf().findChild<YearCheckWindow *>(QStringLiteral("YearCheckWindow"));
    ASSERT_NE(window, nullptr);
    const yearcheck::Comparison &c = window->comparison();
    ASSERT_EQ(c.previousYear, 2024);
    QStringList found;
    for (const yearcheck::Finding &f : c.findings)
        found << QStringLiteral("%1 %2 %3").arg(f.object, f.code).arg(int(f.problem));
    // Lamps started from 1.5 as last year ended and their generation went from 2 to 40; the sludge
    // started from 3 where last year ended with 4; the store is gone with its scrap; the waste
    // without a code is new with a stock at the start.
    EXPECT_EQ(found,
              (QStringList{QStringLiteral("Склад 46101001205 1"), QStringLiteral("Цех 1  0"),
                           QStringLiteral("Цех 1 47110101521 2"), QStringLiteral("Цех 1 72220001394 0")}));
    auto *list = window->findChild<QTableWidget *>(QStringLiteral("findingsTable"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->item(3, 4)->text(), balance::formatTotal(4));
    EXPECT_EQ(list->item(3, 5)->text(), balance::formatTotal(3));

    window->goTo(3);
    EXPECT_EQ(sel().objectId(), 21);
    auto *grid = child<DataGrid>("DBGridEh2TP");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(sel().yearTable().row(grid->currentSourceRow()).id, 202);

    // The store has no namesake this year: the box says so and the view stays.
    t.boxes.answers = {QMessageBox::Ok};
    window->goTo(0);
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_EQ(sel().objectId(), 21);
}

TEST_F(Dynamics, TheFirstYearAndOneObjectAreCheckedOnTheirOwn) {
    // The organization's first year has nothing to be compared with.
    const yearcheck::Comparison first = yearcheck::check(data(), wasteform::standard(), 1, 2023);
    EXPECT_FALSE(first.previousYear.has_value());
    EXPECT_TRUE(first.findings.empty());
    // 2024 after an empty 2023: every stock at the start is new, and there is none.
    EXPECT_TRUE(yearcheck::check(data(), wasteform::standard(), 1, 2024).findings.empty());
    // One object: the store of last year is not its business.
    const yearcheck::Comparison object = yearcheck::check(data(), wasteform::standard(), 1, 2025, 21);
    EXPECT_EQ(object.findings.size(), 3u);
    for (const yearcheck::Finding &f : object.findings)
        EXPECT_EQ(f.object, QStringLiteral("Цех 1"));
}

TEST_F(Dynamics, TheWorkbookHasASheetOfTheYears) {
    QTemporaryDir out;
    report::ExportSubject subject;
    subject.orgId = 1;
    subject.org.name = QStringLiteral("ООО Завод");
    subject.org.shortName = QStringLiteral("Завод");
    subject.org.inn = QStringLiteral("7707083893");
    subject.org.kpp = QStringLiteral("773601001");
    subject.yearId = 7;
    subject.year = 2025;
    subject.objectId = 0;
    const report::ExportSetup setup{data(), t.dir(), out.path(), t.env.clock};
    // The file as the export writes it once its checks are through.
    const auto content = outputs::workbook().read(subject, setup);
    ASSERT_TRUE(std::holds_alternative<outputs::Writer>(content));
    const QString path = out.filePath(QStringLiteral("форма.xlsx"));
    std::get<outputs::Writer>(content)(path, t.env.clock());
    const QList<paperread::Sheet> sheets = paperread::workbook(path);
    ASSERT_FALSE(sheets.isEmpty());
    const paperread::Sheet &years = sheets.last();
    EXPECT_EQ(years.name, QStringLiteral("Динамика"));
    const int head = years.rowOf(QStringLiteral("Год"));
    ASSERT_GT(head, 0);
    EXPECT_EQ(years.at(QStringLiteral("H"), head).text, QStringLiteral("Всего"));
    const QList<int> graphs = dynamics::mainGraphs(wasteform::standard());
    ASSERT_EQ(years.maxRow, head + 3 * int(graphs.size()));
    int r = head + 1;
    for (int year = 2023; year <= 2025; ++year)
        for (int g : graphs) {
            const auto sums = databaseSums(g);
            EXPECT_EQ(years.at(QStringLiteral("A"), r).number, year);
            EXPECT_EQ(years.at(QStringLiteral("B"), r).text,
                      dynamics::graphLabel(wasteform::standard().graph(g)));
            for (int c = 0; c < 5; ++c) {
                const paperread::Cell cell = years.at(paperread::column(2 + c), r);
                EXPECT_TRUE(cell.numeric);
                EXPECT_NEAR(cell.number, sums.value({year, c + 1}), 1e-9) << year << " graph " << g + 1;
            }
            ++r;
        }
}
