/*
 * Defines the tables' logging category, enabled from info level by default.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcTables, "valdor.tables", QtInfoMsg)
