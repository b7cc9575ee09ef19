/*
 * Declares the naming dialog. It holds references to the environment, databases, selection and
 * managing OrganizationsDialog, which must all outlive it.
 */
#pragma once
#include "common/Env.h"

#include <QDialog>

class Databases;
class Selection;
class OrganizationsDialog;
class QLineEdit;
class QPushButton;

// "Добавление новой организации": a name is all a new organization needs.
class AddOrganizationDialog : public QDialog {
    Q_OBJECT
public:
    AddOrganizationDialog(Env &env, Databases &databases, Selection &selection, OrganizationsDialog &manager,
                          QWidget *parent = nullptr);

    QLineEdit *nameEdit = nullptr;
    QPushButton *acceptButton = nullptr, *cancelButton = nullptr;

public slots:
    void acceptName();
    void cancelName();

protected:
    // Every cancel path, including Escape and the title-bar close, goes through this override.
    void reject() override;

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    OrganizationsDialog &m_manager;
};
