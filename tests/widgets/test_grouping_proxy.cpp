// The grouping proxy: the order of groups and rows, group rows' roles, collapsing, and how it
// follows its source.
#include "GridRig.h"
#include "GroupingProxy.h"

#include <QSignalSpy>

#include <functional>

using namespace gridrig;

namespace {

// The proxy's rows in order: a group row as "[level:text:rows]", a data row as its source row.
QString layoutOf(const GroupingProxy &p) {
    QStringList out;
    for (int r = 0; r < p.rowCount(); ++r) {
        // Group rows print their level, the GroupTextRole text and the GroupRowCountRole count, so
        // "[1:2:2]" is a second-level group shown as "2" that holds two rows. Data rows print the
        // source row they show, so one string pins down both the order and the mapping.
        if (p.isGroupRow(r))
            out << QStringLiteral("[%1:%2:%3]")
                       .arg(p.groupLevel(r))
                       .arg(p.index(r, 0).data(GroupingProxy::GroupTextRole).toString())
                       .arg(p.index(r, 0).data(GroupingProxy::GroupRowCountRole).toInt());
        else
            out << QString::number(p.sourceRow(r));
    }
    return out.join(QLatin1Char(' '));
}

// Every shown row maps to its source row and back, every source row to where it is shown.
void expectMappingConsistent(const GroupingProxy &p) {
    const QAbstractItemModel *src = p.sourceModel();
    for (int r = 0; r < p.rowCount(); ++r) {
        const int s = p.sourceRow(r);
        // A group row stands for no source row: sourceRow must give -1 and mapToSource an invalid
        // index.
        if (p.isGroupRow(r)) {
            EXPECT_EQ(s, -1) << "row " << r;
            EXPECT_FALSE(p.mapToSource(p.index(r, 0)).isValid()) << "row " << r;
            continue;
        }
        // A shown data row must round-trip through the row helpers and through model indexes.
        // Column 1 is used so that a mapping which loses the column would show up.
        EXPECT_EQ(p.rowOfSource(s), r) << "row " << r;
        EXPECT_EQ(p.mapToSource(p.index(r, 1)), src->index(s, 1)) << "row " << r;
        EXPECT_EQ(p.mapFromSource(src->index(s, 1)), p.index(r, 1)) << "row " << r;
    }
    for (int s = 0; s < src->rowCount(); ++s) {
        const int r = p.rowOfSource(s);
        // Source rows under a collapsed group have no shown row and give a negative rowOfSource,
        // so only the shown ones are checked back.
        if (r >= 0) {
            EXPECT_EQ(p.sourceRow(r), s) << "source row " << s;
        }
    }
}

} // namespace

TEST(GroupingProxy, OrdersGroupsByValueKeepingSourceOrderInside) {
    struct Case {
        const char *name;
        QStringList fields;
        Rows rows; // columns "Класс", "b"
        QString layout;
    };
    // Worked case one: source rows 1 and 4 hold "I", row 3 holds "II", and rows 0 and 2 hold
    // "III". Groups sort by value and rows inside a group keep source order, giving "[0:I:2] 1 4
    // [0:II:1] 3 [0:III:2] 0 2". Numbers sort by size, so 9, 10, 100 rather than the text order
    // 10, 100, 9.
    const QList<Case> cases = {
        {"one level; field letter case ignored",
         {"КЛАСС"},
         {{"III", 1}, {"I", 2}, {"III", 3}, {"II", 4}, {"I", 5}},
         "[0:I:2] 1 4 [0:II:1] 3 [0:III:2] 0 2"},
        {"numbers by size",
         {"Класс"},
         {{10, 0}, {9, 0}, {100, 0}, {9, 0}},
         "[0:9:2] 1 3 [0:10:1] 0 [0:100:1] 2"},
        {"digits inside texts as people read them",
         {"Класс"},
         {{"item 10", 0}, {"item 9", 0}, {"item 10", 0}},
         "[0:item 9:1] 1 [0:item 10:2] 0 2"},
        {"empty values first, blank and missing alike",
         {"Класс"},
         {{"b", 0}, {"", 0}, {"a", 0}, {QVariant(), 0}},
         "[0::2] 1 3 [0:a:1] 2 [0:b:1] 0"},
        {"two levels",
         {"Класс", "b"},
         {{"x", 2}, {"y", 1}, {"x", 1}, {"x", 2}},
         "[0:x:3] [1:1:1] 2 [1:2:2] 0 3 [0:y:1] [1:1:1] 1"},
        {"an unknown field leaves the rows as they are", {"nope"}, {{"b", 0}, {"a", 0}}, "0 1"},
        {"an unknown outer field leaves the inner one",
         {"nope", "b"},
         {{"x", 2}, {"y", 1}},
         "[0:1:1] 1 [0:2:1] 0"},
        {"a third field is ignored", {"Класс", "b", "Класс"}, {{"x", 1}}, "[0:x:1] [1:1:1] 0"},
    };
    // Each case gets its own source and proxy, so no grouping or collapsed state carries from one
    // case to the next.
    for (const Case &c : cases) {
        QStandardItemModel source;
        fill(source, {"Класс", "b"}, c.rows);
        GroupingProxy proxy;
        // The tester watches the proxy from before the source is set, so both setting the source
        // and then setting the group fields must keep the model contract; Fatal stops at the first
        // breach.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        proxy.setSourceModel(&source);
        // Field names are matched against the source's horizontal header text; the first case
        // shows that letter case does not matter.
        proxy.setGroupFields(c.fields);
        EXPECT_EQ(layoutOf(proxy), c.layout) << c.name;
        expectMappingConsistent(proxy);
    }
}

