/*
 * Reads one report file, stores its content through importing::importReport and turns the store's
 * outcome into a kind, a reason and notes for the user; importSummary then folds a list of these
 * results into the text of one box. importFile first stores with the object's existing rows kept.
 * Only when the store answers RowsExist does it ask the ReplaceQuestion, and then it stores a
 * second time with Replace. An exception from the store ends that file as Stopped with the failure
 * text, so the caller can go on to the next file.
 */
#include "ReportImport.h"

#include "Db.h"
#include "ReportReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace report {

namespace {

// One note per warning the store reported, and none when it reported nothing; importSummary puts
// each note under its file's line after "Внимание:".
QStringList notesOf(const importing::Result &r) {
    QStringList notes;
    if (!r.differingOrgFields.isEmpty()) {
        QStringList fields;
        for (const QString &field : r.differingOrgFields)
            fields << QStringLiteral("«%1»").arg(field);
        // The field names are quoted and joined with commas, for example «ИНН», «КПП».
        notes << QStringLiteral("реквизиты организации в программе отличаются от файла (%1); оставлены "
                                "реквизиты из программы")
                     .arg(fields.join(QStringLiteral(", ")));
    }
    if (!r.unknownAuthority.isEmpty())
        notes << QStringLiteral("орган Росприроднадзора (%1) не найден в справочнике; выберите его в "
                                "реквизитах отчетного года")
                     .arg(r.unknownAuthority);
    // A zero count adds no note, so a file with no rows off the rules stays silent.
    if (r.rowsOffRules > 0)
        notes << QStringLiteral("строк, в которых графы 7, 12 или 15 не сходятся с остальными графами: %1; "
                                "при открытии таблицы они будут пересчитаны")
                     .arg(r.rowsOffRules);
    if (r.rowsShownRed > 0)
        notes
            << QStringLiteral("строк с недопустимыми значениями (выделены красным): %1").arg(r.rowsShownRed);
    return notes;
}

// Every path the user sees goes through here, so on Windows it shows backslashes.
QString shownName(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

ImportedFile importFile(QSqlDatabase db, const QString &path, const RpnTable &authorities,
                        const ReplaceQuestion &replace, const wasteform::Form &form) {
    // The kind stays Unreadable unless set later, so the two early returns below only need to fill
    // the reason.
    ImportedFile file;
    file.path = path;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        file.reason =
            QStringLiteral("Не удалось прочитать файл «%1»: %2.").arg(shownName(path), in.errorString());
        return file;
    }
    // The shown name is passed so that a refusal names the file the way the user sees it.
    const ReadReport read = readReportDocument(in.readAll(), shownName(path), form);
    if (!read.input) {
        file.reason = read.refusal;
        return file;
    }
    // A file the database refuses (another workstation holds the rows, the disk is full) was
    // rolled back whole; the other files still get their turn.
    const auto store = [&](importing::ExistingRows onExisting) {
        try {
            file.stored = importing::importReport(db, *read.input, authorities, onExisting, form);
            return true;
        } catch (const std::exception &e) {
            file.kind = ImportedFile::Kind::Stopped;
            file.reason = QStringLiteral("Файл «%1» не загружен: %2").arg(shownName(path), failureText(e));
            return false;
        }
    };
    // Keep never overwrites rows. An object that already has rows comes back as RowsExist with
    // nothing written.
    if (!store(importing::ExistingRows::Keep)) return file;
    if (file.stored.outcome == importing::Outcome::RowsExist) {
        const QString question =
            QStringLiteral("Объект «%1» отчетного года %2 уже содержит строк отходов: %3.\r\nЗаменить их "
                           "строками из файла «%4» (строк: %5)?")
                .arg(read.input->object.name)
                .arg(read.input->year.year)
                .arg(file.stored.rowsBefore)
                .arg(shownName(path))
                .arg(read.input->rows.size());
        // Cancel writes nothing and leaves the object's rows as they were.
        if (!replace(question)) {
            file.kind = ImportedFile::Kind::Cancelled;
            file.reason =
                QStringLiteral("Файл «%1» не загружен: объект «%2» уже содержит строки, замена отменена.")
                    .arg(shownName(path), read.input->object.name);
            return file;
        }
        // The second attempt overwrites `stored`, so the switch below sees only the outcome of the
        // replacing store.
        if (!store(importing::ExistingRows::Replace)) return file;
    }
    switch (file.stored.outcome) {
    case importing::Outcome::Imported:
        file.kind = ImportedFile::Kind::Imported;
        break;
    case importing::Outcome::Replaced:
        file.kind = ImportedFile::Kind::Replaced;
        break;
    case importing::Outcome::RowsExist: // rows added meanwhile by another workstation
        file.kind = ImportedFile::Kind::Cancelled;
        file.reason =
            QStringLiteral("Файл «%1» не загружен: объект уже содержит строки.").arg(shownName(path));
        return file;
    case importing::Outcome::Refused:
        file.kind = ImportedFile::Kind::Stopped;
        file.reason = QStringLiteral("Файл «%1» не загружен. %2").arg(shownName(path), file.stored.refusal);
        return file;
    }
    // Reached only for Imported and Replaced, because every other case has already returned.
    file.notes = notesOf(file.stored);
    return file;
}

// For example, one imported, one replaced and one unreadable file give "Загружено файлов: 1, с
// заменой строк: 1, не загружено: 1", followed by three paragraphs.
QString importSummary(const QList<ImportedFile> &files) {
    int imported = 0, replaced = 0, notImported = 0;
    QStringList lines;
    for (const ImportedFile &f : files) {
        switch (f.kind) {
        case ImportedFile::Kind::Imported:
        case ImportedFile::Kind::Replaced: {
            (f.kind == ImportedFile::Kind::Imported ? imported : replaced) += 1;
            QString line = QStringLiteral("%1: %2 (строк: %3).")
                               .arg(shownName(f.path), f.kind == ImportedFile::Kind::Imported
                                                           ? QStringLiteral("загружен")
                                                           : QStringLiteral("строки объекта заменены"))
                               .arg(f.stored.rowsWritten);
            for (const QString &note : f.notes)
                line += QStringLiteral("\r\n    Внимание: ") + note + u'.';
            lines << line;
            break;
        }
        // Cancelled, Stopped and Unreadable files are counted together, and their reason is their
        // whole line.
        default:
            ++notImported;
            lines << f.reason;
        }
    }
    // The counts, a blank line, then each file's paragraph, separated from the next by a blank
    // line and using CRLF line ends.
    return QStringLiteral(
               "Импорт из XML завершен. Загружено файлов: %1, с заменой строк: %2, не загружено: %3.")
               .arg(imported)
               .arg(replaced)
               .arg(notImported) +
           QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n\r\n"));
}

} // namespace report
