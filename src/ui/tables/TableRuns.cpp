#include "tables/TableRuns.h"

#include "CarryOver.h"
#include "Databases.h"
#include "Selection.h"
#include "YearBuild.h"
#include "YearTable.h"
#include "common/Commands.h"
#include "common/ErrorBoundary.h"
#include "maintenance/Backups.h"
#include "tables/PreviousRowDialog.h"
#include "tables/YearGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScopeGuard>

#include <memory>

using namespace balance;

namespace tableruns {

namespace {
// Shown, and modal, from the first moment: the window repaints while the run works, and a
// click on it must not reach a table the run is changing.
void setupProgress(QProgressDialog &progress, bool cancellable) {
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    if (!cancellable) progress.setCancelButton(nullptr);
    progress.setValue(0);
    progress.show();
}

void carryOver(const CommandContext &ctx, int previousYear);
void buildFromQuarters(CommandTable &table, yearbuild::Mode mode, const yearbuild::Counts &counts);
} // namespace

// Both run as commands: the command table has stored what was being typed and starts neither
// while a long run is under way.
void buildYearTable(CommandTable &table) {
    const CommandContext &ctx = table.context();
    Selection &sel = ctx.selection;
    QSqlDatabase db = ctx.databases.dataConnection();
    if (yearbuild::count(db, sel.yearId()).quarterRows == 0) {
        ctx.env.message(
            ctx.window,
            QStringLiteral("В квартальных таблицах отсутствуют данные для формирования годового отчета."),
            QStringLiteral("Ошибка"), QMessageBox::Critical);
        return;
    }
    if (ctx.env.question(
            ctx.window,
            QStringLiteral("Новые данные заменят уже имеющиеся за выбранный отчетный период. Продолжить?"),
            QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const yearbuild::Counts counts = yearbuild::count(db, sel.yearId());
    yearbuild::Mode mode = yearbuild::Mode::Merge;
    if (counts.askSplit() &&
        ctx.env.message(
            ctx.window,
            QStringLiteral("В квартальных отчетах 2 или более различных объектов. Разделить вещества "
                           "по объектам?"),
            QStringLiteral("Сообщение"), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        mode = yearbuild::Mode::Split;
    // The year's rows are about to be replaced: the register as it was is kept first. No command
    // runs from here to the end, the backup's wait included.
    auto longRun = std::make_shared<LongRun>(table);
    backupBeforeChangeThen(ctx.env, ctx.databases, ctx.window, QStringLiteral("формирование таблицы"), &table,
                           [&table, longRun, mode, counts](bool proceed) {
                               if (!proceed) return;
                               const CommandContext &c = table.context();
                               guarded(c.env, c.window, [&] { buildFromQuarters(table, mode, counts); });
                           });
}

namespace {
void buildFromQuarters(CommandTable &table, yearbuild::Mode mode, const yearbuild::Counts &counts) {
    const CommandContext &ctx = table.context();
    Selection &sel = ctx.selection;
    {
        QProgressDialog progress(QStringLiteral("Формирование таблицы…"), QString(), 0, 1, ctx.window);
        setupProgress(progress, false);
        yearbuild::build(ctx.databases.dataConnection(), sel.orgId(), sel.yearId(), mode, counts,
                         [&progress](int done, int total) {
                             progress.setMaximum(total);
                             progress.setValue(done);
                             QCoreApplication::processEvents();
                         });
    }
    sel.openYearObjects();
    sel.setObject(0);
    // The built table is shown where the yearly table's commands are.
    table.showTabOf(ids::carryOver);
    sel.postNotice(QStringLiteral("Формирование таблицы успешно завершено"));
}
} // namespace

void fillFromPreviousYear(CommandTable &table, YearGrid &grid) {
    const CommandContext &ctx = table.context();
    Selection &sel = ctx.selection;
    if (sel.yearText().isEmpty()) return;
    QSqlDatabase db = ctx.databases.dataConnection();
    const std::optional<int> previous = carryover::yearKey(db, sel.orgId(), sel.yearText().toInt() - 1);
    if (!previous) {
        ctx.env.message(ctx.window, QStringLiteral("Данные по предыдущему году отсутствуют."),
                        QStringLiteral("Сообщение"), QMessageBox::Information);
        return;
    }
    if (ctx.env.question(
            ctx.window,
            QStringLiteral("Графа 1 «Наличие отходов на начало отчетного года» будет заполнена данными "
                           "по соответствующим веществам с прошлого года. Продолжить?"),
            QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    LongRun longRun(table);
    // A failed run reopens the table, so it shows what is stored.
    try {
        carryOver(ctx, *previous);
    } catch (...) {
        guarded(ctx.env, ctx.window, [&sel] { sel.setObject(sel.objectId()); });
        throw;
    }
    grid.updateFooters();
}

namespace {
void carryOver(const CommandContext &ctx, int previousYear) {
    YearTable &t = ctx.selection.yearTable();
    carryover::Run run(ctx.databases.dataConnection(), previousYear, t.form());
    PreviousRowDialog chooser(ctx.window);
    const int rows = t.count();
    auto graphValue = [](const WasteRow &row, int i) {
        return row.graphs.isEmpty(i) ? QVariant() : QVariant(row.graphs.value(i));
    };

    QProgressDialog progress(QStringLiteral("Перенос остатков с прошлого года…"), QStringLiteral("Прервать"),
                             0, rows, ctx.window);
    setupProgress(progress, true);
    // The window gets a turn about ten times a second. Filled rows are committed about once a
    // second (each commit is written through to the disk), before the choice window, and at the
    // end, also of a cancelled run.
    QElapsedTimer sinceTurn, sinceCommit;
    sinceTurn.start();
    sinceCommit.start();
    for (int row = 0; row < rows; ++row) {
        if (sinceTurn.elapsed() >= 100) {
            if (sinceCommit.elapsed() >= 1000) {
                run.commit();
                sinceCommit.restart();
            }
            progress.setValue(row);
            QCoreApplication::processEvents();
            sinceTurn.restart();
        }
        if (progress.wasCanceled()) break;
        const WasteRow current = t.row(row); // a copy: the choice window runs an event loop
        const QList<carryover::Candidate> candidates =
            run.candidates(current.code.isNull() ? QVariant() : QVariant(current.code), current.dangerClass);
        if (candidates.isEmpty()) continue;
        int taken = 0;
        if (candidates.size() > 1) {
            run.commit();
            // The progress keeps out of the choice window's way and comes back right after it.
            progress.reset();
            progress.hide();
            const auto back = qScopeGuard([&progress] { progress.show(); });
            QList<PreviousRowDialog::Row> offered;
            for (const carryover::Candidate &c : candidates)
                offered.append({c.key, c.name, c.fkko, c.dangerClass, c.end});
            taken = chooser.choose(
                {current.id, current.name, current.code, current.dangerClass, graphValue(current, 0)},
                offered);
            if (taken < 0) continue;
        }
        const QVariant end = candidates[taken].end;
        // The table shows what was stored, without reading the rows again.
        t.showStored(row, run.fill(current.id, current.graphs, end.isNull() ? 0.0 : end.toDouble()));
    }
    run.commit();
    progress.setValue(rows);
    if (!run.changedElsewhere().isEmpty()) {
        // Those rows show values that were not stored: the caller reads the table again.
        throw ConflictError(
            QStringLiteral("Остатки не перенесены в строки, которые другой пользователь изменил во "
                           "время переноса (строк: %1). Таблица прочитана заново; при "
                           "необходимости повторите перенос.")
                .arg(run.changedElsewhere().size()));
    }
}
} // namespace

} // namespace tableruns
