// The form on paper as a user makes it: the workbook read back and compared with the register,
// the PDF's text and fonts, the checks, the whole organization and the print preview.
#include "BalanceRules.h"
#include "PaperForm.h"
#include "support/AppFixture.h"
#include "support/PaperReaders.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QTimer>

namespace {

// The FKKO codes of the four seeded rows. The last one is the only row of object 5.
const char *const kCodes[] = {"47110101521", "73310001724", "30529111204", "40611001313"};

class PaperExport : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        const QString authority = actingAuthority();
        connectDatabases({
            "insert into Organizations (\"_ID_ORG\", Name, SName, INN, KPP) values "
            "(1, 'ООО \"Водоканал\" & Ко', 'ГорВодоканал', '7707083893', '773601001')",
            QStringLiteral(
                "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", OKATO, ADDJ_INDEX, ADDRESS, "
                "ADDJ_STREET, ROSPRIR, OKVED, OKPO, COMPILEDFORMPOST, COMPILEDFORMNAME, COMPILERPHONE, "
                "DOCUMENTDATE, NumberOfBurialObjects, AreaOfBurialObjets) values (7, 1, 2025, "
                "'45286590000', 101000, 'г. Москва', 'ул. Тверская, 1', %1, '36.00', '12345678', "
                "'Эколог', 'Иванова А. А.', '+7 495 000-00-00', '2026-03-01', 2, 3.5)")
                .arg(quoteSqlText(authority)),
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO) values "
            "(3, 7, 'Площадка 1', 'г. Москва, ул. Тверская, 1', '45286590000', '45382000')",
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO) values "
            "(5, 7, 'Площадка: [склад]', 'г. Москва', '45286590000', '45382000')",
            "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEONSTARTPERIOD, "
            "GARBAGEFORPERIOD) values (1, 7, 3, 'Лампы', '47110101521', 1, 0.3, 12.5)",
            "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD, "
            "GARBAGEUSING) values (1, 7, 3, 'Шлам', '73310001724', 4, 1234.567, 100.25)",
            "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD, "
            "GARBAGEONENDPERIOD) values (1, 7, 3, 'Опилки', '30529111204', 4, 0.001, 0.001)",
            "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD) "
            "values (1, 7, 5, 'Масло', '40611001313', 3, 7)",
        });
        manager().chooseOrg();
        sel().setObject(3);
    }
    QString yearFolder() { return t.file(QStringLiteral("Отчеты/7707083893-773601001/2025")); }
    QStringList files() { return QDir(yearFolder()).entryList(QDir::Files); }
    // The expected name is built from SName, the year and the test clock's time. The check that it
    // is the only file in the folder also catches a leftover temporary file.
    QString written(const char *extension) {
        const QString name =
            QStringLiteral("45_2тпо_ГорВодоканал_2025_год_12-12-2026_14-03-27.") + QLatin1String(extension);
        EXPECT_EQ(files(), QStringList{name}); // nothing else, no temporary file left
        return yearFolder() + u'/' + name;
    }

    // Every quantity of the object's rows (or the year's, object 0) as the sheet shows it, and
    // every total line against the database's own sum.
    void expectRegister(const paperread::Sheet &sheet, int objectId) {
        // A non-zero objectId limits every query to that object. Object 0 drops the filter, so the
        // totals cover the whole year.
        const QString where = objectId ? QStringLiteral(" and ID_OBJECT = %1").arg(objectId) : QString();
        const QStringList &columns = wasteform::standard().columns();
        if (objectId) {
            QSqlQuery rows =
                selectSql(data(), QStringLiteral("select NAME, FKKO, DANGERCLASS, ") + columns.join(u',') +
                                      QStringLiteral(" from \"2TP\" where ID_YEAR = 7") + where);
            int seen = 0;
            while (rows.next()) {
                ++seen;
                const int r = sheet.rowOf(rows.value(0).toString());
                ASSERT_GT(r, 0) << rows.value(0).toString().toStdString();
                EXPECT_EQ(sheet.at(QStringLiteral("B"), r).text,
                          paper::printedCode(rows.value(1).toString()));
                EXPECT_EQ(sheet.at(QStringLiteral("C"), r).text, rows.value(2).toString());
                for (int g = 0; g < wasteform::standard().size(); ++g) {
                    const paperread::Cell cell = sheet.at(paperread::column(3 + g), r);
                    // A NULL quantity must appear as a non-numeric cell rather than a printed 0.
                    if (rows.value(3 + g).isNull()) {
                        EXPECT_FALSE(cell.numeric) << "graph " << g + 1;
                    } else {
                        EXPECT_TRUE(cell.numeric) << "graph " << g + 1;
                        EXPECT_DOUBLE_EQ(cell.number, rows.value(3 + g).toDouble()) << "graph " << g + 1;
                    }
                }
            }
            EXPECT_GT(seen, 0);
        }
        // Five class totals and the grand total. For c < 5 the rows are filtered by DANGERCLASS =
        // c + 1; "ВСЕГО" has no class filter.
        const QStringList labels = {
            QStringLiteral("Всего по I классу опасности"),   QStringLiteral("Всего по II классу опасности"),
            QStringLiteral("Всего по III классу опасности"), QStringLiteral("Всего по IV классу опасности"),
            QStringLiteral("Всего по V классу опасности"),   QStringLiteral("ВСЕГО")};
        for (int c = 0; c < labels.size(); ++c) {
            const int r = sheet.rowOf(labels[c]);
            ASSERT_GT(r, 0) << labels[c].toStdString();
            const QString ofClass = c < 5 ? QStringLiteral(" and DANGERCLASS = %1").arg(c + 1) : QString();
            QStringList sums;
            for (const QString &column : columns)
                sums << QStringLiteral("coalesce(sum(%1), 0)").arg(column);
            QSqlQuery q =
                selectSql(data(), QStringLiteral("select ") + sums.join(u',') +
                                      QStringLiteral(" from \"2TP\" where ID_YEAR = 7") + where + ofClass);
            ASSERT_TRUE(q.next());
            for (int g = 0; g < wasteform::standard().size(); ++g) {
                const double sum = q.value(g).toDouble();
                const paperread::Cell cell = sheet.at(paperread::column(3 + g), r);
                EXPECT_TRUE(cell.numeric);
                EXPECT_DOUBLE_EQ(cell.number, sum) << labels[c].toStdString() << ", graph " << g + 1;
            }
        }
    }
};

} // namespace

