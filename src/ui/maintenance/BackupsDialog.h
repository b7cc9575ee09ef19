#pragma once
#include "common/Env.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class Databases;
class Selection;
class QTreeWidget;

// "Резервные копии": the backups, newest first, with "Восстановить" and "Сделать копию сейчас".
class BackupsDialog : public QDialog {
    Q_OBJECT
public:
    // `reopen` opens the databases again and shows the organization manager after a restore.
    BackupsDialog(Env &env, Databases &databases, Selection &selection, std::function<void()> reopen,
                  QWidget *parent = nullptr);
    void refresh();
    QTreeWidget *list() const { return m_list; }
    // Makes a backup now; backupEnded() follows once it is made or has failed (the box shown).
    void makeNow();
    // Asks, then restores the highlighted backup: false when nothing was started (no backup
    // highlighted, or the question was answered Cancel); otherwise restoreEnded() follows.
    bool restoreSelected();

signals:
    void backupEnded();
    // `replaced`: the working database is now the backup's copy.
    void restoreEnded(bool replaced);

private:
    // With the copy checked: closes the databases and swaps the files; true when replaced.
    bool putInPlace(const QString &prepared, const QString &dataFile, const QString &keepAs);

    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    std::function<void()> m_reopen;
    QTreeWidget *m_list = nullptr;
};
