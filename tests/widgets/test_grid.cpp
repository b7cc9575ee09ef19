/*
 * Tests the grid widget's parts, both alone and assembled: a grouping proxy that inserts group
 * rows above source rows, a model that formats and parses cell values, a multi-level band header,
 * a frozen column part and footer rows. The helpers in the anonymous namespace fill a
 * QStandardItemModel, print a proxy's rows as one comparable string, check the proxy's row mapping
 * in both directions and measure wrapped text. Rig builds a shown grid over a generated table. Its
 * column list has two entries with no source field, so source column numbers after QTY are two
 * lower than grid column numbers. Most tests are table-driven, looping over cases and streaming
 * each case's name into its failures, while a QAbstractItemModelTester in Fatal mode watches the
 * model under test.
 */
#include "DataGrid.h"
#include "GridModel.h"
#include "GroupingProxy.h"
#include "MultiLevelHeader.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextLayout>

#include <functional>
#include <memory>

namespace {

using Rows = QList<QVariantList>;

// Replaces the model's whole content with the given header labels and rows. A row shorter than the
// header list leaves its remaining cells empty, which the grouping tests use to get blank values.
void fill(QStandardItemModel &m, const QStringList &headers, const Rows &rows) {
    // clear() also drops the old header labels and sizes, so a model can be refilled without
    // leftovers from an earlier fill.
    m.clear();
    // Both counts are set before any setData call so that every index(r, c) taken below is valid.
    m.setColumnCount(int(headers.size()));
    m.setRowCount(int(rows.size()));
    m.setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            m.setData(m.index(r, c), rows[r][c]);
}

// The proxy's rows in order: a group row as "[level:text:rows]", a data row as its source row.
QString layoutOf(const GroupingProxy &p) {
    // Example: "[0:x:3] [1:1:1] 2" reads as a level-0 group "x" holding three source rows, then a
    // nested level-1 group "1" holding one row, then source row 2.
    QStringList out;
    for (int r = 0; r < p.rowCount(); ++r) {
        // Group rows are printed from the proxy's own roles on column 0. This means a custom group
        // text (setGroupText) shows up here in place of the raw value.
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
    // Needs a source with at least two columns, because data rows are checked on column 1.
    const QAbstractItemModel *src = p.sourceModel();
    for (int r = 0; r < p.rowCount(); ++r) {
        const int s = p.sourceRow(r);
        // A group row has no source row: sourceRow gives -1 and mapToSource gives an invalid
        // index. The round trips below would be meaningless for it, so the row is skipped.
        if (p.isGroupRow(r)) {
            EXPECT_EQ(s, -1) << "row " << r;
            EXPECT_FALSE(p.mapToSource(p.index(r, 0)).isValid()) << "row " << r;
            continue;
        }
        // For data rows the mapping must hold three ways: rowOfSource inverts sourceRow, and
        // mapToSource and mapFromSource agree with them on a whole index and not just on row
        // numbers.
        EXPECT_EQ(p.rowOfSource(s), r) << "row " << r;
        EXPECT_EQ(p.mapToSource(p.index(r, 1)), src->index(s, 1)) << "row " << r;
        EXPECT_EQ(p.mapFromSource(src->index(s, 1)), p.index(r, 1)) << "row " << r;
    }
    // Source rows inside a collapsed group are not shown and give -1 from rowOfSource, so only
    // rows that have a place in the proxy are held to the reverse mapping.
    for (int s = 0; s < src->rowCount(); ++s) {
        const int r = p.rowOfSource(s);
        if (r >= 0) {
            EXPECT_EQ(p.sourceRow(r), s) << "source row " << s;
        }
    }
}

// Lays the text out as the header does (wrapping at words, inside a word only when it must).
int wrappedHeight(const QFont &font, const QString &text, int width) {
    // Adds up the height of each line the text breaks into at the given width, giving the least
    // height a band needs to show its title uncut.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal h = 0;
    // createLine returns an invalid line once all of the text has been placed, which ends the
    // loop. Each line gets its width before the next line is created.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        h += line.height();
    }
    layout.endLayout();
    // Rounded up so that a fractional total never understates the room the text needs.
    return int(std::ceil(h));
}

// Prints a band as "first-last/top-bottom:text": the range of columns it covers, then the range of
// header levels. For example, "0-1/0-0:A" is "A" across columns 0 and 1 on the top level only.
QString bandText(const MultiLevelHeader::Band &b) {
    return QStringLiteral("%1-%2/%3-%4:%5").arg(b.first).arg(b.last).arg(b.top).arg(b.bottom).arg(b.text);
}

QStringList bandTexts(const QList<MultiLevelHeader::Band> &bands) {
    QStringList out;
    for (const auto &b : bands)
        out << bandText(b);
    return out;
}

// Returns the first visible line edit or combo box lying directly on either part's viewport, or
// null. The frozen view is searched too, because an editor for a frozen column opens there.
QWidget *openEditor(DataGrid &grid) {
    for (QTableView *v : {grid.tableView(), grid.frozenView()})
        for (QWidget *w : v->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))) return w;
    return nullptr;
}

// Columns of the test grid, by index.
enum Col { ID, KIND, NPP, NAME, CLASS, QTY, NOTE, BTN, V1, V2, V3, V4, V5, V6, ColCount };

