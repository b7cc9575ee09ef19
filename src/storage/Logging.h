#pragma once
// Trace lines of the waste tables, off unless QT_LOGGING_RULES="valdor.tables.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTables)