TEST_F(PaperExport, TheWorkbookCarriesEveryNumberOfTheRegister) {
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok}; // the object confirmation, the folder offer
    press("sRB_exportToExcel");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(QStringLiteral("Будет сформирован отчет по объекту:")));
    EXPECT_EQ(t.boxes.shown[1].text,
              QStringLiteral("Отчет в Excel успешно сформирован. Открыть папку с отчетом?"));
    EXPECT_EQ(t.shell.opened, QStringList{yearFolder()});
    const QString path = written("xlsx");
    const QList<paperread::Sheet> sheets = paperread::workbook(path);
    // The form's sheet, then the years side by side.
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Площадка 1"));
    EXPECT_EQ(sheets[1].name, QStringLiteral("Динамика"));
    expectRegister(sheets[0], 3);
    // The title block, and the rows grouped by class: class IV's rows right above its total.
    const paperread::Sheet &s = sheets[0];
    // Each title label is found by its row, and its value is expected in column B of that row.
    for (const auto &[label, value] :
         {std::pair{"Форма", "2-ТП (отходы)"}, std::pair{"ИНН", "7707083893"}, std::pair{"КПП", "773601001"},
          std::pair{"ОКПО", "12345678"}, std::pair{"Объект", "Площадка 1"},
          std::pair{"ФИО", "Иванова А. А."}}) {
        const int r = s.rowOf(QString::fromUtf8(label));
        ASSERT_GT(r, 0) << label;
        EXPECT_EQ(s.at(QStringLiteral("B"), r).text, QString::fromUtf8(value)) << label;
    }
    // Within class IV the rows appear as Шлам, then Опилки, then the class total directly below.
    EXPECT_EQ(s.rowOf(QStringLiteral("Опилки")) + 1, s.rowOf(QStringLiteral("Всего по IV классу опасности")));
    EXPECT_EQ(s.rowOf(QStringLiteral("Шлам")) + 1, s.rowOf(QStringLiteral("Опилки")));
    // The head as the grid's titles, graph numbers in its bottom row.
    const int graphs = s.rowOf(QStringLiteral("Б"));
    ASSERT_GT(graphs, 0);
    EXPECT_EQ(s.at(QStringLiteral("D"), graphs).text, QStringLiteral("1"));
    EXPECT_EQ(s.at(QStringLiteral("R"), graphs).text, QStringLiteral("15"));
    // Three rows above the numbers sits the header's top row. The F title spans F:G, and column A
    // is merged from that row down to the row just above the numbers.
    EXPECT_EQ(s.at(QStringLiteral("F"), graphs - 3).text,
              QStringLiteral("Поступление отходов из других организаций"));
    // Its blocks merged: a title over two columns, and one stretched down to the numbers' row.
    EXPECT_TRUE(s.merged.contains(QStringLiteral("F%1:G%1").arg(graphs - 3)))
        << s.merged.join(u' ').toStdString();
    EXPECT_TRUE(s.merged.contains(QStringLiteral("A%1:A%2").arg(graphs - 3).arg(graphs - 1)))
        << s.merged.join(u' ').toStdString();

    // Numbers shown with three decimals, title rows frozen, a landscape A4 page fitted to its width
    // with the print area set.
    const QByteArray styles = paperread::member(path, QStringLiteral("xl/styles.xml"));
    // paperread::member reads one part of the xlsx archive, so these checks search the raw XML of
    // the styles, the sheet and the workbook.
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.000\""));
    const QByteArray sheet = paperread::member(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains("state=\"frozen\""));
    EXPECT_TRUE(sheet.contains("paperSize=\"9\""));
    EXPECT_TRUE(sheet.contains("orientation=\"landscape\""));
    EXPECT_TRUE(sheet.contains("fitToPage=\"1\""));
    EXPECT_TRUE(paperread::member(path, QStringLiteral("xl/workbook.xml")).contains("_xlnm.Print_Area"));
}

