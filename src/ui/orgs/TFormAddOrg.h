/*
 * Declares the dialog that adds an organization; it needs the data module for the store and the
 * table, the selection for the notice, and the manager to highlight the new entry.
 */
#pragma once
#include "common/Env.h"

#include <QDialog>

class TDM;
class Selection;
class TFormChooseOrg;
class QLineEdit;
class QPushButton;

// "Добавление новой организации": a name is all a new organization needs.
class TFormAddOrg : public QDialog {
    Q_OBJECT
public:
    TFormAddOrg(Env &env, TDM &dm, Selection &selection, TFormChooseOrg &manager, QWidget *parent = nullptr);

    QLineEdit *EditNameNewOrg = nullptr;
    QPushButton *b_applyAddOrg = nullptr, *b_cancelAddOrg = nullptr;

public slots:
    void b_applyAddOrgClick();
    void b_cancelAddOrgClick();

protected:
    void reject() override;

private:
    Env &m_env;
    TDM &m_dm;
    Selection &m_sel;
    TFormChooseOrg &m_manager;
};
