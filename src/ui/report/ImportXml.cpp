#include "report/ImportXml.h"

#include "Databases.h"
#include "ReportReader.h"
#include "Selection.h"
#include "common/Commands.h"
#include "common/ErrorBoundary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <algorithm>

namespace report {

namespace {

QStringList notesOf(const importing::Result &r) {
    QStringList notes;
    if (!r.differingOrgFields.isEmpty()) {
        QStringList fields;
        for (const QString &field : r.differingOrgFields)
            fields << QStringLiteral("«%1»").arg(field);
        notes << QStringLiteral("реквизиты организации в программе отличаются от файла (%1); оставлены "
                                "реквизиты из программы")
                     .arg(fields.join(QStringLiteral(", ")));
    }
    if (!r.unknownAuthority.isEmpty())
        notes << QStringLiteral("орган Росприроднадзора (%1) не найден в справочнике; выберите его в "
                                "реквизитах отчетного года")
                     .arg(r.unknownAuthority);
    if (r.rowsOffRules > 0)
        notes << QStringLiteral("строк, в которых графы 7, 12 или 15 не сходятся с остальными графами: %1; "
                                "при открытии таблицы они будут пересчитаны")
                     .arg(r.rowsOffRules);
    if (r.rowsShownRed > 0)
        notes
            << QStringLiteral("строк с недопустимыми значениями (выделены красным): %1").arg(r.rowsShownRed);
    return notes;
}

QString shownName(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

ImportedFile importFile(QSqlDatabase db, const QString &path, const RpnTable &authorities,
                        const ReplaceQuestion &replace) {
    ImportedFile file;
    file.path = path;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        file.reason =
            QStringLiteral("Не удалось прочитать файл «%1»: %2.").arg(shownName(path), in.errorString());
        return file;
    }
    const ReadReport read = readReportDocument(in.readAll(), shownName(path));
    if (!read.input) {
        file.reason = read.refusal;
        return file;
    }
    // A file the database refuses (another workstation holds the rows, the disk is full) was
    // rolled back whole; the other files still get their turn.
    const auto store = [&](importing::ExistingRows onExisting) {
        try {
            file.stored = importing::importReport(db, *read.input, authorities, onExisting);
            return true;
        } catch (const std::exception &e) {
            file.kind = ImportedFile::Kind::Stopped;
            file.reason = QStringLiteral("Файл «%1» не загружен: %2").arg(shownName(path), failureText(e));
            return false;
        }
    };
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
        if (!replace(question)) {
            file.kind = ImportedFile::Kind::Cancelled;
            file.reason =
                QStringLiteral("Файл «%1» не загружен: объект «%2» уже содержит строки, замена отменена.")
                    .arg(shownName(path), read.input->object.name);
            return file;
        }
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
    file.notes = notesOf(file.stored);
    return file;
}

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
        default:
            ++notImported;
            lines << f.reason;
        }
    }
    return QStringLiteral(
               "Импорт из XML завершен. Загружено файлов: %1, с заменой строк: %2, не загружено: %3.")
               .arg(imported)
               .arg(replaced)
               .arg(notImported) +
           QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n\r\n"));
}

} // namespace report

void importXml(const CommandContext &ctx, const RpnTable &authorities) {
    const QString reports = QDir(ctx.env.programDir).filePath(QStringLiteral("Отчеты"));
    const QStringList paths = ctx.env.openFiles(ctx.window, QStringLiteral("Импорт отчетов из XML"),
                                                QFileInfo(reports).isDir() ? reports : ctx.env.programDir,
                                                QStringLiteral("Отчеты XML (*.xml);;Все файлы (*)"));
    if (paths.isEmpty()) return;

    QProgressDialog progress(QStringLiteral("Импорт отчетов из XML…"), QStringLiteral("Отмена"), 0,
                             int(paths.size()), ctx.window);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(QStringLiteral("Импорт из XML"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    QList<report::ImportedFile> done;
    int left = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (progress.wasCanceled()) {
            left = int(paths.size() - i);
            break;
        }
        progress.setLabelText(QStringLiteral("Импорт файла %1 из %2:\n%3")
                                  .arg(i + 1)
                                  .arg(paths.size())
                                  .arg(QFileInfo(paths[i]).fileName()));
        progress.setValue(int(i));
        // The question belongs to the progress window: a window-modal dialog shown again over a
        // box of its parent's would block the box and hold the user.
        done << report::importFile(ctx.databases.dataConnection(), paths[i], authorities,
                                   [&ctx, &progress](const QString &question) {
                                       return ctx.env.question(&progress, question,
                                                               QStringLiteral("Сообщение"),
                                                               QMessageBox::Yes | QMessageBox::Cancel,
                                                               QMessageBox::Cancel) == QMessageBox::Yes;
                                   });
    }
    progress.setValue(int(paths.size()));
    // reset() also stops the timer that would show the window again over the summary box.
    progress.reset();
    progress.close();

    // What the main window shows is read again when the import changed the organization it shows.
    Selection &sel = ctx.selection;
    const bool shown = std::any_of(done.begin(), done.end(), [&sel](const report::ImportedFile &f) {
        return f.stored.orgId == sel.orgId() && (f.kind == report::ImportedFile::Kind::Imported ||
                                                 f.kind == report::ImportedFile::Kind::Replaced);
    });
    if (shown) {
        const int yearId = sel.yearId(), objectId = sel.objectId();
        sel.openOrgYears();
        sel.loadYear(yearId);
        if (objectId != 0 && sel.yearId() == yearId) sel.setObject(objectId);
    }

    QString summary = report::importSummary(done);
    if (left > 0) summary += QStringLiteral("\r\nИмпорт прерван: не обработано файлов: %1.").arg(left);
    const bool allIn = left == 0 && std::all_of(done.begin(), done.end(), [](const report::ImportedFile &f) {
                           return f.kind == report::ImportedFile::Kind::Imported ||
                                  f.kind == report::ImportedFile::Kind::Replaced;
                       });
    ctx.env.message(ctx.window, summary, QStringLiteral("Сообщение"),
                    allIn ? QMessageBox::Information : QMessageBox::Warning);
}
