#include "ProcessLocale.h"

#include <QByteArray>
#include <clocale>

#ifdef Q_OS_UNIX
#include <langinfo.h>
#endif

void settleProcessLocale() {
    std::setlocale(LC_NUMERIC, "C");
#ifdef Q_OS_UNIX
    const QByteArray codeset = QByteArray(nl_langinfo(CODESET)).toUpper().replace('-', "");
    if (codeset == "UTF8") return;
    // C.UTF-8 is part of the C library on current systems; the others are the usual fallbacks.
    for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name)) return;
#endif
}
