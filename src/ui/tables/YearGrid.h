#pragma once
// The yearly table on screen: the grid's columns, colours, footers and groups, and the commands
// that work on the table (add, delete, clear, replace a kind, move a row to another object).
#include "YearTable.h"
#include "common/Env.h"

#include <QObject>
#include <functional>

class DataGrid;
class TDM;
class QKeyEvent;

class YearGrid : public QObject {
    Q_OBJECT
public:
    struct Context {
        std::function<int()> orgId, yearId, objectId;
        std::function<QString()> orgName;
        // Reopens the table in the current view (after a row moved to another object).
        std::function<void()> reopen;
    };

    YearGrid(Env &env, TDM &dm, DataGrid *grid, Context context, QWidget *dialogParent);

    YearTable &table() { return m_table; }
    DataGrid *grid() const { return m_grid; }

    // Opens the year's rows in the whole-organization view (objectId 0) or one object's view.
    void open(int yearId, int objectId);
    bool wholeOrganization() const { return m_ctx.objectId() == 0; }
    void updateFooters();
    void UpdateClassEditing();

    // Commands
    void b_addGarbageClick();
    void b_delGarbageClick();
    void sSB_clearTableClick();
    void transferClick(int sourceRow);
    void DBGridEh2TPDblClick(int sourceRow, int column);
    bool DBGridEh2TPKeyPress(QKeyEvent *event);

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

    Env &m_env;
    TDM &m_dm;
    DataGrid *m_grid;
    Context m_ctx;
    QWidget *m_dialogParent;
    YearTable m_table;
};
