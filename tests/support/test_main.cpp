#include "Db.h"
#include "ProcessLocale.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // "--hold-database PATH": keep a database open, as another running copy of the program
    // would, until standard input closes.
    if (argc == 3 && std::strcmp(argv[1], "--hold-database") == 0) {
        QCoreApplication app(argc, argv);
        settleProcessLocale();
        if (!openFirebird(QStringLiteral("held"), QString::fromLocal8Bit(argv[2]))) return 1;
        std::printf("holding\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    QApplication app(argc, argv);
    // As the program settles it: the tests run where no locale is set, too.
    settleProcessLocale();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
