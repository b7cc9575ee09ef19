// "Импортировать из XML" as a user runs it: the file dialog, the question about an object's rows,
// the summary, and the table that shows the imported rows.
#include "YearTable.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

namespace {
// Organization 1 with year 7 (2025) under the acting authority, its object 3, and one 2TP row of
// 12.5 both formed and at the end. The export writes the object's report from this data, and the
// import then reads that report back.
class ImportXml : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The authority name is passed through quoteSqlText before it is spliced into the SQL
        // text.
        const QString authority = actingAuthority();
        connectDatabases({
            "insert into Organizations (\"_ID_ORG\", Name, SName, INN, KPP) values "
            "(1, 'ООО \"Водоканал\"', 'ГорВодоканал', '7707083893', '773601001')",
            QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", OKATO, ADDJ_INDEX, ADDRESS, "
                           "ADDJ_STREET, ROSPRIR, OKVED, COMPILEDFORMPOST, COMPILEDFORMNAME, COMPILERPHONE, "
                           "DOCUMENTDATE) values (7, 1, 2025, '45286590000', 101000, 'г. Москва', "
                           "'ул. Тверская, 1', %1, '36.00', 'Эколог', 'Иванова А. А.', '+7 495 000-00-00', "
                           "'2026-03-01')")
                .arg(quoteSqlText(authority)),
            "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO) values "
            "(3, 7, 'Площадка 1', 'г. Москва, ул. Тверская, 1', '45286590000', '45382000')",
            "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD, "
            "GARBAGEONENDPERIOD) values (1, 7, 3, 'Лампы', '47110101521', 1, 12.5, 12.5)",
        });
        manager().chooseOrg();
        sel().setObject(3);
    }
    // The report of the object shown, written by the export command.
    QString exportShownObject() {
        // Ok confirms the object and Cancel declines the folder offer, so nothing is opened. The
        // shown boxes are then cleared so that the import's boxes start at index 0. If no file was
        // written, files.value(0) is empty and only the folder path is returned.
        t.boxes.answers = {QMessageBox::Ok, QMessageBox::Cancel}; // the object, the folder offer
        press("sRB_exportToXML");
        const QString folder = t.file(QStringLiteral("Отчеты/7707083893-773601001/2025"));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1);
        t.boxes.shown.clear();
        return folder + u'/' + files.value(0);
    }
    // Replaces the environment's open-files dialog. The lambda keeps the caption and starting
    // folder that the import passed and returns the given list. files is captured by value, so the
    // list outlives this call.
    void choose(const QStringList &files) {
        t.env.openFiles = [files, this](QWidget *, const QString &caption, const QString &folder,
                                        const QString &) {
            askedCaption = caption;
            askedFolder = folder;
            return files;
        };
    }
    // Counts 2TP rows across every object and year, not only the shown object's.
    int rows() { return count(QStringLiteral("select count(*) from \"2TP\"")); }
    QString askedCaption, askedFolder;
};
} // namespace

