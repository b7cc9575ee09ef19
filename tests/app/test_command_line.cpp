// The terminal commands: what a script sees on its two streams and in the exit status.
#include "BalanceRules.h"
#include "CommandLine.h"
#include "Databases.h"
#include "Db.h"
#include "RpnTable.h"
#include "SqlText.h"
#include "support/PaperReaders.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <locale.h>
#include <memory>
#include <vector>

namespace {

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        seed(
            {"insert into Organizations (\"_ID_ORG\", Name, SName, INN, KPP) values "
             "(1, 'ООО \"Водоканал\"', 'ГорВодоканал', '7707083893', '773601001')",
             QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", OKATO, ADDJ_INDEX, ADDRESS, "
                            "ADDJ_STREET, ROSPRIR, OKVED, COMPILEDFORMPOST, COMPILEDFORMNAME, COMPILERPHONE, "
                            "DOCUMENTDATE) values (7, 1, 2025, '45286590000', 101000, 'г. Москва', "
                            "'ул. Тверская, 1', %1, '36.00', 'Эколог', 'Иванова А. А.', '+7 495 000-00-00', "
                            "'2026-03-01')")
                 .arg(quoteSqlText(actingAuthority())),
             "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (8, 1, 2024)",
             "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO) values "
             "(3, 7, 'Площадка\t1', 'г. Москва, ул. Тверская, 1', '45286590000', '45382000')",
             "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (4, 8, 'Старая площадка')",
             "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD) "
             "values (1, 7, 3, 'Лампы', '47110101521', 1, 12.5)",
             "insert into Organizations (\"_ID_ORG\", Name) values (2, 'АО Без лет')"});
    }
    void seed(const QStringList &statements) {
        Databases raw;
        ASSERT_TRUE(raw.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        for (const QString &statement : statements)
            execSql(raw.dataConnection(), statement);
    }
    int run(const QStringList &args) { return t.runTerminal(args, out, err); }
    QStringList exportArgs(const char *object = "3") {
        return {QStringLiteral("export-xml"), QStringLiteral("--org"), QStringLiteral("1"),
                QStringLiteral("--year"),     QStringLiteral("2025"),  QStringLiteral("--object"),
                QLatin1String(object)};
    }
    QString reportPath() {
        return t.file(QStringLiteral("Отчеты/7707083893-773601001/2025/"
                                     "45_2тпо_ГорВодоканал_2025_год_12-12-2026_14-03-27.xml"));
    }

    TestEnv t;
    QString out, err;
};

} // namespace

TEST_F(CommandLine, ListsOrganizationsYearsAndObjectsWithTheirKeys) {
    ASSERT_EQ(run({QStringLiteral("list")}), cli::Written) << err.toStdString();
    // By organization name; a tab inside a name would shift the columns, so it reads as a blank.
    EXPECT_EQ(out, QStringLiteral("2\tАО Без лет\t\t\t\t\t\t\n"
                                  "1\tООО \"Водоканал\"\t7707083893\t773601001\t8\t2024\t4\tСтарая площадка\n"
                                  "1\tООО \"Водоканал\"\t7707083893\t773601001\t7\t2025\t3\tПлощадка 1\n"));
    EXPECT_TRUE(err.isEmpty());
}

