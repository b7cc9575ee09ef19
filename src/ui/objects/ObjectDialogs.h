#pragma once
// The two small dialogs of the objects manager: a name for a new object, and an object's
// parameters.
#include "common/Env.h"

#include <QDialog>

#include <functional>

class Selection;
class TDM;
class QLineEdit;
class QPushButton;

// A name, confirmed only while it is not blank.
class TFormChooseName : public QDialog {
    Q_OBJECT
public:
    explicit TFormChooseName(QWidget *parent = nullptr);
    QString name() const;

    QLineEdit *sName;
    QPushButton *sb_apply, *sb_close;
};

// "Изменение параметров объекта": name, address and the territory codes of one object.
class TFormEditObject : public QDialog {
    Q_OBJECT
public:
    TFormEditObject(Env &env, TDM &dm, Selection &selection, QWidget *parent = nullptr);

    QLineEdit *sEditObjName, *sEditObjAddress, *sEditObjOKATO, *sEditObjOKTMO;
    QPushButton *sb_copyFromYear, *sb_apply, *sb_cancel;
    // Stores the fields when "Принять" is pressed; the dialog closes only when it succeeds, so a
    // failed store keeps what the user typed.
    std::function<void()> store;

public slots:
    // Fills the fields from the organization and the current year, without storing anything.
    void sb_copyFromYearClick();

private:
    Env &m_env;
    TDM &m_dm;
    Selection &m_sel;
};