// A shown grid over a source table of `rows` rows: two hidden key columns, a read-only number,
// a name, a pick list, numbers, a column with no field, a button column and more numbers.
struct Rig {
    // Members are destroyed in reverse order: the tester goes first, then the grid, and the model
    // last. So the model outlives both objects that point at it.
    QStandardItemModel model;
    DataGrid grid;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Source row r holds: ID r; KIND "a" when r is a multiple of 3 and "b" otherwise; NPP r + 1;
    // NAME "Name r"; CLASS the key r % 5 + 1; QTY 1000.5 + r; and V1..V6 r*10+0..5. For example,
    // row 2 is KIND "b", NPP 3, CLASS "3" (shown as "III"), QTY 1002.5 and V1 20.
    explicit Rig(int rows = 30) {
        QStringList headers{"ID", "KIND", "NPP", "NAME", "CLASS", "QTY", "V1", "V2", "V3", "V4", "V5", "V6"};
        Rows data;
        for (int r = 0; r < rows; ++r) {
            QVariantList row{r,
                             r % 3 == 0 ? "a" : "b",
                             r + 1,
                             QStringLiteral("Name %1").arg(r),
                             QString::number(r % 5 + 1),
                             1000.5 + r};
            for (int v = 0; v < 6; ++v)
                row << r * 10 + v;
            data << row;
        }
        fill(model, headers, data);
        grid.setModel(&model);
        grid.setColumns(columns());
        // The tester watches the model the table view actually shows, taken after setColumns, so
        // the checks cover the whole chain between source and view. Fatal mode aborts on the first
        // broken contract.
        tester = std::make_unique<QAbstractItemModelTester>(
            grid.tableView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        grid.resize(800, 420);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Column fields are lower-case while the source headers are upper-case, so the rig relies on
    // fields matching headers regardless of letter case.
    static QList<GridColumn> columns() {
        QList<GridColumn> cols(ColCount);
        // NOTE and BTN have empty fields: they bind to no source column, and the grid has to show
        // and refuse editing for them on its own.
        const char *fields[ColCount] = {"id", "kind", "npp", "name", "class", "qty", "",
                                        "",   "v1",   "v2",  "v3",   "v4",    "v5",  "v6"};
        for (int c = 0; c < ColCount; ++c) {
            cols[c].field = QString::fromLatin1(fields[c]);
            // Every title has two '|'-separated levels with the same first level. The header
            // therefore joins the first level across neighbouring visible columns, up to the
            // frozen edge.
            cols[c].title = QStringLiteral("Графа|%1").arg(c);
            cols[c].width = 80;
        }
        // Two leading hidden columns, so the first shown column is NPP. Group text and frozen
        // column counts in the tests below depend on this.
        cols[ID].visible = cols[KIND].visible = false;
        cols[NPP].readOnly = true;
        cols[NAME].width = 200;
        // Pick texts and keys pair by position, so key "3" is shown as "III" and choosing "V"
        // stores "5".
        cols[CLASS].pickList = QStringList{"I", "II", "III", "IV", "V"};
        cols[CLASS].keyList = QStringList{"1", "2", "3", "4", "5"};
        cols[QTY].decimals = 3;
        cols[BTN].buttonColumn = true;
        cols[BTN].width = 30;
        // Zero decimals make V1..V6 whole-number columns: a typed "77" is stored as an int (see
        // the editing test).
        for (int c = V1; c <= V6; ++c)
            cols[c].decimals = 0;
        return cols;
    }

    QModelIndex at(int sourceRow, int column) { return grid.viewIndex(sourceRow, column); }
    QRect rectIn(QTableView *v, int sourceRow, int column) { return v->visualRect(at(sourceRow, column)); }
    // The source model has no columns for NOTE and BTN.
    QVariant source(int row, int column) {
        // Example: V1 is grid column 8 and reads source column 6; V6 (13) reads source column 11.
        // EditRole gives the stored value, not the formatted text.
        return model.index(row, column <= QTY ? column : column - 2).data(Qt::EditRole);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Header bands

TEST(MultiLevelHeader, AdjacentTitlesShareTheirLeadingLevels) {
    // Each case gives column titles, an optional frozen edge and the bands expected, in the order
    // layoutBands returns them.
    struct Case {
        const char *name;
        QStringList titles;
        int breakBefore;
        QStringList bands; // first-last/top-bottom:text
    };
    const QString transfer = QStringLiteral("Передача отходов другим организациям");
    // The expected lists show the rules: a level is shared only where every level above it is
    // shared too; the last level always gets its own band; a title with fewer levels stretches its
    // second-to-last level (or its only level) down to the level just above the bottom.
    const QList<Case> cases = {
        {"shared first level",
         {"A|x|1", "A|y|2"},
         -1,
         {"0-1/0-0:A", "0-0/1-1:x", "0-0/2-2:1", "1-1/1-1:y", "1-1/2-2:2"}},
        {"two shared levels, like the transfer columns",
         {transfer + "|всего|7", transfer + "|из них:|для использования|8",
          transfer + "|из них:|для обезвреживания|9"},
         -1,
         {"0-2/0-0:" + transfer, "0-0/1-2:всего", "0-0/3-3:7", "1-2/1-1:из них:", "1-1/2-2:для использования",
          "1-1/3-3:8", "2-2/2-2:для обезвреживания", "2-2/3-3:9"}},
        {"a shorter title stretches the level before its last down",
         {"Наименование|3", "A|B|C|4"},
         -1,
         {"0-0/0-2:Наименование", "0-0/3-3:3", "1-1/0-0:A", "1-1/1-1:B", "1-1/2-2:C", "1-1/3-3:4"}},
        {"a one-level title fills the height",
         {"Примечание", "A|1"},
         -1,
         {"0-0/0-1:Примечание", "1-1/0-0:A", "1-1/1-1:1"}},
        {"same text apart is two bands",
         {"A|1", "B|2", "A|3"},
         -1,
         {"0-0/0-0:A", "0-0/1-1:1", "1-1/0-0:B", "1-1/1-1:2", "2-2/0-0:A", "2-2/1-1:3"}},
        {"same second level under different first levels is not shared",
         {"A|x|1", "B|x|2"},
         -1,
         {"0-0/0-0:A", "0-0/1-1:x", "0-0/2-2:1", "1-1/0-0:B", "1-1/1-1:x", "1-1/2-2:2"}},
        {"equal last levels are never merged", {"A|1", "A|1"}, -1, {"0-1/0-0:A", "0-0/1-1:1", "1-1/1-1:1"}},
        {"no band crosses the frozen edge",
         {"A|1", "A|2", "A|3"},
         2,
         {"0-1/0-0:A", "0-0/1-1:1", "1-1/1-1:2", "2-2/0-0:A", "2-2/1-1:3"}},
    };
    // depth is the greatest number of levels in any title, and at least 1. For the "shorter title"
    // case, "A|B|C|4" gives depth 4, so the two-level title's first level covers levels 0-2.
    for (const Case &c : cases) {
        QList<MultiLevelHeader::Column> columns;
        int depth = 1;
        for (int i = 0; i < c.titles.size(); ++i) {
            // Each Column pairs a column number with the levels splitTitle cuts from its title.
            columns.append({i, MultiLevelHeader::splitTitle(c.titles[i])});
            depth = std::max<int>(depth, int(columns.last().levels.size()));
        }
        // breakBefore -1 means there is no frozen edge. With 2, no band may cover both column 1
        // and column 2, which splits the shared "A" in the last case.
        EXPECT_EQ(bandTexts(MultiLevelHeader::layoutBands(columns, depth, c.breakBefore)), c.bands) << c.name;
    }
}

// Hidden column 1 sits between two titles that share their first level. The expected band
// "0-2/0-0" shows that the hidden column neither breaks the sharing nor gets a band of its own.
TEST(MultiLevelHeader, GridHeaderSkipsHiddenColumnsNamesColumnsOnOneLineAndNeverClips) {
    QStandardItemModel model;
    fill(model, {"a", "b", "c", "d"}, {{1, 2, 3, 4}});
    DataGrid grid;
    grid.setModel(&model);
    QList<GridColumn> cols(4);
    const QString title = QStringLiteral("Передача отходов другим организациям|из них:|для использования|8");
    cols[0].title = QStringLiteral("Передача отходов другим организациям|всего|7");
    cols[1].title = QStringLiteral("Скрытая|x");
    cols[1].visible = false;
    cols[2].title = title;
    cols[3].title = QStringLiteral("Примечание");
    for (int c = 0; c < 4; ++c)
        cols[c].field = model.headerData(c, Qt::Horizontal).toString();
    grid.setColumns(cols);
    grid.resize(600, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    auto *header = static_cast<MultiLevelHeader *>(grid.tableView()->horizontalHeader());
    const QStringList bands = bandTexts(header->bands());
    EXPECT_TRUE(bands.contains(QStringLiteral("0-2/0-0:Передача отходов другим организациям")))
        << bands.join(", ").toStdString();
    // The one-level title fills all four levels (0-3), because the deepest title here has four.
    EXPECT_TRUE(bands.contains(QStringLiteral("3-3/0-3:Примечание"))) << bands.join(", ").toStdString();

    // Screen readers get the levels on one line.
    QAbstractItemModel *m = grid.tableView()->model();
    // For screen readers the header joins the title's levels with " / " into one line.
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Передача отходов другим организациям / из них: / для использования / 8"));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid.tableView());
    ASSERT_TRUE(table && table->tableInterface());
    // The accessible table's column description is expected to match the model's display header
    // text for the same column.
    EXPECT_EQ(table->tableInterface()->columnDescription(2), m->headerData(2, Qt::Horizontal).toString());

    // Narrow columns wrap their titles onto more lines: the header grows, nothing is cut.
    const int before = header->height();
    // The widths of 40 and 45 are narrow enough to force the long titles to wrap. processEvents
    // lets the header redo its layout before its height and band rectangles are read.
    grid.tableView()->setColumnWidth(0, 40);
    grid.tableView()->setColumnWidth(2, 45);
    QApplication::processEvents();
    EXPECT_GT(header->height(), before);
    for (const MultiLevelHeader::Band &b : header->bands()) {
        const QRect r = header->bandRect(b);
        // Each band is measured with the font titleFont picks for its text and width, at the band
        // width less 4, and its rectangle must be at least that tall.
        EXPECT_LE(wrappedHeight(MultiLevelHeader::titleFont(header->font(), b.text, r.width() - 4), b.text,
                                r.width() - 4),
                  r.height())
            << bandText(b).toStdString();
    }
    // Clicking a title sorts nothing and changes nothing.
    const QVariant value = m->index(0, 0).data();
    // A click on the first band's centre must neither sort the rows nor switch on the sort
    // indicator.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      header->bandRect(header->bands().first()).center());
    EXPECT_EQ(m->index(0, 0).data(), value);
    EXPECT_FALSE(header->isSortIndicatorShown());
}

// ---------------------------------------------------------------------------
// Grouping proxy

TEST(GroupingProxy, OrdersGroupsByValueKeepingSourceOrderInside) {
    // The source has two columns, "Класс" and "b". Each case names the fields to group by and the
    // layout string layoutOf must print.
    struct Case {
        const char *name;
        QStringList fields;
        Rows rows; // columns "Класс", "b"
        QString layout;
    };
    // The cases show the rules: groups are ordered by value (numbers by size, digits inside text
    // by numeric value, empty or missing values first in one group); rows keep their source order
    // inside a group; an unknown field is dropped; only the first two fields are used.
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
    for (const Case &c : cases) {
        QStandardItemModel source;
        fill(source, {"Класс", "b"}, c.rows);
        GroupingProxy proxy;
        // The tester is attached before the source is set, so it sees every signal the proxy sends
        // while it first groups.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        proxy.setSourceModel(&source);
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
    // The callback gets the level, the group's value and its row count, and its return becomes the
    // group row's text. The check below looks for one matching call, not an exact list, so a
    // repeat call does not fail the test.
    proxy.setGroupText([&](int level, const QVariant &value, int rows) {
        calls.emplace_back(level, value.toString(), rows);
        return QStringLiteral("Группа %1 (%2)").arg(value.toString()).arg(rows);
    });
    // Colours are given per level. Level 0 takes the first entry, which becomes the group row's
    // BackgroundRole.
    proxy.setLevelColors({QColor(Qt::yellow)});
    // With text column 1, the group text is displayed in column 1. Column 0 shows nothing but
    // still carries the text for screen readers.
    proxy.setTextColumn(1);

    ASSERT_EQ(layoutOf(proxy), QStringLiteral("[0:Группа a (2):2] 0 2 [0:Группа b (1):1] 1"));
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::make_tuple(0, QStringLiteral("a"), 2)), calls.end());
    const QModelIndex g0 = proxy.index(0, 0), g1 = proxy.index(0, 1);
    EXPECT_FALSE(g0.data(Qt::DisplayRole).isValid());
    EXPECT_EQ(g1.data(Qt::DisplayRole).toString(), QStringLiteral("Группа a (2)"));
    EXPECT_EQ(g0.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Группа a (2)"));
    EXPECT_TRUE(g0.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(g0.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    // Group rows are not editable: their flags lack ItemIsEditable, and setData on them returns
    // false.
    EXPECT_FALSE(proxy.flags(g1) & Qt::ItemIsEditable);
    EXPECT_FALSE(proxy.setData(g1, 5));
    // Data rows are the source's, numbered in the order shown with group rows left out.
    EXPECT_EQ(proxy.index(2, 1).data().toInt(), 3);
    EXPECT_TRUE(proxy.setData(proxy.index(2, 1), 30));
    EXPECT_EQ(source.index(2, 1).data().toInt(), 30);
    // Vertical header numbers count data rows in shown order: proxy rows 1, 2 and 4 (source rows
    // 0, 2, 1) are "1", "2" and "3", and group rows are blank.
    QStringList numbers;
    for (int r = 0; r < proxy.rowCount(); ++r)
        numbers << proxy.headerData(r, Qt::Vertical).toString();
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

    // Proxy row 3 is the inner group "2" under "x". Closing it removes its two data rows, proxy
    // rows 4-5, in one rowsRemoved signal (arguments: parent, first, last).
    proxy.setExpanded(3, false); // [1:2:2]
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:3] [1:1:1] 2 [1:2:2] [0:y:1] [1:1:1] 1"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 4);
    EXPECT_EQ(removed[0][2].toInt(), 5);
    EXPECT_FALSE(proxy.index(3, 0).data(GroupingProxy::GroupExpandedRole).toBool());
    // Source row 0 lies in the closed group, so it has no proxy row.
    EXPECT_EQ(proxy.rowOfSource(0), -1);
    expectMappingConsistent(proxy);

    // Closing the outer group hides everything under it, both nested group rows and their data.
    proxy.setExpanded(0, false);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:3] [0:y:1] [1:1:1] 1"));
    // Reopening restores exactly what was open before, in one insert: the inner group "2" comes
    // back still closed.
    proxy.setExpanded(0, true); // the inner group stays as it was left
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:3] [1:1:1] 2 [1:2:2] [0:y:1] [1:1:1] 1"));
    EXPECT_EQ(inserted.count(), 1);

    // Collapsed groups stay collapsed through regrouping.
    source.appendRow({new QStandardItem("x"), new QStandardItem("2")});
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:4] [1:1:1] 2 [1:2:3] [0:y:1] [1:1:1] 1"));
    // reveal opens whatever groups hide source row 4, which here is only the inner group, so rows
    // 0, 3 and 4 reappear.
    proxy.reveal(4);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:4] [1:1:1] 2 [1:2:3] 0 3 4 [0:y:1] [1:1:1] 1"));
    proxy.setExpanded(0, false);
    // expandAll opens every group, including the outer one that was just closed.
    proxy.expandAll();
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:x:4] [1:1:1] 2 [1:2:3] 0 3 4 [0:y:1] [1:1:1] 1"));
    // A group's key finds its row again: here the inner group "2" at proxy row 3.
    EXPECT_EQ(proxy.rowOfGroupKey(proxy.groupKey(3)), 3);
    expectMappingConsistent(proxy);
}

TEST(GroupingProxy, FollowsInsertsRemovalsResetsAndChangesOfGroupingValues) {
    // rewrite changes data with the model's signals blocked, between beginResetModel and
    // endResetModel. The proxy therefore learns of the change only through the reset.
    struct Resettable : QStandardItemModel {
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
    // The steps run in order on the same source, so each expected layout builds on the previous
    // step. After the insert the rows are a, b, c, b; removing row 2 then removes the whole "c"
    // group.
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
    // When inactive, the proxy shows source rows one for one even though fields are set, and
    // isGrouped reports false.
    proxy.setActive(false);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("0 1"));
    EXPECT_FALSE(proxy.isGrouped());

    QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    // After the insert the source is b, c, a; removing row 0 leaves c, a. Both changes must come
    // through as one insert and one removal at the same positions, never as a reset.
    source.insertRow(1, {new QStandardItem("c")});
    source.removeRow(0);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("0 1"));
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("c"));
    // Vertical header numbers are 1-based even with no grouping: row 1 shows 2.
    EXPECT_EQ(proxy.headerData(1, Qt::Vertical).toInt(), 2);

    // Turning grouping back on regroups the current rows: "a" (source 1) before "c" (source 0).
    proxy.setActive(true);
    EXPECT_EQ(layoutOf(proxy), QStringLiteral("[0:a:1] 1 [0:c:1] 0"));
}

