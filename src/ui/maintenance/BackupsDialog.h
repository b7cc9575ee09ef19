#pragma once
#include "common/Env.h"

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
    void makeNow();
    // Restores the highlighted backup; true when it replaced the working database.
    bool restoreSelected();

private:
    Env &m_env;
    Databases &m_databases;
    Selection &m_sel;
    std::function<void()> m_reopen;
    QTreeWidget *m_list = nullptr;
};
