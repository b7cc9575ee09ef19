#pragma once
// Reading a report file this program wrote back into the shapes the writer takes, so that a
// register lost with its disk, or kept on another workstation, can be filled from the files that
// were sent. Strict about what the document means, tolerant of what editors and mail do to its
// layout. Nothing from outside the file is ever read.
#include "ReportDocument.h"
#include "RpnTable.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace report {

struct ReadReport {
    // What the file says: org.id and object.id are 0 (the file carries only digests of the keys),
    // year.requisites.authority is empty (the register names authorities by their short name;
    // see documentAuthority), authority holds the code and full name as written.
    std::optional<Input> input;
    QString refusal; // why the file was refused, for the user; empty when input is given
};

// Reads the bytes of `fileName` (named in the refusal only). A waste row holds exactly the form's
// quantity elements, each once.
ReadReport readReportDocument(const QByteArray &bytes, const QString &fileName,
                              const wasteform::Form &form = wasteform::standard());

// The authority table's row the document's authority stands for: the row with both its code and
// its full name, else the only row with its code (a body that no longer acts has none), else the
// row with its full name. Nullptr when the table knows none of them.
const RpnRow *documentAuthority(const RpnTable &table, const RpnRow &written);

// A year's address line "index, address, street" taken apart again so that joining the parts with
// objectAddress gives the same line: a leading number that the register keeps as a number is the
// index, the text up to the next ", " the address, the rest the street.
struct AddressParts {
    QString index, address, street;
};
AddressParts splitAddressLine(const QString &line);

// OKVED codes joined into a year's OKVED text that okvedCodes splits into the same codes.
QString joinOkvedCodes(const QStringList &codes);

} // namespace report
