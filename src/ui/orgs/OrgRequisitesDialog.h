#pragma once
// "Данные организации": the current organization's requisites, checked and stored.
#include "GuardedUpdate.h"
#include "common/Env.h"

#include <QDialog>
#include <QHash>

class Databases;
class Selection;
class DateField;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
struct OrgRequisites;

class OrgRequisitesDialog : public QDialog {
    Q_OBJECT
public:
    OrgRequisitesDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);

    OrgRequisites requisites() const;

    QLineEdit *nameEdit, *shortNameEdit, *innEdit, *kppEdit, *postcodeEdit, *localityEdit, *streetEdit,
        *phoneEdit, *directorEdit;
    QComboBox *scaleCombo;
    DateField *regDateField;
    QCheckBox *individualCheck, *separateDivisionCheck;
    QLineEdit *okpoEdit, *okvedEdit, *okatoEdit, *oktmoEdit, *okonhEdit, *okoguEdit, *okfsEdit, *okopfEdit;
    QPushButton *acceptButton, *cancelButton;

public slots:
    void acceptRequisites();
    void pickOkato();
    void pickOkogu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The fields the problem list can name, by column.
    QHash<QString, QWidget *> problemFields() const;
    void load();
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    RowEdit m_row; // the organization as read when the dialog opened
};