TEST_F(CommandLine, ExportWritesTheReportAndPrintsOnlyItsPath) {
    ASSERT_EQ(run(exportArgs()), cli::Written) << err.toStdString();
    EXPECT_EQ(out, reportPath() + u'\n');
    QFile file(reportPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<TP2_FORMING>12.500000</TP2_FORMING>"));
    // The window's boxes in their words; the folder offer is answered without opening anything.
    EXPECT_TRUE(err.startsWith(QStringLiteral("Сообщение: Будет сформирован отчет по объекту:\n")));
    EXPECT_TRUE(
        err.contains(QStringLiteral("Сообщение: XML отчет успешно сформирован. Открыть папку с отчетом?")));
    EXPECT_TRUE(t.shell.opened.isEmpty());

    // Into a folder of the user's choice, under the same name.
    const QString other = t.file(QStringLiteral("выгрузка"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_EQ(run(exportArgs() << QStringLiteral("--out") << other), cli::Written) << err.toStdString();
    EXPECT_EQ(out, other + QStringLiteral("/45_2тпо_ГорВодоканал_2025_год_12-12-2026_14-03-27.xml\n"));
    EXPECT_TRUE(QFile::exists(out.trimmed()));
}

// A script exports one object after another within a second; no report may replace another.
TEST_F(CommandLine, ExportsInTheSameSecondKeepEachOther) {
    int calls = 0;
    t.env.clock = [&calls] { return QDateTime(QDate(2026, 12, 12), QTime(14, 3, calls++ < 2 ? 27 : 28)); };
    ASSERT_EQ(run(exportArgs()), cli::Written) << err.toStdString();
    const QString first = out;
    ASSERT_EQ(run(exportArgs()), cli::Written) << err.toStdString();
    EXPECT_EQ(first, reportPath() + u'\n');
    EXPECT_TRUE(out.endsWith(QStringLiteral("_12-12-2026_14-03-28.xml\n")));
    EXPECT_TRUE(QFile::exists(reportPath()));
}

// The update starts a delivered program with "version" before it takes the running one's place.
TEST_F(CommandLine, VersionPrintsTheProgramsVersion) {
    QFile::remove(t.file(QStringLiteral("2TP_DATA.FDB"))); // needs no database
    ASSERT_EQ(run({QStringLiteral("version")}), cli::Written);
    EXPECT_EQ(out, QStringLiteral(VALDOR_VERSION "\n"));
    EXPECT_TRUE(err.isEmpty());
}

TEST_F(CommandLine, AQuestionIsCancelUnlessYesIsGiven) {
    seed({"update \"2TP\" set DANGERCLASS = 0"});
    ASSERT_EQ(run(exportArgs()), cli::Stopped);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(
        err.startsWith(QStringLiteral("Сообщение: В таблице присутствуют вещества с неопределенным классом "
                                      "опасности (0).")));
    EXPECT_TRUE(err.endsWith(
        QStringLiteral("Ответ: Отмена (чтобы ответить OK, запустите команду с ключом --yes).\n")));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("Отчеты"))));

    ASSERT_EQ(run(exportArgs() << QStringLiteral("--yes")), cli::Written) << err.toStdString();
    EXPECT_EQ(out, reportPath() + u'\n');
}

TEST_F(CommandLine, ABlockingCheckStopsWithItsMessage) {
    seed({"update Years set ADDJ_STREET = '  ' where \"_ID_YEAR\" = 7"});
    ASSERT_EQ(run(exportArgs() << QStringLiteral("--yes")), cli::Stopped);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err, QStringLiteral("Ошибка: Обнаружены следующие ошибки:\nПоле {Улица}: не заполнено\n\nДля "
                                  "формирования отчета указанные поля должны быть заполнены.\n"));
}