// ---------------------------------------------------------------------------
// Values

TEST(GridModel, FormatsNumbersInTheLocaleWithExactlyTheDecimalsAsked) {
    // In this locale the group separator is a non-breaking space and the decimal mark is a comma,
    // which is why the expected texts are built from nbsp.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QChar nbsp(0x00a0);
    struct Case {
        QVariant value;
        int decimals;
        QString shown;
    };
    // The cases show the rules: values are rounded to exactly the decimals asked; a value that
    // rounds to zero loses its minus sign; numeric text is parsed with either mark; empty or
    // invalid gives an empty string; and text that is not a number is shown as given.
    const QList<Case> cases = {
        {1234.5, 3, QStringLiteral("1") + nbsp + QStringLiteral("234,500")},
        {-1234567.891, 2,
         QStringLiteral("-1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,89")},
        {12, 0, QStringLiteral("12")},
        {0.0004, 3, QStringLiteral("0,000")},
        {-0.0004, 3, QStringLiteral("0,000")}, // never "-0,000"
        {QStringLiteral("2.5"), 1, QStringLiteral("2,5")},
        {QStringLiteral("2,5"), 2, QStringLiteral("2,50")},
        {QString(), 3, QString()},
        {QVariant(), 3, QString()},
        {QStringLiteral("н/д"), 3, QStringLiteral("н/д")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridModel::formatNumber(c.value, c.decimals, ru), c.shown)
            << c.value.toString().toStdString();
}

// Column 0 has 3 decimals, column 1 has 0, column 2 is a pick list, and column 3 has no decimals
// set, so the previous value decides what a number becomes there.
TEST(GridModel, TypedTextBecomesTheValueItStandsForOrIsRefused) {
    GridModel model;
    model.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    QList<GridColumn> cols(4);
    cols[0].decimals = 3;
    cols[1].decimals = 0;
    cols[2].pickList = QStringList{"I", "II"};
    cols[2].keyList = QStringList{"1", "2"};
    model.setColumns(cols); // 3: text, or numbers where the model holds numbers
    const QVariant fraction(1.5), whole(4), text(QStringLiteral("x"));
    // Each case gives the column, the cell's previous value, the typed text, whether it must be
    // accepted, and the exact value, type included.
    const struct {
        int column;
        QVariant previous;
        const char *typed;
        bool ok;
        QVariant value; // invalid: no value
    } cases[] = {
        {0, fraction, "12,5", true, 12.5},
        {0, fraction, "12.5", true, 12.5},
        {0, fraction, "1 234,5", true, 1234.5},
        {0, fraction, "1\u00a0234,5", true, 1234.5},
        {0, fraction, "", true, QVariant()},
        {0, fraction, "  ", true, QVariant()},
        {0, fraction, "1,2,3", false, QVariant()},
        {0, fraction, "abc", false, QVariant()},
        {0, fraction, "inf", false, QVariant()},
        {0, fraction, "nan", false, QVariant()},
        {0, fraction, "1e999", false, QVariant()},
        {0, whole, "7", true, 7.0}, // the column has decimals: it holds fractions
        {1, whole, "77", true, 77},
        {1, whole, "77,5", true, 77.5},
        {3, whole, "5", true, 5},
        {3, fraction, "5", true, 5.0},
        {3, text, "5,5", true, QStringLiteral("5,5")},
        {3, whole, "inf", false, QVariant()},
        {2, QVariant(), "II", true, QStringLiteral("2")},
        {2, QVariant(), "", true, QVariant()},
        {2, QVariant(), "III", false, QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.column));
        // ok starts as the opposite of the expected answer, so a call that never sets it fails the
        // check.
        bool ok = !c.ok;
        const QVariant value = model.valueFromText(c.column, QString::fromUtf8(c.typed), c.previous, &ok);
        EXPECT_EQ(ok, c.ok);
        // The type is compared separately, so an int where a double is expected fails even if the
        // two values would compare equal.
        EXPECT_EQ(value.metaType(), c.value.metaType());
        EXPECT_EQ(value, c.value);
    }
}