TEST_F(PaperExport, TheWholeOrganizationGetsASheetPerObjectAndASummary) {
    // Object 0 stands for the whole organization. No single object is confirmed, so the only box
    // is the folder offer, and Cancel leaves the folder unopened.
    sel().setObject(0);
    t.boxes.answers = {QMessageBox::Cancel}; // the folder offer
    press("sRB_exportToExcel");
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.shell.opened.isEmpty());
    const QList<paperread::Sheet> sheets = paperread::workbook(written("xlsx"));
    ASSERT_EQ(sheets.size(), 4);
    EXPECT_EQ(sheets[3].name, QStringLiteral("Динамика"));
    // A sheet name without the characters Excel refuses.
    EXPECT_EQ(sheets[0].name, QStringLiteral("Площадка 1"));
    // From "Площадка: [склад]" the colon and both brackets are dropped, leaving "Площадка склад".
    EXPECT_EQ(sheets[1].name, QStringLiteral("Площадка склад"));
    EXPECT_EQ(sheets[2].name, QStringLiteral("Итого по организации"));
    expectRegister(sheets[0], 3);
    expectRegister(sheets[1], 5);
    // With object 0 the summary's totals sum over both objects. For example, its class III total
    // of graph 2 is Масло's 7.
    expectRegister(sheets[2], 0);
    EXPECT_EQ(sheets[2].rowOf(QStringLiteral("Масло")), -1); // totals only
}

// For each case the SQL breaks the data. Both the Excel and the PDF commands must then end with
// the case's last box and leave no "Отчеты" folder behind, which shows the checks run before
// anything is created. The undo statement restores the seed for the next case.
TEST_F(PaperExport, TheChecksStopBeforeAnythingIsWritten) {
    const struct {
        const char *what, *sql, *undo;
        QList<QMessageBox::StandardButton> answers;
        const char *lastBox;
    } cases[] = {
        {"graph 3 below graph 4 in another object",
         "update \"2TP\" set GARBAGEFROMOTHERORGTOTAL = 1, GARBAGEFROMOTHERORGIMPORT = 2 where ID_OBJECT = 5",
         "update \"2TP\" set GARBAGEFROMOTHERORGTOTAL = null, GARBAGEFROMOTHERORGIMPORT = null",
         {QMessageBox::Ok},
         "В таблице присутствуют вещества с недопустимым значением в 3(4) и 15 графах (выделены красным "
         "цветом). Формирование отчета невозможно."},
        {"a class not determined, answered Cancel",
         "update \"2TP\" set DANGERCLASS = 0 where NAME = 'Лампы'",
         "update \"2TP\" set DANGERCLASS = 1 where NAME = 'Лампы'",
         {QMessageBox::Cancel},
         "В таблице присутствуют вещества с неопределенным классом опасности (0). Укажите класс опасности "
         "для "
         "этих веществ (в графе «Г» ячейки выделены красным цветом).\n\nПродолжить формирование отчета?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        execSql(data(), QString::fromUtf8(c.sql));
        for (const char *id : {"sRB_exportToExcel", "sRB_exportToPDF"}) {
            t.boxes.shown.clear();
            t.boxes.answers = c.answers;
            press(id);
            ASSERT_FALSE(t.boxes.shown.isEmpty());
            EXPECT_EQ(t.boxes.shown.last().text, QString::fromUtf8(c.lastBox));
            EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("Отчеты"))));
        }
        execSql(data(), QString::fromUtf8(c.undo));
    }
}

