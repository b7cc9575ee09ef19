// Graph 1 from the previous year's graph 15: rows with none, one and several counterparts, and
// the choice window.
#include "BalanceRules.h"
#include "CarryOver.h"
#include "YearTable.h"
#include "support/AppFixture.h"
#include "tables/PreviousRowDialog.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace balance;

namespace {
// Rows as (key, year, object, code, class, graph 1, graph 2, graph 15).
QString row(int key, int year, int object, const char *fkko, int cls, double g1, double g2, double g15) {
    return QStringLiteral(
               "insert into \"2TP\" (\"_ID_2TP\", ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
               "GARBAGEONSTARTPERIOD, GARBAGEFORPERIOD, GARBAGEONENDPERIOD) values "
               "(%1, 1, %2, %3, 'Отход %4/%5', '%4', %5, %6, %7, %8)")
        .arg(key)
        .arg(year)
        .arg(object)
        .arg(QLatin1String(fkko))
        .arg(cls)
        .arg(g1)
        .arg(g2)
        .arg(g15);
}

const QStringList kSeed = {
    "insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'ООО Север', 'Север')",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (4, 1, 2022)",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (6, 1, 2024)",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)",
    "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (61, 6, 'Цех 2024')",
    "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (62, 6, 'Склад 2024')",
    "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 7, 'Цех')",
    "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (4, 7, 'Склад')",
    // The previous year: one counterpart of A, two of B (on two objects), C in another class.
    row(601, 6, 61, "73310001724", 4, 0, 0, 5.5),
    row(602, 6, 61, "92111001503", 3, 0, 0, 1.25),
    row(603, 6, 62, "92111001503", 3, 0, 0, 2.5),
    row(604, 6, 61, "40000000002", 2, 0, 0, 8),
    // The current year: A, B on two objects, C, and a kind unknown last year.
    row(701, 7, 3, "73310001724", 4, 100, 1.0004, 101), // graph 2 as typed elsewhere, not yet rounded
    row(702, 7, 3, "92111001503", 3, 0, 1, 1),
    row(703, 7, 4, "92111001503", 3, 7, 1, 8),
    row(704, 7, 3, "40000000002", 3, 4, 0, 4),
    row(705, 7, 4, "30000000000", 0, 3, 0, 3),
    "set generator GEN_ID_2TP to 1000",
};

const QString kQuestion = "Графа 1 «Наличие отходов на начало отчетного года» будет заполнена данными по "
                          "соответствующим веществам с прошлого года. Продолжить?";

class CarryOverTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        connectDatabases(kSeed);
        manager().chooseOrg();
    }
    // Graphs 1 and 15 of the year's rows, in key order: "g1/g15 …".
    QString graphs(int year) {
        QSqlQuery q =
            selectSql(data(),
                      "select GARBAGEONSTARTPERIOD, GARBAGEONENDPERIOD from \"2TP\" where ID_YEAR = ? "
                      "order by \"_ID_2TP\"",
                      {year});
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
        return out.join(QLatin1Char(' '));
    }
    // Each time the choice window comes up, the next action is run on it (and must close it).
    void onChoiceWindow(QList<std::function<void(PreviousRowDialog &)>> actions) {
        m_actions = std::move(actions);
        m_watcher.setInterval(0);
        QObject::connect(&m_watcher, &QTimer::timeout, [this] {
            auto *form = qobject_cast<PreviousRowDialog *>(QApplication::activeModalWidget());
            if (!form || !form->isVisible()) return;
            if (m_actions.isEmpty()) {
                ADD_FAILURE() << "choice window not expected";
                form->reject();
                return;
            }
            m_actions.takeFirst()(*form);
        });
        m_watcher.start();
    }
    void TearDown() override {
        m_watcher.stop();
        EXPECT_TRUE(m_actions.isEmpty()) << "the choice window came up fewer times than expected";
        AppFixture::TearDown();
    }
    QList<std::function<void(PreviousRowDialog &)>> m_actions;
    QTimer m_watcher;
};

// The candidates as the lower grid shows them: "name|code|class|graph 15|key|grey".
QStringList shown(PreviousRowDialog &form, const char *grid) {
    QAbstractItemModel *m = form.findChild<QTableView *>(QLatin1String(grid))->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        cells << (m->index(r, 0).data(Qt::BackgroundRole).value<QBrush>().color() == QColor(204, 204, 204)
                      ? "grey"
                      : "white");
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
} // namespace

