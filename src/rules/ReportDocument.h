#pragma once
// The XML report "2-ТП (отходы)" for one object and one reporting year, as the bytes of the file
// that is uploaded to the Rosprirodnadzor portal. No database here: the export command reads the
// rows and panels and hands them over.
#include "BalanceRules.h"
#include "Requisites.h"
#include "RpnTable.h"
#include "WasteForm.h"
#include "WasteRow.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace report {

struct Organization {
    int id = 0;               // _ID_ORG
    OrgRequisites requisites; // the organization panel's texts; scale is the list position 0..4
};

struct Year {
    int year = 0;              // YEAR
    YearRequisites requisites; // the year panel's texts
    // The burial-site figures of the year; a column without a value is 0.
    double burialObjects = 0, burialObjectsNotStd = 0, burialArea = 0;
};

struct EmissionObject {
    int id = 0; // _ID_OBJECT
    QString name, address, okato, oktmo;
};

struct Input {
    Organization org;
    Year year;
    RpnRow authority; // the row the export found by the year's authority name; code may be empty
    EmissionObject object;
    // In the order the database returned them, with as many graphs as the form has; an empty
    // graph is written as 0.
    QList<WasteRow> rows;
    QDateTime exportTime; // taken once by the export; the file name uses the same value
};

// Where the rows hold a quantity that is not a finite number (NaN or infinite, put there by
// another program): "«name» (код ФККО code), графа N" of the first one, or empty. Such a report
// would carry "nan" or "inf", which the portal refuses.
QString firstNonFiniteQuantity(const QList<WasteRow> &rows,
                               const wasteform::Form &form = wasteform::standard());
// The whole file: UTF-8 byte order mark, declaration, one element per line indented by two
// spaces, CR LF line ends; a waste row's quantities are the form's graphs in order, each under
// its element.
QByteArray reportDocument(const Input &in, const wasteform::Form &form = wasteform::standard());

// A quantity rounded to three places, written with three decimals and "000": 12.5 → "12.500000",
// nullopt → "0.000000". Independent of the locale.
QString formatQuantity(std::optional<double> value);
// The burial area: two decimals, not rounded first to three places (3.5 → "3.50").
QString formatArea(double value);
// A burial-object count: the fraction dropped toward zero (2.9 → "2").
QString formatCount(double value);

// ID_ORG: MD5 of INN, KPP and the organization's key, as 32 lowercase hex digits.
QString organizationId(const QString &inn, const QString &kpp, int orgId);
// ID_EO: MD5 of INN and the object's key.
QString objectId(const QString &inn, int objectId);

// The OKVED codes of a year's OKVED text, split at commas and white space; a part in double
// quotes may hold either. Empty parts are dropped.
QStringList okvedCodes(const QString &okved);

// ORG_SCALE from the list position: 0 stays 0, micro..large become 3..6.
QString orgScaleCode(int position);

} // namespace report
