#pragma once
// "Федеральный Классификационный Каталог Отходов": puts a waste into the yearly table, from the
// catalogue or from the organization's own list of wastes the catalogue lacks (each of them tied
// to a base catalogue code), either as a new row or in place of the current row's waste.
#include "PickerDialog.h"
#include "YearSelection.h"

#include <functional>

struct Env;
class Databases;
class FieldColumns;
class CatalogueSearch;
class BaseCodePicker;
class QuarterTable;
class YearTable;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

class CatalogueDialog : public PickerDialog {
    Q_OBJECT
public:
    enum class Mode {
        Add,    // a new row of the yearly table
        Replace // the current row's waste changes, its quantities stay
    };

    CatalogueDialog(Env &env, Databases &databases, YearTable &table, YearSelection selection,
                    QWidget *parent = nullptr);

    void setMode(Mode mode) { m_mode = mode; }
    // The table's row the user is on: replaced, or the one a new row goes next to (-1: none).
    void setRow(int row) { m_row = row; }
    int row() const { return m_row; }
    Mode mode() const { return m_mode; }
    void setSelection(const YearSelection &selection) { m_selection = selection; }
    YearSelection selection() const { return m_selection; }

    // What showing does: the catalogue page in front, the search emptied, the whole catalogue.
    void prepare();

    // Shows the base-code picker; returns its result. Replaceable so it can run without a loop.
    std::function<int(BaseCodePicker &)> runBasePicker;

    QTabWidget *pages = nullptr;
    QLineEdit *codeFilter = nullptr, *nameFilter = nullptr;
    QToolButton *clearFilterButton = nullptr;
    QTableView *catalogueGrid = nullptr; // the catalogue
    QTableView *ownListGrid = nullptr;   // the own list
    QPushButton *addWasteButton = nullptr, *closeDialogButton = nullptr;
    QToolButton *addOwnButton = nullptr, *deleteOwnButton = nullptr, *storeOwnButton = nullptr;
    QCheckBox *hideOnAddCheck = nullptr;
    BaseCodePicker *basePicker = nullptr;

public slots:
    void filterByCode();
    void filterByName();
    void clearFilter();
    void showPage(int page);
    void addChosenWaste();
    void closeCatalogue();
    void addOwnWaste();    // add an own entry
    void deleteOwnWaste(); // delete the current own entry
    void storeOwnWaste();  // store the current own entry
    // The base-code picker for the current own entry, on the whole catalogue.
    void openBasePicker();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // The quarterly picker: the same dialog putting its choice into the quarter's table.
    CatalogueDialog(Env &env, Databases &databases, QuarterTable &table, YearSelection selection, int quarter,
                    QWidget *parent);

private:
    CatalogueDialog(Env &env, Databases &databases, YearSelection selection, QWidget *parent);
    bool ownListComplete();

    Env &m_env;
    Databases &m_databases;
    YearSelection m_selection;
    Mode m_mode = Mode::Add;
    int m_row = -1;
    CatalogueSearch *m_search = nullptr;
    FieldColumns *m_ownColumns = nullptr;
    int m_quarter = 0; // 0: the yearly table
    YearTable *m_yearTable = nullptr;
    QuarterTable *m_quarterTable = nullptr;
};
