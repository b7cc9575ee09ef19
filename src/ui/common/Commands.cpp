/*
 * Registers the ribbon and menu commands, each backed by one QAction, and runs them through one
 * path: the pending edits are stored, rows deleted on another workstation are looked for, the
 * selection is checked, and then the command's own work runs inside the error boundary. The
 * actions live in m_actions, parallel to m_commands, while m_items keeps the ribbon's buttons and
 * panels in registration order. LongRun objects raise and lower a shared counter, and updateStates
 * turns that counter and each enabledWhen into the actions' enabled state.
 */
#include "common/Commands.h"

#include "Logging.h"

#include "Selection.h"
#include "common/ErrorBoundary.h"
#include "common/PendingEdits.h"

#include <QAction>

// The actions are greyed out as soon as the run starts, not when the selection next changes.
// Nested runs stack: with two alive the counter is 2, and it must fall to 0 before anything is
// offered again.
LongRun::LongRun(CommandTable &table) : m_table(&table) {
    ++m_table->m_longRuns;
    m_table->updateStates();
}

// When the table is already destroyed, the QPointer is null and there is no counter or action left
// to touch.
LongRun::~LongRun() {
    if (!m_table) return;
    --m_table->m_longRuns;
    m_table->updateStates();
}

CommandTable::CommandTable(const CommandContext &context, QObject *parent)
    : QObject(parent), m_ctx(context) {}

CommandTable::~CommandTable() = default;

QIcon commandIcon(const QString &name) {
    return QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
}

// Q_ASSERT_X only checks in debug builds, so a release build with a duplicate id keeps both
// entries and lookups reach only the first. The action is parented to the table and is deleted
// with it.
void CommandTable::add(Command command) {
    Q_ASSERT_X(indexOf(command.id) < 0, "CommandTable::add", "two commands with one id");
    auto *action = new QAction(command.caption, this);
    action->setObjectName(command.id);
    action->setToolTip(command.hint);
    action->setIcon(commandIcon(command.icon));
    // The menu has always shown its entries without icons.
    action->setIconVisibleInMenu(false);
    // The id is copied into the lambda and the index is read from m_commands.size() before the
    // command is moved and appended, so the first command gets index 0 and its action is
    // m_actions[0].
    connect(action, &QAction::triggered, this, [this, id = command.id] { run(id); });
    m_items.append({command.tab, command.group, int(m_commands.size()), nullptr});
    m_commands.append(std::move(command));
    m_actions.append(action);
}

// A panel gets command -1 and goes only into m_items, so lookups by id and updateStates never see
// it.
void CommandTable::addPanel(const QString &tab, const QString &group, QWidget *panel, const QString &icon) {
    m_items.append({tab, group, -1, panel, icon});
}

// This is a linear scan that returns the first match. find returns a pointer into m_commands,
// which a later add may reallocate, so it should not be kept.
int CommandTable::indexOf(const QString &id) const {
    for (qsizetype i = 0; i < m_commands.size(); ++i)
        if (m_commands[i].id == id) return int(i);
    return -1;
}

const Command *CommandTable::find(const QString &id) const {
    const int i = indexOf(id);
    if (i < 0) {
        qCWarning(lcCommands, "CommandTable: no command \"%s\"", qUtf8Printable(id));
        return nullptr;
    }
    return &m_commands[i];
}

QAction *CommandTable::action(const QString &id) const {
    const int i = indexOf(id);
    if (i < 0) {
        qCWarning(lcCommands, "CommandTable: no command \"%s\"", qUtf8Printable(id));
        return nullptr;
    }
    return m_actions[i];
}

// The rule is enabled = no LongRun AND (no enabledWhen OR enabledWhen()). During a LongRun every
// action is disabled and the predicates are not even called.
void CommandTable::updateStates() {
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        const Command &c = m_commands[i];
        m_actions[i]->setEnabled(!longRunActive() && (!c.enabledWhen || c.enabledWhen()));
    }
}

// For an unknown id, find logs the warning and no signal is sent.
void CommandTable::showTabOf(const QString &id) {
    if (find(id)) emit tabWanted(id);
}

// Org is checked first, so with OrgAndYear and neither one current, only the organization message
// is shown.
bool CommandTable::check(Needs needs) const {
    const Selection &s = m_ctx.selection;
    const bool orgMissing = (needs == Needs::Org || needs == Needs::OrgAndYear) && !s.hasOrg();
    const bool yearMissing = (needs == Needs::Year || needs == Needs::OrgAndYear) && !s.hasYear();
    if (!orgMissing && !yearMissing) return true;
    m_ctx.env.message(m_ctx.window,
                      orgMissing ? QStringLiteral("Не выбрана организация.")
                                 : QStringLiteral("Не выбран год отчетности."),
                      QStringLiteral("Ошибка"), QMessageBox::Warning);
    return false;
}

// While a LongRun lives, the call returns true and does nothing, so true means only that the id
// exists. Failures thrown by any step inside guarded, including the pending store, become the
// error box, and run still returns true.
bool CommandTable::run(const QString &id) const {
    const Command *c = find(id);
    if (!c) return false;
    if (longRunActive()) return true;
    guarded(m_ctx.env, m_ctx.window, [&] {
        // A command works with what the user sees: what is typed but not yet confirmed is stored
        // first, and a row that cannot be stored stops the command (its message was shown).
        if (!storePendingEdits(m_ctx.env, m_ctx.databases, m_ctx.window)) return;
        // What another workstation deleted is noticed here, before a command works on it.
        const QString gone = m_ctx.selection.forgetDeletedElsewhere();
        if (!gone.isEmpty()) {
            m_ctx.env.message(m_ctx.window, gone, QStringLiteral("Сообщение"), QMessageBox::Warning);
            return;
        }
        if (check(c->needs) && c->run) c->run();
    });
    return true;
}
