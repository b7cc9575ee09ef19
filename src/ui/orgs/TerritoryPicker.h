#pragma once
// "Выбор ОКАТО": picks a territory from the reference OKTMO table by its OKATO code, OKTMO code
// or name, and hands back both codes. A territory the list lacks (a village, a rural settlement)
// is given by typing both codes; while either typed field holds text, "Выбрать" takes the typed
// codes instead of the grid's row.
#include "FieldColumns.h"
#include "MemorySearch.h"
#include "PickerDialog.h"
#include "common/Env.h"

class Databases;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TerritoryPicker : public PickerDialog {
    Q_OBJECT
public:
    TerritoryPicker(Env &env, Databases &databases, QWidget *parent = nullptr);

    // The choice: both empty until "Выбрать", and empty when the grid had no rows.
    QString okato() const { return m_okato; }
    QString oktmo() const { return m_oktmo; }

    // All territories, filters cleared, no choice yet. Needs the reference connection; without
    // it the grid stays empty.
    void openAll();

    QLineEdit *filterOKATOCode = nullptr, *filterOKTMOCode = nullptr, *filterOKATOName = nullptr;
    // Codes typed by hand (digits only) and, under each, the name the list gives the code.
    QLineEdit *typedOkato = nullptr, *typedOktmo = nullptr;
    QLabel *typedOkatoName = nullptr, *typedOktmoName = nullptr;
    QTableView *territoryGrid = nullptr;
    QPushButton *acceptButton = nullptr, *cancelButton = nullptr;

public slots:
    void filterByOkatoCode();
    void filterByOktmoCode();
    void filterByOkatoName();
    void acceptChoice();
    void cancelChoice();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // `column` as in m_search: 0 OKATO code, 1 OKTMO code, 2 name.
    void filterBy(int column, const QString &text);
    MemorySearch m_search{{{QStringLiteral("OKATO_CODE"), true},
                           {QStringLiteral("OKTMO_CODE"), true},
                           {QStringLiteral("OKATO_NAME"), false}}};
    void showTypedName(QLineEdit *edit, QLabel *label, bool okato);

    Env &m_env;
    Databases &m_databases;
    FieldColumns *m_columns = nullptr;
    QString m_okato, m_oktmo;
};
