#include "maintenance/MaintenanceCommands.h"

#include "Databases.h"
#include "StartupChecks.h"
#include "common/Commands.h"
#include "common/WebAddresses.h"
#include "maintenance/AboutDialog.h"
#include "maintenance/GetReaderDialog.h"
#include "settings/SettingsDialog.h"
#include "update/Updater.h"

#include <QFile>

namespace {
const QString kService = QStringLiteral("Сервис");

void showAbout(const CommandContext &ctx) {
    const QString reference = ctx.databases.serviceConnected()
                                  ? startup::referenceVersion(ctx.databases.serviceConnection())
                                  : QString();
    // Until the databases are open the program has not looked at its own version yet.
    const QString product =
        ctx.databases.dataConnected() ? ctx.env.programVersion : QStringLiteral("1.0.0.0");
    AboutDialog about(ctx.env, product, reference, ctx.window);
    about.exec();
}

void openManual(const CommandContext &ctx) {
    const QString manual = ctx.env.path(QStringLiteral("Руководство по Valdor-2ТП (отходы).pdf"));
    if (!QFile::exists(manual)) {
        ctx.env.message(ctx.window, QStringLiteral("Файл справки не найден."), QStringLiteral("Ошибка"),
                        QMessageBox::Critical);
        return;
    }
    if (ctx.env.shell->open(manual, true) == Shell::Result::NoAssociation) {
        GetReaderDialog reader(ctx.env, ctx.window);
        reader.exec();
    }
}
} // namespace

void registerMaintenanceCommands(CommandTable &table, SettingsDialog &settings, Updater &updater) {
    const CommandContext &ctx = table.context();
    Command about{QStringLiteral("sB_About"),
                  kService,
                  kService,
                  QStringLiteral("О программе"),
                  QStringLiteral("Сведения о программе"),
                  QStringLiteral("help-about"),
                  Needs::Nothing,
                  [ctx] { showAbout(ctx); },
                  2};
    table.add(about);
    table.add({QStringLiteral("sB_Settings"), kService, kService, QStringLiteral("Настройки"),
               QStringLiteral("Настройки программы"), QStringLiteral("configure"), Needs::Nothing,
               [&settings] { settings.exec(); }, 0});
    Command update{QStringLiteral("sB_UpdateProgram"),
                   kService,
                   kService,
                   QStringLiteral("Обновление"),
                   QStringLiteral("Обновить программу и справочники"),
                   QStringLiteral("folder-sync"),
                   Needs::Nothing,
                   [&updater] { updater.runUpdate(); },
                   1};
    update.menuEnabled = false;
    table.add(update);
    table.add({QStringLiteral("sB_Help"), kService, kService, QStringLiteral("Справка"),
               QStringLiteral("Открыть руководство пользователя"), QStringLiteral("help-whatsthis"),
               Needs::Nothing, [ctx] { openManual(ctx); }, 3});
    table.add({QStringLiteral("sSB_openValdor"), kService, kService, QStringLiteral("Сайт Valdor"),
               QStringLiteral("Открыть сайт программы Valdor"), QStringLiteral("home"), Needs::Nothing,
               [ctx] { ctx.env.shell->open(QLatin1String(web::kProductUrl)); }});
}
