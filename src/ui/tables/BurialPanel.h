#pragma once
// The ribbon panel "Объекты захоронения" of the current year: how many burial objects, how many
// of them not up to the norms, their area. A value is stored when the user leaves its field.
#include "GuardedUpdate.h"
#include "common/Env.h"

#include <QWidget>

class Selection;
class Databases;
class QLineEdit;

class BurialPanel : public QWidget {
    Q_OBJECT
public:
    BurialPanel(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);

public slots:
    void storeFigure();

private:
    void showYear();
    // "Не отвечающих нормативам" is highlighted while it exceeds the number of objects.
    void updateBurialHighlight();
    // The three figures as they are stored from the fields.
    FieldValues figures() const;

    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    QLineEdit *m_number = nullptr, *m_notStandard = nullptr, *m_area = nullptr;
    bool m_showLater = false; // the year changed while a figure was being typed
    RowEdit m_year;           // the year's figures as read when the year was shown or last stored
};
