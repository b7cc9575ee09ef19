#pragma once
// "Выбор ФККО": gives an entry of the organization's own waste list its base catalogue code and,
// if asked, the catalogue's name and hazard class.
#include "PickerDialog.h"
#include "common/Env.h"

class CatalogueSearch;
class Databases;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

class BaseCodePicker : public PickerDialog {
    Q_OBJECT
public:
    BaseCodePicker(Env &env, Databases &databases, QWidget *parent = nullptr);

    // Search boxes emptied, the whole catalogue listed.
    void openAll();

    QLineEdit *codeFilter = nullptr, *nameFilter = nullptr;
    QToolButton *clearFilterButton = nullptr;
    QTableView *catalogueGrid = nullptr;
    QPushButton *acceptButton = nullptr, *cancelButton = nullptr;
    QCheckBox *copyNameCheck = nullptr, *copyClassCheck = nullptr;

public slots:
    void filterByCode();
    void filterByName();
    void clearFilter();
    void acceptChoice();
    void cancelChoice();

protected:
    void done(int result) override;

private:
    Env &m_env;
    Databases &m_databases;
    CatalogueSearch *m_search = nullptr;
};
