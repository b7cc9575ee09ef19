#pragma once
// The three windows of reporting years: add, delete, and choose the current one. Each is created
// once at start-up and shown again.
#include "common/Env.h"

#include <QDialog>

class Databases;
class Selection;
class ColumnProxy;
class QCheckBox;
class QLineEdit;
class QListView;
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

// A list of the current organization's years (the organization years dataset) with its own
// highlight.
class YearList {
public:
    YearList(Databases &databases, QObject *owner);
    QListView *view;
    ColumnProxy *proxy;
    // The year key of the highlighted entry, or an invalid QVariant.
    QVariant highlightedKey() const;
    void highlightKey(const QVariant &key);

private:
    Databases &m_databases;
};

class DeleteYearDialog : public QDialog {
    Q_OBJECT
public:
    DeleteYearDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);
    YearList yearList;
    QPushButton *deleteButton, *cancelButton;
    // Highlights the current year and sets "Удалить" for it.
    void prepare();
    void updateDeleteButton();
public slots:
    void deleteYear();

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
};

class ChooseYearDialog : public QDialog {
    Q_OBJECT
public:
    ChooseYearDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);
    YearList yearList;
    QPushButton *chooseButton, *cancelButton;
    void prepare();
public slots:
    void chooseYear();
    void cancelChoice();

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
};
