#pragma once
// The quarterly table on screen: the grid's columns, grouped by object of negative impact and
// class, its footers' format, and the commands on the current quarter (add, clear) besides those
// every waste grid has.
#include "QuarterTable.h"
#include "tables/WasteGrid.h"

#include <functional>

class QuarterGrid : public WasteGrid {
    Q_OBJECT
public:
    // Shows the selection's quarterly table, which the selection opens for every quarter shown.
    QuarterGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid, QWidget *dialogParent);

    QuarterTable &table() const;
    // Footers, groups and frozen columns from the quarterly half of the user settings.
    void applySettings(const UserSettings &settings) override;

    // Commands
    void addWaste() override;
    void clearTable() override;
    void editClickedCell(int sourceRow, int column);

    // Shows the catalogue picker; replaceable so tests can choose without a window loop.
    std::function<void(class QuarterCatalogueDialog &)> runPicker;

protected:
    void showPicker(bool replace, int sourceRow) override;
    void reopen() override;
    QString totalText(double value) const override;
    void resetFooters() override;
};
