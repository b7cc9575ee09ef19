#pragma once
// Deletes a reporting year of the current organization. Created once at start-up and shown again.
#include "common/Env.h"
#include "orgs/YearList.h"

#include <QDialog>

class Databases;
class Selection;
class QPushButton;

class DeleteYearDialog : public QDialog {
    Q_OBJECT
public:
    DeleteYearDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);
    YearList yearList;
    QPushButton *deleteButton, *cancelButton;
    // Highlights the current year and sets "Удалить" for it.
    void prepare();
    void updateDeleteButton();
public slots:
    void deleteYear();

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
};
