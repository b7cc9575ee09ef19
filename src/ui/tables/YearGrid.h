#pragma once
// The yearly table on screen: the grid's columns, colours, footers and groups, and the commands
// that work on the table (add, delete, clear, replace a kind, move a row to another object).
#include "YearTable.h"
#include "common/Env.h"
#include "settings/SettingsTarget.h"

#include <QObject>
#include <functional>

class DataGrid;
class Databases;
class Selection;
class QKeyEvent;

class YearGrid : public QObject, public SettingsTarget {
    Q_OBJECT
public:
    // Opens the table whenever the selection shows another object (or the same one again).
    YearGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid, QWidget *dialogParent);

    YearTable &table() { return m_table; }
    DataGrid *grid() const { return m_grid; }

    // Opens the year's rows in the whole-organization view (objectId 0) or one object's view.
    void open(int yearId, int objectId);
    bool wholeOrganization() const;
    void updateFooters();
    void updateClassEditing();
    // Footers, groups and frozen columns from the settings' yearly half.
    void applySettings(const UserSettings &settings) override;

    // Commands
    void addWaste();
    void deleteWaste();
    void clearTable();
    // Reads the table and the year's objects again (F5).
    void refresh();
    void transferWaste(int sourceRow);
    void replaceWasteAt(int sourceRow, int column);
    bool handleKey(QKeyEvent *event);

    // The background a cell is painted with; invalid = as usual. Red marks impossible values.
    QColor cellBackground(int row, int column, bool lighter) const;

    static const QString kViewOnly;
    static const QString kNoObjects;

private:
    void configure();
    bool requireYear();
    bool requireObjects();
    void runPicker(bool replace);
    QString selectedField() const;
    void showTotals(const YearTable::Totals &totals);

    Env &m_env;
    Databases &m_databases;
    DataGrid *m_grid;
    Selection &m_sel;
    QWidget *m_dialogParent;
    YearTable m_table;
    bool m_groupsOn = true;
};
