#pragma once
// The commands of the ribbon and the main menu. Each subsystem registers its own in its own file;
// the main window builds the ribbon and the menu from the table, in the order of registration
// (tabs and groups appear in the order their first entry was registered).
#include "common/Env.h"

#include <QIcon>
#include <QList>
#include <functional>

class Selection;
class Databases;
class QWidget;

// What must be current before a command may run. The checks and their messages are made here,
// once, for every command.
enum class Needs { Nothing, Org, Year, OrgAndYear };

struct Command {
    Command(QString id_, QString tab_, QString group_, QString caption_, QString hint_, QString icon_,
            Needs needs_ = Needs::Nothing, std::function<void()> run_ = {}, int menuPosition_ = -1)
        : id(std::move(id_)), tab(std::move(tab_)), group(std::move(group_)), caption(std::move(caption_)),
          hint(std::move(hint_)), icon(std::move(icon_)), needs(needs_), run(std::move(run_)),
          menuPosition(menuPosition_) {}

    QString id; // the objectName of its ribbon button
    QString tab, group;
    QString caption, hint;
    QString icon; // the name of one of the program's own icons (commandIcon)
    Needs needs = Needs::Nothing;
    // Empty while the command's subsystem is not built: pressing it only checks the selection.
    std::function<void()> run;
    // Also offered in the main menu, at this position (0 first), under the same caption.
    int menuPosition = -1;
    bool menuEnabled = true;
    // Whether the command is offered now; asked again whenever the selection changes. Empty:
    // always offered.
    std::function<bool()> enabledWhen;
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

// A long command (building the year, the carry-over) keeps the windows alive while it works. As
// long as one lives, no other command starts, whichever way it is asked for (ribbon, menu,
// keyboard): the table it works on must not be reopened or changed under it.
class LongRun {
public:
    LongRun();
    ~LongRun();
    LongRun(const LongRun &) = delete;
    LongRun &operator=(const LongRun &) = delete;
    static bool active();
};

class CommandTable {
public:
    // An entry of the ribbon: a command's button or a subsystem's own panel.
    struct Item {
        QString tab, group;
        int command = -1; // index into commands(), or -1 for a panel
        QWidget *panel = nullptr;
    };

    explicit CommandTable(const CommandContext &context) : m_ctx(context) {}
    const CommandContext &context() const { return m_ctx; }

    void add(Command command);
    // A panel of controls in a ribbon group (the quarter switch, the burial objects).
    void addPanel(const QString &tab, const QString &group, QWidget *panel);
    const QList<Command> &commands() const { return m_commands; }
    const QList<Item> &items() const { return m_items; }
    const Command *find(const QString &id) const;

    // Stores what is typed but not confirmed, checks the selection the command needs (with the
    // message when missing), then runs it inside the error boundary. Nothing runs during a
    // LongRun.
    void run(const QString &id) const;
    // True when what `needs` asks for is current; otherwise shows the message and returns false.
    bool check(Needs needs) const;

private:
    CommandContext m_ctx;
    QList<Command> m_commands;
    QList<Item> m_items;
};
