/*
 * Registers two commands in the form's object-management group, and both need a year. One opens
 * the objects manager modally. The other opens the object picker and moves the selection to the
 * node that was chosen.
 */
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
    // Kind 5 shows that object, kind 0 the whole organization, and any other kind keeps the
    // current object. A picker accepted with nothing selected keeps its default root result, so
    // for example a shown object 12 becomes 0.
    sel.setObject(chosen.kind == 5 ? chosen.key : chosen.kind == 0 ? 0 : sel.objectId());
}
} // namespace

void registerObjectCommands(CommandTable &table) {
    const CommandContext &ctx = table.context();
    table.add({.id = ids::manageObjects,
               .tab = kForm,
               .group = kGroup,
               .caption = QStringLiteral("Менеджер объектов"),
               .hint = QStringLiteral("Редактировать объекты"),
               .icon = QStringLiteral("view-list-tree"),
               .needs = Needs::Year,
               .run = [ctx] {
                   // The manager stores each change itself, so the result of exec is not used.
                   ObjectsDialog manager(ctx.env, ctx.databases, ctx.selection, ctx.window);
                   manager.exec();
               }});
    table.add({.id = ids::pickObject,
               .tab = kForm,
               .group = kGroup,
               .caption = QStringLiteral("Выбрать объект"),
               .hint = QStringLiteral("Выбрать объекты"),
               .icon = QStringLiteral("edit-select"),
               .needs = Needs::Year,
               .run = [ctx] { manageObjects(ctx); },
               .groupCollapsesLast = true});
}
