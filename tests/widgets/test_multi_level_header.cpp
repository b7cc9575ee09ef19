// The multi-level header: how titles share their levels, and the grid's header as it is shown.
#include "GridRig.h"
#include "MultiLevelHeader.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTextLayout>

#include <cmath>

using namespace gridrig;

namespace {

// Lays the text out as the header does (wrapping at words, inside a word only when it must).
int wrappedHeight(const QFont &font, const QString &text, int width) {
    // Each line is given the full width and its height is added. The sum is rounded up, giving the
    // least whole-pixel height that shows every line.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal h = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        h += line.height();
    }
    layout.endLayout();
    return int(std::ceil(h));
}

// Formats a band as "first-last/top-bottom:text": the model columns it spans and the header levels
// it covers. So "0-1/0-0:A" is "A" over columns 0 and 1 on the top level.
QString bandText(const MultiLevelHeader::Band &b) {
    return QStringLiteral("%1-%2/%3-%4:%5").arg(b.first).arg(b.last).arg(b.top).arg(b.bottom).arg(b.text);
}

QStringList bandTexts(const QList<MultiLevelHeader::Band> &bands) {
    QStringList out;
    for (const auto &b : bands)
        out << bandText(b);
    return out;
}

} // namespace

TEST(MultiLevelHeader, AdjacentTitlesShareTheirLeadingLevels) {
    struct Case {
        const char *name;
        QStringList titles;
        int breakBefore;
        QStringList bands; // first-last/top-bottom:text
    };
    const QString transfer = QStringLiteral("Передача отходов другим организациям");
    // Worked case one: both titles start with "A", so "A" spans columns 0-1 on level 0, while "x"
    // and "y" differ and stand alone on level 1. A title with fewer levels than the depth
    // stretches its next-to-last level down: at depth 4, "Наименование|3" covers levels 0-2 and
    // leaves "3" on level 3. A breakBefore of 2 splits the shared "A" at column 2; -1 sets no such
    // edge.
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
    for (const Case &c : cases) {
        QList<MultiLevelHeader::Column> columns;
        int depth = 1;
        // The depth is the most levels any title has, never below 1, and every column is laid out
        // against it.
        for (int i = 0; i < c.titles.size(); ++i) {
            columns.append({i, MultiLevelHeader::splitTitle(c.titles[i])});
            depth = std::max<int>(depth, int(columns.last().levels.size()));
        }
        EXPECT_EQ(bandTexts(MultiLevelHeader::layoutBands(columns, depth, c.breakBefore)), c.bands) << c.name;
    }
}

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
    // Bands are numbered by model column. The transfer band spans 0-2 across the hidden column 1,
    // and "Примечание" fills all four levels because the deepest title has four.
    const QStringList bands = bandTexts(header->bands());
    EXPECT_TRUE(bands.contains(QStringLiteral("0-2/0-0:Передача отходов другим организациям")))
        << bands.join(", ").toStdString();
    EXPECT_TRUE(bands.contains(QStringLiteral("3-3/0-3:Примечание"))) << bands.join(", ").toStdString();

    // Screen readers get the levels on one line.
    QAbstractItemModel *m = grid.tableView()->model();
    // AccessibleTextRole gives all the levels on one line, joined by " / ".
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Передача отходов другим организациям / из них: / для использования / 8"));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid.tableView());
    ASSERT_TRUE(table && table->tableInterface());
    // The hidden column is none of the table's: the third model column is its second.
    EXPECT_EQ(table->tableInterface()->columnCount(), 3);
    EXPECT_EQ(table->tableInterface()->columnDescription(1), m->headerData(2, Qt::Horizontal).toString());

    // Narrow columns wrap their titles onto more lines: the header grows, nothing is cut.
    const int before = header->height();
    grid.tableView()->setColumnWidth(0, 40);
    grid.tableView()->setColumnWidth(2, 45);
    QApplication::processEvents();
    EXPECT_GT(header->height(), before);
    for (const MultiLevelHeader::Band &b : header->bands()) {
        const QRect r = header->bandRect(b);
        // Each band's text, laid out at the band's width less 4 pixels in the font titleFont picks
        // for that width, must fit within the band's height.
        EXPECT_LE(wrappedHeight(MultiLevelHeader::titleFont(header->font(), b.text, r.width() - 4), b.text,
                                r.width() - 4),
                  r.height())
            << bandText(b).toStdString();
    }
    // Clicking a title sorts nothing and changes nothing.
    const QVariant value = m->index(0, 0).data();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      header->bandRect(header->bands().first()).center());
    EXPECT_EQ(m->index(0, 0).data(), value);
    EXPECT_FALSE(header->isSortIndicatorShown());
}

namespace {
// Columns titled as given; setTitles() resets the model, as reading a table's rows again does.
class TitledModel : public QAbstractTableModel {
public:
    QStringList titles;
    // A reset is sent even when the new list equals the old one, which the first check of the
    // reset test relies on.
    void setTitles(const QStringList &t) {
        beginResetModel();
        titles = t;
        endResetModel();
    }
    // Three rows with empty data; only the titles matter.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    int columnCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(titles.size());
    }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // QStringList::value gives an empty string for a section past the end.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return titles.value(section);
        return {};
    }
};
} // namespace

// A reset that keeps the titles keeps the layout (the views are not laid out again for nothing);
// one that changes them shows the new titles.
TEST(MultiLevelHeader, ResetLaysOutAgainOnlyWhenTitlesChange) {
    TitledModel model;
    model.titles = {QStringLiteral("A|x"), QStringLiteral("A|y")};
    QTableView view;
    // A MultiLevelHeader takes the place of the view's horizontal header; its bands come from the
    // model's titles once setModel runs.
    auto *header = new MultiLevelHeader(&view);
    view.setHorizontalHeader(header);
    view.setModel(&model);
    ASSERT_EQ(bandTexts(header->bands()), (QStringList{"0-1/0-0:A", "0-0/1-1:x", "1-1/1-1:y"}));

    // Counts the header's layoutChanged signals from here on.
    QSignalSpy relaid(header, &MultiLevelHeader::layoutChanged);
    // After a reset with equal titles there is no layoutChanged and the bands stay the same.
    model.setTitles(model.titles);
    EXPECT_EQ(relaid.count(), 0);
    EXPECT_EQ(bandTexts(header->bands()), (QStringList{"0-1/0-0:A", "0-0/1-1:x", "1-1/1-1:y"}));

    // With new titles, "B" and "C" no longer share a level, and the one-level "C" stretches over
    // both levels.
    model.setTitles({QStringLiteral("B|x"), QStringLiteral("C")});
    EXPECT_GE(relaid.count(), 1);
    EXPECT_EQ(bandTexts(header->bands()), (QStringList{"0-0/0-0:B", "0-0/1-1:x", "1-1/0-1:C"}));
}
