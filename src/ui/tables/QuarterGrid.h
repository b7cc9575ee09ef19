#pragma once
// The quarterly table on screen: the grid's columns, colours, footers and groups by object of
// negative impact and class, and the commands on the current quarter (add, delete, clear,
// replace a kind).
#include "QuarterTable.h"
#include "common/Env.h"
#include "settings/SettingsTarget.h"

#include <QObject>

class DataGrid;
class Databases;
class Selection;
class QKeyEvent;

class QuarterGrid : public QObject, public SettingsTarget {
    Q_OBJECT
public:
    // Follows the selection: opens the quarter's view whenever the quarter or the year changes.
    QuarterGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid, QWidget *dialogParent);

    QuarterTable &table() { return m_table; }
    DataGrid *grid() const { return m_grid; }

    // justOpened: the table was just read, so its rows are what the totals statement would add up.
    void updateFootersQuarters(bool justOpened = false);
    // Footers, groups and frozen columns from the quarterly half of the user settings.
    void applySettings(const UserSettings &settings) override;

    // Commands
    void addWaste();
    void deleteWaste();
    void clearTable();
    // Reads the quarter's table and objects again (F5).
    void refresh();
    void editClickedCell(int sourceRow, int column);
    void replaceWasteAt(int sourceRow, int column);
    bool handleKey(QKeyEvent *event);

    // The background a cell is painted with; invalid = as usual. Red marks impossible values.
    QColor cellBackground(int row, int column, bool lighter) const;

    // Shows the catalogue picker; replaceable so tests can choose without a window loop.
    std::function<void(class QuarterCatalogueDialog &)> runPicker;

private:
    void configure();
    void opened();
    void resetFooters();
    bool requireYear();
    void showPicker(bool replace);

    Env &m_env;
    Databases &m_databases;
    DataGrid *m_grid;
    Selection &m_sel;
    QWidget *m_dialogParent;
    QuarterTable m_table;
    bool m_groupsOn = true;
};
