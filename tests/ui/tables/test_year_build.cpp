// Building the year's table and objects from the four quarters, on the real engine.
#include "Backup.h"
#include "BalanceRules.h"
#include "DataGrid.h"
#include "Ribbon.h"
#include "YearTable.h"
#include "maintenance/Backups.h"
#include "maintenance/DailyBackup.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace balance;

namespace {
// Years 7 (2025) and 8 (2024) of one organization, each with an object and a row made by hand.
QStringList years() {
    // Organization 1 is the only organization, and every seeded year, quarterly row and expected
    // "Север" object belongs to it.
    QStringList seed{"insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'ООО Север', 'Север')"};
    // Each year gets its own object and hand-entered row, keyed by the year number itself, so key
    // 7 serves as year, object and row id for year 7.
    for (const int year : {7, 8}) {
        const QString y = QString::number(year);
        // The calendar year is 2032 minus the key, so key 7 is 2025 and key 8 is 2024. The index,
        // address, OKATO and OKTMO seeded here are what the organization-wide object built later
        // is expected to carry.
        seed << "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", ADDJ_INDEX, ADDRESS, OKATO, OKTMO) "
                "values (" +
                    y + ", 1, " + QString::number(2032 - year) +
                    ", 170000, 'г. Тверь', '28401000000', '28701000')"
             << "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (" + y + ", " + y + ", 'Цех')"
             << "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD) "
                "values (1, " +
                    y + ", " + y + ", 'Введено вручную', '40000000000', 0, 9)";
    }
    // Moving the generators past the fixed keys 1, 7 and 8 keeps keys made during a build from
    // colliding with the seeded ones.
    return seed << "set generator GEN_ID_ORG to 10"
                << "set generator GEN_ID_YEAR to 10"
                << "set generator GEN_ID_OBJECT to 10";
}

// An object of negative impact; an empty address is stored as null.
QString nv(int key, int idNv, int year, int quarter, const QString &name, const QString &address) {
    // Each single-argument arg() fills the lowest remaining placeholder everywhere it occurs, so
    // the quoted name fills both NAMENV and NAME. The remaining values fill %3 to %6 in the order
    // of the calls.
    return QStringLiteral(
               "insert into OBJECTSNV (\"_ID_OBJECTNV\", NAMENV, ID_NV, ID_YEAR, QUARTER, NAME, ADDRESS) "
               "values (%1, %2, %3, %4, %5, %2, %6)")
        .arg(key)
        .arg(quoteSqlText(name))
        .arg(idNv)
        .arg(year)
        .arg(quarter)
        .arg(address.isEmpty() ? QStringLiteral("null") : quoteSqlText(address));
}

