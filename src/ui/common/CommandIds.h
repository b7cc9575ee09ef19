#pragma once
// The ids of the ribbon's and the menu's commands. An id is also the objectName of the command's
// ribbon button: tests and assistive tools find the buttons by it, so the values keep their old
// spelling.
#include <QLatin1String>

namespace ids {

// Organizations and reporting years.
inline constexpr QLatin1String manageOrganizations{"sRB_orgControl"};
inline constexpr QLatin1String editOrganization{"sBB_Edit"};
inline constexpr QLatin1String addYear{"b_addYear"};
inline constexpr QLatin1String deleteYear{"b_delYear"};
inline constexpr QLatin1String changeYear{"sB_changeYear"};
inline constexpr QLatin1String editYear{"sBB_YearEdit"};

// The quarterly tables.
inline constexpr QLatin1String buildYearTable{"sSB_MakeTable2TP"};
inline constexpr QLatin1String importQuarters{"sRB_ImportFromXML"};
inline constexpr QLatin1String addQuarterWaste{"sSB_addGarbageQ"};
inline constexpr QLatin1String deleteQuarterWaste{"sSB_delGarbageQ"};
inline constexpr QLatin1String clearQuarter{"sSB_clearTableQ"};
inline constexpr QLatin1String refreshQuarter{"sSB_refreshQ"};
inline constexpr QLatin1String impactObjects{"sSB_objectsNV"};

// The yearly table.
inline constexpr QLatin1String addWaste{"b_addGarbage"};
inline constexpr QLatin1String deleteWaste{"b_delGarbage"};
inline constexpr QLatin1String clearYearTable{"sSB_clearTable"};
inline constexpr QLatin1String refreshYearTable{"sSB_refresh"};
inline constexpr QLatin1String carryOver{"sSB_fillFromPrevYear"};

// Undo and redo in the table shown.
inline constexpr QLatin1String undo{"undoTableStep"};
inline constexpr QLatin1String redo{"redoTableStep"};

// The report. Each output (outputs::all()) brings its export command with its own id.
inline constexpr QLatin1String print{"sRB_print"};
inline constexpr QLatin1String openReportFolder{"sB_OpenExcelDir"};
inline constexpr QLatin1String openPortal{"sSB_openRPN"};

// The years side by side.
inline constexpr QLatin1String dynamics{"sB_dynamics"};
inline constexpr QLatin1String checkAgainstPreviousYear{"sB_checkPrevYear"};

// The year's objects.
inline constexpr QLatin1String manageObjects{"sB_editObjects"};
inline constexpr QLatin1String pickObject{"sB_pickObjects"};

// Service.
inline constexpr QLatin1String about{"sB_About"};
inline constexpr QLatin1String settings{"sB_Settings"};
inline constexpr QLatin1String update{"sB_UpdateProgram"};
inline constexpr QLatin1String help{"sB_Help"};
inline constexpr QLatin1String openProductSite{"sSB_openValdor"};
inline constexpr QLatin1String backups{"sB_Backups"};

// Every id above: the program registers each of them and the outputs' commands, and no other.
inline constexpr QLatin1String all[] = {
    manageOrganizations,
    editOrganization,
    addYear,
    deleteYear,
    changeYear,
    editYear,
    buildYearTable,
    importQuarters,
    addQuarterWaste,
    deleteQuarterWaste,
    clearQuarter,
    refreshQuarter,
    impactObjects,
    addWaste,
    deleteWaste,
    clearYearTable,
    refreshYearTable,
    carryOver,
    undo,
    redo,
    print,
    openReportFolder,
    openPortal,
    dynamics,
    checkAgainstPreviousYear,
    manageObjects,
    pickObject,
    about,
    settings,
    update,
    help,
    openProductSite,
    backups,
};

} // namespace ids
