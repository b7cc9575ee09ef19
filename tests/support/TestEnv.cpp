/*
 * Implements the seams declared in TestEnv.h. ScriptedBoxes records each box it is asked to show
 * and answers from the test's script, reporting mistakes as non-fatal gtest failures so the test
 * goes on and can still inspect what was shown. TestEnv wires its own boxes, shell and temporary
 * folder into an Env with a fixed clock, then copies fresh template databases into that folder.
 */
#include "support/TestEnv.h"

#include "CommandLine.h"
#include "RpnTable.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

int TestEnv::runTerminal(const QStringList &args, QString &out, QString &err) {
    // Both strings are emptied before the streams attach, so afterwards they hold only this run's
    // output.
    out.clear(), err.clear();
    QTextStream o(&out), e(&err);
    return cli::run(args, dir(), env.clock, o, e);
}

QString actingAuthority() {
    const RpnTable table;
    // Takes the first acting row in table order; with none, the result is an empty string.
    for (const RpnRow &row : table.rows())
        if (RpnTable::isActing(row)) return row.shortName;
    return {};
}

QMessageBox::StandardButton ScriptedBoxes::show(QWidget *, const QString &text, const QString &caption,
                                                QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                const QString &details) {
    // The box is recorded before anything is checked, so an unexpected box still shows up in shown
    // and in texts().
    shown << ShownBox{text, caption, icon, buttons, details};
    if (answers.isEmpty()) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString()
                      << (details.isEmpty() ? std::string() : "\ndetails: " + details.toStdString());
        return QMessageBox::Cancel;
    }
    // The answer is consumed even when the box does not offer it, so the script stays in step with
    // the boxes that follow.
    const QMessageBox::StandardButton answer = answers.takeFirst();
    // An answer the box does not offer means the test expected another box here.
    if (!buttons.testFlag(answer))
        ADD_FAILURE() << "scripted answer " << int(answer)
                      << " is not a button of the box: " << text.toStdString();
    return answer;
}

QMessageBox::StandardButton ScriptedBoxes::showWithDefault(QWidget *parent, const QString &text,
                                                           const QString &caption, QMessageBox::Icon icon,
                                                           QMessageBox::StandardButtons buttons,
                                                           QMessageBox::StandardButton defaultButton) {
    if (!buttons.testFlag(defaultButton))
        ADD_FAILURE() << "default button " << int(defaultButton) << " is not a button of the box";
    // show() always appends before it returns, so last() is the record of this very box and can
    // take the default button.
    const QMessageBox::StandardButton answer = show(parent, text, caption, icon, buttons, {});
    shown.last().defaultButton = defaultButton;
    return answer;
}

QStringList ScriptedBoxes::texts() const {
    QStringList list;
    for (const ShownBox &b : shown)
        list << b.text;
    return list;
}

QString TestEnv::templatePath(const QString &name) {
    return QStringLiteral(VALDOR_TEMPLATE_DIR "/") + name;
}

TestEnv::TestEnv(bool withDatabases) {
    env.boxes = &boxes;
    env.shell = &shell;
    env.programDir = m_dir.path();
    // A fixed moment, so every name or stamp built from the clock comes out the same on each run.
    env.clock = [] { return QDateTime(QDate(2026, 12, 12), QTime(14, 3, 27)); };
    env.splashMinMs = 0;
    env.programVersion = QStringLiteral("2.5.1.7"); // unlike the value the window starts with
    if (withDatabases) {
        for (const char *name : {"2TP_DATA.FDB", "2TP_SERVICE.FDB"}) {
            const QString target = file(QLatin1String(name));
            // QFile::copy refuses to overwrite an existing file, and each TestEnv starts with a
            // new empty temporary folder.
            if (!QFile::copy(templatePath(QLatin1String(name)), target))
                ADD_FAILURE() << "cannot copy template " << name;
            // QFile::copy gives the copy the template's permissions, which may be read-only; the
            // databases must be writable.
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}
