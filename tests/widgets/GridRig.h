#pragma once
// The grid tests' source tables and the grid they are shown in.
#include "DataGrid.h"
#include "GridModel.h"
#include "support/QtWarnings.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

namespace gridrig {

using Rows = QList<QVariantList>;

inline void fill(QStandardItemModel &m, const QStringList &headers, const Rows &rows) {
    m.clear();
    m.setColumnCount(int(headers.size()));
    m.setRowCount(int(rows.size()));
    m.setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            m.setData(m.index(r, c), rows[r][c]);
}

// Columns of the test grid, by index.
enum Col { ID, KIND, NPP, NAME, CLASS, QTY, NOTE, BTN, V1, V2, V3, V4, V5, V6, ColCount };

// A shown grid over a source table of `rows` rows: two hidden key columns, a read-only number,
// a name, a pick list, numbers, a column with no field, a button column and more numbers.
struct Rig {
    FailOnQtWarnings noWarnings;
    QStandardItemModel model;
    DataGrid grid;
    std::unique_ptr<QAbstractItemModelTester> tester;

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
        tester = std::make_unique<QAbstractItemModelTester>(
            grid.tableView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        grid.resize(800, 420);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    static QList<GridColumn> columns() {
        QList<GridColumn> cols(ColCount);
        const char *fields[ColCount] = {"id", "kind", "npp", "name", "class", "qty", "",
                                        "",   "v1",   "v2",  "v3",   "v4",    "v5",  "v6"};
        for (int c = 0; c < ColCount; ++c) {
            cols[c].field = QString::fromLatin1(fields[c]);
            cols[c].title = QStringLiteral("Графа|%1").arg(c);
            cols[c].width = 80;
        }
        cols[ID].visible = cols[KIND].visible = false;
        cols[NPP].readOnly = true;
        cols[NAME].width = 200;
        cols[CLASS].pickList = QStringList{"I", "II", "III", "IV", "V"};
        cols[CLASS].keyList = QStringList{"1", "2", "3", "4", "5"};
        cols[QTY].decimals = 3;
        cols[BTN].buttonColumn = true;
        cols[BTN].width = 30;
        for (int c = V1; c <= V6; ++c)
            cols[c].decimals = 0;
        return cols;
    }

    QModelIndex at(int sourceRow, int column) { return grid.viewIndex(sourceRow, column); }
    QRect rectIn(QTableView *v, int sourceRow, int column) { return v->visualRect(at(sourceRow, column)); }
    // The source model has no columns for NOTE and BTN.
    QVariant source(int row, int column) {
        return model.index(row, column <= QTY ? column : column - 2).data(Qt::EditRole);
    }
};

} // namespace gridrig
