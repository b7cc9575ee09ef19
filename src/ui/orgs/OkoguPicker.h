#pragma once
// "Выбор ОКОГУ": picks a position of the OKOGU classifier, narrowed by section and by the
// beginning of its code, and writes its code into the field that asked for it.
#include "PickerDialog.h"
#include "common/Env.h"

class Databases;
class FieldColumns;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

class OkoguPicker : public PickerDialog {
    Q_OBJECT
public:
    OkoguPicker(Env &env, Databases &databases, QLineEdit *target, QWidget *parent = nullptr);

    QListWidget *sectionList = nullptr; // 0 all sections, 1 and 2 the sections themselves
    QLineEdit *codeFilter = nullptr;
    QTableView *okoguGrid = nullptr;
    QPushButton *acceptButton = nullptr, *cancelButton = nullptr;

public slots:
    void showSection(int row);
    void filterByCode();
    void acceptChoice();
    void cancelChoice();

private:
    void applyFilter();

    Env &m_env;
    Databases &m_databases;
    QLineEdit *m_target;
    FieldColumns *m_columns = nullptr;
};