TEST_F(CommandLine, AFailureWhileWritingPrintsItsCause) {
    QFile blocker(t.file(QStringLiteral("Отчеты")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_EQ(run(exportArgs()), cli::Stopped);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(
        err.contains(QStringLiteral("Ошибка: Возникли ошибки при формировании отчета.\nПодробности: Не "
                                    "удалось создать папку ")));
}

TEST_F(CommandLine, UsageErrorsAndUnknownKeysAreRefused) {
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"export"}, "Неизвестная команда: export"},
        {{"list", "--all"}, "Команда list не принимает ключей: --all"},
        {{"export-xml", "--org", "1", "--year", "2025"}, "Не указан ключ --object."},
        {{"export-xml", "--org", "один", "--year", "2025", "--object", "3"},
         "Значение ключа --org должно быть целым числом: один"},
        {{"export-xml", "--org", "1", "--year", "2025", "--object"},
         "После ключа --object не указано значение."},
        {{"export-xml", "--org", "1", "--year", "2025", "--object", "3", "--force"},
         "Неизвестный ключ: --force"},
        {{"export-xml", "--org", "9", "--year", "2025", "--object", "3"}, "Нет организации с ключом 9."},
        {{"export-xml", "--org", "1", "--year", "2023", "--object", "3"},
         "У организации с ключом 1 нет отчетного года 2023."},
        {{"export-xml", "--org", "1", "--year", "2025", "--object", "4"},
         "Объект с ключом 4 не относится к отчетному году 2025 организации с ключом 1."},
        {{"export-xml", "--org", "1", "--year", "2025", "--object", "0"},
         "Ключ --object должен указывать объект: отчет формируется по объекту (ключи объектов выводит "
         "команда list)."},
        {{"export-xml", "--org", "1", "--year", "2025", "--object", "3", "--out", "/nonexistent/выгрузка"},
         "Папка /nonexistent/выгрузка не существует."},
        {{"version", "--all"}, "Команда version не принимает ключей: --all"},
        // The last value would win silently: a slip in a script would export another report.
        {{"export-xml", "--org", "1", "--org", "2", "--year", "2025", "--object", "3"},
         "Ключ --org указан больше одного раза."},
        {{"export-xlsx", "--org", "1", "--year", "2025", "--object", "3", "--out", "/tmp", "--out", "/tmp"},
         "Ключ --out указан больше одного раза."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(c.args), cli::Refused);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(c.message) + u'\n')) << err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("Отчеты"))));
}

// Ctrl+C ends a terminal command at once: it holds no window and only reads the database, and the
// database client's own handler (put in place when it opens a database) can wait on the engine
// forever.
TEST_F(CommandLine, InterruptAndTerminateKeepTheirDefaultAction) {
    ASSERT_EQ(run({QStringLiteral("list")}), cli::Written) << err.toStdString();
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction current = {};
        sigaction(signal, nullptr, &current);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << signal;
    }
}

TEST(CommandLineDatabase, AMissingDatabaseIsRefused) {
    TestEnv bare(false);
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(cli::run({QStringLiteral("list")}, bare.dir(), bare.env.clock, o, e), cli::Refused);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.startsWith(QStringLiteral("Не удалось открыть рабочую базу данных ")))
        << err.toStdString();
    // Nobody holds a missing file: closing the program would not help.
    EXPECT_FALSE(err.contains(QStringLiteral("закройте ее"))) << err.toStdString();
}

