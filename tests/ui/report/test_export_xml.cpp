// "Сформировать отчет в XML" as a user runs it: the boxes, the report folder and the file.
#include "DataGrid.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <limits>

namespace {
class ExportXml : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        authority = actingAuthority();
        connectDatabases({
            "insert into Organizations (\"_ID_ORG\", Name, SName, INN, KPP) values "
            "(1, 'ООО \"Водоканал\" & Ко', 'ГорВодоканал', '7707083893', '773601001')",
            QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", OKATO, ADDJ_INDEX, ADDRESS, "
                           "ADDJ_STREET, ROSPRIR, OKVED, COMPILEDFORMPOST, COMPILEDFORMNAME, COMPILERPHONE, "
                           "DOCUMENTDATE) values (7, 1, 2025, '45286590000', 101000, 'г. Москва', "
                           "'ул. Тверская, 1', %1, '36.00', 'Эколог', 'Иванова А. А.', '+7 495 000-00-00', "
                           "'2026-03-01')")
                .arg(quoteSqlText(authority)),
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO) values "
            "(3, 7, 'Площадка 1', 'г. Москва, ул. Тверская, 1', '45286590000', '45382000')",
            "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD) "
            "values "
            "(1, 7, 3, 'Лампы', '47110101521', 1, 12.5)",
        });
        manager().chooseOrg();
        sel().setObject(3);
    }
    QString yearFolder() { return t.file(QStringLiteral("Отчеты/7707083893-773601001/2025")); }
    QStringList reports() { return QDir(yearFolder()).entryList(QDir::Files); }
    QString authority;
};
} // namespace

TEST_F(ExportXml, WritesTheReportAndOffersItsFolder) {
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok}; // the object confirmation, the folder offer
    press("sRB_exportToXML");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(QStringLiteral("Будет сформирован отчет по объекту:")));
    EXPECT_TRUE(t.boxes.shown[1].text.startsWith(QStringLiteral("XML отчет успешно сформирован.")));
    // The test clock says 12.12.2026 14:03:27; nothing but the report is left in the folder.
    ASSERT_EQ(reports(),
              QStringList{QStringLiteral("45_2тпо_ГорВодоканал_2025_год_12-12-2026_14-03-27.xml")});
    QFile file(yearFolder() + QStringLiteral("/") + reports().first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
    EXPECT_TRUE(bytes.contains("<FNAME>ООО \"Водоканал\" &amp; Ко</FNAME>"));
    EXPECT_TRUE(bytes.contains("<TP2_FORMING>12.500000</TP2_FORMING>"));
    EXPECT_EQ(t.shell.opened, QStringList{yearFolder()});
}

TEST_F(ExportXml, AFailureWritesNothingAndSaysSo) {
    // "Отчеты" is a file: no folder can be made below it.
    QFile blocker(t.file(QStringLiteral("Отчеты")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    mf().eventLog().enabled = true;
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    press("sRB_exportToXML");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_EQ(t.boxes.shown[1].text, QStringLiteral("Возникли ошибки при формировании отчета."));
    // The cause goes with the box and into the event log.
    const QString cause = t.boxes.shown[1].details;
    EXPECT_TRUE(cause.startsWith(QStringLiteral("Не удалось создать папку ") + t.dir()))
        << cause.toStdString();
    QFile log(mf().eventLog().filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(t.dir().toUtf8()));
    EXPECT_TRUE(t.shell.opened.isEmpty());
}

TEST_F(ExportXml, TheReportFolderOpensOnlyWhenItExists) {
    press("sB_OpenExcelDir"); // nothing exported yet: nothing happens, nothing is created
    EXPECT_TRUE(t.shell.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("Отчеты"))));
    ASSERT_TRUE(QDir().mkpath(yearFolder()));
    press("sB_OpenExcelDir");
    EXPECT_EQ(t.shell.opened, QStringList{yearFolder()});

    // Without an INN the folder is named as the export names it.
    execSql(data(), QStringLiteral("update Organizations set INN = null"));
    sel().reloadOrg();
    const QString withoutInn = t.file(QStringLiteral("Отчеты/Без ИНН-773601001/2025"));
    ASSERT_TRUE(QDir().mkpath(withoutInn));
    press("sB_OpenExcelDir");
    EXPECT_EQ(t.shell.opened.last(), withoutInn);

    // A desktop that cannot open folders: the user learns where the reports are.
    t.shell.result = RecordingShell::Result::Failed;
    t.boxes.answers = {QMessageBox::Ok};
    press("sB_OpenExcelDir");
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_EQ(t.boxes.shown[0].text,
              QStringLiteral("Не удалось открыть папку с отчетом: не найдена программа для "
                             "просмотра папок. Отчеты находятся в папке:\n") +
                  QDir::toNativeSeparators(withoutInn));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Information);
}

