#pragma once
// The main window: the shell around the subsystems. It builds the ribbon and the main menu from
// the subsystems' command table, holds the work pages, and shows the selection in its caption and
// status bar. The subsystems' windows get the selection, never the main window.
#include "EventLog.h"
#include "RpnTable.h"
#include "settings/SettingsTarget.h"

#include <QHash>
#include <QMainWindow>
#include <memory>

class CommandTable;
class LongRun;
class Selection;
class Databases;
class YearGrid;
class QuarterGrid;
class Ribbon;
struct Env;
struct OrgWindows;
class OrganizationsDialog;
class SettingsDialog;
class Updater;
class DailyBackup;
class QLabel;
class QMenu;
class QStackedWidget;

class MainWindow : public QMainWindow, public SettingsTarget {
    Q_OBJECT
public:
    MainWindow(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Registers every subsystem's commands and builds the ribbon and the menu from them.
    void installCommands(const OrgWindows &windows);

    Selection &selection() const { return m_sel; }
    const CommandTable &commands() const { return *m_commands; }
    YearGrid &yearGrid() const { return *m_yearGrid; }
    QuarterGrid &quarterGrid() const { return *m_quarterGrid; }
    EventLog &eventLog() { return m_log; }
    SettingsDialog &settingsWindow() const { return *m_settings; }
    Updater &updater() const { return *m_updater; }
    DailyBackup &dailyBackup() const { return *m_dailyBackup; }
    // The free hazard class: any own-list entry's class may be changed.
    bool enableChangeNotZero() const { return m_enableChangeNotZero; }
    void applySettings(const UserSettings &settings) override;

    // Invisible until an organization is chosen for the first time.
    bool isInvisible() const { return m_invisible; }
    void revealMaximized();
    // Panel 1 of the status bar: the last completion notice.
    QString statusText() const;

    void doFirstShow();
    // Closes as "Выход" does after its question was answered OK.
    void closeWithoutQuestion();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void showMenuTab(int tab);

private:
    QList<int> selectionKeys() const;
    // Names what the tables show and lets a notice about another selection go.
    void selectionShown();
    // The opening size: as designed, or the room the screen leaves when that is smaller.
    void placeOnScreen();
    void buildPages();
    void buildStatusBar();
    void buildRibbon();
    void setOrgCaption(const QString &name);

    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    EventLog m_log;
    // The territorial bodies of Rosprirodnadzor, for the year requisites and the report.
    const RpnTable m_authorities;
    std::unique_ptr<CommandTable> m_commands;
    OrganizationsDialog *m_manager = nullptr;
    Ribbon *m_ribbon = nullptr;
    QMenu *m_menu = nullptr;
    QStackedWidget *m_pages = nullptr;
    YearGrid *m_yearGrid = nullptr;
    QuarterGrid *m_quarterGrid = nullptr;
    SettingsDialog *m_settings = nullptr;
    Updater *m_updater = nullptr;
    std::unique_ptr<LongRun> m_updateRun; // while an update runs
    DailyBackup *m_dailyBackup = nullptr;
    bool m_enableChangeNotZero = false;
    QLabel *m_currentYear = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_shown = nullptr;
    QList<int> m_noticeKeys;            // the selection when the notice came
    QHash<QString, int> m_tabOfCommand; // the ribbon tab of each command's button
    bool m_invisible = true;
    bool m_closeAsked = false;
};
