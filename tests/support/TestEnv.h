#pragma once
// Test seams: scripted message boxes, a recording shell, and a temporary program folder with
// fresh copies of the template databases.
#include "common/Env.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

struct ShownBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QString details;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // NoButton: Qt's choice
};

class ScriptedBoxes : public MessageBoxes {
public:
    // Answers to give, in order, one for every box the test expects, QMessageBox::Ok for a box
    // with only an OK button. A box with no answer left fails the test and answers Cancel; an
    // answer that is not one of the box's buttons fails the test too.
    QList<QMessageBox::StandardButton> answers;
    QList<ShownBox> shown;
    QMessageBox::StandardButton show(QWidget *, const QString &text, const QString &caption,
                                     QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                     const QString &details) override;
    QMessageBox::StandardButton showWithDefault(QWidget *parent, const QString &text, const QString &caption,
                                                QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) override;
    QStringList texts() const;
};

class RecordingShell : public Shell {
public:
    QStringList opened;
    Result result = Result::Ok;
    Result open(const QString &target, bool) override {
        opened << target;
        return result;
    }
};

class TestEnv {
public:
    // withDatabases: copy both template databases into the program folder.
    explicit TestEnv(bool withDatabases = true);
    QString dir() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    static QString templatePath(const QString &name);

    ScriptedBoxes boxes;
    RecordingShell shell;
    Env env;

    // A terminal command run in this process on the program folder; what it printed goes to
    // out and err, replacing what they held.
    int runTerminal(const QStringList &args, QString &out, QString &err);

private:
    QTemporaryDir m_dir;
};

// The short name of an authority that still acts (the first with a code): requisites a report
// is written with.
QString actingAuthority();
