#pragma once
// "Объекты НВ": the objects of negative impact of the current quarter. Objects are added with a
// name and an address, renamed, deleted while no row of the quarter refers to them, and copied
// from the quarter before; the quarterly table is read again after every change.
#include "ObjectNVStore.h"
#include "common/Env.h"

#include <QDialog>
#include <functional>

class Databases;
class Selection;
class QPushButton;
class QTableWidget;

class ImpactObjectsDialog : public QDialog {
    Q_OBJECT
public:
    ImpactObjectsDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);

    // Asks for an object's name and address (filled with the present ones); false when cancelled.
    // Replaceable so that tests answer without a window loop.
    std::function<bool(QWidget *parent, const QString &caption, QString &name, QString &address)> askObject;

    QTableWidget *gridObjectsNV = nullptr;
    QPushButton *addButton = nullptr, *editButton = nullptr, *deleteButton = nullptr, *copyButton = nullptr,
                *closeButton = nullptr;

    const QList<impactobjects::ObjectNV> &objects() const { return m_objects; }
    // The object under the list's cursor becomes current (tests, keyboard).
    void setCurrentObject(int index);

public slots:
    void addObject();
    void editObject();
    void deleteObject();
    void copyObjects();

private:
    void reload(int keyToShow = 0);
    void changed(int keyToShow);
    const impactobjects::ObjectNV *current() const;

    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    QList<impactobjects::ObjectNV> m_objects;
};
