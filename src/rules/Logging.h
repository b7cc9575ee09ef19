#pragma once
// The program's logging categories. What is logged in them goes to the event log (Log.txt) while
// it is switched on (EventLog::capture); warnings and worse also go to the standard error stream
// as Qt writes them. Info lines are on; the waste tables' debug trace is off unless
// QT_LOGGING_RULES="valdor.tables.debug=true" turns it on.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)      // start-up and the main window
Q_DECLARE_LOGGING_CATEGORY(lcCommands) // the command table
Q_DECLARE_LOGGING_CATEGORY(lcStorage)  // the register and its stores
Q_DECLARE_LOGGING_CATEGORY(lcTables)   // the waste tables
Q_DECLARE_LOGGING_CATEGORY(lcReport)   // the report's files
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)  // the program's own widgets
