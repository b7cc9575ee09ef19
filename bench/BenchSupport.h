#pragma once
// What every benchmark that runs the program's windows needs: message boxes nobody has to
// answer, a shell that opens nothing, and a program folder with fresh template databases.
#include "AppWindows.h"
#include "BalanceRules.h"
#include "Databases.h"
#include "Db.h"
#include "common/Env.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace bench {

// OK to every box; Yes or No (as set) where a box asks Yes or No.
class SilentBoxes : public MessageBoxes {
public:
    bool yes = false;
    QMessageBox::StandardButton show(QWidget *, const QString &, const QString &, QMessageBox::Icon,
                                     QMessageBox::StandardButtons buttons, const QString &) override {
        if (buttons.testFlag(QMessageBox::Yes)) return yes ? QMessageBox::Yes : QMessageBox::No;
        return QMessageBox::Ok;
    }
};

class NoShell : public Shell {
public:
    Result open(const QString &, bool) override { return Result::Ok; }
};

// Copies of both databases the build made, writable, into `folder`.
inline void copyTemplateDatabases(const QString &folder) {
    for (const char *name : {"2TP_DATA.FDB", "2TP_SERVICE.FDB"}) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(name);
        QFile::copy(QStringLiteral(VALDOR_TEMPLATE_DIR "/") + QLatin1String(name), target);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The program's windows on a program folder of their own. withDatabases: fresh copies of the
// template databases there, the working one open.
struct ProgramWindows {
    QTemporaryDir dir;
    SilentBoxes boxes;
    NoShell shell;
    Env env;
    AppWindows w;

    explicit ProgramWindows(bool withDatabases) {
        if (withDatabases) copyTemplateDatabases(dir.path());
        env.boxes = &boxes;
        env.shell = &shell;
        env.programDir = dir.path();
        createWindows(env, w);
        if (withDatabases) w.DM->openData(dir.filePath(QStringLiteral("2TP_DATA.FDB")), nullptr);
    }
};

// Reads every value of every row, as a window that shows them must.
inline void drain(QSqlQuery &q, int columns) {
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    benchmark::DoNotOptimize(n);
}

// `rows` kinds of waste in the yearly table of organization 1, year `year`, object `object`, with
// every quantity filled; the caller runs the transaction.
inline void insertYearRows(QSqlDatabase db, int year, int object, int rows) {
    QSqlQuery q(db);
    const QStringList cols = wasteform::standard().columns();
    q.prepare(
        QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, %1) "
                       "values (1, ?, ?, ?, ?, ?, %2)")
            .arg(cols.join(QLatin1Char(',')),
                 QStringList(wasteform::standard().size(), QStringLiteral("?")).join(QLatin1Char(','))));
    for (int i = 0; i < rows; ++i) {
        q.addBindValue(year);
        q.addBindValue(object);
        q.addBindValue(QStringLiteral("Отход %1").arg(i));
        q.addBindValue(QStringLiteral("4%1").arg(i, 10, 10, QLatin1Char('0')));
        q.addBindValue(i % 6);
        for (int g = 0; g < wasteform::standard().size(); ++g)
            q.addBindValue((i % 97) * 0.125 + g);
        if (!q.exec()) throw DbError(q.lastError().text(), q.lastQuery());
    }
}

// The main of a benchmark over the program's windows: the application as the program makes it
// (no display, Russian number forms), then `release` frees the fixtures while it still exists.
inline int runWithWindows(int argc, char **argv, const std::function<void()> &release) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    release();
    return 0;
}

} // namespace bench
