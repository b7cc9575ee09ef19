#pragma once
// What the yearly and the quarterly grid share: a DataGrid over one waste table, its look taken
// from the table's roles (impossible values red, the whole organization light blue, what may be
// typed), footers with the totals by class, groups by object and class, the keys of the commands
// through one event filter, and the commands that work alike on either table (delete, refresh,
// replace a waste), and the spreadsheet work (copy, paste, undo and redo, find). A store the
// table refused is told in the standard box.
#include "BalanceRules.h"
#include "SheetText.h"
#include "WasteTable.h"
#include "common/Env.h"
#include "settings/SettingsTarget.h"

#include <QColor>
#include <QObject>

#include <vector>

class DataGrid;
class FindLine;
class TableHistory;
class Databases;
class Selection;
class QKeyEvent;
struct GridColumn;

class WasteGrid : public QObject, public SettingsTarget {
    Q_OBJECT
public:
    ~WasteGrid() override { m_table.setEditedRow({}); }
    DataGrid *grid() const { return m_grid; }

    // Commands
    virtual void addWaste() = 0;
    void deleteWaste();
    virtual void clearTable() = 0;
    // Reads the table again (F5), back on the row that was current.
    void refresh();
    // The catalogue to replace the waste of `sourceRow`, from the name or the code column.
    void replaceWasteAt(int sourceRow, int column);
    // The keys of the commands: F5, Insert, Ctrl+Delete, Enter on the name or the code, and
    // Ctrl+C, Ctrl+V, Ctrl+Z, Ctrl+Y, Ctrl+F, F3.
    virtual bool handleKey(QKeyEvent *event);

    // Spreadsheet work (GridClipboard.cpp)
    // The selected cells (the current one when none) as text and an HTML table on the clipboard.
    void copySelection();
    // The selected cells as copySelection gives them; whole rows come with the columns' titles
    // (`titleRows` says how many lines of titles lead).
    sheet::Block selectedBlock(int *titleRows = nullptr) const;
    // Tab-separated text into the table from the current cell on (rows past the last one are
    // added); the clipboard's text by default. As new rows (Ctrl+Shift+V), or with no row current,
    // every line adds a row.
    void paste(bool asNewRows = false);
    void pasteText(const QString &text, bool asNewRows = false);
    void undo();
    void redo();
    TableHistory &history() const { return *m_history; }
    void showFind();
    // Goes to the next row the find line's text matches, after the current one, wrapping.
    void findNext();
    FindLine *findLine() const { return m_find; }

    // The background a cell is painted with; invalid = as usual. Red marks impossible values.
    QColor cellBackground(int sourceRow, int column, bool lighter) const;
    // The totals of the rows the table holds, as stored.
    void updateFooters();

protected:
    // Where the grid has its catalogue, class and first quantity columns.
    struct Columns {
        int name, code, dangerClass, firstGraph;
    };
    WasteGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid, QWidget *dialogParent,
              WasteTable &table, Columns columns);
    // Lays the columns over the table; `withoutObject` is the group text of rows without an object.
    void setUp(const QList<GridColumn> &columns, int frozenColumns, const QString &withoutObject);
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool requireYear();
    // False (after saying why) when nothing may be changed in the table shown.
    virtual bool mayChange() { return true; }
    // Opens the catalogue picker: a new row next to `sourceRow`, or its waste replaced.
    virtual void showPicker(bool replace, int sourceRow) = 0;
    // Reads the table (and what it shows with it) again.
    virtual void reopen() = 0;
    virtual QString totalText(double value) const = 0;
    // The footers of a table that shows nothing.
    virtual void resetFooters();
    void showTotals(const balance::ClassTotals &totals);
    // Footers, groups and frozen columns of one half of the settings.
    void applyLook(bool showSum, bool showGroup, bool lockColumn, int frozenColumns);
    int currentRow() const;

    Env &m_env;
    Databases &m_databases;
    DataGrid *m_grid;
    Selection &m_sel;
    QWidget *m_dialogParent;
    WasteTable &m_table;
    const Columns m_columns;

private:
    void followTable();
    void showContextMenu(const QPoint &at);
    // The table's rows in the order the grid shows them (groups collapsed hide theirs).
    std::vector<int> shownRows() const;
    void tellHistoryRefusal(const StoreResult &result);
    void explainRefusal(int sourceRow, int column);
    std::vector<int> m_modelColumn; // the table's column of each grid column, -1 for none
    bool m_groupsOn = true;
    TableHistory *m_history = nullptr;
    FindLine *m_find = nullptr;
};
