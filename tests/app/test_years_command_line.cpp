// The terminal's "check" and "chart": the lines and the exit status a script sees, and the chart's
// file written by the real program without a display.
#include "CommandLine.h"
#include "Databases.h"
#include "Db.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class YearsCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        Databases raw;
        ASSERT_TRUE(raw.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        for (
            const char *statement : {
                "insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'ООО Завод', 'Завод')",
                "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (6, 1, 2024)",
                "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)",
                "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (11, 6, 'Цех')",
                "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (12, 6, 'Склад')",
                "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (21, 7, 'Цех')",
                "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (22, 7, 'Склад')",
                "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD, "
                "GARBAGEONENDPERIOD) values (1, 6, 11, 'Лампы', '47110101521', 1, 2, 1.5)",
                "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD, "
                "GARBAGEONENDPERIOD) values (1, 6, 12, 'Лом', '46101001205', 5, 4, 4)",
                "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                "GARBAGEONSTARTPERIOD, "
                "GARBAGEFORPERIOD) values (1, 7, 21, 'Лампы', '47110101521', 1, 1, 2.5)",
                "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, "
                "GARBAGEONSTARTPERIOD, "
                "GARBAGEFORPERIOD) values (1, 7, 22, 'Лом', '46101001205', 5, 4, 4)",
            })
            execSql(raw.dataConnection(), QString::fromUtf8(statement));
    }
    int run(QStringList args) { return t.runTerminal(args, out, err); }

    TestEnv t;
    QString out, err;
};

} // namespace

TEST_F(YearsCommandLine, CheckPrintsTheFindingsAndSaysByItsStatus) {
    EXPECT_EQ(run({"check", "--org", "1", "--year", "2025"}), cli::Stopped) << err.toStdString();
    EXPECT_EQ(out,
              QStringLiteral("Цех\t47110101521\tналичие на начало года не равно наличию на конец прошлого "
                             "года\t1.500\t1.000\n"));
    // One object: the other one agrees with last year.
    EXPECT_EQ(run({"check", "--org", "1", "--year", "2025", "--object", "22"}), cli::Written)
        << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    // The first year has nothing to be compared with.
    EXPECT_EQ(run({"check", "--org", "1", "--year", "2024"}), cli::Written);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.contains(QStringLiteral("сравнивать не с чем"))) << err.toStdString();
}

TEST_F(YearsCommandLine, UsageErrorsEndWithStatusTwo) {
    const QStringList wrong[] = {
        {"check", "--org", "1"},                                        // no year
        {"check", "--org", "1", "--year", "два"},                       // not a number
        {"check", "--org", "1", "--year", "2025", "--year", "2024"},    // twice
        {"check", "--org", "1", "--year", "2025", "--out", "x"},        // not a key of check
        {"check", "--org", "9", "--year", "2025"},                      // no such organization
        {"check", "--org", "1", "--year", "2030"},                      // no such year
        {"check", "--org", "1", "--year", "2025", "--object", "11"},    // an object of another year
        {"chart", "--org", "1", "--graph", "4", "--out", "/tmp/x.svg"}, // not a graph of the chart
        {"chart", "--org", "1", "--graph", "2", "--out", "/tmp/x.pdf"}, // not PNG or SVG
        {"chart", "--org", "1", "--graph", "2"},                        // no file
    };
    for (const QStringList &args : wrong) {
        EXPECT_EQ(run(args), cli::Refused) << args.join(u' ').toStdString();
        EXPECT_TRUE(out.isEmpty()) << args.join(u' ').toStdString();
        EXPECT_FALSE(err.isEmpty()) << args.join(u' ').toStdString();
    }
}

// The real program, with no display at all, draws the chart into either format.
TEST_F(YearsCommandLine, ChartIsWrittenWithoutADisplay) {
    const QString program = t.file(QStringLiteral("valdor2tp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    for (const QString &name : {QStringLiteral("годы.svg"), QStringLiteral("цех.png")}) {
        const QString path = t.file(name);
        QProcess process;
        process.setProcessEnvironment(environment);
        QStringList args{QStringLiteral("chart"),
                         QStringLiteral("--org"),
                         QStringLiteral("1"),
                         QStringLiteral("--graph"),
                         QStringLiteral("2"),
                         QStringLiteral("--out"),
                         path};
        if (name.endsWith(QLatin1String(".png"))) args << QStringLiteral("--object") << QStringLiteral("21");
        process.start(program, args);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), cli::Written) << process.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), path + u'\n');
        if (name.endsWith(QLatin1String(".svg"))) {
            QFile svg(path);
            ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(svg.readAll());
            EXPECT_TRUE(text.contains(QStringLiteral("<svg")));
            EXPECT_TRUE(text.contains(QStringLiteral("Завод — 2. Образование отходов за отчетный год")));
            EXPECT_TRUE(text.contains(QStringLiteral("2024")));
            EXPECT_TRUE(text.contains(QStringLiteral("2025")));
        } else {
            const QImage image(path);
            EXPECT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(1000, 600));
        }
    }
    // Nothing else is left in the folder: each file was written whole under its own name.
    EXPECT_TRUE(QDir(t.dir())
                    .entryList({QStringLiteral("*.svg.*"), QStringLiteral("*.png.*")}, QDir::Files)
                    .isEmpty());
}
