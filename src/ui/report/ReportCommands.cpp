/*
 * Registers the commands of the report tab's export group: one command per report output, the
 * print preview, the report folder, and the portal in its own group. addOutput builds each
 * output's command from the offer that output gives, and enables a per-object output only while an
 * object is selected. The order of table.add calls sets the order inside the group, so
 * registerReportCommands walks outputs::all() twice: whole-organization outputs first, per-object
 * ones after print and the folder.
 */
#include "report/ReportCommands.h"

#include "Selection.h"
#include "common/Commands.h"
#include "common/WebAddresses.h"
#include "report/ExportXml.h"
#include "report/PaperExport.h"

namespace {
// Tab and group captions shared by every command added here, except the portal, which has its own
// group.
const QString kForm = QStringLiteral("Форма 2-ТП (отходы)");
const QString kExport = QStringLiteral("Экспорт");

// An output's command, as its registration offers it.
void addOutput(CommandTable &table, const outputs::ReportOutput &output, const RpnTable &authorities) {
    // The context is copied into the run lambda, but the output and the authorities are captured
    // by reference, so both must outlive the command table.
    const CommandContext &ctx = table.context();
    const outputs::Offer offer = output.offer();
    Command command{.id = offer.commandId,
                    .tab = kForm,
                    .group = kExport,
                    .caption = offer.caption,
                    .hint = offer.hint,
                    .icon = offer.icon,
                    .needs = Needs::Year,
                    .run = [ctx, &output, &authorities] { exportReport(ctx, output, authorities); }};
    // Offered while one object is shown.
    if (!offer.wholeOrganization)
        command.enabledWhen = [&sel = ctx.selection] { return sel.objectId() != 0; };
    // Moved in, as the command carries its run and enabledWhen functions.
    table.add(std::move(command));
}

} // namespace

void registerReportCommands(CommandTable &table, const RpnTable &authorities) {
    const CommandContext &ctx = table.context();
    // The outputs of the whole organization lead the group, print and the folder follow them, the
    // outputs of one object close it.
    for (const outputs::ReportOutput *output : outputs::all())
        if (output->offer().wholeOrganization) addOutput(table, *output, authorities);
    // Print and the folder need a year like the outputs, but get no enabledWhen condition, unlike
    // the per-object outputs.
    table.add({.id = ids::print,
               .tab = kForm,
               .group = kExport,
               .caption = QStringLiteral("Печать"),
               .hint = QStringLiteral("Просмотреть и напечатать форму 2-ТП (отходы)"),
               .icon = QStringLiteral("document-print"),
               .needs = Needs::Year,
               .run = [ctx] { printForm(ctx); }});
    // The caption's line break splits it over two lines on the ribbon.
    table.add({.id = ids::openReportFolder,
               .tab = kForm,
               .group = kExport,
               .caption = QStringLiteral("Открыть папку\r\nс отчетом"),
               .hint = QStringLiteral("Открыть папку, содержащую отчеты"),
               .icon = QStringLiteral("document-open-folder"),
               .needs = Needs::Year,
               .run = [ctx] { openReportFolder(ctx); }});
    for (const outputs::ReportOutput *output : outputs::all())
        if (!output->offer().wholeOrganization) addOutput(table, *output, authorities);
    // The only command here without Needs::Year; it opens the portal address through the
    // environment's shell.
    table.add({.id = ids::openPortal,
               .tab = kForm,
               .group = QStringLiteral("Веб ресурсы"),
               .caption = QStringLiteral("Веб портал РПН\r\nприема отчетности "),
               .hint = QStringLiteral("Открыть портал Росприроднадзора для приема отчетности"),
               .icon = QStringLiteral("document-open-remote"),
               .run = [ctx] { ctx.env.shell->open(QLatin1String(web::kPortalUrl)); }});
}
