/*
 * Imports the chosen XML report files one at a time under a window-modal progress dialog. Each
 * file's questions are asked over the progress window through the callback passed to importFile.
 * When an imported or replaced file belongs to the organization shown, the selection is reloaded.
 * One box then sums up every result and any files left after a cancel.
 */
#include "report/ImportXml.h"

#include "Databases.h"
#include "Selection.h"
#include "common/Commands.h"
#include "common/ErrorBoundary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <algorithm>

void importXml(const CommandContext &ctx, const RpnTable &authorities) {
    const QString reports = QDir(ctx.env.programDir).filePath(QStringLiteral("Отчеты"));
    // The file dialog starts in the program's "Отчеты" folder when it exists, otherwise in the
    // program folder.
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
    // With auto reset the dialog would reset itself, and with auto close hide, once the value
    // reached the maximum; both are turned off so that happens only in the explicit reset below.
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    QList<report::ImportedFile> done;
    int left = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (progress.wasCanceled()) {
            // left counts the files not yet processed: cancelling before the third of five files
            // gives 5 - 2 = 3.
            left = int(paths.size() - i);
            break;
        }
        progress.setLabelText(QStringLiteral("Импорт файла %1 из %2:\n%3")
                                  .arg(i + 1)
                                  .arg(paths.size())
                                  .arg(QFileInfo(paths[i]).fileName()));
        // The value is the number of files finished, so the first of three files shows 0.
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
    // Only Imported or Replaced results for the organization now selected force a reload; other
    // kinds leave the window as it is.
    const bool shown = std::any_of(done.begin(), done.end(), [&sel](const report::ImportedFile &f) {
        return f.stored.orgId == sel.orgId() && (f.kind == report::ImportedFile::Kind::Imported ||
                                                 f.kind == report::ImportedFile::Kind::Replaced);
    });
    if (shown) {
        // The year and object ids are kept before reloading; the object is set again only if one
        // was set (nonzero) and the same year is loaded again.
        const int yearId = sel.yearId(), objectId = sel.objectId();
        sel.openOrgYears();
        sel.loadYear(yearId);
        if (objectId != 0 && sel.yearId() == yearId) sel.setObject(objectId);
    }

    QString summary = report::importSummary(done);
    if (left > 0) summary += QStringLiteral("\r\nИмпорт прерван: не обработано файлов: %1.").arg(left);
    // allIn needs no cancelled files and every result Imported or Replaced; anything else shows
    // the summary with a warning icon.
    const bool allIn = left == 0 && std::all_of(done.begin(), done.end(), [](const report::ImportedFile &f) {
                           return f.kind == report::ImportedFile::Kind::Imported ||
                                  f.kind == report::ImportedFile::Kind::Replaced;
                       });
    ctx.env.message(ctx.window, summary, QStringLiteral("Сообщение"),
                    allIn ? QMessageBox::Information : QMessageBox::Warning);
}
