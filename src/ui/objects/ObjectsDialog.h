#pragma once
// "Менеджер объектов": the current year's objects under the organization's root; add, change and
// delete them. Every change is stored at once and the year's object list is read again.
#include "common/Env.h"

#include <QDialog>

class Selection;
class Databases;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class ObjectsDialog : public QDialog {
    Q_OBJECT
public:
    ObjectsDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);

    QTreeWidget *objectTree;
    QPushButton *addObjectButton, *deleteObjectButton, *editObjectButton, *closeButton;
    QLineEdit *nameEdit, *addressEdit, *okatoEdit, *oktmoEdit;

public slots:
    void showCurrentObject(QTreeWidgetItem *current);
    void addObject();
    void editObject();
    void deleteObject();

private:
    void clearPanel();
    // The yearly table shows object names and the rows of one object: it is opened again when
    // what it shows may have changed.
    void refreshYearTable();

    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    int m_shownObject = 0;
};
