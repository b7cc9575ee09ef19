#pragma once
// "Выбор объекта": what the yearly table shows, one object or the whole organization.
#include "common/Env.h"
#include "objects/ObjectTree.h"

#include <QDialog>

class TDM;
class QPushButton;

class TFormPickObject : public QDialog {
    Q_OBJECT
public:
    // currentObjectId 0: the whole-organization view is the current one.
    TFormPickObject(TDM &dm, const QString &orgName, int yearId, int currentObjectId,
                    QWidget *parent = nullptr);
    QTreeWidget *sTree;
    QPushButton *b_apply, *b_cancel;
    // The choice: kind 0 (the whole organization, key = the year) or 5 (an object and its key).
    ItemData result;
public slots:
    void b_applyClick();
};

// "Перенос вещества": moves the current row of the yearly table to another object of the year.
class TFormTransferGarbage : public QDialog {
    Q_OBJECT
public:
    TFormTransferGarbage(Env &env, TDM &dm, const QString &orgName, int orgId, int yearId,
                         QWidget *parent = nullptr);
    QTreeWidget *sTree;
    QPushButton *b_apply, *b_cancel;
    // Called after the row was moved, to reload the yearly table.
    std::function<void()> reloadTable = [] {};
public slots:
    void b_applyClick();

private:
    Env &m_env;
    TDM &m_dm;
};
