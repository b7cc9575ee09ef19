#pragma once
// Chooses the current reporting year. Created once at start-up and shown again.
#include "common/Env.h"
#include "orgs/YearList.h"

#include <QDialog>

class Databases;
class Selection;
class QPushButton;

class ChooseYearDialog : public QDialog {
    Q_OBJECT
public:
    ChooseYearDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);
    YearList yearList;
    QPushButton *chooseButton, *cancelButton;
    void prepare();
public slots:
    void chooseYear();
    void cancelChoice();

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
};