// The real executable, without a display, on a database another process holds open, as a running
// program holds it.
TEST_F(CommandLine, ALockedDatabaseIsRefusedWithoutWritingAnything) {
    const QString program = t.file(QStringLiteral("valdor2tp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    auto runProgram = [&] {
        process.start(program, exportArgs() << QStringLiteral("--yes"));
        EXPECT_TRUE(process.waitForFinished(60000));
    };

    // The real program takes the real time: the name differs only in it.
    const QString yearFolder = t.file(QStringLiteral("Отчеты/7707083893-773601001/2025"));
    runProgram();
    EXPECT_EQ(process.exitCode(), cli::Written) << process.readAllStandardError().toStdString();
    const QString written = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(written.startsWith(yearFolder + QStringLiteral("/45_2тпо_ГорВодоканал_2025_год_")));
    EXPECT_TRUE(written.endsWith(QStringLiteral(".xml\n")));
    EXPECT_TRUE(QFile::remove(written.trimmed()));

    Databases holder;
    ASSERT_TRUE(holder.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
    runProgram();
    EXPECT_EQ(process.exitCode(), cli::Refused);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    const QString refusal = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Не удалось открыть рабочую базу данных ")));
    EXPECT_TRUE(refusal.contains(QStringLiteral("Если программа Valdor 2-ТП (отходы) запущена, закройте ее")))
        << refusal.toStdString();
    EXPECT_TRUE(QDir(yearFolder).isEmpty());
}

// Exports of one object started at the same moment: each waits for the one before it, none is
// refused and none replaces another's file.
TEST_F(CommandLine, ExportsStartedAtOnceAllWriteTheirOwnFile) {
    const QString program = t.file(QStringLiteral("valdor2tp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    std::vector<std::unique_ptr<QProcess>> exports;
    for (int i = 0; i < 3; ++i) {
        exports.push_back(std::make_unique<QProcess>());
        exports.back()->setProcessEnvironment(environment);
        exports.back()->start(program, exportArgs() << QStringLiteral("--yes"));
    }
    QStringList written;
    for (const auto &process : exports) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), cli::Written) << process->readAllStandardError().toStdString();
        written << QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    }
    written.removeDuplicates();
    EXPECT_EQ(written.size(), 3) << written.join(u' ').toStdString();
    for (const QString &file : written)
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
}

namespace {

// The reviewed documents of the report rules, this time made from a database by the export: the
// same organization, year, object and rows, stored as a user's program stores them.
class GoldenExport : public ::testing::Test {
protected:
    void SetUp() override {
        Databases raw;
        ASSERT_TRUE(raw.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        QSqlDatabase db = raw.dataConnection();
        execSql(db,
                QStringLiteral(
                    "insert into Organizations (\"_ID_ORG\", NAME, SNAME, INN, KPP, ADDJ_INDEX, ADDRESS, "
                    "ADDJ_STREET, OKATO, REG_DATE, FINDIVID, SEP_DIV, ORG_SCALE, PHONENUMBER, DIRECTOR) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {17, "ООО \"Рога & Копыта\" <Север>", "O'Reilly & Co", "7707083893", "770701001", 101000,
                 "г. Москва", "ул. Мира, д. 1", "45286555000123", QDate(2003, 2, 14), 0, 1, 2,
                 "не из этого поля", "не из этого поля"});
        execSql(db,
                QStringLiteral(
                    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", ADDJ_INDEX, ADDRESS, ADDJ_STREET, "
                    "PHONENUMBER, DIRECTOR, ROSPRIR, OKPO, OKVED, OKATO, OKTMO, COMPILEDFORMPOST, "
                    "COMPILEDFORMNAME, COMPILERPHONE, DOCUMENTDATE, NUMBEROFBURIALOBJECTS, "
                    "NUMBEROFBURIALOBJECTSNOTSTD, AREAOFBURIALOBJETS) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {3,
                 17,
                 2016,
                 125009,
                 "г. Москва",
                 "ул. Тверская, д. 7",
                 "+7 (495) 123-45-67",
                 "Иванов И. И.",
                 authority().shortName,
                 "12345678",
                 "01.11, 02.20;45.1",
                 "45286000000",
                 "45382000",
                 "Эколог",
                 "Петрова А. А.",
                 "8 (495) 765-43-21",
                 QDate(2017, 3, 1),
                 2.9,
                 1.0,
                 3.5});
        execSql(db,
                QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO) "
                               "values (?, ?, ?, ?, ?, ?)"),
                {42, 3, "Площадка №1 «Север»", "г. Москва, ул. Мира, д. 1", "45286555000", "45382000"});
        const QVariant none;
        const struct {
            QVariant name, code;
            int dangerClass;
            QVariantList graphs;
        } rows[] = {
            {"Лампы ртутные, ртутно-кварцевые",
             "47110101521",
             1,
             {0.0625, 12.5, none, 0.0, 1.23456, 0.1875, 123456789.0625, 0.0004, -0.0004, 0.0005, 1e-9,
              999999.9995, 2.5, -1.5, 98765.4321}},
            {"Отходы & остатки <прочие>", "73310001720", 0, QVariantList(15, none)},
            {none, none, 5, {1.0, 2.0, 3.0, 1.0, 0.5, 0.5, 2.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 3.0}},
        };
        const QString columns = wasteform::standard().columns().join(QStringLiteral(", "));
        for (const auto &row : rows)
            execSql(db,
                    QStringLiteral(
                        "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, %1) "
                        "values (17, 3, 42, ?, ?, ?%2)")
                        .arg(columns, QStringLiteral(", ?").repeated(15)),
                    QVariantList{row.name, row.code, row.dangerClass} + row.graphs);
        t.env.clock = [] { return QDateTime(QDate(2026, 12, 9), QTime(15, 4, 14)); };
    }
    static RpnRow authority() { return RpnTable().rows().first(); }

    // The export's file, compared with the reviewed one; the rules' documents name a made-up
    // authority, the database a real one.
    void expectGolden(const char *name, const char *org = "17") {
        QString out, err;
        QTextStream o(&out), e(&err);
        ASSERT_EQ(cli::run({"export-xml", "--org", org, "--year", "2016", "--object", "42", "--yes"}, t.dir(),
                           t.env.clock, o, e),
                  cli::Written)
            << err.toStdString();
        QFile written(out.trimmed()), reviewed(QStringLiteral(VALDOR_GOLDEN_DIR "/") + QLatin1String(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        ASSERT_TRUE(reviewed.open(QIODevice::ReadOnly));
        QByteArray expected = reviewed.readAll();
        const RpnRow real = authority();
        expected.replace("RPN_TO=\"77\"", "RPN_TO=\"" + real.code.toUtf8() + '"')
            .replace("<RPN_CODE>77</RPN_CODE>", "<RPN_CODE>" + real.code.toUtf8() + "</RPN_CODE>")
            .replace("<ROSPRIR>Департамент Росприроднадзора по Центральному федеральному округу</ROSPRIR>",
                     "<ROSPRIR>" + real.fullName.toUtf8() + "</ROSPRIR>");
        const QByteArray actual = written.readAll();
        EXPECT_TRUE(actual == expected) << name << ":\n" << actual.toStdString();
    }

    TestEnv t;
};

} // namespace

TEST_F(GoldenExport, AFullReport) {
    expectGolden("full_report.xml");
}

TEST_F(GoldenExport, AnObjectWithoutRowsOfASoleProprietor) {
    {
        Databases raw;
        ASSERT_TRUE(raw.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        for (const char *statement :
             {"delete from \"2TP\"",
              "update Organizations set \"_ID_ORG\" = 5, INN = '500100732259', KPP = null",
              "update Years set ID_ORG = 5, OKVED = ' , ,'"})
            execSql(raw.dataConnection(), QString::fromUtf8(statement));
    }
    expectGolden("object_without_rows.xml", "5");
}

// The form on paper from a terminal: the same keys, outputs and statuses as export-xml; the whole
// organization (--object 0) has a workbook and a PDF of its own.
TEST_F(CommandLine, ExportsTheWorkbookAndThePdfLikeTheXml) {
    const QString base = reportPath().chopped(int(QStringLiteral("xml").size()));
    int calls = 0; // a clock that moves on after the second export's first look at it
    t.env.clock = [&calls] {
        return QDateTime(QDate(2026, 12, 12), QTime(14, 3, 27).addSecs(std::max(0, calls++ - 1)));
    };
    for (const char *kind : {"xlsx", "pdf"}) {
        SCOPED_TRACE(kind);
        calls = 0;
        QStringList args = exportArgs();
        args[0] = QStringLiteral("export-") + QLatin1String(kind);
        ASSERT_EQ(run(args), cli::Written) << err.toStdString();
        EXPECT_EQ(out, base + QLatin1String(kind) + u'\n');
        EXPECT_TRUE(err.contains(QStringLiteral("Будет сформирован отчет по объекту:")));
        ASSERT_TRUE(QFile::exists(out.trimmed()));
        // A script's second export in the same second keeps the first.
        ASSERT_EQ(run(args), cli::Written) << err.toStdString();
        EXPECT_NE(out, base + QLatin1String(kind) + u'\n');
        EXPECT_TRUE(QFile::exists(out.trimmed()));

        args[6] = QStringLiteral("0");
        ASSERT_EQ(run(args), cli::Written) << err.toStdString();
        EXPECT_TRUE(QFile::exists(out.trimmed()));
        args[6] = QStringLiteral("4"); // an object of another year
        EXPECT_EQ(run(args), cli::Refused);
        EXPECT_EQ(run({args[0], QStringLiteral("--org"), QStringLiteral("1")}), cli::Refused);
    }
}

// Help is a terminal command too: it needs no display, nor a database.
TEST_F(CommandLine, HelpNeedsNoDisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    for (const char *option : {"--help", "-h", "help"}) {
        SCOPED_TRACE(option);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VALDOR_EXECUTABLE), {QLatin1String(option)});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), cli::Written) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(
            QString::fromUtf8(process.readAllStandardOutput()).contains(QStringLiteral("valdor2tp list")));
    }
}

