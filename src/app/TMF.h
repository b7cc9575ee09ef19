/*
 * Declares the Qt main window, which holds the current selection (organization, year, object and
 * quarter) as public fields beside the widgets and slots that act on it. The environment and data
 * module come in by reference at construction and are kept as references, so both must outlive the
 * window. The organization manager and the three year dialogs are not constructor arguments: their
 * pointers stay null until setManager and setYearDialogs are called. Widget pointers are public
 * and start null, so each is usable only once the private build steps have created it.
 */
#pragma once
// The main window: ribbon of commands, work pages, status bar, and the current selection
// (organization, year, object, quarter) with the operations that reload what depends on it.
#include "EventLog.h"
#include "RpnTable.h"
#include "common/Env.h"

#include <QMainWindow>
#include <QVariant>

// Forward declarations suffice because the header uses these types only through pointers and
// references.
class TDM;
class DataGrid;
class YearGrid;
class TFormChooseOrg;
class TFormAddYear;
class TFormDeleteYear;
class TFormChooseYear;
class Ribbon;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QTableView;
class QToolButton;

class TMF : public QMainWindow {
    Q_OBJECT
public:
    // The constructor's env and dm bind to the reference members m_env and m_dm, which cannot be
    // reseated later.
    TMF(Env &env, TDM &dm, QWidget *parent = nullptr);
    ~TMF() override;

    // Stores the pointer as given with no null check, and manager() returns it unchanged; before
    // any call it is nullptr.
    void setManager(TFormChooseOrg *manager) { m_manager = manager; }
    TFormChooseOrg *manager() const { return m_manager; }
    // Replaces all three dialog pointers in one call, so passing nullptr for one clears that one
    // while keeping the call's other values.
    void setYearDialogs(TFormAddYear *add, TFormDeleteYear *remove, TFormChooseYear *choose) {
        m_addYear = add;
        m_deleteYear = remove;
        m_chooseYear = choose;
    }

    // Selection state
    int CurrentOrgId = -1;
    // Initial selection values are -1 for organization and year, 0 for object and 1 for quarter.
    int CurrentYearId = -1;
    int CurrentObjectId = 0;
    int CurrentQuarter = 1;
    QString currentYearText;
    // Formats the object id in decimal, with no text lookup: id 0 gives "0" and id 17 gives "17".
    QString CurrentObjectText() const { return QString::number(CurrentObjectId); }
    // The key highlighted in the year list; the year that loadYear makes current.
    QVariant selectedYearKey;

    QString ProductVersion = QStringLiteral("1.0.0.0");
    QString ReferenceDataVersion;
    // Held by value, so the log is constructed and destroyed together with the window.
    EventLog log;
    // The territorial bodies of Rosprirodnadzor, for the year requisites and the report.
    const RpnTable rpnTable;

    // Invisible until an organization is chosen for the first time.
    bool isInvisible() const { return m_invisible; }
    // m_invisible starts true; being private with no setter in this header, it can change only
    // inside TMF's own member functions.
    void revealMaximized();
    // Set when the manager closed before any organization was chosen: the program ends.
    bool TerminateRequested = false;

    // Selection operations
    void loadOrg();
    void showOrgRequisites();
    void showOrgCodes();
    void openOrgYears();
    void loadYear();
    void showYearRequisites();
    void openYearObjects();
    void openYearTable(int view, int objectId);
    void OpenQuarter();
    void forgetOrg();
    void forgetYear();
    void setBurialFieldsEnabled(bool enabled);
    // "Не отвечающих нормативам" is highlighted while it exceeds the number of objects.
    void updateBurialHighlight();
    void setStatusText(const QString &text); // panel 1 of the status bar
    // Reads back the same status panel that setStatusText writes.
    QString statusText() const;
    void setOrgCaption(const QString &name);

    void doFirstShow();

    // Controls named as the program has always named them.
    Ribbon *sMenu = nullptr;
    QMenu *PopupMainMenu = nullptr;
    QAction *actSettings = nullptr, *actUpdate = nullptr, *actAbout = nullptr, *actHelp = nullptr,
            *actExit = nullptr;
    QStackedWidget *sCentralArea = nullptr;
    QToolButton *sRB_orgControl = nullptr, *sBB_Edit = nullptr, *b_addYear = nullptr, *b_delYear = nullptr,
                *sB_changeYear = nullptr, *sBB_YearEdit = nullptr, *sSB_MakeTable2TP = nullptr,
                *sRB_ImportFromXML = nullptr, *sSB_addGarbageQ = nullptr, *sSB_delGarbageQ = nullptr,
                *sSB_clearTableQ = nullptr, *b_addGarbage = nullptr, *b_delGarbage = nullptr,
                *sSB_clearTable = nullptr, *sSB_fillFromPrevYear = nullptr, *sRB_exportToExcel = nullptr,
                *sB_OpenExcelDir = nullptr, *sRB_exportToXML = nullptr, *sSB_openRPN = nullptr,
                *sB_editObjects = nullptr, *sB_pickObjects = nullptr, *sB_About = nullptr,
                *sB_Settings = nullptr, *sB_UpdateProgram = nullptr, *sB_Help = nullptr,
                *sSB_openValdor = nullptr;
    // The empty braces zero-initialize all four slots, so every quarter button pointer is null
    // until built.
    QToolButton *sSB_Q[4] = {};
    QButtonGroup *quarterGroup = nullptr;
    QLineEdit *DBNumberEditEhNumber = nullptr, *DBNumberEditEhNumberNotStandart = nullptr,
              *DBNumberEditEhAreaOfBurial = nullptr;

