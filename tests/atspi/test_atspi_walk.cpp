// The program as a screen reader user meets it: the real executable on a virtual display with
// its accessibility bridge on, walked over AT-SPI by tests/atspi/walk.py in a D-Bus session of
// its own. The walk adds a waste row and exports the report with the keyboard and the actions a
// screen reader offers, never the mouse. Skips, saying why, where the session bus, the AT-SPI
// bus or the Python binding cannot be had.
#include "Databases.h"
#include "Db.h"
#include "SqlText.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// The walk's "cannot run here" status.
constexpr int kSkipped = 77;

} // namespace

TEST(AtspiWalk, AWasteRowIsAddedAndTheReportExportedWithTheKeyboardAlone) {
    TestEnv t;
    {
        Databases raw;
        ASSERT_TRUE(raw.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        for (const QString &statement :
             {QStringLiteral("insert into Organizations (\"_ID_ORG\", Name, SName, INN, KPP) values "
                             "(1, 'ООО \"Водоканал\"', 'ГорВодоканал', '7707083893', '773601001')"),
              QStringLiteral(
                  "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", OKATO, ADDJ_INDEX, ADDRESS, "
                  "ADDJ_STREET, ROSPRIR, OKVED, COMPILEDFORMPOST, COMPILEDFORMNAME, COMPILERPHONE, "
                  "DOCUMENTDATE) values (7, 1, 2025, '45286590000', 101000, 'г. Москва', "
                  "'ул. Тверская, 1', %1, '36.00', 'Эколог', 'Иванова А. А.', '+7 495 000-00-00', "
                  "'2026-03-01')")
                  .arg(quoteSqlText(actingAuthority())),
              QStringLiteral(
                  "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO) values "
                  "(3, 7, 'Площадка 1', 'г. Москва, ул. Тверская, 1', '45286590000', '45382000')")})
            execSql(raw.dataConnection(), statement);
    }
    // Beside its databases, as a copied program folder is.
    const QString program = t.file(QStringLiteral("valdor2tp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess walk;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    walk.setProcessEnvironment(environment);
    walk.setProcessChannelMode(QProcess::MergedChannels);
    walk.start(QStringLiteral("/bin/sh"),
               {QStringLiteral(VALDOR_SOURCE_DIR "/tests/atspi/run-walk.sh"), program});
    ASSERT_TRUE(walk.waitForFinished(120 * 1000)) << "the walk did not end within 120 s";
    const QString output = QString::fromUtf8(walk.readAll());
    if (walk.exitCode() == kSkipped) GTEST_SKIP() << output.trimmed().toStdString();
    ASSERT_EQ(walk.exitCode(), 0) << output.toStdString();

    // What the keyboard did is in the register and in the report.
    {
        Databases raw;
        ASSERT_TRUE(raw.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        QSqlQuery q(raw.dataConnection());
        ASSERT_TRUE(q.exec(QStringLiteral("select FKKO, GARBAGEFORPERIOD from \"2TP\" where ID_OBJECT = 3")));
        ASSERT_TRUE(q.next()) << "no waste row was stored\n" << output.toStdString();
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 12.5) << output.toStdString();
    }
    QStringList reports;
    QDirIterator it(t.file(QStringLiteral("Отчеты")), {QStringLiteral("*.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        reports << it.next();
    ASSERT_EQ(reports.size(), 1) << output.toStdString();
    QFile report(reports.first());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("12.500000")) << output.toStdString();
}
