#pragma once
// Adds a reporting year to the current organization. Created once at start-up and shown again.
#include "common/Env.h"

#include <QDialog>

class Databases;
class Selection;
class QCheckBox;
class QLineEdit;
class QPushButton;

class AddYearDialog : public QDialog {
    Q_OBJECT
public:
    AddYearDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);
    QLineEdit *yearEdit;
    QCheckBox *copyFromOrgCheck;
    QPushButton *acceptButton, *cancelButton;
public slots:
    void checkTypedYear();
    void acceptYear();
    void cancelYear();

protected:
    void reject() override;

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
};
