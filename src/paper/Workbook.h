#pragma once
// The form as an Excel workbook: a sheet per sheet of the form, quantities as numeric cells with
// three decimals shown, the title rows frozen, a landscape A4 page fitted to its width.
#include "PaperForm.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace paper {

// A sheet of a plain table after the form's: a caption, a head line, then lines of texts and
// numbers (numbers with three decimals shown).
struct TableSheet {
    QString name;
    QString caption;
    QList<QVariantList> lines; // the first is the head
};

// Writes the workbook to `path`, replacing what is there: the form's sheets, then `tables`.
// Throws std::runtime_error with the cause when the file cannot be written; the caller writes
// under a temporary name and renames it.
void writeWorkbook(const Form &form, const QString &path, const QList<TableSheet> &tables = {});

// A sheet name Excel takes: without []:*?/\, no apostrophe at either end, at most 31 characters,
// not one of `taken` (letter case ignored); `fallback` when nothing is left of the name.
QString sheetName(const QString &name, const QStringList &taken, const QString &fallback);

} // namespace paper
