#pragma once
// The pieces both requisites dialogs (the organization's and the year's) are made of: the form
// codes with the territory picked from the classifier, the codes the form no longer shows, the
// date field, and the row of buttons.
#include "Requisites.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class DateField;
class QBoxLayout;
class QDialog;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class Databases;
struct Env;

namespace requisites {

struct CodeFields {
    QLineEdit *okpo = nullptr, *okved = nullptr, *okato = nullptr, *oktmo = nullptr;
    // Loaded and written back unchanged; never shown.
    QLineEdit *okonh = nullptr, *okogu = nullptr, *okfs = nullptr, *okopf = nullptr;
};

// Fills `codes` with OKPO, OKVED, OKATO (picked by `pickTerritory`) and OKTMO, and a hidden group
// of `dialog` with OKONH, OKOGU (picked by `pickOkogu`), OKFS and OKOPF. The object names are
// `prefix` + the code ("EditOKPO", "EditYearOKPO").
CodeFields addCodeFields(QDialog *dialog, QGroupBox *codes, const char *prefix,
                         std::function<void()> pickTerritory, std::function<void()> pickOkogu);
// The problems of a form in one box that asks whether to store anyway; true to go on. No
// problems: true without a box.
bool goOnDespite(Env &env, QWidget *parent, const QStringList &problems);
// The same; when the user stays to mend them, the fields the problems name (by column, found in
// `fields`) get a coloured frame until they are changed, and the first takes the focus.
bool goOnDespite(Env &env, QWidget *parent, const FormProblems &problems,
                 const QHash<QString, QWidget *> &fields);
// Whether a field carries the frame of a problem.
bool isMarked(const QWidget *field);
// The territory picker: fills OKATO and OKTMO with the chosen territory's codes.
void pickTerritory(Env &env, Databases &databases, QWidget *parent, QLineEdit *okato, QLineEdit *oktmo);
// The OKOGU picker: fills `okogu` with the chosen position.
void pickOkogu(Env &env, Databases &databases, QWidget *parent, QLineEdit *okogu);
// The date of a requisites dialog: picked from a calendar, never before 2000.
DateField *addDate(QFormLayout *form, const char *objectName, const QString &label);
// "Применить" (default) and "Отмена" at the right of the dialog's last row, after `leading` if
// given.
void addApplyCancel(QBoxLayout *layout, QDialog *dialog, QPushButton *&apply, QPushButton *&cancel,
                    QWidget *leading = nullptr);

} // namespace requisites
