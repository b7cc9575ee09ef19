#include "objects/ObjectCommands.h"

#include "Selection.h"
#include "common/Commands.h"
#include "objects/ObjectPicker.h"
#include "objects/ObjectsDialog.h"

namespace {
const QString kForm = QStringLiteral("Форма 2-ТП (отходы)");
const QString kGroup = QStringLiteral("Управление объектами");

void manageObjects(const CommandContext &ctx) {
    Selection &sel = ctx.selection;
    ObjectPicker picker(ctx.databases, sel.orgName(), sel.yearId(), sel.objectId(), ctx.window);
    if (picker.exec() != QDialog::Accepted) return;
    const ItemData &chosen = picker.result;
    sel.setObject(chosen.kind == 5 ? chosen.key : chosen.kind == 0 ? 0 : sel.objectId());
}
} // namespace

void registerObjectCommands(CommandTable &table) {
    const CommandContext &ctx = table.context();
    table.add({QStringLiteral("sB_editObjects"), kForm, kGroup, QStringLiteral("Менеджер объектов"),
               QStringLiteral("Редактировать объекты"), QStringLiteral("view-list-tree"), Needs::Year, [ctx] {
                   ObjectsDialog manager(ctx.env, ctx.databases, ctx.selection, ctx.window);
                   manager.exec();
               }});
    table.add({QStringLiteral("sB_pickObjects"), kForm, kGroup, QStringLiteral("Выбрать объект"),
               QStringLiteral("Выбрать объекты"), QStringLiteral("edit-select"), Needs::Year,
               [ctx] { manageObjects(ctx); }});
}
