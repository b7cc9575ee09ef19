#pragma once
// The yearly table on screen: the grid's columns and its footers' format, and the commands of
// the yearly table (add, clear, move a row to another object) besides those every waste grid has.
#include "YearTable.h"
#include "tables/WasteGrid.h"

class YearGrid : public WasteGrid {
    Q_OBJECT
public:
    // Shows the selection's yearly table, which the selection opens for every object shown.
    YearGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid, QWidget *dialogParent);

    YearTable &table() const;
    bool wholeOrganization() const;
    // Footers, groups and frozen columns from the settings' yearly half.
    void applySettings(const UserSettings &settings) override;

    // Commands
    void addWaste() override;
    void clearTable() override;
    void transferWaste(int sourceRow);
    bool handleKey(QKeyEvent *event) override;

    static const QString kViewOnly;
    static const QString kNoObjects;

protected:
    bool mayChange() override;
    void showPicker(bool replace, int sourceRow) override;
    void reopen() override;
    QString totalText(double value) const override;

private:
    bool requireObjects();
};