TEST(GridModel, CellsShowFormattedNumbersPickTextsAndAlignment) {
    Rig rig;
    QAbstractItemModel *m = rig.grid.tableView()->model();
    const int right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
    // Row 0's QTY is 1000.5 with 3 decimals. The expected text assumes the grid formats with a
    // comma mark and a non-breaking group space, while EditRole still gives the raw double.
    EXPECT_EQ(rig.at(0, QTY).data().toString(), QStringLiteral("1\u00a0000,500"));
    EXPECT_EQ(rig.at(0, QTY).data(Qt::EditRole).toDouble(), 1000.5);
    EXPECT_EQ(rig.at(0, QTY).data(Qt::TextAlignmentRole).toInt(), right);
    // Row 2 holds the key "3", which the pick list shows as "III". Pick-list and text cells are
    // left-aligned, numbers right-aligned.
    EXPECT_EQ(rig.at(2, CLASS).data().toString(), QStringLiteral("III")); // key "3"
    EXPECT_EQ(rig.at(2, CLASS).data(Qt::TextAlignmentRole).toInt(), left);
    EXPECT_EQ(rig.at(2, NAME).data(Qt::TextAlignmentRole).toInt(), left);
    // A number with no decimals set is shown as the model has it, still right-aligned.
    EXPECT_EQ(rig.at(4, NPP).data().toString(), QStringLiteral("5"));
    EXPECT_EQ(rig.at(4, NPP).data(Qt::TextAlignmentRole).toInt(), right);
    EXPECT_EQ(rig.at(4, NOTE).data().toString(), QString());
    // A button column shows "…" in every row, and a column with no field shows an empty string.
    EXPECT_EQ(rig.at(4, BTN).data().toString(), QStringLiteral("…"));
    // columnIndex finds a column by field regardless of letter case, and gives -1 for an unknown
    // field.
    EXPECT_EQ(rig.grid.columnIndex(QStringLiteral("QTY")), int(QTY));
    EXPECT_EQ(rig.grid.columnIndex(QStringLiteral("nothing")), -1);
    EXPECT_EQ(m->columnCount(), int(ColCount));
}

// ---------------------------------------------------------------------------
// Grid: grouping, current cell, signals

