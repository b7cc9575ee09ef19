#pragma once
// Rules of the requisites dialogs: the INN and KPP checks, the problems a form lists before
// saving, and the requisites as the forms hold them.
#include "FieldValue.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Control digits of a 10- or 12-digit INN; an all-zero INN of either length is accepted.
// Anything that is not 10 or 12 digits is invalid.
bool checkInn(const QString &inn);
// Only lengths count: 9 characters with a 10-character INN, empty with a 12-character one.
bool checkKpp(const QString &kpp, const QString &inn);
// The organization's form takes INN and KPP as digits only, at most this many.
inline constexpr int kInnMaxLength = 12;
inline constexpr int kKppMaxLength = 9;
// Text such a field of the form could hold: at most `maxLength` digits 0-9 and nothing else.
bool formDigits(const QString &text, int maxLength);

// The text of the box that lists a form's problems and asks whether to save anyway.
QString problemsQuestion(const QStringList &problems);

// The postal index as stored: "012345" → 12345; a text that is not an integer counts as 0; blank
// is null.
QVariant indexValue(const QString &index);

struct OrgRequisites {
    QString name, shortName, inn, kpp, index, address, street, director, phone;
    int scale = 0;
    QDate regDate; // null: no date chosen
    bool individual = false, separateDivision = false;
    QString okpo, okved, okonh, okato, oktmo, okogu, okopf, okfs;
};
// False when the name is blank: nothing else is checked then.
bool orgNameGiven(const OrgRequisites &r);
// The problems a form lists, in order, and beside each the column of the field it names, so a
// window can point at the fields.
struct FormProblems {
    QStringList texts;
    QStringList fields; // same index as texts
};
FormProblems orgFormProblems(const OrgRequisites &r);
QStringList orgProblems(const OrgRequisites &r); // the texts of orgFormProblems

struct YearRequisites {
    QString index, address, street, phone, director, edocId, authority;
    QString okpo, okved, okonh, okato, oktmo, okogu, okopf, okfs;
    QString compilerPost, compilerName, compilerPhone;
    QDate documentDate; // null: no date chosen
};
FormProblems yearFormProblems(const YearRequisites &r);
QStringList yearProblems(const YearRequisites &r); // the texts of yearFormProblems

// Adding a year: the year text read as a number, -1 when it is not one.
int parseYear(const QString &text);
inline bool yearInRange(int year) {
    return year >= 2005 && year <= 2050;
}
// A year's address line: "index, address, street", each part with its ", " only when it is not
// empty (so an empty street leaves a trailing ", "). The first object of a new year, the objects
// manager's copy from the year and the report's address lines all use it.
QString objectAddress(const QString &index, const QString &address, const QString &street);
