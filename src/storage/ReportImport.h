#pragma once
// Report files this program wrote read back into the register, one transaction per file. The
// window and the command line import the same way; they differ only in how the question about an
// object's rows is answered and how the outcome is told.
#include "ImportStore.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

class RpnTable;

namespace report {

struct ImportedFile {
    enum class Kind {
        Imported,   // the rows are in
        Replaced,   // the object's rows were replaced by the file's
        Cancelled,  // the object has rows and the question was answered Cancel
        Stopped,    // a value does not fit the register
        Unreadable, // the file cannot be read, or is no report of this program
    };
    QString path;
    Kind kind = Kind::Unreadable;
    importing::Result stored; // what the register has now (for Imported and Replaced)
    QString reason;           // why nothing was written (Cancelled, Stopped, Unreadable)
    QStringList notes;        // what the user should know about an imported file
};

// Asks whether the object's rows are replaced by the file's; true for replace.
using ReplaceQuestion = std::function<bool(const QString &question)>;

// Reads and imports one file in one transaction; asks only when the object already has rows. The
// waste rows carry the graphs of `form`.
ImportedFile importFile(QSqlDatabase db, const QString &path, const RpnTable &authorities,
                        const ReplaceQuestion &replace, const wasteform::Form &form = wasteform::standard());

// The outcome of several files for a summary box: counts and one line per file.
QString importSummary(const QList<ImportedFile> &files);

} // namespace report
