#pragma once
// "Динамика": the current organization's reporting years side by side, the whole organization or
// the objects of one name. A chart of the chosen graph (a bar per year, stacked by hazard class)
// and its table beneath; a click on a year's bar, or a double click on its line, opens that year.
// The window follows the selection: another organization is shown when one is chosen.
#include "YearDynamics.h"
#include "common/Env.h"

#include <QDialog>

class Databases;
class QChart;
class QChartView;
class QComboBox;
class QListWidget;
class QTableWidget;
class Selection;

class DynamicsWindow : public QDialog {
    Q_OBJECT
public:
    DynamicsWindow(Env &env, Databases &databases, Selection &selection, QWidget *parent);

    // Reads the years again (the organization, the objects' names and the sums).
    void reload();
    // What is shown: the years read, the chart on screen and the graph (an index of the form).
    const dynamics::Years &years() const { return m_years; }
    QChart *chart() const;
    int graph() const;
    // Chooses the object's name to show; empty for the whole organization.
    void showObject(const QString &name);
    // Chooses the graph by its index in the form.
    void showGraph(int graph);
    // Makes the year at this position of the chart current.
    void openYear(int position);
    // Asks for a file and saves the chart there.
    void saveChart();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readYears();
    void draw();
    QString subject() const;

    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    QComboBox *m_object;
    QListWidget *m_graphs;
    QChartView *m_view;
    QTableWidget *m_table;
    QList<int> m_graphIndexes;
    dynamics::Years m_years;
    bool m_filling = false;
};
