#pragma once
// A report file read back into the register: its organization, year, object and waste rows,
// found where the register has them or created, in one transaction per file.
#include "ReportDocument.h"
#include "RpnTable.h"

#include <QSqlDatabase>
#include <QStringList>

namespace importing {

// What to do when the object already has rows: the caller asks the user, the store only reports.
enum class ExistingRows {
    Keep,    // change nothing and report RowsExist
    Replace, // the object's rows are replaced by the file's
};

enum class Outcome {
    Imported,  // the rows are in; the object had none
    Replaced,  // the object's earlier rows were replaced
    RowsExist, // the object has rows and they were kept: nothing was written
    Refused,   // a value does not fit the register: nothing was written
};

struct Result {
    Outcome outcome = Outcome::Refused;
    int orgId = -1, yearId = -1, objectId = -1; // keys found or made (-1 when nothing was written)
    int year = 0;
    bool orgCreated = false, yearCreated = false, objectCreated = false;
    int rowsBefore = 0;  // the object's rows before the import
    int rowsWritten = 0; // the file's rows
    // The organization was found with other requisites than the file's: the register's were
    // kept; the labels of the fields that differ.
    QStringList differingOrgFields;
    // The file's authority is not in the authority table: the new year has none.
    QString unknownAuthority;
    // Rows whose computed graphs (7, 12 and 15) do not follow from the others by the program's rules; they
    // are stored as written and recomputed when the yearly table is opened.
    int rowsOffRules = 0;
    // Rows with a value the yearly table shows red (no hazard class, graph 4 above graph 3, a
    // negative computed graph).
    int rowsShownRed = 0;
    QString refusal; // why a Refused import wrote nothing
};

// Imports one document. The organization is found by INN and KPP (by INN alone for a 12-digit
// INN), or created from the file; the year by its number under it, or created with the file's
// requisites and authority; the object by name and address under the year, or created. The rows
// are stored exactly as written, the graphs of `form` into its columns.
Result importReport(QSqlDatabase db, const report::Input &doc, const RpnTable &authorities,
                    ExistingRows onExisting, const wasteform::Form &form = wasteform::standard());

} // namespace importing
