#pragma once
// The program's windows on a temporary program folder with fresh databases.
#include "AppWindows.h"
#include "Databases.h"
#include "Db.h"
#include "MainWindow.h"
#include "Selection.h"
#include "SqlText.h"
#include "StartupChecks.h"
#include "common/Commands.h"
#include "orgs/AddOrganizationDialog.h"
#include "orgs/OrganizationsDialog.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override { createWindows(t.env, w); }
    void TearDown() override { EXPECT_TRUE(t.boxes.answers.isEmpty()) << "scripted answers left unused"; }

    Databases &databases() { return *w.DM; }
    MainWindow &mf() { return *w.MF; }
    Selection &sel() { return *w.currentSelection; }
    // The main window's widgets by their object names; a missing one fails the test.
    template <class T> T *child(const char *name) {
        T *found = w.MF->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no widget " << name;
        return found;
    }
    QToolButton *button(const char *id) { return child<QToolButton>(id); }
    QLineEdit *field(const char *name) { return child<QLineEdit>(name); }
    QAction *menuAction(const char *caption) {
        for (QAction *a : child<QMenu>("PopupMainMenu")->actions())
            if (a->text() == QString::fromUtf8(caption)) return a;
        ADD_FAILURE() << "no menu entry " << caption;
        return nullptr;
    }
    // Runs a command as its ribbon button does; an id no command has fails the test.
    void press(const char *id) {
        EXPECT_TRUE(w.MF->commands().run(QLatin1String(id))) << "no command " << id;
    }
    // Runs a command that goes on after its handler returned (a backup first, on a thread), and
    // waits for its end.
    void pressAndWait(const char *id) {
        press(id);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !w.MF->commands().longRunActive(); }, 10000))
            << id << " has not ended";
    }
    OrganizationsDialog &manager() { return *w.organizationsDialog; }
    QSqlDatabase data() { return w.DM->dataConnection(); }
    int count(const QString &sql) { return selectValue(data(), sql).toInt(); }

    // Connects as the manager's first showing does; the databases get `seed` first.
    void connectDatabases(const QStringList &seed = {}) {
        if (!seed.isEmpty()) {
            Databases raw;
            ASSERT_TRUE(raw.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
            for (const QString &statement : seed)
                execSql(raw.dataConnection(), statement);
        }
        manager().firstShowPending = false;
        manager().connectToBase();
    }
    int orgId(const QString &name) {
        return selectValue(data(), QStringLiteral("select \"_ID_ORG\" from Organizations where Name = ?"),
                           {name})
            .toInt();
    }
    int yearId(int org, int year) {
        return selectValue(data(),
                           QStringLiteral("select \"_ID_YEAR\" from Years where ID_ORG = ? and \"YEAR\" = ?"),
                           {org, year})
            .toInt();
    }
    void highlight(const QString &name) { manager().highlight(orgId(name)); }

    TestEnv t;
    AppWindows w;
};
