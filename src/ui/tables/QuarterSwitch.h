#pragma once
// The ribbon panel "Квартал": four buttons that make a quarter current.
#include "common/Env.h"

#include <QGroupBox>

class Selection;
class QButtonGroup;

class QuarterSwitch : public QGroupBox {
    Q_OBJECT
public:
    QuarterSwitch(Env &env, Selection &selection, QWidget *parent = nullptr);

public slots:
    void showQuarter(int quarter);

private:
    Env &m_env;
    Selection &m_sel;
    QButtonGroup *m_buttons = nullptr;
};