// A quarterly row of code `fkko` (class = its last digit) with graphs as {graph, value}.
QString quarterRow(int year, int quarter, int nvKey, const char *fkko,
                   std::initializer_list<std::pair<int, double>> graphs) {
    // Only the graphs listed by the caller are added to these base columns; every other graph
    // column is left to its default.
    QStringList columns{"ID_ORG", "ID_YEAR", "QUARTER", "ID_OBJECTNV", "NAME", "FKKO", "DANGERCLASS"};
    const QString code = QLatin1String(fkko);
    // DANGERCLASS is the code's last digit, so "73310001724" gets class 4 and "92111001503" gets
    // class 3.
    QStringList values{"1",
                       QString::number(year),
                       QString::number(quarter),
                       QString::number(nvKey),
                       quoteSqlText("Отход " + code),
                       quoteSqlText(code),
                       code.right(1)};
    // Graph numbers start at 1, hence the index graph - 1 into the standard column list.
    for (const auto &[graph, value] : graphs) {
        columns << wasteform::standard().columns()[graph - 1];
        // Seventeen significant digits write the double back exactly, so small quantities such as
        // 0.0004 reach the database unchanged.
        values << QString::number(value, 'g', 17);
    }
    return QStringLiteral("insert into \"2TP_QUARTERS\" (%1) values (%2)")
        .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

// These are the exact texts of the two questions a build can ask: whether to replace the period,
// then whether to split by object.
const QString kReplace = "Новые данные заменят уже имеющиеся за выбранный отчетный период. Продолжить?";
const QString kSplit =
    "В квартальных отчетах 2 или более различных объектов. Разделить вещества по объектам?";

class YearBuildTest : public AppFixture {
protected:
    // The fixture seed always comes first, so extra statements can refer to years 7 and 8 and
    // their objects.
    void start(const QStringList &extra) {
        connectDatabases(years() + extra);
        manager().chooseOrg();
    }
    // The year's objects as "name|address|okato|oktmo|idp", in key order.
    QStringList objects(int year) {
        QSqlQuery q = selectSql(data(),
                                "select NAME, ADDRESS, OKATO, OKTMO, IDP from OBJECTS where ID_YEAR = ? "
                                "order by \"_ID_OBJECT\"",
                                {year});
        QStringList out;
        while (q.next()) {
            QStringList parts;
            // A null is written as "null", which keeps it distinct from an empty string in the
            // expectations.
            for (int i = 0; i < 5; ++i)
                parts << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
            out << parts.join(QLatin1Char('|'));
        }
        return out;
    }
    // The year's rows as "object / code: graphs 1, 2, 15", ordered by code and object ("-": none).
    QStringList rows(int year) {
        // The left join keeps a row whose object has no match, showing it as "-". Ordering by
        // columns 2 and 1 sorts by code, then by object name.
        QSqlQuery q =
            selectSql(data(),
                      "select coalesce(o.NAME, '-'), r.FKKO, r.GARBAGEONSTARTPERIOD, r.GARBAGEFORPERIOD, "
                      "r.GARBAGEONENDPERIOD from \"2TP\" r left join OBJECTS o on o.\"_ID_OBJECT\" = "
                      "r.ID_OBJECT where r.ID_YEAR = ? order by 2, 1",
                      {year});
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 / %2: %3, %4, %5")
                       .arg(q.value(0).toString(), q.value(1).toString())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble())
                       .arg(q.value(4).toDouble());
        return out;
    }
    // Clearing the shown boxes after queuing the answers means each check of t.boxes sees only the
    // boxes of this build.
    void buildYear(int year, const QList<QMessageBox::StandardButton> &answers) {
        sel().loadYear(year);
        t.boxes.answers = answers;
        t.boxes.shown.clear();
        pressAndWait("sSB_MakeTable2TP");
    }
};
} // namespace

