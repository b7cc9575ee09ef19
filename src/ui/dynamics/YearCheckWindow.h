#pragma once
// "Проверить по прошлому году": the current year's findings against the year before (see
// rules/YearCheck) in a list; a double click shows the object and its row in the yearly grid.
#include "YearCheckStore.h"
#include "common/Env.h"

#include <QDialog>
#include <functional>

class Databases;
class QLabel;
class QTableWidget;
class Selection;

class YearCheckWindow : public QDialog {
    Q_OBJECT
public:
    // `goToRow` makes the yearly grid's row with this key current.
    YearCheckWindow(Env &env, Databases &databases, Selection &selection, std::function<void(int)> goToRow,
                    QWidget *parent);

    // Checks the current year again.
    void check();
    const yearcheck::Comparison &comparison() const { return m_comparison; }
    // Shows the finding at this position of the list in the yearly grid.
    void goTo(int position);

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    std::function<void(int)> m_goToRow;
    QLabel *m_summary;
    QTableWidget *m_list;
    yearcheck::Comparison m_comparison;
};