TEST_F(PaperExport, AFailureWritesNothingAndSaysSo) {
    // A file named "Отчеты" makes the folder creation fail. The second box reports the failure,
    // and its details name the cause.
    QFile blocker(t.file(QStringLiteral("Отчеты"))); // a file: no folder can be made below it
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    press("sRB_exportToExcel");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_EQ(t.boxes.shown[1].text, QStringLiteral("Возникли ошибки при формировании отчета."));
    EXPECT_TRUE(t.boxes.shown[1].details.startsWith(QStringLiteral("Не удалось создать папку ")));
}

// Thirty extra class IV rows, with quantities 0, 1.5 and so on up to 43.5, push the table onto a
// second page. Name and quantity are bound as parameters.
TEST_F(PaperExport, ThePdfCarriesTheNameTheInnAndEveryCodeInAnEmbeddedFont) {
    // Enough rows to break the table across pages.
    for (int i = 0; i < 30; ++i)
        execSql(data(),
                QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                               "GARBAGEFORPERIOD) values (1, 7, 3, ?, '73310001724', 4, ?)"),
                {QStringLiteral("Отход № %1").arg(i), i * 1.5});
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Cancel};
    press("sRB_exportToPDF");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_EQ(t.boxes.shown[1].text,
              QStringLiteral("Отчет в PDF успешно сформирован. Открыть папку с отчетом?"));
    const QString path = written("pdf");
    const QString text = paperread::pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("ООО \"Водоканал\" & Ко")));
    EXPECT_TRUE(text.contains(QStringLiteral("7707083893")));
    // Object 5's code must be absent, since the PDF covers object 3 only.
    for (const char *code : kCodes) {
        if (QLatin1String(code) == QLatin1String("40611001313")) {
            EXPECT_FALSE(text.contains(paper::printedCode(QLatin1String(code)))); // another object's
            continue;
        }
        EXPECT_TRUE(text.contains(paper::printedCode(QLatin1String(code)))) << code;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Отход № 29")));
    // Every page numbered, the head repeated on each.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages.size()))) << p;
        // The head is required on every page except the last.
        if (p + 1 < pages.size()) {
            EXPECT_TRUE(pages[p].contains(QStringLiteral("Образование"))) << "the head on page " << p + 1;
        }
    }
    // Every font embedded: the Cyrillic reads the same on any computer.
    const QStringList fonts = QString::fromUtf8(paperread::run(QStringLiteral("pdffonts"), {path}))
                                  .split(u'\n', Qt::SkipEmptyParts)
                                  .mid(2);
    // The first two lines of the pdffonts output are its header and rule and are dropped by
    // mid(2). Each remaining line describes one font and must show " yes ".
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &font : fonts)
        EXPECT_TRUE(font.contains(QStringLiteral(" yes "))) << font.toStdString();
}

TEST_F(PaperExport, PrintOpensThePreviewOfTheForm) {
    QString shown;
    // The preview is modal. The zero-delay timer runs inside its loop, keeps its objectName and
    // rejects it so that press returns. No message box may appear.
    QTimer::singleShot(0, [&shown] {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
            shown = preview->objectName();
            preview->reject();
        }
    });
    press("sRB_print");
    EXPECT_EQ(shown, QStringLiteral("paperPreview"));
    EXPECT_TRUE(t.boxes.shown.isEmpty());
}
