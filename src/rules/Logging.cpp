/*
 * Defines the header's six categories under "valdor." names; each passes info and above by
 * default, so debug output stays off.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcApp, "valdor.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCommands, "valdor.commands", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "valdor.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTables, "valdor.tables", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReport, "valdor.report", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWidgets, "valdor.widgets", QtInfoMsg)
