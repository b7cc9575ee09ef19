/*
 * Registers the organization and reporting-year commands in a CommandTable, each with its tab,
 * group, caption, hint and icon. The manager, add-year, delete-year and choose-year commands reuse
 * the long-lived windows passed in OrgWindows. The two requisites commands build a new modal
 * dialog each time and reload the selection only when it is accepted. The needs and enabledWhen
 * settings gate commands on a chosen organization, a chosen year or the number of stored years.
 */
#include "orgs/OrgCommands.h"

#include "Databases.h"
#include "Selection.h"
#include "common/Commands.h"
#include "orgs/AddYearDialog.h"
#include "orgs/ChooseYearDialog.h"
#include "orgs/DeleteYearDialog.h"
#include "orgs/OrgRequisitesDialog.h"
#include "orgs/OrganizationsDialog.h"
#include "orgs/YearRequisitesDialog.h"

namespace {
const QString kOrg = QStringLiteral("Организация");
const QString kYear = QStringLiteral("Отчетный период");
const QString kEdit = QStringLiteral("Редактирование");
const QString kYears = QStringLiteral("Управление отчетными периодами");

void editOrgRequisites(const CommandContext &ctx) {
    OrgRequisitesDialog dialog(ctx.env, ctx.databases, ctx.selection, ctx.window);
    // Only an accepted dialog reloads the organization; cancelling leaves the selection as it was.
    if (dialog.exec() == QDialog::Accepted) ctx.selection.reloadOrg();
}

void editYearRequisites(const CommandContext &ctx, const RpnTable &authorities) {
    YearRequisitesDialog dialog(ctx.env, ctx.databases, ctx.selection, authorities, ctx.window);
    if (dialog.exec() == QDialog::Accepted) ctx.selection.reloadYear();
}
} // namespace

void registerOrgCommands(CommandTable &table, const OrgWindows &w, const RpnTable &authorities) {
    // The context is copied into the lambdas below, while authorities is captured by reference and
    // so must outlive the table.
    const CommandContext &ctx = table.context();
    // Each lambda holds its own copy of OrgWindows, so the window pointers are fixed at
    // registration; a null pointer makes the command do nothing.
    table.add({.id = ids::manageOrganizations,
               .tab = kOrg,
               .group = kOrg,
               .caption = QStringLiteral("Менеджер организаций"),
               .hint = QStringLiteral("Выбрать, добавить или удалить организацию"),
               .icon = QStringLiteral("institution"),
               .run = [w] {
                   if (w.manager) w.manager->exec();
               }});
    table.add({.id = ids::editOrganization,
               .tab = kOrg,
               .group = kEdit,
               .caption = QStringLiteral("Изменить"),
               .hint = QStringLiteral("Изменить реквизиты организации"),
               .icon = QStringLiteral("document-edit"),
               .needs = Needs::Org,
               .run = [ctx] { editOrgRequisites(ctx); }});

    table.add({.id = ids::addYear,
               .tab = kYear,
               .group = kYears,
               .caption = QStringLiteral("Добавить\r\nгод"),
               .hint = QStringLiteral("Добавить отчетный год"),
               .icon = QStringLiteral("appointment-new"),
               .needs = Needs::Org,
               .run = [w] {
                   if (w.addYear) w.addYear->exec();
               }});
    // The enabledWhen tests read the years table through this pointer each time they run, not once
    // at registration.
    const MemTable *years = ctx.databases.years();
    table.add({.id = ids::deleteYear,
               .tab = kYear,
               .group = kYears,
               .caption = QStringLiteral("Удалить\r\nгод"),
               .hint = QStringLiteral("Удалить отчетный год со всеми его данными"),
               .icon = QStringLiteral("edit-delete-shred"),
               .needs = Needs::OrgAndYear,
               .run =
                   [w] {
                       if (!w.deleteYear) return;
                       // prepare runs before every exec because the same dialog object is shown
                       // again and must reflect the year that is current now.
                       w.deleteYear->prepare();
                       w.deleteYear->exec();
                   },
               .enabledWhen = [years] { return years->isOpen() && years->recordCount() >= 1; }});
    table.add({.id = ids::changeYear,
               .tab = kYear,
               .group = kYears,
               .caption = QStringLiteral("Установить год"),
               .hint = QStringLiteral("Выбрать текущий отчетный год"),
               .icon = QStringLiteral("go-jump"),
               .needs = Needs::OrgAndYear,
               .run =
                   [w] {
                       if (!w.chooseYear) return;
                       w.chooseYear->prepare();
                       w.chooseYear->exec();
                   },
               // Offered when there is another year to choose.
               .enabledWhen = [years] { return years->isOpen() && years->recordCount() > 1; }});
    table.add({.id = ids::editYear,
               .tab = kYear,
               .group = kEdit,
               .caption = QStringLiteral("Изменить"),
               .hint = QStringLiteral("Изменить реквизиты отчетного года"),
               .icon = QStringLiteral("document-properties"),
               .needs = Needs::OrgAndYear,
               .run = [ctx, &authorities] { editYearRequisites(ctx, authorities); }});
}
