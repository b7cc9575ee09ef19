// The in-memory table: states, events and the rows it writes, against the real engine.
#include "Databases.h"
#include "Db.h"
#include "support/TestEnv.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {
// The register's file list with record rules of its own, which note what they saw and can refuse.
class RecordingTable : public MemTable {
public:
    explicit RecordingTable(Databases &databases)
        : MemTable(QStringLiteral("files")), m_databases(databases) {
        setConnection(QLatin1String(Databases::kDataConnection));
        setUpdateTable(QStringLiteral("FILES"), QStringLiteral("_ID_FILE"));
    }
    QStringList events;
    bool refuse = false;

protected:
    void prepareRow() override {
        if (refuse) throw DbError(QStringLiteral("refused"));
        m_databases.drawKey(*this, QStringLiteral("_ID_FILE"), Databases::Generator::Files);
    }
    void rowPosted() override { events << QStringLiteral("post"); }
    void rowEntered() override { events << QStringLiteral("scroll"); }

private:
    Databases &m_databases;
};

class MemTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        execSql(db(), QStringLiteral("insert into FILES (FILENAME, VERSION) values ('a.dll', '1')"));
        execSql(db(), QStringLiteral("insert into FILES (FILENAME, VERSION) values ('b.dll', '2')"));
        table = std::make_unique<RecordingTable>(databases);
        files = table.get();
        files->setSelectSql(QStringLiteral("select * from FILES order by \"_ID_FILE\""));
        files->open();
    }
    QSqlDatabase db() { return databases.dataConnection(); }
    QString stored(const QString &sql) { return selectValue(db(), sql).toString(); }
    TestEnv t;
    Databases databases;
    std::unique_ptr<RecordingTable> table;
    RecordingTable *files = nullptr;
};
} // namespace

