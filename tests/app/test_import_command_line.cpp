// "valdor2tp import-xml": what a script sees on its two streams and in the exit status, and a
// report moved from one register to another through its file.
#include "CommandLine.h"
#include "Databases.h"
#include "Db.h"
#include "SqlText.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A program folder of its own with the terminal's two streams.
struct Register {
    TestEnv t;
    QString out, err;
    int run(const QStringList &args) { return t.runTerminal(args, out, err); }
    void seed(const QStringList &statements) {
        Databases raw;
        ASSERT_TRUE(raw.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        for (const QString &statement : statements)
            execSql(raw.dataConnection(), statement);
    }
    int count(const char *table) {
        Databases raw;
        EXPECT_TRUE(raw.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        return selectValue(raw.dataConnection(),
                           QStringLiteral("select count(*) from ") + QLatin1String(table))
            .toInt();
    }
    // Writes `bytes` into the program folder and returns the file's path.
    QString file(const QString &name, const QByteArray &bytes) {
        const QString path = t.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// A register with one complete report: organization 41, year 42 (2025), object 43 with two rows.
void seedComplete(Register &r) {
    r.seed(
        {"insert into Organizations (\"_ID_ORG\", Name, SName, INN, KPP, OKATO, ADDJ_INDEX, ADDRESS, "
         "ADDJ_STREET, ORG_SCALE, REG_DATE, SEP_DIV) values (41, 'ООО \"Водоканал\" & Ко', 'ГорВодоканал', "
         "'7707083893', '773601001', '45286590000', 101000, 'г. Москва', 'ул. Тверская, 1', 3, '2001-05-17', "
         "1)",
         QStringLiteral(
             "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", OKATO, OKTMO, OKPO, DIRECTOR, "
             "PHONENUMBER, ADDJ_INDEX, ADDRESS, ADDJ_STREET, ROSPRIR, OKVED, COMPILEDFORMPOST, "
             "COMPILEDFORMNAME, COMPILERPHONE, DOCUMENTDATE, NUMBEROFBURIALOBJECTS, "
             "AREAOFBURIALOBJETS) values (42, 41, 2025, '45286590000', '45382000', '12345678', "
             "'Петров П. П.', '+7 495 111-11-11', 101000, 'г. Москва', 'ул. Тверская, 1', %1, "
             "'36.00, 37.00', 'Эколог', 'Иванова А. А.', '+7 495 000-00-00', '2026-03-01', 2, 1.25)")
             .arg(quoteSqlText(actingAuthority())),
         "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO) values "
         "(43, 42, 'Площадка 1', 'г. Москва, ул. Тверская, 1', '45286590000', '45382000')",
         "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEONSTARTPERIOD, "
         "GARBAGEFORPERIOD, GARBAGETOOTHERORGTOTAL, GARBAGETOOTHERORGTOUSING, GARBAGEONENDPERIOD) values "
         "(41, 42, 43, 'Лампы ртутные', '47110101521', 1, 0.5, 12.5, 10, 10, 3)",
         "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD, "
         "GARBAGEONENDPERIOD) "
         "values "
         "(41, 42, 43, 'Мусор от офисных помещений', '73310001724', 4, 1.25, 1.25)"});
}

QStringList exportArgs(int org, int object, const QString &folder) {
    return {QStringLiteral("export-xml"), QStringLiteral("--org"), QString::number(org),
            QStringLiteral("--year"),     QStringLiteral("2025"),  QStringLiteral("--object"),
            QString::number(object),      QStringLiteral("--out"), folder,
            QStringLiteral("--yes")};
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray withoutKeys(const QByteArray &document) {
    static const QRegularExpression keys(QStringLiteral("<(ID_ORG|ID_EO)>[0-9a-f]{32}</"));
    return QString::fromUtf8(document).replace(keys, QStringLiteral("<\\1>…</")).toUtf8();
}

} // namespace

// A report written by another workstation's register, imported here and exported again, is the
// same document but for the digests of the keys.
TEST(ImportCommandLine, AReportFromAnotherRegisterComesBackTheSame) {
    Register there, here;
    seedComplete(there);
    ASSERT_EQ(there.run(exportArgs(41, 43, there.t.dir())), cli::Written) << there.err.toStdString();
    const QString sent = there.out.trimmed();

    ASSERT_EQ(here.run({QStringLiteral("import-xml"), sent}), cli::Written) << here.err.toStdString();
    const QStringList keys = here.out.trimmed().split(u'\t');
    ASSERT_EQ(keys.size(), 5) << here.out.toStdString();
    EXPECT_EQ(keys[0], sent);
    EXPECT_EQ(keys[3], QStringLiteral("2025"));
    EXPECT_TRUE(here.err.isEmpty()) << here.err.toStdString();

    ASSERT_EQ(here.run(exportArgs(keys[1].toInt(), keys[4].toInt(), here.t.dir())), cli::Written)
        << here.err.toStdString();
    const QByteArray original = readAll(sent), again = readAll(here.out.trimmed());
    EXPECT_NE(again, original); // other keys, other digests
    EXPECT_EQ(withoutKeys(again).toStdString(), withoutKeys(original).toStdString());
}

TEST(ImportCommandLine, TheSameFileAgainAsksAndOnlyYesReplaces) {
    Register there, here;
    seedComplete(there);
    ASSERT_EQ(there.run(exportArgs(41, 43, there.t.dir())), cli::Written) << there.err.toStdString();
    const QString sent = there.out.trimmed();
    ASSERT_EQ(here.run({QStringLiteral("import-xml"), sent}), cli::Written) << here.err.toStdString();
    const QString first = here.out;

    EXPECT_EQ(here.run({QStringLiteral("import-xml"), sent}), cli::Stopped);
    EXPECT_TRUE(here.out.isEmpty());
    EXPECT_TRUE(
        here.err.startsWith(QStringLiteral("Сообщение: Объект «Площадка 1» отчетного года 2025 уже "
                                           "содержит строк отходов: 2.\nЗаменить их строками из файла «")))
        << here.err.toStdString();
    EXPECT_TRUE(here.err.contains(
        QStringLiteral("Ответ: Отмена (чтобы заменить строки, запустите команду с ключом --yes).\n")));

    EXPECT_EQ(here.run({QStringLiteral("import-xml"), QStringLiteral("--yes"), sent}), cli::Written);
    EXPECT_EQ(here.out, first); // the same organization, year and object
    EXPECT_TRUE(here.err.contains(QStringLiteral("Ответ: Да (ключ --yes).")));
    EXPECT_EQ(here.count("\"2TP\""), 2);
    EXPECT_EQ(here.count("OBJECTS"), 1);
}

// Every file gets its turn; the status tells the worst of them.
TEST(ImportCommandLine, EachFileIsImportedOrRefusedOnItsOwn) {
    Register there, here;
    seedComplete(there);
    ASSERT_EQ(there.run(exportArgs(41, 43, there.t.dir())), cli::Written) << there.err.toStdString();
    const QString good = there.out.trimmed();
    const QString foreign = here.file(QStringLiteral("счет.xml"), "<?xml version=\"1.0\"?>\n<Invoice/>\n");
    const QString missing = here.t.file(QStringLiteral("нет.xml"));

    EXPECT_EQ(here.run({QStringLiteral("import-xml"), foreign, good, missing}), cli::Refused);
    EXPECT_TRUE(here.out.startsWith(good + u'\t')) << here.out.toStdString();
    EXPECT_EQ(here.out.count(u'\n'), 1);
    EXPECT_TRUE(
        here.err.contains(QStringLiteral("Файл «%1» не загружен: это не отчет 2-ТП (отходы): корневой "
                                         "элемент Invoice вместо DATA_PACKET_NI (строка 2).\n")
                              .arg(foreign)))
        << here.err.toStdString();
    EXPECT_TRUE(here.err.contains(QStringLiteral("Не удалось прочитать файл «%1»: ").arg(missing)));
    EXPECT_EQ(here.count("\"2TP\""), 2);
}

// Rows the reader would not see (their elements in another letter case) refuse the whole file:
// no organization made with an object of no rows.
TEST(ImportCommandLine, AFileWithElementsTheReaderDoesNotExpectIsRefused) {
    Register there, here;
    seedComplete(there);
    ASSERT_EQ(there.run(exportArgs(41, 43, there.t.dir())), cli::Written) << there.err.toStdString();
    const QString edited =
        here.file(QStringLiteral("правка.xml"),
                  readAll(there.out.trimmed()).replace("RPT_2TP_WASTE_FACT", "Rpt_2tp_Waste_Fact"));

    EXPECT_EQ(here.run({QStringLiteral("import-xml"), edited}), cli::Refused);
    EXPECT_TRUE(here.out.isEmpty());
    EXPECT_TRUE(here.err.startsWith(QStringLiteral("Файл «%1» не загружен: элемент Rpt_2tp_Waste_Fact не "
                                                   "ожидается в элементе RPT_2TP_WASTE (строка ")
                                        .arg(edited)))
        << here.err.toStdString();
    EXPECT_EQ(here.count("ORGANIZATIONS") + here.count("OBJECTS"), 0);
}

TEST(ImportCommandLine, UsageErrorsAndAMissingDatabaseAreRefused) {
    Register r;
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"import-xml"}, "Не указаны файлы отчетов."},
        {{"import-xml", "--yes"}, "Не указаны файлы отчетов."},
        {{"import-xml", "--force", "a.xml"}, "Неизвестный ключ: --force"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.run(c.args), cli::Refused);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.message) + u'\n')) << r.err.toStdString();
    }

    TestEnv bare(false);
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(cli::run({QStringLiteral("import-xml"), bare.file(QStringLiteral("a.xml"))}, bare.dir(),
                       bare.env.clock, o, e),
              cli::Refused);
    EXPECT_TRUE(err.startsWith(QStringLiteral("Не удалось открыть рабочую базу данных ")))
        << err.toStdString();
}
