#pragma once
// "Выбор ОКОГУ": picks a position of the OKOGU classifier, narrowed by section and by the
// beginning of its code, and writes its code into the field that asked for it.
#include "PickerDialog.h"
#include "common/Env.h"

class TDM;
class FieldColumns;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

class TFormOKOGU : public PickerDialog {
    Q_OBJECT
public:
    TFormOKOGU(Env &env, TDM &dm, QLineEdit *target, QWidget *parent = nullptr);

    QListWidget *StringGrid = nullptr; // 0 all sections, 1 and 2 the sections themselves
    QLineEdit *EditCode = nullptr;
    QTableView *DBGridEh1 = nullptr;
    QPushButton *sb_apply = nullptr, *sb_cancel = nullptr;

public slots:
    void StringGridSelectCell(int row);
    void EditCodeChange();
    void sb_applyClick();
    void sb_cancelClick();

private:
    void applyFilter();

    Env &m_env;
    TDM &m_dm;
    QLineEdit *m_target;
    FieldColumns *m_columns = nullptr;
};