TEST_F(MemTableTest, OpensOnTheFirstRowAndMovesWithScrollEvents) {
    QAbstractItemModelTester tester(files, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(files->state(), MemTable::State::Browse);
    EXPECT_EQ(files->recordCount(), 2);
    EXPECT_EQ(files->value(QStringLiteral("filename")).toString(),
              QStringLiteral("a.dll")); // letter case ignored
    files->last();
    files->last(); // no move, no event
    EXPECT_EQ(files->value(QStringLiteral("FileName")).toString(), QStringLiteral("b.dll"));
    files->next();
    EXPECT_TRUE(files->eof());
    EXPECT_TRUE(files->locate(QStringLiteral("VERSION"), QStringLiteral("1")));
    EXPECT_EQ(files->recNo(), 0);
    EXPECT_FALSE(files->locate(QStringLiteral("VERSION"), QStringLiteral("9")));
    // Opening enters the first row; then last() and locate() move.
    EXPECT_EQ(files->events, (QStringList{"scroll", "scroll", "scroll"}));
}

TEST_F(MemTableTest, AppendDrawsTheKeyAndInsertsTheRow) {
    QAbstractItemModelTester tester(files, QAbstractItemModelTester::FailureReportingMode::Warning);
    const int next = databases.newKey(Databases::Generator::Files) + 1;
    files->append();
    EXPECT_EQ(files->state(), MemTable::State::Insert);
    EXPECT_EQ(files->recordCount(), 3);
    files->setValue(QStringLiteral("FILENAME"), QStringLiteral("д'Артаньян.exe"));
    files->post();
    EXPECT_EQ(files->state(), MemTable::State::Browse);
    EXPECT_EQ(files->value(QStringLiteral("_ID_FILE")).toInt(), next);
    EXPECT_EQ(stored(QStringLiteral("select FILENAME from FILES where \"_ID_FILE\" = %1").arg(next)),
              QStringLiteral("д'Артаньян.exe"));
    EXPECT_TRUE(files->events.endsWith(QStringLiteral("post")));
}

TEST_F(MemTableTest, KeyThatIsAlreadySetIsKeptAndNoValueIsDrawn) {
    files->edit();
    files->setValue(QStringLiteral("VERSION"), QStringLiteral("1.1"));
    const int before =
        selectValue(db(), QStringLiteral("select gen_id(GEN_ID_FILES, 0) from rdb$database")).toInt();
    files->post();
    EXPECT_EQ(selectValue(db(), QStringLiteral("select gen_id(GEN_ID_FILES, 0) from rdb$database")).toInt(),
              before);
    EXPECT_EQ(stored(QStringLiteral("select VERSION from FILES where FILENAME = 'a.dll'")),
              QStringLiteral("1.1"));
}

TEST_F(MemTableTest, CancelRestoresTheRowAndDropsAnInsertedOne) {
    files->edit();
    files->setValue(QStringLiteral("VERSION"), QStringLiteral("changed"));
    EXPECT_EQ(files->value(QStringLiteral("VERSION")).toString(), QStringLiteral("changed"));
    files->cancel();
    EXPECT_EQ(files->value(QStringLiteral("VERSION")).toString(), QStringLiteral("1"));
    files->append();
    files->cancel();
    EXPECT_EQ(files->recordCount(), 2);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FILES")), QStringLiteral("2"));
}

TEST_F(MemTableTest, FailingRuleOrStatementLeavesTheRowInEdit) {
    files->refuse = true;
    files->edit();
    files->setValue(QStringLiteral("VERSION"), QStringLiteral("x"));
    EXPECT_THROW(files->post(), DbError);
    EXPECT_EQ(files->state(), MemTable::State::Edit);
    EXPECT_EQ(stored(QStringLiteral("select VERSION from FILES where FILENAME = 'a.dll'")),
              QStringLiteral("1"));
    files->cancel();

    files->refuse = false;
    files->edit();
    files->setValue(QStringLiteral("FILENAME"), QString(300, QLatin1Char('x'))); // longer than the column
    EXPECT_THROW(files->post(), DbError);
    EXPECT_EQ(files->state(), MemTable::State::Edit);
}

// A view stores through setData from its event handling: a store that fails there comes back as
// false and a signal, with the edit kept, and nothing is thrown into the view.
TEST_F(MemTableTest, AStoreRefusedThroughTheModelIsToldNotThrown) {
    QList<StoreResult> told;
    QObject::connect(files, &MemTable::storeFailed, files, [&](const StoreResult &r) { told << r; });
    const int name = files->fieldIndex(QStringLiteral("FILENAME"));
    ASSERT_TRUE(
        files->setData(files->index(0, name), QString(300, QLatin1Char('x')))); // longer than the column
    bool accepted = true;
    EXPECT_NO_THROW(accepted = files->setData(files->index(1, name), QStringLiteral("c.dll")));
    EXPECT_FALSE(accepted);
    ASSERT_EQ(told.size(), 1);
    EXPECT_FALSE(told[0].conflict);
    EXPECT_FALSE(told[0].reason.isEmpty());
    EXPECT_TRUE(told[0].statement.contains(QStringLiteral("FILES"), Qt::CaseInsensitive))
        << told[0].statement.toStdString();
    EXPECT_EQ(files->state(), MemTable::State::Edit) << "the edit stays for the user to correct";
    EXPECT_EQ(files->recNo(), 0);
    EXPECT_EQ(stored(QStringLiteral("select list(FILENAME) from FILES")), QStringLiteral("a.dll,b.dll"));
}

TEST_F(MemTableTest, ReadOnlyFieldsRefuseValuesAndRemoveDeletesTheRow) {
    files->setFieldReadOnly(QStringLiteral("_ID_FILE"), true);
    files->edit();
    EXPECT_THROW(files->setValue(QStringLiteral("_ID_FILE"), 99), DbError);
    EXPECT_FALSE(files->setData(files->index(0, files->fieldIndex(QStringLiteral("_ID_FILE"))), 99));
    files->cancel();
    files->remove();
    EXPECT_EQ(files->recordCount(), 1);
    EXPECT_EQ(files->value(QStringLiteral("FILENAME")).toString(), QStringLiteral("b.dll"));
    EXPECT_EQ(stored(QStringLiteral("select list(FILENAME) from FILES")), QStringLiteral("b.dll"));
}

TEST_F(MemTableTest, MovingAwayFromAnEditedRowStoresIt) {
    files->edit();
    files->setValue(QStringLiteral("VERSION"), QStringLiteral("moved"));
    files->next();
    EXPECT_EQ(files->state(), MemTable::State::Browse);
    EXPECT_EQ(stored(QStringLiteral("select VERSION from FILES where FILENAME = 'a.dll'")),
              QStringLiteral("moved"));
}

TEST_F(MemTableTest, ViewFollowingACancelledInsertDoesNotStoreIt) {
    // A grid moves its current row while the dropped row is removed, and follows with moveTo.
    QObject::connect(files, &QAbstractItemModel::rowsRemoved, files, [this] { files->moveTo(0); });
    files->append();
    files->setValue(QStringLiteral("FILENAME"), QStringLiteral("dropped.dll"));
    files->cancel();
    EXPECT_EQ(files->recordCount(), 2);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FILES")), QStringLiteral("2"));
    EXPECT_EQ(files->valueAt(0, QStringLiteral("FILENAME")).toString(), QStringLiteral("a.dll"));
    EXPECT_EQ(files->valueAt(1, QStringLiteral("FILENAME")).toString(), QStringLiteral("b.dll"));
}
