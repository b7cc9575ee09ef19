#pragma once
// Trace lines of the storage layer, switched on with QT_LOGGING_RULES="valdor.tables.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTables)
