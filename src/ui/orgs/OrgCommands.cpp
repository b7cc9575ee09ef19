#include "orgs/OrgCommands.h"

#include "Databases.h"
#include "Selection.h"
#include "common/Commands.h"
#include "orgs/OrgRequisitesDialog.h"
#include "orgs/OrganizationsDialog.h"
#include "orgs/YearDialogs.h"
#include "orgs/YearRequisitesDialog.h"

namespace {
const QString kOrg = QStringLiteral("Организация");
const QString kYear = QStringLiteral("Отчетный период");
const QString kEdit = QStringLiteral("Редактирование");
const QString kYears = QStringLiteral("Управление отчетными периодами");

void editOrgRequisites(const CommandContext &ctx) {
    OrgRequisitesDialog dialog(ctx.env, ctx.databases, ctx.selection, ctx.window);
    if (dialog.exec() == QDialog::Accepted) ctx.selection.reloadOrg();
}

void editYearRequisites(const CommandContext &ctx, const RpnTable &authorities) {
    YearRequisitesDialog dialog(ctx.env, ctx.databases, ctx.selection, authorities, ctx.window);
    if (dialog.exec() == QDialog::Accepted) ctx.selection.reloadYear();
}
} // namespace

void registerOrgCommands(CommandTable &table, const OrgWindows &w, const RpnTable &authorities) {
    const CommandContext &ctx = table.context();
    table.add({QStringLiteral("sRB_orgControl"), kOrg, kOrg, QStringLiteral("Менеджер организаций"),
               QStringLiteral("Выбрать, добавить или удалить организацию"), QStringLiteral("institution"),
               Needs::Nothing, [w] {
                   if (w.manager) w.manager->exec();
               }});
    table.add({QStringLiteral("sBB_Edit"), kOrg, kEdit, QStringLiteral("Изменить"),
               QStringLiteral("Изменить реквизиты организации"), QStringLiteral("document-edit"), Needs::Org,
               [ctx] { editOrgRequisites(ctx); }});

    table.add({QStringLiteral("b_addYear"), kYear, kYears, QStringLiteral("Добавить\r\nгод"),
               QStringLiteral("Добавить отчетный год"), QStringLiteral("appointment-new"), Needs::Org, [w] {
                   if (w.addYear) w.addYear->exec();
               }});
    const MemTable *years = ctx.databases.years();
    Command remove{QStringLiteral("b_delYear"),
                   kYear,
                   kYears,
                   QStringLiteral("Удалить\r\nгод"),
                   QStringLiteral("Удалить отчетный год со всеми его данными"),
                   QStringLiteral("edit-delete-shred"),
                   Needs::OrgAndYear,
                   [w] {
                       if (!w.deleteYear) return;
                       w.deleteYear->prepare();
                       w.deleteYear->exec();
                   }};
    remove.enabledWhen = [years] { return years->isOpen() && years->recordCount() >= 1; };
    table.add(remove);
    Command choose{QStringLiteral("sB_changeYear"),
                   kYear,
                   kYears,
                   QStringLiteral("Установить год"),
                   QStringLiteral("Выбрать текущий отчетный год"),
                   QStringLiteral("go-jump"),
                   Needs::OrgAndYear,
                   [w] {
                       if (!w.chooseYear) return;
                       w.chooseYear->prepare();
                       w.chooseYear->exec();
                   }};
    // Offered when there is another year to choose.
    choose.enabledWhen = [years] { return years->isOpen() && years->recordCount() > 1; };
    table.add(choose);
    table.add({QStringLiteral("sBB_YearEdit"), kYear, kEdit, QStringLiteral("Изменить"),
               QStringLiteral("Изменить реквизиты отчетного года"), QStringLiteral("document-properties"),
               Needs::OrgAndYear, [ctx, &authorities] { editYearRequisites(ctx, authorities); }});
}