// A disk that fills up while a report is written: the command says why, exits 1 and leaves no file,
// neither under the report's name nor a temporary one. The output folder is a small memory file
// system of a mount namespace of the command's own, filled but for room for half the report, so
// a write is first taken in part, as on a real disk.
TEST_F(CommandLine, AFullDiskWritesNoReportAndSaysWhy) {
    QStringList rows;
    for (int i = 0; i < 200; ++i)
        rows << QStringLiteral(
                    "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                    "GARBAGEFORPERIOD, GARBAGEUSING) values (1, 7, 3, 'Отход %1', '47110101521', 1, "
                    "%1.125, 0.5)")
                    .arg(i);
    seed(rows);
    const QString folder = t.file(QStringLiteral("выгрузка"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = t.file(QStringLiteral("valdor2tp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
    // $0 the folder, $1 the free bytes left, then the command; the folder's files are listed last.
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=4m tmpfs \"$0\" || exit 99; free=$1; shift; "
                       "head -c $((4194304 - free)) /dev/zero > \"$0/.filler\"; \"$@\"; status=$?; "
                       "echo \"left: $(ls \"$0\")\" >&2; exit $status");
    for (const char *command : {"export-xml", "export-xlsx", "export-pdf"}) {
        SCOPED_TRACE(command);
        QStringList args = exportArgs() << QStringLiteral("--yes") << QStringLiteral("--out") << folder;
        args[0] = QLatin1String(command);
        // The whole report's size on a disk with room enough.
        QProcess process;
        process.start(program, args);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), cli::Written) << process.readAllStandardError().toStdString();
        const QString whole = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        const qint64 size = QFileInfo(whole).size();
        ASSERT_GT(size, 8192) << "a report this small fits in the first page of the disk";
        ASSERT_TRUE(QFile::remove(whole));

        // The memory file system counts whole pages of 4 KiB.
        const qint64 room = size / 2 / 4096 * 4096;
        process.start(QStringLiteral("unshare"),
                      QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                  folder, QString::number(room), program} +
                          args);
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString said = QString::fromUtf8(process.readAllStandardError());
        // unshare itself fails inside a chroot, whose root is no mount point.
        if (process.error() == QProcess::FailedToStart || process.exitCode() == 99 ||
            said.startsWith(QStringLiteral("unshare: ")))
            GTEST_SKIP() << "a mount namespace of its own needs root here: " << said.toStdString();
        EXPECT_EQ(process.exitCode(), cli::Stopped) << said.toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(said.contains(QStringLiteral("Не удалось записать файл"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Unknown error"))) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("left: \n"))) << said.toStdString();
    }
}

// The real program draws the PDF without any display.
TEST_F(CommandLine, ThePdfNeedsNoDisplay) {
    const QString program = t.file(QStringLiteral("valdor2tp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    QStringList args = exportArgs() << QStringLiteral("--yes");
    args[0] = QStringLiteral("export-pdf");
    process.start(program, args);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), cli::Written) << process.readAllStandardError().toStdString();
    const QString written = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(written.endsWith(QStringLiteral(".pdf")));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {written, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(QStringLiteral("7707083893")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("4 71 101 01 52 1")));
}

// The real program in a folder with a Cyrillic name, as a user's is, started under the locales it
// meets: a Russian desktop, a minimal system or a service with no locale at all, cron's C locale.
// The register opens, the backups' Cyrillic folder works, and the workbook's numbers keep their
// point (a comma makes a file office suites refuse or read as whole numbers).
TEST_F(CommandLine, EveryLocaleOpensTheRegisterAndWritesNumbersWithAPoint) {
    if (locale_t russian = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", nullptr))
        freelocale(russian);
    else
        GTEST_SKIP() << "the locale ru_RU.UTF-8 is not generated here (scripts/setup.sh generates it)";
    seed({"update \"2TP\" set GARBAGEONSTARTPERIOD = 1.407, GARBAGEUSING = 82.257 where ID_OBJECT = 3"});
    const QString folder = t.file(QStringLiteral("Программа 2-ТП"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &name : {QStringLiteral("2TP_DATA.FDB"), QStringLiteral("2TP_SERVICE.FDB")})
        ASSERT_TRUE(QFile::copy(t.file(name), QDir(folder).filePath(name)));
    const QString program = QDir(folder).filePath(QStringLiteral("valdor2tp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
    const int started = int(wasteform::standard().columns().indexOf(QStringLiteral("GARBAGEONSTARTPERIOD")));
    const int used = int(wasteform::standard().columns().indexOf(QStringLiteral("GARBAGEUSING")));
    ASSERT_GE(started, 0);
    ASSERT_GE(used, 0);

    const struct {
        const char *name;
        QStringList variables;
    } locales[] = {
        {"Russian", {QStringLiteral("LANG=ru_RU.UTF-8")}},
        {"none", {}},
        {"C", {QStringLiteral("LC_ALL=C")}},
    };
    for (const auto &l : locales) {
        SCOPED_TRACE(l.name);
        // The test's own environment (the sanitizers' options among it) without any locale.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys())
            if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
                name.startsWith(QLatin1String("LC_")))
                environment.remove(name);
        for (const QString &variable : l.variables)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QProcess process;
        process.setProcessEnvironment(environment);
        auto runProgram = [&](const QStringList &args) {
            process.start(program, args);
            EXPECT_TRUE(process.waitForFinished(60000));
            EXPECT_EQ(process.exitCode(), cli::Written)
                << args.join(u' ').toStdString() << ": " << process.readAllStandardError().toStdString();
            return QString::fromUtf8(process.readAllStandardOutput());
        };

        EXPECT_TRUE(runProgram({QStringLiteral("list")}).contains(QStringLiteral("ООО \"Водоканал\"")));
        QStringList args = exportArgs() << QStringLiteral("--yes");
        args[0] = QStringLiteral("export-xlsx");
        const QString workbook = runProgram(args).trimmed();
        ASSERT_TRUE(workbook.endsWith(QStringLiteral(".xlsx")));
        const QList<paperread::Sheet> sheets = paperread::workbook(workbook);
        ASSERT_EQ(sheets.size(), 2); // the form's, then the years side by side
        const int row = sheets[0].rowOf(QStringLiteral("Лампы"));
        ASSERT_GT(row, 0);
        EXPECT_DOUBLE_EQ(sheets[0].at(paperread::column(3 + started), row).number, 1.407);
        EXPECT_DOUBLE_EQ(sheets[0].at(paperread::column(3 + used), row).number, 82.257);
        EXPECT_TRUE(QFile::remove(workbook));
        EXPECT_TRUE(runProgram({QStringLiteral("backup")}).contains(QStringLiteral("/Резервные копии/")));
    }
}
