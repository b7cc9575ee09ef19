#pragma once
// The objects manager's window for one object's parameters.
#include "common/Env.h"

#include <QDialog>

#include <functional>

class Selection;
class Databases;
class QLineEdit;
class QPushButton;

// "Изменение параметров объекта": name, address and the territory codes of one object.
class EditObjectDialog : public QDialog {
    Q_OBJECT
public:
    EditObjectDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);

    QLineEdit *nameEdit, *addressEdit, *okatoEdit, *oktmoEdit;
    QPushButton *copyFromYearButton, *acceptButton, *cancelButton;
    // Stores the fields when "Принять" is pressed; the dialog closes only when it succeeds, so a
    // failed store keeps what the user typed.
    std::function<void()> store;

public slots:
    // Fills the fields from the organization and the current year, without storing anything.
    void copyFromYear();

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
};