TEST(DataGrid, GroupRowsComeFirstNumbersSkipThemAndTheCurrentCellSurvivesRegrouping) {
    // With 12 rows, KIND is "a" for source rows 0, 3, 6 and 9 and "b" for the other eight, so
    // group "a" comes first and holds four rows.
    Rig rig(12);
    rig.grid.setGroupFields({"KIND"});
    rig.grid.setGroupingActive(true);
    QAbstractItemModel *m = rig.grid.tableView()->model();
    GroupingProxy *p = rig.grid.groupingProxy();
    ASSERT_TRUE(p->isGroupRow(0));
    EXPECT_EQ(m->index(0, NPP).data(Qt::AccessibleTextRole).toString(), QStringLiteral("a"));
    // ID and KIND are hidden, so the group text is put in NPP, the first shown column, while the
    // other columns of the group row stay empty.
    EXPECT_EQ(m->index(0, NPP).data().toString(), QStringLiteral("a")); // the first shown column carries it
    EXPECT_FALSE(m->index(0, NAME).data().isValid());
    QStringList numbers;
    for (int r = 0; r < 6; ++r)
        numbers << m->headerData(r, Qt::Vertical).toString();
    // Group rows get no number. The four "a" rows are numbered 1-4, and proxy row 5 is the "b"
    // group row.
    EXPECT_EQ(numbers, QStringList({"", "1", "2", "3", "4", ""}));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(rig.grid.tableView());
    ASSERT_TRUE(table && table->tableInterface());
    // Screen readers get the group text from any cell of the group row, here QTY.
    EXPECT_EQ(table->tableInterface()->cellAt(0, QTY)->text(QAccessible::Name), QStringLiteral("a"));

    // Wherever the view put the cell when it was shown, the signals start from there.
    rig.grid.setCurrentCell(0, NAME);
    QSignalSpy cells(&rig.grid, &DataGrid::currentCellChanged);
    QSignalSpy entered(&rig.grid, &DataGrid::columnEntered);
    QSignalSpy exited(&rig.grid, &DataGrid::columnExited);
    rig.grid.setCurrentCell(4, QTY);
    rig.grid.setCurrentCell(5, QTY);
    rig.grid.setCurrentCell(5, NAME);
    ASSERT_EQ(cells.count(), 3);
    // currentCellChanged carries (row, column, previous row, previous column) in source rows.
    // columnEntered and columnExited fire only when the column changes, so the move from (4, QTY)
    // to (5, QTY) adds neither.
    EXPECT_EQ(cells[0], QVariantList({4, int(QTY), 0, int(NAME)}));
    EXPECT_EQ(cells[1], QVariantList({5, int(QTY), 4, int(QTY)}));
    EXPECT_EQ(cells[2], QVariantList({5, int(NAME), 5, int(QTY)}));
    ASSERT_EQ(entered.count(), 2);
    EXPECT_EQ(entered[0][0].toInt(), int(QTY));
    EXPECT_EQ(entered[1][0].toInt(), int(NAME));
    ASSERT_EQ(exited.count(), 2);
    EXPECT_EQ(exited[0][0].toInt(), int(NAME));
    EXPECT_EQ(exited[1][0].toInt(), int(QTY));

    // Regrouping because another row changed group, or because this one did, keeps the cell.
    rig.model.setData(rig.model.index(1, KIND), "a");
    rig.model.setData(rig.model.index(5, KIND), "c");
    EXPECT_EQ(rig.grid.currentSourceRow(), 5);
    EXPECT_EQ(rig.grid.currentColumn(), int(NAME));
    EXPECT_EQ(cells.count(), 3);
    const int row = p->rowOfSource(5);
    EXPECT_TRUE(p->isGroupRow(row - 1));
    EXPECT_EQ(p->index(row - 1, 0).data(GroupingProxy::GroupTextRole).toString(), QStringLiteral("c"));
    // Removing rows above moves the current row up with its data.
    rig.model.removeRow(0);
    EXPECT_EQ(rig.grid.currentSourceRow(), 4);
    EXPECT_EQ(rig.at(4, NAME).data().toString(), QStringLiteral("Name 5"));
    EXPECT_EQ(cells.count(), 4);
    EXPECT_EQ(cells.last(), QVariantList({4, int(NAME), 5, int(NAME)}));
}

TEST(DataGrid, GroupRowArrowAndKeysCollapseAndExpand) {
    Rig rig(12);
    rig.grid.setGroupFields({"KIND"});
    QTableView *view = rig.grid.tableView();
    GroupingProxy *p = rig.grid.groupingProxy();
    // Row count with every group open, used to check that closing the "a" group hides rows.
    const int rows = view->model()->rowCount();

    // A click on the text of a group row selects it and leaves it open ...
    QRect r = view->visualRect(view->model()->index(0, NAME));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(p->isExpanded(0));
    EXPECT_EQ(view->currentIndex().row(), 0);
    // ... a click on its arrow closes it.
    const QRect first = view->visualRect(view->model()->index(0, NPP));
    // A click 8 pixels in from the left edge of the first shown cell (NPP) lands on the group
    // row's arrow, which closes the group, unlike the click on its text.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 8, first.center().y()));
    EXPECT_FALSE(p->isExpanded(0));
    EXPECT_LT(view->model()->rowCount(), rows);

    struct Key {
        Qt::Key key;
        bool expandedAfter;
    };
    // Right opens, and a second Right keeps it open; Left closes; Space toggles. The current row
    // stays on the group row throughout.
    for (const Key &k : {Key{Qt::Key_Right, true}, Key{Qt::Key_Right, true}, Key{Qt::Key_Left, false},
                         Key{Qt::Key_Space, true}, Key{Qt::Key_Space, false}}) {
        QTest::keyClick(view, k.key);
        EXPECT_EQ(p->isExpanded(0), k.expandedAfter) << k.key;
        EXPECT_EQ(view->currentIndex().row(), 0) << k.key;
    }
    // Asking for a row inside a closed group opens it.
    ASSERT_FALSE(p->isExpanded(0));
    // Source row 3 is in the closed "a" group. Making it current opens the group so the row can be
    // shown.
    rig.grid.setCurrentCell(3, QTY);
    EXPECT_TRUE(p->isExpanded(0));
    EXPECT_EQ(rig.grid.currentSourceRow(), 3);
    EXPECT_EQ(view->currentIndex().row(), p->rowOfSource(3));
}

TEST(DataGrid, ClicksDoubleClicksAndButtonsReportSourceRows) {
    // With 6 rows, group "a" holds source rows 0 and 3 and group "b" holds 1, 2, 4 and 5.
    Rig rig(6);
    rig.grid.setGroupFields({"KIND"});
    QTableView *view = rig.grid.tableView();
    QSignalSpy buttons(&rig.grid, &DataGrid::buttonClicked);
    QSignalSpy clicks(&rig.grid, &DataGrid::cellClicked);
    QSignalSpy doubles(&rig.grid, &DataGrid::cellDoubleClicked);

    // Source row 4 is the second of group "b", several rows down from its place in the model.
    const QRect button = rig.rectIn(view, 4, BTN);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons[0][0].toInt(), 4);
    // Space on a current button cell clicks it like the mouse does, again reporting the source
    // row.
    rig.grid.setCurrentCell(1, BTN);
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_EQ(buttons.count(), 2);
    EXPECT_EQ(buttons[1][0].toInt(), 1);
    // A press that ends outside the button is no click.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, button.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rig.rectIn(view, 4, QTY).center());
    EXPECT_EQ(buttons.count(), 2);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rig.rectIn(view, 2, QTY).center());
    ASSERT_GE(clicks.count(), 1);
    EXPECT_EQ(clicks.last(), QVariantList({2, int(QTY)}));

    struct Case {
        const char *name;
        QPoint pos;
        int sourceRow;
        int column;
    };
    // The bottom of the last row must leave at least 30 pixels of empty viewport, so the "below
    // the last row" case can double-click on empty space.
    const int lastBottom =
        view->visualRect(view->model()->index(view->model()->rowCount() - 1, QTY)).bottom();
    ASSERT_LT(lastBottom + 30, view->viewport()->height());
    // A double click reports the source row and column; below the rows and on a group row the row
    // is -1 while the column is still given.
    const QList<Case> cases = {
        {"data cell", rig.rectIn(view, 3, QTY).center(), 3, QTY},
        {"below the last row", QPoint(rig.rectIn(view, 3, QTY).center().x(), lastBottom + 20), -1, QTY},
        {"group row", view->visualRect(view->model()->index(0, NAME)).center(), -1, NAME},
    };
    for (const Case &c : cases) {
        doubles.clear();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, c.pos);
        ASSERT_EQ(doubles.count(), 1) << c.name;
        EXPECT_EQ(doubles[0], QVariantList({c.sourceRow, c.column})) << c.name;
        // A double click on a data cell may open an editor. Escape closes it so the next case
        // starts from a closed view.
        if (QWidget *e = openEditor(rig.grid)) QTest::keyClick(e, Qt::Key_Escape);
    }
}

