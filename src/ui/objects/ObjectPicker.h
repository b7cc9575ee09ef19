#pragma once
// "Выбор объекта": what the yearly table shows, one object or the whole organization.
#include "common/Env.h"
#include "objects/ObjectTree.h"

#include <QDialog>

class Databases;
class QPushButton;

class ObjectPicker : public QDialog {
    Q_OBJECT
public:
    // currentObjectId 0: the whole-organization view is the current one.
    ObjectPicker(Databases &databases, const QString &orgName, int yearId, int currentObjectId,
                 QWidget *parent = nullptr);
    QTreeWidget *objectTree;
    QPushButton *acceptButton, *cancelButton;
    // The choice: kind 0 (the whole organization, key = the year) or 5 (an object and its key).
    ItemData result;
public slots:
    void acceptChoice();
};
