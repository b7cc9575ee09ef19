#pragma once
// "Данные организации": the current organization's requisites, checked and stored.
#include "GuardedUpdate.h"
#include "common/Env.h"

#include <QDialog>
#include <QHash>

class TDM;
class Selection;
class DateField;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
struct OrgRequisites;

class TFormOrg : public QDialog {
    Q_OBJECT
public:
    TFormOrg(Env &env, TDM &dm, Selection &selection, QWidget *parent = nullptr);

    OrgRequisites requisites() const;

    QLineEdit *OrgNameEdit, *OrgSNameEdit, *OrgInnEdit, *OrgKppEdit, *OrgIndexEdit, *OrgAdrEdit,
        *OrgStreetEdit, *OrgTelEdit, *OrgDirEdit;
    QComboBox *OrgSizeEdit;
    DateField *sRegDate;
    QCheckBox *sCBIndivid, *sCBSepDiv;
    QLineEdit *EditOKPO, *EditOKVED, *EditOKATO, *EditOKTMO, *EditOKONH, *EditOKOGU, *EditOKFS, *EditOKOPF;
    QPushButton *sb_apply, *sb_cancel;

public slots:
    void sb_applyClick();
    void EditOKATOButtonClick();
    void EditOKOGUButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The fields the problem list can name, by column.
    QHash<QString, QWidget *> problemFields() const;
    void load();
    Env &m_env;
    TDM &m_dm;
    Selection &m_sel;
    RowEdit m_row; // the organization as read when the dialog opened
};