TEST(DataGrid, KeyHandlerSeesKeysFirst) {
    Rig rig(5);
    QList<int> seen;
    // The handler sees each key before the grid does, and returning true consumes the key. Here X
    // (which would open an editor) and Down are consumed, while Up passes on and moves to row 0.
    rig.grid.setKeyHandler([&](QKeyEvent *e) {
        seen << e->key();
        return e->key() == Qt::Key_X || e->key() == Qt::Key_Down;
    });
    rig.grid.setCurrentCell(1, NAME);
    QTest::keyClick(rig.grid.tableView(), Qt::Key_X);
    QTest::keyClick(rig.grid.tableView(), Qt::Key_Down);
    EXPECT_EQ(openEditor(rig.grid), nullptr);
    EXPECT_EQ(rig.grid.currentSourceRow(), 1);
    QTest::keyClick(rig.grid.tableView(), Qt::Key_Up);
    EXPECT_EQ(rig.grid.currentSourceRow(), 0);
    EXPECT_EQ(seen, QList<int>({Qt::Key_X, Qt::Key_Down, Qt::Key_Up}));
}

TEST(DataGrid, ForgetsAModelThatIsDeleted) {
    auto model = std::make_unique<QStandardItemModel>();
    fill(*model, {"k"}, {{"a"}, {"b"}, {"a"}});
    DataGrid grid;
    grid.setModel(model.get());
    QList<GridColumn> cols(1);
    cols[0].field = QStringLiteral("k");
    cols[0].title = QStringLiteral("K|1");
    grid.setColumns(cols);
    grid.setGroupFields({"k"});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(1, 0);
    QSignalSpy cells(&grid, &DataGrid::currentCellChanged);
    // Deleting the model makes the grid drop it: the view goes empty, the current row becomes -1,
    // one currentCellChanged reports (-1, -1) after (1, 0), and painting still works.
    model.reset();
    EXPECT_EQ(grid.model(), nullptr);
    EXPECT_EQ(grid.tableView()->model()->rowCount(), 0);
    EXPECT_EQ(grid.currentSourceRow(), -1);
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells[0], QVariantList({-1, -1, 1, 0}));
    EXPECT_FALSE(grid.grab().isNull());
}

TEST(DataGrid, PaintingHookGetsTheCellStateAndItsColourShows) {
    Rig rig(5);
    QList<std::tuple<int, int, DataGrid::CellState>> calls;
    // The hook gets the source row, the column and the cell state, and returns the colour to
    // paint. An invalid QColor leaves the cell drawn as usual.
    rig.grid.setCellBackground([&](int row, int column, const DataGrid::CellState &s) {
        calls.append({row, column, s});
        return row == 2 && column == QTY ? QColor(Qt::red) : QColor();
    });
    rig.grid.setFocus();
    rig.grid.setCurrentCell(2, V1);
    // Calls made while the current cell was being set are dropped, so only the calls from the
    // painting by grab() below are checked.
    calls.clear();
    const QImage image = rig.grid.grab().toImage();
    int focused = 0;
    for (const auto &[row, column, s] : calls) {
        // currentRow is set for every cell of source row 2, while focusedCell is set only for the
        // cell (2, V1).
        EXPECT_EQ(s.currentRow, row == 2) << row << "," << column;
        EXPECT_EQ(s.focusedCell, row == 2 && column == V1) << row << "," << column;
        focused += s.focusedCell;
    }
    EXPECT_GE(focused, 1);
    // The owner's red shows as given, in the current row too; cells left alone are drawn as
    // usual: the grid's background, tinted in the current row.
    QTableView *view = rig.grid.tableView();
    auto pixel = [&](int row, int column) {
        const QPoint p =
            view->viewport()->mapTo(&rig.grid, rig.rectIn(view, row, column).topLeft() + QPoint(3, 3));
        // The point is scaled by the image's device pixel ratio, so the check also holds on
        // high-density screens.
        return image.pixelColor(p * image.devicePixelRatio());
    };
    EXPECT_EQ(pixel(2, QTY), QColor(Qt::red));
    EXPECT_EQ(pixel(1, QTY), QColor(247, 247, 247));
    const QColor tinted = pixel(2, NAME);
    EXPECT_NE(tinted, QColor(247, 247, 247));
    EXPECT_GT(tinted.blue(), tinted.red()); // a soft blue, not a solid highlight
    EXPECT_GT(tinted.lightness(), 180);
}

// ---------------------------------------------------------------------------
// Grid: frozen columns

TEST(DataGrid, FrozenPartShowsTheLeadingColumnsAndStaysWithTheRows) {
    // 200 rows give enough height for setting a far-down current row to scroll the view.
    Rig rig(200);
    rig.grid.setFrozenColumnCount(5); // ID and KIND are hidden: NPP, NAME, CLASS show
    QTableView *view = rig.grid.tableView(), *frozen = rig.grid.frozenView();
    ASSERT_TRUE(frozen->isVisible());
    QList<int> shown;
    for (int c = 0; c < ColCount; ++c)
        if (!frozen->isColumnHidden(c)) shown << c;
    EXPECT_EQ(shown, QList<int>({NPP, NAME, CLASS}));
    // The frozen part is exactly as wide as its shown columns: 80 + 200 + 80 = 360 pixels as set
    // up by the rig. It sits just right of the row numbers.
    const int width = view->columnWidth(NPP) + view->columnWidth(NAME) + view->columnWidth(CLASS);
    EXPECT_EQ(frozen->width(), width);
    EXPECT_EQ(frozen->x(), view->verticalHeader()->width());
    EXPECT_EQ(frozen->horizontalHeader()->height(), view->horizontalHeader()->height());

    // Rows line up after the current row moves far down, and sideways scrolling leaves the part be.
    rig.grid.setCurrentCell(150, V6);
    QApplication::processEvents();
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    // The frozen part's vertical scroll follows the main view, so row 150 has the same top in
    // both. Sideways scrolling moves only the main view.
    EXPECT_EQ(frozen->verticalScrollBar()->value(), view->verticalScrollBar()->value());
    EXPECT_EQ(rig.rectIn(frozen, 150, NAME).top(), rig.rectIn(view, 150, V6).top());
    EXPECT_GT(view->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->columnViewportPosition(NPP), 0);

    // A column that would be under the frozen part is scrolled out from under it.
    rig.grid.setCurrentCell(150, QTY);
    // QTY is the first main column after the frozen ones; when it becomes current it is scrolled
    // so that it starts at or past the frozen part's right edge.
    EXPECT_GE(view->columnViewportPosition(QTY), width);
    // Going back to a frozen column does not scroll sideways.
    const int h = view->horizontalScrollBar()->value();
    view->horizontalScrollBar()->setValue(h + 40);
    rig.grid.setCurrentCell(150, NAME);
    EXPECT_EQ(view->horizontalScrollBar()->value(), h + 40);

    // Widths set on either part reach the other.
    view->setColumnWidth(NAME, 150);
    EXPECT_EQ(frozen->columnWidth(NAME), 150);
    EXPECT_EQ(frozen->width(), width - 50);
    frozen->setColumnWidth(CLASS, 100);
    EXPECT_EQ(view->columnWidth(CLASS), 100);

    // The band header of the main part does not run bands across the edge.
    auto *header = static_cast<MultiLevelHeader *>(view->horizontalHeader());
    // With 5 frozen columns the edge lies before column 5, so no band may cover both column 4 and
    // column 5.
    for (const MultiLevelHeader::Band &b : header->bands())
        EXPECT_FALSE(b.first < 5 && b.last >= 5);

    // Two frozen columns would be only the hidden ID and KIND, so the frozen part is hidden, as it
    // is with none.
    rig.grid.setFrozenColumnCount(2); // only hidden columns: nothing to show
    EXPECT_FALSE(frozen->isVisible());
    rig.grid.setFrozenColumnCount(0);
    EXPECT_FALSE(frozen->isVisible());
}

