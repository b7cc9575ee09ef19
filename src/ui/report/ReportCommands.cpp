#include "report/ReportCommands.h"

#include "Selection.h"
#include "common/Commands.h"
#include "common/WebAddresses.h"
#include "report/ExportXml.h"
#include "report/PaperExport.h"

namespace {
const QString kForm = QStringLiteral("Форма 2-ТП (отходы)");
const QString kExport = QStringLiteral("Экспорт");
} // namespace

void registerReportCommands(CommandTable &table, const RpnTable &authorities) {
    const CommandContext &ctx = table.context();
    table.add({.id = ids::exportExcel,
               .tab = kForm,
               .group = kExport,
               .caption = QStringLiteral("Сформировать отчет в Excel"),
               .hint = QStringLiteral("Сформировать отчет в Excel"),
               .icon = QStringLiteral("financial-list"),
               .needs = Needs::Year,
               .run = [ctx] { exportWorkbook(ctx); }});
    table.add({.id = ids::exportPdf,
               .tab = kForm,
               .group = kExport,
               .caption = QStringLiteral("Сохранить в PDF"),
               .hint = QStringLiteral("Сохранить форму 2-ТП (отходы) в PDF"),
               .icon = QStringLiteral("document-save-as"),
               .needs = Needs::Year,
               .run = [ctx] { exportPdf(ctx); }});
    table.add({.id = ids::print,
               .tab = kForm,
               .group = kExport,
               .caption = QStringLiteral("Печать"),
               .hint = QStringLiteral("Просмотреть и напечатать форму 2-ТП (отходы)"),
               .icon = QStringLiteral("document-print"),
               .needs = Needs::Year,
               .run = [ctx] { printForm(ctx); }});
    table.add({.id = ids::openReportFolder,
               .tab = kForm,
               .group = kExport,
               .caption = QStringLiteral("Открыть папку\r\nс отчетом"),
               .hint = QStringLiteral("Открыть папку, содержащую отчеты"),
               .icon = QStringLiteral("document-open-folder"),
               .needs = Needs::Year,
               .run = [ctx] { openReportFolder(ctx); }});
    table.add({.id = ids::exportXml,
               .tab = kForm,
               .group = kExport,
               .caption = QStringLiteral("Сформировать отчет в XML"),
               .hint = QStringLiteral("Сформировать отчет в XML"),
               .icon = QStringLiteral("document-export"),
               .needs = Needs::Year,
               .run = [ctx, &authorities] { exportXml(ctx, authorities); },
               // Offered while one object is shown.
               .enabledWhen = [&sel = ctx.selection] { return sel.objectId() != 0; }});
    table.add({.id = ids::openPortal,
               .tab = kForm,
               .group = QStringLiteral("Веб ресурсы"),
               .caption = QStringLiteral("Веб портал РПН\r\nприема отчетности "),
               .hint = QStringLiteral("Открыть портал Росприроднадзора для приема отчетности"),
               .icon = QStringLiteral("document-open-remote"),
               .run = [ctx] { ctx.env.shell->open(QLatin1String(web::kPortalUrl)); }});
}