TEST_F(CarryOverTest, StopsWithoutPreviousYearOrWhenCancelled) {
    sel().loadYear(6); // 2023 is missing; 2022 is never taken instead
    t.boxes.answers = {QMessageBox::Ok};
    press("sSB_fillFromPrevYear");
    ASSERT_EQ(t.boxes.texts(), QStringList{"Данные по предыдущему году отсутствуют."});
    EXPECT_EQ(t.boxes.shown[0].caption, "Сообщение");
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Information);

    sel().loadYear(7);
    const QString before = graphs(7);
    t.boxes.shown.clear();
    t.boxes.answers = {QMessageBox::Cancel};
    press("sSB_fillFromPrevYear");
    ASSERT_EQ(t.boxes.texts(), QStringList{kQuestion});
    EXPECT_EQ(t.boxes.shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(graphs(7), before);
}

TEST_F(CarryOverTest, FillsFromOneCounterpartAndAsChosenAmongSeveral) {
    ASSERT_EQ(sel().yearId(), 7);
    onChoiceWindow({
        [this](PreviousRowDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Выбор записи");
            // While the run waits, no command is offered, on the ribbon or in the menu, and
            // neither long command starts again (a box would fail the test).
            EXPECT_FALSE(button("sSB_fillFromPrevYear")->isEnabled());
            EXPECT_FALSE(button("sSB_MakeTable2TP")->isEnabled());
            EXPECT_FALSE(button("sB_Settings")->isEnabled());
            EXPECT_FALSE(menuAction("Настройки")->isEnabled());
            press("sSB_fillFromPrevYear");
            press("sSB_MakeTable2TP");
            EXPECT_EQ(shown(form, "DBGridEh1"), QStringList{"Отход 92111001503/3|92111001503|3|0|702|white"});
            EXPECT_EQ(shown(form, "DBGridEh2"),
                      (QStringList{"Отход 92111001503/3|92111001503|3|1.25|602|white",
                                   "Отход 92111001503/3|92111001503|3|2.5|603|white"}));
            auto *grid = form.findChild<QTableView *>("DBGridEh2");
            grid->setCurrentIndex(grid->model()->index(1, 0));
            form.findChild<QPushButton *>("sB_choose")->click();
        },
        [](PreviousRowDialog &form) {
            // Taken for the row before: grey, and offered again.
            EXPECT_EQ(shown(form, "DBGridEh2"),
                      (QStringList{"Отход 92111001503/3|92111001503|3|1.25|602|white",
                                   "Отход 92111001503/3|92111001503|3|2.5|603|grey"}));
            form.findChild<QPushButton *>("sB_miss")->click();
        },
    });
    t.boxes.answers = {QMessageBox::Ok};
    press("sSB_fillFromPrevYear");
    EXPECT_EQ(t.boxes.texts(), QStringList{kQuestion});
    // A: 5.5 replaces 100 and graph 2 is rounded as a stored row's is; B on object 3: 2.5 as chosen; B on
    // object 4 skipped; C in another class and the unknown kind unchanged. Graph 15 follows at once.
    EXPECT_EQ(graphs(7), "5.5/6.5 2.5/3.5 7/8 4/4 3/3");
    EXPECT_EQ(graphs(6), "0/5.5 0/1.25 0/2.5 0/8");
    // Stored as storing the row stores it: entered graphs rounded (graph 2 of A), empty ones 0.
    EXPECT_EQ(selectValue(data(), "select GARBAGEFORPERIOD from \"2TP\" where \"_ID_2TP\" = 701").toDouble(),
              1.0);
    EXPECT_EQ(selectValue(data(), "select count(*) from \"2TP\" where \"_ID_2TP\" in (701, 702) and "
                                  "GARBAGEUSING = 0")
                  .toInt(),
              2);
    EXPECT_DOUBLE_EQ(sel().yearTable().row(0).graphs.value(0), 5.5);
    EXPECT_TRUE(button("sSB_fillFromPrevYear")->isEnabled());
    EXPECT_TRUE(menuAction("Настройки")->isEnabled());
    // Offered as before the run, not more.
    EXPECT_EQ(button("sRB_exportToXML")->isEnabled(), sel().objectId() != 0);
}

TEST_F(CarryOverTest, CancelKeepsTheRowsReachedAndLeavesTheOthers) {
    onChoiceWindow({[this](PreviousRowDialog &form) {
        mf().findChild<QProgressDialog *>()->cancel();
        form.findChild<QPushButton *>("sB_choose")->click();
    }});
    t.boxes.answers = {QMessageBox::Ok};
    press("sSB_fillFromPrevYear");
    EXPECT_EQ(graphs(7), "5.5/6.5 1.25/2.25 7/8 4/4 3/3");
}