// ---------------------------------------------------------------------------
// Grid: editing

TEST(DataGrid, EditingWritesToTheSourceThroughTheRightEditor) {
    Rig rig(8);
    // Four frozen columns are ID, KIND, NPP and NAME, so NAME is edited in the frozen part.
    rig.grid.setFrozenColumnCount(4); // NPP and NAME frozen
    rig.grid.setFocus();
    QTableView *view = rig.grid.tableView();

    // Typing starts the editor with what was typed; Enter writes text as text.
    rig.grid.setCurrentCell(1, NAME);
    // A typed character opens the editor holding that character, so "z" then "ed" gives "zed".
    QTest::keyClick(view, 'z');
    auto *edit = qobject_cast<QLineEdit *>(openEditor(rig.grid));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->parentWidget(), rig.grid.frozenView()->viewport()); // in sight, over the frozen part
    QTest::keyClicks(edit, "ed");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rig.source(1, NAME), QVariant(QStringLiteral("zed")));

    // A number: the editor shows the raw value; either decimal mark is taken.
    rig.grid.setCurrentCell(1, QTY);
    QTest::keyClick(view, Qt::Key_F2);
    edit = qobject_cast<QLineEdit *>(openEditor(rig.grid));
    ASSERT_TRUE(edit);
    // F2 opens the editor on the raw value with a comma mark and no group separator: 1001.5 for
    // source row 1.
    EXPECT_EQ(edit->text(), QStringLiteral("1001,5"));
    EXPECT_EQ(edit->parentWidget(), view->viewport());
    edit->setText(QStringLiteral("2.25"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rig.source(1, QTY).metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(rig.source(1, QTY).toDouble(), 2.25);
    // Letters are refused in a number.
    QTest::keyClick(view, Qt::Key_F2);
    edit = qobject_cast<QLineEdit *>(openEditor(rig.grid));
    ASSERT_TRUE(edit);
    edit->clear();
    // The number editor drops letters as they are typed, so "1x2,5" arrives as "12,5".
    QTest::keyClicks(edit, "1x2,5");
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(rig.source(1, QTY).toDouble(), 12.5);
    // A whole-number field stays whole.
    rig.grid.setCurrentCell(1, V1);
    QTest::keyClick(view, Qt::Key_F2);
    edit = qobject_cast<QLineEdit *>(openEditor(rig.grid));
    ASSERT_TRUE(edit);
    edit->setText(QStringLiteral("77"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rig.source(1, V1), QVariant(77));

    // A pick list shows texts and stores keys.
    rig.grid.setCurrentCell(2, CLASS);
    QTest::keyClick(view, Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(openEditor(rig.grid));
    ASSERT_TRUE(combo);
    // The combo starts on the text for the stored key "3". Choosing index 4 stores key "5", which
    // the cell then shows as "V".
    EXPECT_EQ(combo->currentText(), QStringLiteral("III"));
    combo->setCurrentIndex(4);
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rig.source(2, CLASS), QVariant(QStringLiteral("5")));
    EXPECT_EQ(rig.at(2, CLASS).data().toString(), QStringLiteral("V"));

    // The grid may go away with an editor open, in either part.
    rig.grid.setCurrentCell(3, NAME);
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_TRUE(openEditor(rig.grid));
}

TEST(DataGrid, TabMovesAcrossBothPartsAndOverGroupRows) {
    Rig rig(8);
    // Five frozen columns leave NPP, NAME and CLASS shown in the frozen part.
    rig.grid.setFrozenColumnCount(5);
    rig.grid.setGroupFields({"KIND"}); // a: 0 3 6, b: 1 2 4 5 7
    rig.grid.setFocus();
    QTableView *view = rig.grid.tableView();

    rig.grid.setCurrentCell(3, NAME);
    QTest::keyClick(view, Qt::Key_F2);
    QWidget *e = openEditor(rig.grid);
    ASSERT_TRUE(e);
    // Tab moves to the next shown column and opens its editor there. From CLASS it crosses into
    // the main part at QTY, and Backtab crosses back.
    QTest::keyClick(e, Qt::Key_Tab); // frozen NAME -> frozen CLASS
    EXPECT_EQ(rig.grid.currentColumn(), int(CLASS));
    e = openEditor(rig.grid);
    ASSERT_TRUE(qobject_cast<QComboBox *>(e));
    QTest::keyClick(e, Qt::Key_Tab); // over the edge into the main part
    EXPECT_EQ(rig.grid.currentColumn(), int(QTY));
    e = openEditor(rig.grid);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->parentWidget(), view->viewport());
    QTest::keyClick(e, Qt::Key_Backtab);
    EXPECT_EQ(rig.grid.currentColumn(), int(CLASS));
    ASSERT_TRUE(openEditor(rig.grid));
    QTest::keyClick(openEditor(rig.grid), Qt::Key_Escape);

    // From the last cell of the last "a" row Tab goes past the "b" group row to its first row.
    rig.grid.setCurrentCell(6, V6);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(rig.grid.currentSourceRow(), 1);
    EXPECT_EQ(rig.grid.currentColumn(), int(NPP));
    QTest::keyClick(view, Qt::Key_Backtab);
    EXPECT_EQ(rig.grid.currentSourceRow(), 6);
    EXPECT_EQ(rig.grid.currentColumn(), int(V6));
}

TEST(DataGrid, NoEditingWhereTheGridTheColumnOrTheOwnerSaysNo) {
    struct Case {
        const char *name;
        std::function<void(DataGrid &)> setUp;
        // A row of -1 picks proxy row 0, the first group row, which has no source row.
        int sourceRow; // -1: the first group row
        int column;
        bool editable;
    };
    const QList<Case> cases = {
        {"an ordinary cell", [](DataGrid &) {}, 1, NAME, true},
        {"the grid is read-only", [](DataGrid &g) { g.setReadOnly(true); }, 1, NAME, false},
        {"the column is read-only", [](DataGrid &) {}, 1, NPP, false},
        {"the owner refuses this row",
         [](DataGrid &g) { g.setCanEdit([](int row, int column) { return !(row == 1 && column == NAME); }); },
         1, NAME, false},
        {"the owner allows the next row",
         [](DataGrid &g) { g.setCanEdit([](int row, int column) { return !(row == 1 && column == NAME); }); },
         2, NAME, true},
        {"a button column", [](DataGrid &) {}, 1, BTN, false},
        {"a column with no field", [](DataGrid &) {}, 1, NOTE, false},
        {"a hidden column", [](DataGrid &) {}, 1, KIND, false},
        {"a group row", [](DataGrid &g) { g.setGroupFields({"KIND"}); }, -1, NAME, false},
    };
    for (const Case &c : cases) {
        // A fresh Rig for each case, so no case's setUp carries into the next one.
        Rig rig(5);
        c.setUp(rig.grid);
        QTableView *view = rig.grid.tableView();
        const QModelIndex index =
            c.sourceRow >= 0 ? rig.at(c.sourceRow, c.column) : view->model()->index(0, c.column);
        ASSERT_TRUE(index.isValid()) << c.name;
        view->setCurrentIndex(index);
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsEditable), c.editable) << c.name;
        const QVariant before = index.data(Qt::EditRole);
        QTest::keyClick(view, 'w');
        QWidget *editor = openEditor(rig.grid);
        EXPECT_EQ(editor != nullptr, c.editable) << c.name;
        if (editor) QTest::keyClick(editor, Qt::Key_Escape);
        // Fails only when setData succeeds on a cell meant to be read-only. On editable cells the
        // write may succeed.
        EXPECT_FALSE(view->model()->setData(index, QStringLiteral("w")) && !c.editable) << c.name;
        if (!c.editable) {
            EXPECT_EQ(index.data(Qt::EditRole), before) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Grid: footers

TEST(DataGrid, FooterTextsRowsAndVisibility) {
    Rig rig(3);
    EXPECT_FALSE(rig.grid.footerWidget()->isVisible());
    // A request for 9 rows is clamped to MaxFooterRows. The height check expects one pixel plus
    // six rows of RowHeight.
    rig.grid.setFooterRowCount(9);
    EXPECT_EQ(rig.grid.footerRowCount(), DataGrid::MaxFooterRows);
    EXPECT_TRUE(rig.grid.footerWidget()->isVisible());
    EXPECT_EQ(rig.grid.footerWidget()->sizeHint().height(), 1 + 6 * DataGrid::RowHeight);
    rig.grid.setFooterRowCount(2);
    rig.grid.setFooterText(NAME, 1, QStringLiteral("Итого"));
    rig.grid.setFooterText(QTY, 0, QStringLiteral("1 234,500"));
    // Texts for a row past the count or for a negative column are ignored, and reading an unset
    // cell gives an empty string.
    rig.grid.setFooterText(QTY, 6, QStringLiteral("out of range"));
    rig.grid.setFooterText(-1, 0, QStringLiteral("out of range"));
    rig.grid.setFooterRowBold(1, true);
    EXPECT_EQ(rig.grid.footerText(NAME, 1), QStringLiteral("Итого"));
    EXPECT_EQ(rig.grid.footerText(QTY, 0), QStringLiteral("1 234,500"));
    EXPECT_EQ(rig.grid.footerText(QTY, 6), QString());
    EXPECT_EQ(rig.grid.footerText(V6, 0), QString());
    EXPECT_TRUE(rig.grid.isFooterRowBold(1));
    EXPECT_FALSE(rig.grid.isFooterRowBold(0));
    rig.grid.setFootersVisible(false);
    EXPECT_FALSE(rig.grid.footerWidget()->isVisible());
    rig.grid.setFootersVisible(true);
    EXPECT_TRUE(rig.grid.footerWidget()->isVisible());
    // The footer shows only while it has rows and footers are switched on.
    rig.grid.setFooterRowCount(0);
    EXPECT_FALSE(rig.grid.footerWidget()->isVisible());
}

TEST(DataGrid, FooterCellsStayUnderTheirColumnsThroughResizingAndScrolling) {
    Rig rig(3);
    rig.grid.setFrozenColumnCount(4);
    rig.grid.setFooterRowCount(3);
    QApplication::processEvents();
    QTableView *view = rig.grid.tableView();
    QWidget *footer = rig.grid.footerWidget();
    // Where the column is shown (frozen ones by the frozen part), in grid coordinates, against
    // where its footer cell is.
    auto columnX = [&](int c) {
        // Columns below 4 are frozen, so their position is read from the frozen view. Both
        // positions are mapped into grid coordinates to compare them.
        QTableView *v = c < 4 ? rig.grid.frozenView() : view;
        return v->viewport()->mapTo(&rig.grid, QPoint(v->columnViewportPosition(c), 0)).x();
    };
    auto footerX = [&](int c) {
        return footer->mapTo(&rig.grid, rig.grid.footerCellRect(c, 2).topLeft()).x();
    };
    auto expectAligned = [&](const char *when) {
        for (int c : {NPP, NAME, QTY, V3, V6}) {
            EXPECT_EQ(footerX(c), columnX(c)) << when << " column " << c;
            EXPECT_EQ(rig.grid.footerCellRect(c, 2).width(), view->columnWidth(c)) << when << " column " << c;
        }
    };
    expectAligned("at first");
    // Footer row 2 starts one pixel plus two rows down. A hidden column or a row past the count
    // gets an empty rectangle.
    EXPECT_EQ(rig.grid.footerCellRect(QTY, 2).top(), 1 + 2 * DataGrid::RowHeight);
    EXPECT_TRUE(rig.grid.footerCellRect(ID, 0).isEmpty());
    EXPECT_TRUE(rig.grid.footerCellRect(QTY, 3).isEmpty());

    view->setColumnWidth(QTY, 140);
    view->setColumnWidth(NAME, 120);
    expectAligned("after resizing");
    const int frozenX = footerX(NAME), v3 = footerX(V3);
    // Scrolling the main view by 60 moves only the main columns' footer cells, by exactly 60;
    // frozen cells stay put.
    view->horizontalScrollBar()->setValue(60);
    expectAligned("after scrolling");
    EXPECT_EQ(footerX(NAME), frozenX);
    EXPECT_EQ(footerX(V3), v3 - 60);
}

TEST(DataGrid, FooterTextsReachScreenReadersAndLabelsUseTheRoomBesideThem) {
    Rig rig(3);
    rig.grid.setFooterRowCount(2);
    const QString label = QStringLiteral("Всего по III классу опасности, включая очень длинное пояснение");
    rig.grid.setFooterText(NAME, 0, label);
    rig.grid.setFooterText(QTY, 0, QStringLiteral("12,000"));
    rig.grid.setFooterText(KIND, 0, QStringLiteral("hidden column"));
    rig.grid.setFooterText(V2, 1, QStringLiteral("7"));
    QApplication::processEvents();

    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(rig.grid.footerWidget());
    ASSERT_TRUE(strip);
    // Only cells with text become accessible children, and the hidden KIND column's text is left
    // out. That leaves three children, in row then column order.
    ASSERT_EQ(strip->childCount(), 3);
    QStringList names, descriptions;
    for (int i = 0; i < strip->childCount(); ++i) {
        QAccessibleInterface *cell = strip->child(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->role(), QAccessible::StaticText);
        EXPECT_EQ(strip->indexOfChild(cell), i);
        EXPECT_EQ(cell->parent(), strip);
        names << cell->text(QAccessible::Name);
        descriptions << cell->text(QAccessible::Description);
    }
    EXPECT_EQ(names, QStringList({label, "12,000", "7"}));
    // Each description is the column title's levels joined with " / ": columns 3, 5 and 9 are
    // NAME, QTY and V2.
    EXPECT_EQ(descriptions, QStringList({"Графа / 3", "Графа / 5", "Графа / 9"}));
    // The label runs on over the empty cells to its right, up to the next text.
    const QRect labelRect = strip->child(0)->rect();
    // The long label is wider than its NAME column because it runs over the empty CLASS cell, but
    // it stops at the left edge of the QTY text.
    EXPECT_GT(labelRect.width(), rig.grid.tableView()->columnWidth(NAME));
    const QRect qty = strip->child(1)->rect();
    EXPECT_LE(labelRect.right(), qty.left());
}
