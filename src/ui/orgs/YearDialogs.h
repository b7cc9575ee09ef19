#pragma once
// The three windows of reporting years: add, delete, and choose the current one. Each is created
// once at start-up and shown again.
#include "common/Env.h"

#include <QDialog>

class TDM;
class Selection;
class ColumnProxy;
class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;

class TFormAddYear : public QDialog {
    Q_OBJECT
public:
    TFormAddYear(Env &env, TDM &dm, Selection &selection, QWidget *parent = nullptr);
    QLineEdit *EditNameNewYear;
    QCheckBox *sCheckCopyFromOrgData;
    QPushButton *b_applyAddYear, *b_cancelAddYear;
public slots:
    void EditNameNewYearChange();
    void b_applyAddYearClick();
    void b_cancelAddYearClick();

protected:
    void reject() override;

private:
    Env &m_env;
    TDM &m_dm;
    Selection &m_sel;
};

// A list of the current organization's years (the organization years dataset) with its own
// highlight.
class YearList {
public:
    YearList(TDM &dm, QObject *owner);
    QListView *view;
    ColumnProxy *proxy;
    // The year key of the highlighted entry, or an invalid QVariant.
    QVariant highlightedKey() const;
    void highlightKey(const QVariant &key);

private:
    TDM &m_dm;
};

class TFormDeleteYear : public QDialog {
    Q_OBJECT
public:
    TFormDeleteYear(Env &env, TDM &dm, Selection &selection, QWidget *parent = nullptr);
    YearList DBLookupListYears;
    QPushButton *sB_delete, *sB_cancel;
    // Highlights the current year and sets "Удалить" for it.
    void prepare();
    void updateDeleteButton();
public slots:
    void sB_deleteClick();

private:
    Env &m_env;
    TDM &m_dm;
    Selection &m_sel;
};

class TFormChooseYear : public QDialog {
    Q_OBJECT
public:
    TFormChooseYear(Env &env, TDM &dm, Selection &selection, QWidget *parent = nullptr);
    YearList DBLookupListYears;
    QPushButton *sB_choose, *sB_cancel;
    void prepare();
public slots:
    void sB_chooseClick();
    void sB_cancelClick();

private:
    Env &m_env;
    TDM &m_dm;
    Selection &m_sel;
};
