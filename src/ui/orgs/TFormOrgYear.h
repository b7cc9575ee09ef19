#pragma once
// "Данные организации за отчетный период": the current year's requisites, the official who
// fills in the form, and the authority the report goes to.
#include "GuardedUpdate.h"
#include "common/Env.h"

#include <QDialog>
#include <QHash>

class TDM;
class Selection;
class RpnTable;
class DateField;
class QLineEdit;
class QPushButton;
struct YearRequisites;

class TFormOrgYear : public QDialog {
    Q_OBJECT
public:
    TFormOrgYear(Env &env, TDM &dm, Selection &selection, const RpnTable &authorities,
                 QWidget *parent = nullptr);

    YearRequisites requisites() const;

    QLineEdit *OrgYearNameEdit, *OrgYearSNameEdit, *OrgYearInnEdit, *OrgYearKppEdit, *OrgYearIndexEdit,
        *OrgYearAdrEdit, *OrgYearStreetEdit, *OrgYearTelEdit, *OrgYearDirEdit, *OrgYearDocIdEdit,
        *OrgYearRpnEdit;
    QLineEdit *EditYearOKPO, *EditYearOKVED, *EditYearOKATO, *EditYearOKTMO, *EditYearOKONH, *EditYearOKOGU,
        *EditYearOKFS, *EditYearOKOPF;
    QLineEdit *EditYearCompilPost, *EditYearCompilName, *EditYearCompilPhone;
    DateField *sYearDocDate;
    QPushButton *sB_fillYearFromOrg, *sb_apply, *sb_cancel;

public slots:
    void sb_applyClick();
    void sB_fillYearFromOrgClick();
    void EditYearOKATOButtonClick();
    void EditYearOKOGUButtonClick();
    void OrgYearRpnEditButtonClick();

private:
    // The fields the problem list can name, by column.
    QHash<QString, QWidget *> problemFields() const;
    void load();
    Env &m_env;
    TDM &m_dm;
    Selection &m_sel;
    const RpnTable &m_authorities;
    RowEdit m_org;  // the organization as read when the dialog opened
    RowEdit m_year; // the year as read when the dialog opened
};
