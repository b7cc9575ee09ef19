#pragma once
#include <QDialog>

class TDM;
class TMF;
class TFormChooseOrg;
class QLineEdit;
class QPushButton;

// "Добавление новой организации": a name is all a new organization needs.
class TFormAddOrg : public QDialog {
    Q_OBJECT
public:
    TFormAddOrg(TDM &dm, TMF &mf, TFormChooseOrg &manager, QWidget *parent = nullptr);

    QLineEdit *EditNameNewOrg = nullptr;
    QPushButton *b_applyAddOrg = nullptr, *b_cancelAddOrg = nullptr;

public slots:
    void b_applyAddOrgClick();
    void b_cancelAddOrgClick();

protected:
    void reject() override;

private:
    TDM &m_dm;
    TMF &m_mf;
    TFormChooseOrg &m_manager;
};
