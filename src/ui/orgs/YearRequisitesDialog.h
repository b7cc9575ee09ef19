#pragma once
// "Данные организации за отчетный период": the current year's requisites, the official who
// fills in the form, and the authority the report goes to.
#include "GuardedUpdate.h"
#include "common/Env.h"

#include <QDialog>
#include <QHash>

class Databases;
class Selection;
class RpnTable;
class DateField;
class QLineEdit;
class QPushButton;
struct YearRequisites;

class YearRequisitesDialog : public QDialog {
    Q_OBJECT
public:
    YearRequisitesDialog(Env &env, Databases &databases, Selection &selection, const RpnTable &authorities,
                         QWidget *parent = nullptr);

    YearRequisites requisites() const;

    QLineEdit *nameEdit, *shortNameEdit, *innEdit, *kppEdit, *postcodeEdit, *localityEdit, *streetEdit,
        *phoneEdit, *directorEdit, *documentIdEdit, *authorityEdit;
    QLineEdit *okpoEdit, *okvedEdit, *okatoEdit, *oktmoEdit, *okonhEdit, *okoguEdit, *okfsEdit, *okopfEdit;
    QLineEdit *preparerPostEdit, *preparerNameEdit, *preparerPhoneEdit;
    DateField *documentDateField;
    QPushButton *fillFromOrgButton, *acceptButton, *cancelButton;

public slots:
    void acceptRequisites();
    void fillFromOrg();
    void pickOkato();
    void pickOkogu();
    void pickAuthority();

private:
    // The fields the problem list can name, by column.
    QHash<QString, QWidget *> problemFields() const;
    void load();
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    const RpnTable &m_authorities;
    RowEdit m_org;  // the organization as read when the dialog opened
    RowEdit m_year; // the year as read when the dialog opened
};
