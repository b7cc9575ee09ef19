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
    Command excel{QStringLiteral("sRB_exportToExcel"),
                  kForm,
                  kExport,
                  QStringLiteral("Сформировать отчет в Excel"),
                  QStringLiteral("Сформировать отчет в Excel"),
                  QStringLiteral("financial-list"),
                  Needs::Year,
                  [ctx] { exportWorkbook(ctx); }};
    table.add(excel);
    table.add({QStringLiteral("sRB_exportToPDF"), kForm, kExport, QStringLiteral("Сохранить в PDF"),
               QStringLiteral("Сохранить форму 2-ТП (отходы) в PDF"), QStringLiteral("document-save-as"),
               Needs::Year, [ctx] { exportPdf(ctx); }});
    table.add({QStringLiteral("sRB_print"), kForm, kExport, QStringLiteral("Печать"),
               QStringLiteral("Просмотреть и напечатать форму 2-ТП (отходы)"),
               QStringLiteral("document-print"), Needs::Year, [ctx] { printForm(ctx); }});
    table.add({QStringLiteral("sB_OpenExcelDir"), kForm, kExport,
               QStringLiteral("Открыть папку\r\nс отчетом"),
               QStringLiteral("Открыть папку, содержащую отчеты"), QStringLiteral("document-open-folder"),
               Needs::Year, [ctx] { openReportFolder(ctx); }});
    Command xml{QStringLiteral("sRB_exportToXML"),
                kForm,
                kExport,
                QStringLiteral("Сформировать отчет в XML"),
                QStringLiteral("Сформировать отчет в XML"),
                QStringLiteral("document-export"),
                Needs::Year,
                [ctx, &authorities] { exportXml(ctx, authorities); }};
    // Offered while one object is shown.
    xml.enabledWhen = [&sel = ctx.selection] { return sel.objectId() != 0; };
    table.add(xml);
    table.add({QStringLiteral("sSB_openRPN"), kForm, QStringLiteral("Веб ресурсы"),
               QStringLiteral("Веб портал РПН\r\nприема отчетности "),
               QStringLiteral("Открыть портал Росприроднадзора для приема отчетности"),
               QStringLiteral("document-open-remote"), Needs::Nothing,
               [ctx] { ctx.env.shell->open(QLatin1String(web::kPortalUrl)); }});
}