TEST_F(YearBuildTest, NothingChangesWithoutQuarterlyRowsOrWhenCancelled) {
    // Only year 8 has a quarterly row, so building year 7 has nothing to work from.
    start({quarterRow(8, 1, 0, "73310001724", {{2, 1}})});
    buildYear(7, {QMessageBox::Ok});
    ASSERT_EQ(t.boxes.texts(),
              QStringList{"В квартальных таблицах отсутствуют данные для формирования годового отчета."});
    EXPECT_EQ(t.boxes.shown[0].caption, "Ошибка");
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    // Year 8 has data, but Cancel on the replace question stops the build before anything is
    // written.
    buildYear(8, {QMessageBox::Cancel});
    ASSERT_EQ(t.boxes.texts(), QStringList{kReplace});
    EXPECT_EQ(t.boxes.shown[0].caption, "Сообщение");
    EXPECT_EQ(t.boxes.shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // Both refusals must leave each year with its seeded object and row untouched.
    for (const int year : {7, 8}) {
        EXPECT_EQ(objects(year), QStringList{"Цех|null|null|null|null"});
        EXPECT_EQ(rows(year), QStringList{"Цех / 40000000000: 0, 9, 9"});
    }
}

TEST_F(YearBuildTest, OneObjectTakesEverythingWithoutQuestion) {
    // Year 7: one object of negative impact over two quarters; year 8: one hand-entered row.
    start({nv(501, 50, 7, 1, "Площадка Лесная", "ул. Лесная, 1"),
           nv(502, 50, 7, 2, "Площадка Лесная", "ул. Лесная, 1"),
           quarterRow(7, 1, 501, "73310001724", {{1, 1}, {2, 1.5}, {15, 99}}),
           quarterRow(7, 2, 502, "73310001724", {{2, 2.25}, {15, 99}}),
           quarterRow(8, 3, 0, "73310001724", {{2, 3.75}})});
    // One object of negative impact appears across the quarters, so no split question follows the
    // replace question.
    buildYear(7, {QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(), QStringList{kReplace});
    // The object takes its name and address from the quarterly object, and its idp takes the ID_NV
    // value 50.
    EXPECT_EQ(objects(7), QStringList{"Площадка Лесная|ул. Лесная, 1|null|null|50"});
    // Graph 1 is 1, and graph 2 is 1.5 + 2.25 = 3.75. Graph 15 is 1 + 3.75 = 4.75, recomputed
    // rather than summed from the quarterly 99s.
    EXPECT_EQ(rows(7), QStringList{"Площадка Лесная / 73310001724: 1, 3.75, 4.75"});

    buildYear(8, {QMessageBox::Ok});
    EXPECT_EQ(t.boxes.texts(), QStringList{kReplace});
    // With only hand-entered quarters, the object is named after the organization's short name.
    // Its address joins the year's index and address, and it takes the year's OKATO and OKTMO.
    EXPECT_EQ(objects(8), QStringList{"Север|170000, г. Тверь, |28401000000|28701000|null"});
    EXPECT_EQ(rows(8), QStringList{"Север / 73310001724: 0, 3.75, 3.75"});
    EXPECT_EQ(objects(7).size(), 1); // the other year is left alone
}

TEST_F(YearBuildTest, MergedOrSplitByObjectAsAnswered) {
    // The same quarters in both years: 0.0004 of one kind in each quarter, half of it entered by
    // hand; another kind on three objects, one of which has no address.
    QStringList seed;
    for (const int y : {7, 8}) {
        // Multiplying by 1000 keeps the keys of the two years apart, for example 7001 against
        // 8001.
        const int k = y * 1000;
        seed << nv(k + 1, 50, y, 1, "Площадка Лесная", "ул. Лесная, 1")
             << nv(k + 2, 50, y, 2, "Площадка Лесная", "ул. Лесная, 1")
             << nv(k + 3, 60, y, 1, "Площадка Речная", "ул. Речная, 2")
             << nv(k + 4, 70, y, 1, "Площадка без адреса", "")
             << quarterRow(y, 1, k + 1, "73310001724", {{2, 0.0004}})
             << quarterRow(y, 2, k + 2, "73310001724", {{2, 0.0004}})
             << quarterRow(y, 3, 0, "73310001724", {{2, 0.0004}})
             << quarterRow(y, 4, 0, "73310001724", {{2, 0.0004}})
             << quarterRow(y, 1, k + 1, "92111001503", {{2, 2}})
             << quarterRow(y, 1, k + 3, "92111001503", {{1, 1}, {2, 5}, {15, 99}})
             << quarterRow(y, 1, k + 4, "92111001503", {{2, 7}});
    }
    start(seed);

    // Answering No to the split merges everything into one organization-wide object.
    buildYear(7, {QMessageBox::Ok, QMessageBox::No});
    EXPECT_EQ(t.boxes.texts(), (QStringList{kReplace, kSplit}));
    EXPECT_EQ(t.boxes.shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(objects(7), QStringList{"Север|170000, г. Тверь, |28401000000|28701000|null"});
    // Four quarters of 0.0004 make 0.0016, shown as 0.002. The sum is rounded to three places,
    // because rounding each quarter first would give 0. For the second code, graph 2 is 2 + 5 + 7
    // = 14 and graph 15 is 1 + 14 = 15.
    EXPECT_EQ(rows(7),
              (QStringList{"Север / 73310001724: 0, 0.002, 0.002", "Север / 92111001503: 1, 14, 15"}));

    buildYear(8, {QMessageBox::Ok, QMessageBox::Yes});
    // When split, the hand-entered quarters go to "Ручной ввод" with idp 0. The two quarters of
    // Лесная, which share a name, address and ID_NV, become one object.
    EXPECT_EQ(objects(8),
              (QStringList{"Ручной ввод|null|null|null|0", "Площадка Лесная|ул. Лесная, 1|null|null|null",
                           "Площадка Речная|ул. Речная, 2|null|null|null",
                           "Площадка без адреса|null|null|null|null"}));
    // Each object's share is 0.0008, rounded to 0.001. For Речная, 1 + 5 = 6 is again recomputed
    // rather than taken from the quarterly 99.
    EXPECT_EQ(rows(8), (QStringList{"Площадка Лесная / 73310001724: 0, 0.001, 0.001",
                                    "Ручной ввод / 73310001724: 0, 0.001, 0.001", "- / 92111001503: 0, 7, 7",
                                    "Площадка Лесная / 92111001503: 0, 2, 2",
                                    "Площадка Речная / 92111001503: 1, 5, 6"}));

    // The whole organization's view of the new table, on the form's page.
    EXPECT_EQ(sel().objectId(), 0);
    // After a build the selection stays on the whole organization, so all five new rows show in a
    // read-only grid.
    EXPECT_EQ(sel().yearTable().count(), 5);
    EXPECT_TRUE(child<DataGrid>("DBGridEh2TP")->isReadOnly());
    EXPECT_EQ(databases().allObjects()->recordCount(), 4);
    Ribbon *ribbon = child<Ribbon>("sMenu");
    EXPECT_EQ(ribbon->tabText(ribbon->currentIndex()), "Форма 2-ТП (отходы)");
    EXPECT_EQ(mf().statusText(), "Формирование таблицы успешно завершено");
    // The command is enabled again once the build ends.
    EXPECT_TRUE(button("sSB_MakeTable2TP")->isEnabled());
}

TEST_F(YearBuildTest, FailedBuildLeavesTheYearAsItWas) {
    // The trigger rejects inserting the only quarterly code, so the build fails after its replace
    // question.
    start({quarterRow(7, 1, 0, "73310001724", {{2, 1}}), "create exception E_REFUSED 'Строка отклонена'",
           "create trigger REFUSE for \"2TP\" before insert as begin if (new.FKKO = '73310001724') then "
           "exception E_REFUSED; end"});
    // The first Ok answers the replace question and the second closes the error box that carries
    // the exception's text.
    buildYear(7, {QMessageBox::Ok, QMessageBox::Ok});
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[1].text.contains("Строка отклонена")) << t.boxes.shown[1].text.toStdString();
    // A failure partway leaves the year's old object and row in place, so the replacement is all
    // or nothing.
    EXPECT_EQ(objects(7), QStringList{"Цех|null|null|null|null"});
    EXPECT_EQ(rows(7), QStringList{"Цех / 40000000000: 0, 9, 9"});
    EXPECT_TRUE(button("sSB_MakeTable2TP")->isEnabled());
}

TEST_F(YearBuildTest, TheYearAsItWasIsBackedUpFirstAndAFailedBackupAsks) {
    start({quarterRow(8, 3, 0, "73310001724", {{2, 3.75}})});
    sel().loadYear(8);
    const QStringList before = rows(8);
    t.boxes.answers = {QMessageBox::Ok};
    // Pressing without waiting lets the test watch the window while the backup runs.
    press("sSB_MakeTable2TP");
    // The copy is made on a thread while the window stays alive; no command runs meanwhile, and
    // the year is replaced only after it.
    EXPECT_FALSE(button("sSB_MakeTable2TP")->isEnabled());
    EXPECT_FALSE(button("sSB_clearTable")->isEnabled());
    EXPECT_EQ(rows(8), before);
    // This waits up to ten seconds for the long-running command, including the backup and the
    // rebuild, to finish.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mf().commands().longRunActive(); }, 10000));
    ASSERT_NE(rows(8), before);
    const QList<backup::Entry> made = backup::list(backup::folder(t.dir()));
    ASSERT_FALSE(made.isEmpty());
    // Through a connection of its own: the program's stays open.
    ASSERT_TRUE(openFirebird("backup", made.first().path));
    // The copy still holds the hand-entered row that the build removed, which shows it was taken
    // before the replacement.
    EXPECT_EQ(selectValue(QSqlDatabase::database("backup", false),
                          "select count(*) from \"2TP\" where ID_YEAR = 8 and FKKO = '40000000000'")
                  .toInt(),
              1);
    closeFirebird("backup");
    // Pending events are handled and the daily backup is waited for, so no background copy runs
    // into the next step.
    QCoreApplication::processEvents();
    mf().dailyBackup().wait();

    // The folder's name taken by a file: no backup can be made, and the build asks first.
    ASSERT_TRUE(QDir(backup::folder(t.dir())).removeRecursively());
    {
        // The scope closes the file. Left behind with the folder's name, it makes creating the
        // backup folder fail.
        QFile blocker(backup::folder(t.dir()));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Emptying the year first means that still finding it empty after Cancel proves the build
    // wrote nothing.
    execSql(data(), "delete from \"2TP\" where ID_YEAR = 8");
    buildYear(8, {QMessageBox::Ok, QMessageBox::Cancel});
    ASSERT_EQ(t.boxes.shown.size(), 2u);
    EXPECT_TRUE(t.boxes.shown[1].text.endsWith("Продолжить формирование таблицы без резервной копии?"))
        << t.boxes.shown[1].text.toStdString();
    EXPECT_EQ(rows(8), QStringList());
    // Ok to the question about continuing without a backup lets the build go ahead.
    buildYear(8, {QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_NE(rows(8), QStringList());
}