// While the run works, the windows stay alive, but no command may reopen or change the table
// under it: the ribbon's, the menu's and the keyboard's all go through the command table.
TEST_F(CarryOverTest, NoOtherCommandRunsMeanwhile) {
    int reopened = 0;
    QObject counting; // ends the counting with the test: the table outlives it
    QObject::connect(&sel().yearTable(), &QAbstractItemModel::modelReset, &counting,
                     [&reopened] { ++reopened; });
    auto tryOthers = [this](PreviousRowDialog &form) {
        press("sSB_refresh");
        press("sSB_MakeTable2TP");
        press("sSB_clearTable");
        form.findChild<QPushButton *>("sB_choose")->click();
    };
    onChoiceWindow({tryOthers, tryOthers});
    t.boxes.answers = {QMessageBox::Ok};
    press("sSB_fillFromPrevYear");
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(graphs(7), "5.5/6.5 1.25/2.25 1.25/2.25 4/4 3/3");
    // Once it has ended, commands run again.
    press("sSB_refresh");
    EXPECT_GT(reopened, 0);
}

TEST_F(CarryOverTest, ARowChangedElsewhereDuringTheRunIsLeftAsTheOtherStoredIt) {
    // Row A with every entered graph stored (so it goes with the rows written many to a statement).
    QStringList entered;
    for (int graph = 2; graph <= wasteform::standard().size(); ++graph)
        if (!wasteform::standard().isComputed(graph - 1))
            entered << wasteform::standard().columns()[graph - 1] + QStringLiteral(" = 0");
    execSql(data(), QStringLiteral("update \"2TP\" set ") + entered.join(QStringLiteral(", ")) +
                        QStringLiteral(" where \"_ID_2TP\" = 701"));
    sel().setObject(sel().objectId());
    // Another workstation stores graph 1 of A after this one read the table.
    execSql(data(), QStringLiteral("update \"2TP\" set GARBAGEONSTARTPERIOD = 50 where \"_ID_2TP\" = 701"));
    onChoiceWindow({[](PreviousRowDialog &form) { form.findChild<QPushButton *>("sB_miss")->click(); },
                    [](PreviousRowDialog &form) { form.findChild<QPushButton *>("sB_miss")->click(); }});
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    press("sSB_fillFromPrevYear");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[1].text.startsWith(QStringLiteral("Остатки не перенесены в строки")))
        << t.boxes.shown[1].text.toStdString();
    EXPECT_TRUE(t.boxes.shown[1].text.contains(QStringLiteral("строк: 1")));
    EXPECT_EQ(
        selectValue(data(), "select GARBAGEONSTARTPERIOD from \"2TP\" where \"_ID_2TP\" = 701").toDouble(),
        50.0);
    // The table shows what is stored.
    EXPECT_DOUBLE_EQ(sel().yearTable().row(0).graphs.value(0), 50.0);
}

// Rows stored through the table are written many to a statement: every row of full statements
// and of the last, shorter one gets its own start, and a row changed elsewhere in the middle of
// one is the only one left.
TEST_F(CarryOverTest, ManyRowsGetTheirOwnStartsAndOnlyTheRowChangedElsewhereIsLeft) {
    constexpr int kMany = 2 * carryover::Run::kBatch + 7;
    Transaction tx(data());
    for (int i = 0; i < kMany; ++i) {
        const QByteArray code = QByteArray::number(50000000000LL + i);
        execSql(data(), row(900 + i, 6, 61, code.constData(), 4, 0, 0, i + 0.5));
        execSql(data(), row(1100 + i, 7, 3, code.constData(), 4, 1, 2, 3));
    }
    QStringList entered;
    for (int graph = 2; graph <= wasteform::standard().size(); ++graph)
        if (!wasteform::standard().isComputed(graph - 1))
            entered << wasteform::standard().columns()[graph - 1] + QStringLiteral(" = coalesce(") +
                           wasteform::standard().columns()[graph - 1] + QStringLiteral(", 0)");
    execSql(data(), QStringLiteral("update \"2TP\" set ") + entered.join(QStringLiteral(", ")) +
                        QStringLiteral(" where \"_ID_2TP\" >= 1100"));
    tx.commit();
    sel().setObject(sel().objectId());
    const int changed = 1100 + carryover::Run::kBatch + 3;
    execSql(data(), QStringLiteral("update \"2TP\" set GARBAGEONSTARTPERIOD = 50 where \"_ID_2TP\" = ?"),
            {changed});
    const auto miss = [](PreviousRowDialog &form) { form.findChild<QPushButton *>("sB_miss")->click(); };
    onChoiceWindow({miss, miss});
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    press("sSB_fillFromPrevYear");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[1].text.contains(QStringLiteral("строк: 1")))
        << t.boxes.shown[1].text.toStdString();
    QSqlQuery q =
        selectSql(data(), "select \"_ID_2TP\", GARBAGEONSTARTPERIOD, GARBAGEONENDPERIOD from \"2TP\" "
                          "where \"_ID_2TP\" >= 1100 order by \"_ID_2TP\"");
    int seen = 0;
    while (q.next()) {
        const int key = q.value(0).toInt();
        const double start = key == changed ? 50 : key - 1100 + 0.5;
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), start) << key;
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), start + 2) << key;
        ++seen;
    }
    EXPECT_EQ(seen, kMany);
}