TEST_F(ExportXml, AnUnknownAuthorityStopsBeforeWriting) {
    execSql(data(), QStringLiteral("update Years set ROSPRIR = 'Нет такого органа'"));
    sel().reloadYear();
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    press("sRB_exportToXML");
    ASSERT_FALSE(t.boxes.shown.isEmpty());
    EXPECT_EQ(t.boxes.shown.last().text, QStringLiteral("Не удалось определить код управления РПН."));
    EXPECT_TRUE(reports().isEmpty());
}

// A value typed into a cell and not yet confirmed is what the user sees: the report written right
// after carries it, whether it is still in the editor or only in the row being edited.
TEST_F(ExportXml, CarriesWhatIsStillBeingTyped) {
    mf().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf()));
    DataGrid *grid = child<DataGrid>("DBGridEh2TP");
    const struct {
        const char *what;
        bool leftTheEditor;
        const char *typed, *written;
    } cases[] = {
        {"still in the editor", false, "7,25", "<TP2_FORMING>7.250000</TP2_FORMING>"},
        {"in the row, not yet stored", true, "8", "<TP2_FORMING>8.000000</TP2_FORMING>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        grid->setFocus();
        grid->setCurrentCell(0, 8); // graph 2
        QTest::keyClick(grid->tableView(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        if (c.leftTheEditor) QTest::keyClick(editor, Qt::Key_Tab);
        for (const QString &old : reports())
            QFile::remove(yearFolder() + u'/' + old);
        t.boxes.answers = {QMessageBox::Ok, QMessageBox::Cancel};
        press("sRB_exportToXML");
        ASSERT_EQ(reports().size(), 1);
        QFile file(yearFolder() + u'/' + reports().first());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains(c.written));
    }
}

// A quantity another program stored as NaN or infinity would be written as "nan" or "inf", which
// the portal refuses: the export names the row and writes nothing.
TEST_F(ExportXml, AQuantityThatIsNoNumberStopsTheExport) {
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        execSql(data(), QStringLiteral("update \"2TP\" set GARBAGETOOTHERORGTOUSING = ?"), {bad});
        t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
        press("sRB_exportToXML");
        ASSERT_EQ(t.boxes.shown.size(), 2);
        EXPECT_EQ(t.boxes.shown[1].text,
                  QStringLiteral("Отчет не сформирован: в строке «Лампы» (код ФККО 47110101521), графа 8 "
                                 "записано не число. Исправьте значение в таблице и повторите формирование "
                                 "отчета."));
        EXPECT_TRUE(reports().isEmpty());
        t.boxes.shown.clear();
    }
}

// Last year's object of the same name ended with lamps in stock that this year does not start
// with: after the checks the export asks whether to go on, and Cancel writes nothing.
TEST_F(ExportXml, AStockThatDiffersFromLastYearsEndIsAskedAbout) {
    execSql(data(), QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (6, 1, 2024)"));
    execSql(data(), QStringLiteral(
                        "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (2, 6, 'Площадка 1')"));
    execSql(data(),
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                           "GARBAGEONENDPERIOD) values (1, 6, 2, 'Лампы', '47110101521', 1, 3)"));
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Cancel};
    press("sRB_exportToXML");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(QStringLiteral("Будет сформирован отчет по объекту:")));
    EXPECT_TRUE(
        t.boxes.shown[1].text.startsWith(QStringLiteral("Наличие отходов на начало отчетного года (графа 1) "
                                                        "не совпадает с наличием на конец 2024 года")))
        << t.boxes.shown[1].text.toStdString();
    EXPECT_TRUE(reports().isEmpty());

    t.boxes.shown.clear();
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel};
    press("sRB_exportToXML");
    EXPECT_EQ(t.boxes.shown.size(), 3);
    EXPECT_EQ(reports().size(), 1);

    // The stock carried over as it ended: nothing more is asked.
    execSql(data(), QStringLiteral("update \"2TP\" set GARBAGEONSTARTPERIOD = 3 where ID_YEAR = 7"));
    t.boxes.shown.clear();
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Cancel};
    press("sRB_exportToXML");
    EXPECT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[1].text.startsWith(QStringLiteral("XML отчет успешно сформирован.")));
}