TEST(GroupingProxy, GroupRowsCarryTheirTextRolesAndAreNotEditable) {
    QStandardItemModel source;
    fill(source, {"k", "v"}, {{"a", 1}, {"b", 2}, {"a", 3}});
    GroupingProxy proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(&source);
    proxy.setGroupFields({"k"});
    std::vector<std::tuple<int, QString, int>> calls;
    // The callback receives the level, the group's value and its row count, and its return value
    // becomes the group row's text, read in layoutOf through GroupTextRole.
    proxy.setGroupText([&](int level, const QVariant &value, int rows) {
        calls.emplace_back(level, value.toString(), rows);
        return QStringLiteral("Группа %1 (%2)").arg(value.toString()).arg(rows);
    });
    // One color per level; with a single entry, level 0's group rows get yellow as their
    // background.
    proxy.setLevelColors({QColor(Qt::yellow)});
    // The group text is displayed in column 1 only, so column 0's DisplayRole stays empty while
    // its AccessibleTextRole still carries the text.
    proxy.setTextColumn(1);

    ASSERT_EQ(layoutOf(proxy), QStringLiteral("[0:Группа a (2):2] 0 2 [0:Группа b (1):1] 1"));
    // Checks only that this call was made, not how often the callback ran.
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::make_tuple(0, QStringLiteral("a"), 2)), calls.end());
    const QModelIndex g0 = proxy.index(0, 0), g1 = proxy.index(0, 1);
    EXPECT_FALSE(g0.data(Qt::DisplayRole).isValid());
    EXPECT_EQ(g1.data(Qt::DisplayRole).toString(), QStringLiteral("Группа a (2)"));
    EXPECT_EQ(g0.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Группа a (2)"));
    EXPECT_TRUE(g0.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(g0.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_FALSE(proxy.flags(g1) & Qt::ItemIsEditable);
    EXPECT_FALSE(proxy.setData(g1, 5));
    // Data rows are the source's, numbered in the order shown with group rows left out.
    EXPECT_EQ(proxy.index(2, 1).data().toInt(), 3);
    EXPECT_TRUE(proxy.setData(proxy.index(2, 1), 30));
    EXPECT_EQ(source.index(2, 1).data().toInt(), 30);
    QStringList numbers;
    for (int r = 0; r < proxy.rowCount(); ++r)
        numbers << proxy.headerData(r, Qt::Vertical).toString();
    // Group rows get an empty vertical header and data rows count from 1 in shown order, so source
    // row 1, shown fifth, is numbered 3.
    EXPECT_EQ(numbers, QStringList({"", "1", "2", "", "3"}));
}

TEST(GroupingProxy, CollapsingHidesRowsAndExpandingBringsBackWhatWasOpen) {
    QStandardItemModel source;
    fill(source, {"a", "b"}, {{"x", 2}, {"y", 1}, {"x", 1}, {"x", 2}});
    GroupingProxy proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(&source);
    proxy.setGroupFields({"a", "b"});
    ASSERT_EQ(layoutOf(proxy), QStringLiteral("[0:x:3] [1:1:1] 2 [1:2:2] 0 3 [0:y:1] [1:1:1] 1"));
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);

    // Proxy row 3 is the inner group "[1:2:2]". Collapsing it takes out source rows 0 and 3, shown
    // at proxy rows 4 and 5, reported as a single rowsRemoved from 4 to 5.
    proxy.setExpanded(3, false); // [1:2:2]
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:3] [1:1:1] 2 [1:2:2] [0:y:1] [1:1:1] 1"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 4);
    EXPECT_EQ(removed[0][2].toInt(), 5);
    EXPECT_FALSE(proxy.index(3, 0).data(GroupingProxy::GroupExpandedRole).toBool());
    // Source row 0 now sits in a collapsed group, so it has no shown row.
    EXPECT_EQ(proxy.rowOfSource(0), -1);
    expectMappingConsistent(proxy);

    // Collapsing the outer group hides its inner group rows as well, not only its data rows.
    proxy.setExpanded(0, false);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:3] [0:y:1] [1:1:1] 1"));
    proxy.setExpanded(0, true); // the inner group stays as it was left
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:3] [1:1:1] 2 [1:2:2] [0:y:1] [1:1:1] 1"));
    // Re-expanding is reported as one rowsInserted covering every row that comes back.
    EXPECT_EQ(inserted.count(), 1);

    // Collapsed groups stay collapsed through regrouping.
    source.appendRow({new QStandardItem("x"), new QStandardItem("2")});
    // The appended row joins "x"/"2", raising that group's count to 3 while it stays collapsed.
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:4] [1:1:1] 2 [1:2:3] [0:y:1] [1:1:1] 1"));
    // reveal takes a source row, here the appended row 4, and opens the groups that hold it, so
    // the whole inner group shows again.
    proxy.reveal(4);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:4] [1:1:1] 2 [1:2:3] 0 3 4 [0:y:1] [1:1:1] 1"));
    proxy.setExpanded(0, false);
    proxy.expandAll();
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:4] [1:1:1] 2 [1:2:3] 0 3 4 [0:y:1] [1:1:1] 1"));
    // groupKey and rowOfGroupKey round-trip for the group at row 3.
    EXPECT_EQ(proxy.rowOfGroupKey(proxy.groupKey(3)), 3);
    expectMappingConsistent(proxy);
}

