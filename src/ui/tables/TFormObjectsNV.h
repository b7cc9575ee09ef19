#pragma once
// "Объекты НВ": the objects of negative impact of the current quarter. Objects are added with a
// name and an address, renamed, deleted while no row of the quarter refers to them, and copied
// from the quarter before; the quarterly table is read again after every change.
#include "ObjectNVStore.h"
#include "common/Env.h"

#include <QDialog>
#include <functional>

class TDM;
class Selection;
class QPushButton;
class QTableWidget;

class TFormObjectsNV : public QDialog {
    Q_OBJECT
public:
    TFormObjectsNV(Env &env, TDM &dm, Selection &selection, QWidget *parent = nullptr);

    // Asks for an object's name and address (filled with the present ones); false when cancelled.
    // Replaceable so that tests answer without a window loop.
    std::function<bool(QWidget *parent, const QString &caption, QString &name, QString &address)> askObject;

    QTableWidget *gridObjectsNV = nullptr;
    QPushButton *b_addObjectNV = nullptr, *b_editObjectNV = nullptr, *b_delObjectNV = nullptr,
                *b_copyObjectsNV = nullptr, *b_close = nullptr;

    const QList<objectsNV::ObjectNV> &objects() const { return m_objects; }
    // The object under the list's cursor becomes current (tests, keyboard).
    void setCurrentObject(int index);

public slots:
    void addClick();
    void editClick();
    void delClick();
    void copyClick();

private:
    void reload(int keyToShow = 0);
    void changed(int keyToShow);
    const objectsNV::ObjectNV *current() const;

    Env &m_env;
    TDM &m_dm;
    Selection &m_sel;
    QList<objectsNV::ObjectNV> m_objects;
};
