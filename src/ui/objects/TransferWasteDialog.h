#pragma once
// "Перенос вещества": moves a row of the yearly table to another object of the year.
#include "common/Env.h"
#include "objects/ObjectTree.h"

#include <QDialog>

#include <functional>

class Databases;
class QPushButton;
class YearTable;

class TransferWasteDialog : public QDialog {
    Q_OBJECT
public:
    // Moves row `row` of `table`.
    TransferWasteDialog(Env &env, Databases &databases, YearTable &table, int row, const QString &orgName,
                        int orgId, int yearId, QWidget *parent = nullptr);
    QTreeWidget *objectTree;
    QPushButton *acceptButton, *cancelButton;
    // Called after the row was moved, to reload the yearly table.
    std::function<void()> reloadTable = [] {};
public slots:
    void acceptChoice();

private:
    Env &m_env;
    YearTable &m_table;
    int m_row;
};
