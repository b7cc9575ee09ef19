/*
 * Registers the five commands of the service tab, all in the same tab and group. About and help
 * capture the command context by value and build their dialogs when run; settings runs the dialog
 * passed in, which is captured by reference and so must outlive the table; update runs the
 * caller's callback. The menu positions order the main menu as settings, update, about, help; the
 * site command has no menu position.
 */
#include "maintenance/MaintenanceCommands.h"

#include "Databases.h"
#include "StartupChecks.h"
#include "common/Commands.h"
#include "common/WebAddresses.h"
#include "maintenance/AboutDialog.h"
#include "maintenance/GetReaderDialog.h"
#include "settings/SettingsDialog.h"

#include <QFile>

#include <utility>

namespace {
const QString kService = QStringLiteral("Сервис");

void showAbout(const CommandContext &ctx) {
    // Without the service database the reference version is shown empty.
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
    // Only a missing file association brings up the download window; other results of opening the
    // file are not reported here.
    if (ctx.env.shell->open(manual, true) == Shell::Result::NoAssociation) {
        GetReaderDialog reader(ctx.env, ctx.window);
        reader.exec();
    }
}
} // namespace

void registerMaintenanceCommands(CommandTable &table, SettingsDialog &settings,
                                 std::function<void()> runUpdate) {
    const CommandContext &ctx = table.context();
    table.add({.id = ids::about,
               .tab = kService,
               .group = kService,
               .caption = QStringLiteral("О программе"),
               .hint = QStringLiteral("Сведения о программе"),
               .icon = QStringLiteral("help-about"),
               .run = [ctx] { showAbout(ctx); },
               .menuPosition = 2});
    table.add({.id = ids::settings,
               .tab = kService,
               .group = kService,
               .caption = QStringLiteral("Настройки"),
               .hint = QStringLiteral("Настройки программы"),
               .icon = QStringLiteral("configure"),
               .run = [&settings] { settings.exec(); },
               .menuPosition = 0});
    table.add({.id = ids::update,
               .tab = kService,
               .group = kService,
               .caption = QStringLiteral("Обновление"),
               .hint = QStringLiteral("Обновить программу и справочники"),
               .icon = QStringLiteral("folder-sync"),
               .run = std::move(runUpdate),
               .menuPosition = 1,
               .menuEntryDisabled = true});
    table.add({.id = ids::help,
               .tab = kService,
               .group = kService,
               .caption = QStringLiteral("Справка"),
               .hint = QStringLiteral("Открыть руководство пользователя"),
               .icon = QStringLiteral("help-whatsthis"),
               .run = [ctx] { openManual(ctx); },
               .menuPosition = 3});
    table.add({.id = ids::openProductSite,
               .tab = kService,
               .group = kService,
               .caption = QStringLiteral("Сайт Valdor"),
               .hint = QStringLiteral("Открыть сайт программы Valdor"),
               .icon = QStringLiteral("home"),
               .run = [ctx] { ctx.env.shell->open(QLatin1String(web::kProductUrl)); }});
}
