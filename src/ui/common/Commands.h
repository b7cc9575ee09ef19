#pragma once
// The commands of the ribbon and the main menu. Each subsystem registers its own in its own file;
// the main window builds the ribbon and the menu from the table, in the order of registration
// (tabs and groups appear in the order their first entry was registered).
#include "common/CommandIds.h"
#include "common/Env.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class Selection;
class Databases;
class QAction;
class QWidget;

// What must be current before a command may run. The checks and their messages are made here,
// once, for every command.
enum class Needs { Nothing, Org, Year, OrgAndYear };

// Built with designated initializers: `table.add({.id = ids::about, .tab = …, .run = …})`. The
// texts have no default, so the compiler names one left out (-Wmissing-field-initializers);
// the rest may be omitted.
struct Command {
    QString id; // one of ids::…, also the objectName of its ribbon button
    QString tab;
    QString group;
    QString caption;
    QString hint;
    QString icon; // the name of one of the program's own icons (commandIcon)
    Needs needs = Needs::Nothing;
    // Empty while the command's subsystem is not built: pressing it only checks the selection.
    std::function<void()> run{};
    // Also offered in the main menu, at this position (0 first), under the same caption.
    int menuPosition = -1;
    // The menu shows the entry greyed out for good, while the ribbon's button stays offered.
    bool menuEntryDisabled = false;
    // Whether the command is offered now; asked again whenever the selection changes. Empty:
    // always offered.
    std::function<bool()> enabledWhen{};
    // Its ribbon group is the last of its page to collapse when the window is narrow: most work
    // starts from this command.
    bool groupCollapsesLast = false;
};

// An icon of the program's own set, drawn from SVG at any size and screen density; built into
// the program, so no icon theme needs to be installed.
QIcon commandIcon(const QString &name);

// What the commands of every subsystem work with.
struct CommandContext {
    Env &env;
    Databases &databases;
    Selection &selection;
    QWidget *window; // the parent of the dialogs the commands open
};

class CommandTable;

// A long command (building the year, the carry-over) keeps the windows alive while it works. As
// long as one lives, no other command starts, whichever way it is asked for (ribbon, menu,
// keyboard), and no command is offered: the table it works on must not be reopened or changed
// under it. When it ends, the commands are offered as before.
class LongRun {
public:
    explicit LongRun(CommandTable &table);
    ~LongRun();
    LongRun(const LongRun &) = delete;
    LongRun &operator=(const LongRun &) = delete;

private:
    // A run that ends with the window's closing outlives the table: then it has nothing to offer.
    QPointer<CommandTable> m_table;
};

// Each command is backed by one action, shared by its ribbon button and its menu entry, so
// whether it is offered is decided here for both.
class CommandTable : public QObject {
    Q_OBJECT
public:
    // An entry of the ribbon: a command's button or a subsystem's own panel.
    struct Item {
        QString tab, group;
        int command = -1; // index into commands(), or -1 for a panel
        QWidget *panel = nullptr;
        QString icon{}; // a panel's icon for its group's drop-down button (commandIcon)
    };

    explicit CommandTable(const CommandContext &context, QObject *parent = nullptr);
    ~CommandTable() override;
    const CommandContext &context() const { return m_ctx; }

    void add(Command command);
    // A panel of controls in a ribbon group (the quarter switch, the burial objects). The icon
    // (commandIcon) shows on the group's drop-down button when the group holds no command.
    void addPanel(const QString &tab, const QString &group, QWidget *panel, const QString &icon = {});
    const QList<Command> &commands() const { return m_commands; }
    const QList<Item> &items() const { return m_items; }
    // An unknown id is a slip in the program: it is logged as a warning (which fails a test) and
    // yields nothing.
    const Command *find(const QString &id) const;
    // The action of the command: its text is the caption, its tooltip the hint.
    QAction *action(const QString &id) const;

    // Stores what is typed but not confirmed, checks the selection the command needs (with the
    // message when missing), then runs it inside the error boundary. Nothing runs during a
    // LongRun. False only when no command has this id.
    bool run(const QString &id) const;
    // True when what `needs` asks for is current; otherwise shows the message and returns false.
    bool check(Needs needs) const;

    // Offers each command as its enabledWhen says; none while a LongRun lives.
    void updateStates();
    bool longRunActive() const { return m_longRuns > 0; }
    // Asks the window to show the ribbon tab that holds the command.
    void showTabOf(const QString &id);

signals:
    void tabWanted(const QString &id);

private:
    friend class LongRun;
    int indexOf(const QString &id) const;

    CommandContext m_ctx;
    QList<Command> m_commands;
    QList<QAction *> m_actions; // parallel to m_commands
    QList<Item> m_items;
    int m_longRuns = 0;
};