TEST_F(ImportXml, AnotherOrganizationsReportComesInAndTheSummarySaysWhatWasRefused) {
    ASSERT_TRUE(button("sRB_ImportFromXML")->isEnabled());
    const QString golden = QStringLiteral(VALDOR_SOURCE_DIR "/tests/rules/golden/full_report.xml");
    const QString foreign = t.file(QStringLiteral("счет.xml"));
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY e \"e\">]>\n<x>&e;</x>\n");
    f.close();
    choose({golden, foreign});
    // Only one box, the summary, is expected. No replace question comes up because the golden
    // report is not the shown organization's.
    t.boxes.answers = {QMessageBox::Ok};
    press("sRB_ImportFromXML");

    EXPECT_EQ(askedCaption, QStringLiteral("Импорт отчетов из XML"));
    ASSERT_EQ(t.boxes.shown.size(), 1);
    const ShownBox &summary = t.boxes.shown[0];
    EXPECT_EQ(summary.caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(summary.icon, QMessageBox::Warning);
    // Trace: the golden file is loaded (1), no rows are replaced (0), and the DTD file is refused
    // (1). Because something was refused the icon is Warning, and the reasons follow after the
    // blank line.
    EXPECT_TRUE(summary.text.startsWith(QStringLiteral(
        "Импорт из XML завершен. Загружено файлов: 1, с заменой строк: 0, не загружено: 1.\r\n\r\n")))
        << summary.text.toStdString();
    // The golden file's authority is not in the table; its first row's graph 7 is not 8 + 9 + 10 + 11.
    EXPECT_TRUE(
        summary.text.contains(QStringLiteral("орган Росприроднадзора (код 77, «Департамент "
                                             "Росприроднадзора по Центральному федеральному округу») не "
                                             "найден в справочнике")));
    EXPECT_TRUE(summary.text.contains(QStringLiteral("графы 7, 12 или 15 не сходятся")));
    EXPECT_TRUE(summary.text.contains(
        QStringLiteral("Файл «%1» не загружен: документ объявляет сущности (DTD); такие файлы не загружаются "
                       "(строка 2).")
            .arg(foreign)));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Organizations where INN = '7707083893' and "
                                   "KPP = '770701001'")),
              1);
    // The organization shown is another one: it stays as it was.
    EXPECT_EQ(sel().orgId(), 1);
    EXPECT_EQ(sel().objectId(), 3);
}

TEST_F(ImportXml, TheShownObjectsRowsAreReplacedOnlyWhenTheUserSaysSo) {
    const QString report = exportShownObject();
    // The register changes after the report was sent; the file brings the sent rows back.
    execSql(data(), QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = 99, GARBAGEONENDPERIOD = 99"));
    execSql(data(),
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME) values (1, 7, 3, 'new')"));
    choose({report});

    // Cancel on the replace question leaves the file unloaded. The summary counts it under "не
    // загружено", and both rows stay.
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    press("sRB_ImportFromXML");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(QStringLiteral(
        "Объект «Площадка 1» отчетного года 2025 уже содержит строк отходов: 2.\r\nЗаменить их "
        "строками из файла «")));
    EXPECT_EQ(t.boxes.shown[0].defaultButton, QMessageBox::Cancel); // Enter never replaces
    EXPECT_TRUE(t.boxes.shown[1].text.contains(QStringLiteral("не загружено: 1")));
    EXPECT_EQ(rows(), 2);

    t.boxes.shown.clear();
    // Yes replaces the object's two rows with the file's one row. The summary counts this as a
    // replacement, not a load, and uses the Information icon because nothing was refused.
    t.boxes.answers = {QMessageBox::Yes, QMessageBox::Ok};
    press("sRB_ImportFromXML");
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_EQ(t.boxes.shown[1].icon, QMessageBox::Information);
    EXPECT_TRUE(t.boxes.shown[1].text.startsWith(
        QStringLiteral("Импорт из XML завершен. Загружено файлов: 0, с заменой строк: 1, не загружено: 0.")));
    EXPECT_EQ(rows(), 1);
    // The file's object is matched to object 3, so no new object is created.
    EXPECT_EQ(count(QStringLiteral("select count(*) from OBJECTS")), 1);
    // The table on screen shows the file's rows at once.
    EXPECT_EQ(sel().objectId(), 3);
    ASSERT_EQ(sel().yearTable().count(), 1);
    // Index 1 of graphs holds the row's GARBAGEFORPERIOD. It is back at the file's 12.5, not the
    // 99 written after the export.
    EXPECT_EQ(sel().yearTable().row(0).graphs.value(1), 12.5);
}

TEST_F(ImportXml, NoFileChosenDoesNothing) {
    // An empty list stands for a cancelled file dialog: no box appears. With no report folder yet,
    // the dialog starts in the program folder, t.dir().
    choose({});
    press("sRB_ImportFromXML");
    EXPECT_TRUE(t.boxes.shown.isEmpty());
    EXPECT_EQ(askedFolder, t.dir()); // no report folder yet: the program folder
}