TEST(GroupingProxy, FollowsInsertsRemovalsResetsAndChangesOfGroupingValues) {
    struct Resettable : QStandardItemModel {
        // Wraps the change in a model reset with signals blocked, so the proxy learns of the
        // change only through the reset.
        void rewrite(const std::function<void()> &change) {
            beginResetModel();
            blockSignals(true);
            change();
            blockSignals(false);
            endResetModel();
        }
    } source;
    fill(source, {"a", "b"}, {{"b", 1}, {"a", 2}, {"b", 3}});
    GroupingProxy proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(&source);
    proxy.setGroupFields({"a"});
    ASSERT_EQ(layoutOf(proxy), QStringLiteral("[0:a:1] 1 [0:b:2] 0 2"));
    QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);

    // Another field changes: the groups stay, the one row is repainted.
    source.setData(source.index(0, 1), 10);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), proxy.rowOfSource(0));
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), proxy.rowOfSource(0));

    struct Step {
        const char *name;
        std::function<void()> change;
        QString layout;
    };
    // Steps run in order on one source. The first moves source row 1 from "a" to "c". The insert
    // at 0 shifts the old rows to 1-3. Removing row 2 drops the only "c" row. The reset turns row
    // 0's "a" into "z". Renaming column 0 leaves no matching field, so rows pass through ungrouped
    // until the name returns.
    const QList<Step> steps = {
        {"a grouping value changes", [&] { source.setData(source.index(1, 0), "c"); },
         "[0:b:2] 0 2 [0:c:1] 1"},
        {"a row is inserted",
         [&] {
             source.insertRow(0, {new QStandardItem("a"), new QStandardItem("0")});
         },
         "[0:a:1] 0 [0:b:2] 1 3 [0:c:1] 2"},
        {"the last row of a group is removed", [&] { source.removeRow(2); }, "[0:a:1] 0 [0:b:2] 1 2"},
        {"the model is reset", [&] { source.rewrite([&] { source.setData(source.index(0, 0), "z"); }); },
         "[0:b:2] 1 2 [0:z:1] 0"},
        {"the field is renamed away", [&] { source.setHeaderData(0, Qt::Horizontal, "renamed"); }, "0 1 2"},
        {"and back", [&] { source.setHeaderData(0, Qt::Horizontal, "a"); }, "[0:b:2] 1 2 [0:z:1] 0"},
    };
    for (const Step &s : steps) {
        s.change();
        EXPECT_EQ(layoutOf(proxy), s.layout) << s.name;
        expectMappingConsistent(proxy);
    }
}

TEST(GroupingProxy, InactivePassesRowsThroughAndPassesInsertsOnAsInserts) {
    QStandardItemModel source;
    fill(source, {"a"}, {{"b"}, {"a"}});
    GroupingProxy proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(&source);
    proxy.setGroupFields({"a"});
    // When inactive, the proxy shows source rows in source order even with group fields set, and
    // isGrouped reports false.
    proxy.setActive(false);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("0 1"));
    EXPECT_FALSE(proxy.isGrouped());

    QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    // Source rows b, a become b, c, a and then c, a. Each change reaches the proxy as one insert
    // or removal at the same position, with no reset.
    source.insertRow(1, {new QStandardItem("c")});
    source.removeRow(0);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("0 1"));
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("c"));
    // Vertical header numbers count from 1, so proxy row 1 is numbered 2.
    EXPECT_EQ(proxy.headerData(1, Qt::Vertical).toInt(), 2);

    // Turning grouping back on groups by the current values: "a" (source row 1) comes before "c"
    // (source row 0).
    proxy.setActive(true);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:a:1] 1 [0:c:1] 0"));
}
