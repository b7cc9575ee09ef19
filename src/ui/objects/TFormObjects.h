#pragma once
// "Менеджер объектов": the current year's objects under the organization's root; add, change and
// delete them. Every change is stored at once and the year's object list is read again.
#include "common/Env.h"

#include <QDialog>

class Selection;
class TDM;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFormObjects : public QDialog {
    Q_OBJECT
public:
    TFormObjects(Env &env, TDM &dm, Selection &selection, QWidget *parent = nullptr);

    QTreeWidget *sTree;
    QPushButton *sb_addObj, *sb_delObj, *sb_editObject, *sb_Close;
    QLineEdit *sEditObjName, *sEditObjAddress, *sComboEditOKATO, *sEditObjOKTMO;

public slots:
    void sTreeChange(QTreeWidgetItem *current);
    void sb_addObjClick();
    void sb_editObjectClick();
    void sb_delObjClick();

private:
    void clearPanel();
    // The yearly table shows object names and the rows of one object: it is opened again when
    // what it shows may have changed.
    void refreshYearTable();

    Env &m_env;
    TDM &m_dm;
    Selection &m_sel;
    int m_shownObject = 0;
};
