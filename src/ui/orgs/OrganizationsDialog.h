#pragma once
// The organization manager: the register of organizations, the first window of every run.
#include "common/Env.h"

#include <QDialog>

#include <functional>

class Databases;
class Selection;
class AddOrganizationDialog;
class QLabel;
class QListView;
class QPushButton;

class OrganizationsDialog : public QDialog {
    Q_OBJECT
public:
    OrganizationsDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent = nullptr);

    void setAddDialog(AddOrganizationDialog *dialog) { m_addDialog = dialog; }

    bool firstShowPending = true;
    // Set when the manager closed before any organization was chosen, or with none left: the
    // program ends.
    bool terminateRequested() const { return m_terminateRequested; }
    bool orgEverChosen() const { return m_chosenOnce; }

    // Opens both databases, installs delivered files, records versions and checks the tables.
    void connectToBase();
    void updateLabel();
    // Highlights the organization with this key in the list.
    void highlight(const QVariant &key);
    // What the empty list tells a first-time user; empty while the list holds organizations or
    // none can be added.
    QString emptyListHint() const;

    QLabel *fullNameLabel = nullptr;
    QListView *orgList = nullptr;
    QPushButton *chooseButton = nullptr, *addOrgButton = nullptr, *deleteOrgButton = nullptr,
                *closeButton = nullptr;

public slots:
    void chooseOrg();
    void addOrganization();
    void deleteOrganization();
    void closeManager();

signals:
    // An organization was made current: the main window shows itself.
    void orgChosen();
    // The databases were opened (or an open was tried): the database client is initialised now.
    void databasesOpened();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void setCommandsEnabled(bool enabled);
    // Opens both databases where the connection setup says, asking for the server's login (again
    // after each failure) when they are served. False when they stay closed.
    bool openDatabases();
    // current: the organization being worked on, whose tables are closed first.
    void deleteOrganization(int key, bool current);
    // What closing the manager means for the program: it ends when no organization was ever
    // chosen, or when the user deleted them all.
    void onClosing();

    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    AddOrganizationDialog *m_addDialog = nullptr;
    bool m_choosing = false;
    bool m_chosenOnce = false;
    bool m_terminateRequested = false;
    std::function<void()> m_updateHint;
};
