#include "objects/ObjectCommands.h"

#include "Selection.h"
#include "common/Commands.h"
#include "objects/TFormObjects.h"
#include "objects/TFormPickObject.h"

namespace {
const QString kForm = QStringLiteral("Форма 2-ТП (отходы)");
const QString kGroup = QStringLiteral("Управление объектами");

void sB_pickObjectsClick(const CommandContext &ctx) {
    Selection &sel = ctx.selection;
    TFormPickObject picker(ctx.dm, sel.orgName(), sel.yearId(), sel.objectId(), ctx.window);
    if (picker.exec() != QDialog::Accepted) return;
    const ItemData &chosen = picker.result;
    sel.setObject(chosen.kind == 5 ? chosen.key : chosen.kind == 0 ? 0 : sel.objectId());
}
} // namespace

void registerObjectCommands(CommandTable &table) {
    const CommandContext &ctx = table.context();
    table.add({"sB_editObjects", kForm, kGroup, QStringLiteral("Менеджер объектов"),
               QStringLiteral("Редактировать объекты"), QStringLiteral("view-list-tree"), Needs::Year, [ctx] {
                   TFormObjects manager(ctx.env, ctx.dm, ctx.selection, ctx.window);
                   manager.exec();
               }});
    table.add({"sB_pickObjects", kForm, kGroup, QStringLiteral("Выбрать объект"),
               QStringLiteral("Выбрать объекты"), QStringLiteral("edit-select"), Needs::Year,
               [ctx] { sB_pickObjectsClick(ctx); }});
}