    // Organization page
    QGroupBox *orgInfoGroup = nullptr, *orgCodesGroup = nullptr;
    QLineEdit *OrgNameEdit = nullptr, *OrgSNameEdit = nullptr, *OrgInnEdit = nullptr, *OrgKppEdit = nullptr,
              *OrgIndexEdit = nullptr, *OrgAdrEdit = nullptr, *OrgStreetEdit = nullptr, *OrgTelEdit = nullptr,
              *OrgDirEdit = nullptr, *sRegDate = nullptr;
    QComboBox *OrgSizeEdit = nullptr;
    QCheckBox *sCBIndivid = nullptr, *sCBSepDiv = nullptr;
    QLineEdit *EditOKPO = nullptr, *EditOKVED = nullptr, *EditOKONH = nullptr, *EditOKATO = nullptr,
              *EditOKTMO = nullptr, *EditOKOGU = nullptr, *EditOKOPF = nullptr, *EditOKFS = nullptr;

    // Year page
    QListView *DBLookupListOrgYears = nullptr;
    QGroupBox *yearInfoGroup = nullptr, *yearCodesGroup = nullptr, *yearCompilerGroup = nullptr;
    QLineEdit *OrgYearNameEdit = nullptr, *OrgYearSNameEdit = nullptr, *OrgYearInnEdit = nullptr,
              *OrgYearKppEdit = nullptr, *OrgYearIndexEdit = nullptr, *OrgYearAdrEdit = nullptr,
              *OrgYearStreetEdit = nullptr, *OrgYearTelEdit = nullptr, *OrgYearDirEdit = nullptr,
              *OrgYearDocIdEdit = nullptr, *OrgYearRpnEdit = nullptr, *EditCompilPost = nullptr,
              *EditCompilName = nullptr, *EditCompilPhone = nullptr, *sYearDocDate = nullptr;
    QLineEdit *EditYearOKPO = nullptr, *EditYearOKVED = nullptr, *EditYearOKONH = nullptr,
              *EditYearOKATO = nullptr, *EditYearOKTMO = nullptr, *EditYearOKOGU = nullptr,
              *EditYearOKOPF = nullptr, *EditYearOKFS = nullptr;

    QTableView *DBGridEh2TPQuarters = nullptr;
    DataGrid *DBGridEh2TP = nullptr;
    YearGrid *yearGrid = nullptr;

    QLabel *sL_currentYearTitle = nullptr;
    QLabel *sL_currentYear = nullptr;
    QLabel *statusPanel0 = nullptr;
    QLabel *statusPanel1 = nullptr;

public slots:
    void sMenuChange(int tab);
    void sRB_orgControlClick();
    void sBB_EditClick();
    void b_addYearClick();
    void b_delYearClick();
    void sB_changeYearClick();
    void sBB_YearEditClick();
    void sSB_MakeTable2TPClick();
    void sRB_ImportFromXMLClick();
    void sSB_addGarbageQClick();
    void sSB_delGarbageQClick();
    void sSB_clearTableQClick();
    void b_addGarbageClick();
    void b_delGarbageClick();
    void sSB_clearTableClick();
    void sSB_fillFromPrevYearClick();
    void sRB_exportToExcelClick();
    void sB_OpenExcelDirClick();
    void sRB_exportToXMLClick();
    void sSB_openRPNClick();
    void sB_editObjectsClick();
    void sB_pickObjectsClick();
    void sB_AboutClick();
    void sB_SettingsClick();
    void sB_UpdateProgramClick();
    void sB_HelpClick();
    void sSB_openValdorClick();
    // One slot receives the quarter number as an argument, so the handler does not depend on which
    // of the four buttons it is connected to.
    void sSB_Q1Click(int quarter);
    void DBNumberEditEhExit();

protected:
    // Overridden so the window can act on close requests rather than always taking QMainWindow's
    // default close handling.
    void closeEvent(QCloseEvent *event) override;
    // Overridden to intercept events of watched objects; per Qt's contract, returning true stops
    // the event there and false lets it go on.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRibbon();
    void buildPages();
    void buildStatusBar();
    void FormCreate();
    // Selection checks shared by the commands; false (after the message) when missing.
    bool requireOrg();
    bool requireYear();
    void warn(const QString &text);

    // Reference members also make TMF non-copy-assignable.
    Env &m_env;
    TDM &m_dm;
    // These four pointers are written only by setManager and setYearDialogs among the members
    // shown here.
    TFormChooseOrg *m_manager = nullptr;
    TFormAddYear *m_addYear = nullptr;
    TFormDeleteYear *m_deleteYear = nullptr;
    TFormChooseYear *m_chooseYear = nullptr;
    bool m_invisible = true;
};
