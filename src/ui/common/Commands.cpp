#include "common/Commands.h"

#include "Selection.h"
#include "common/ErrorBoundary.h"
#include "common/PendingEdits.h"

namespace {
int g_longRuns = 0;
} // namespace

LongRun::LongRun() {
    ++g_longRuns;
}

LongRun::~LongRun() {
    --g_longRuns;
}

bool LongRun::active() {
    return g_longRuns > 0;
}

QIcon commandIcon(const QString &name) {
    return QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
}

void CommandTable::add(Command command) {
    m_items.append({command.tab, command.group, int(m_commands.size()), nullptr});
    m_commands.append(std::move(command));
}

void CommandTable::addPanel(const QString &tab, const QString &group, QWidget *panel) {
    m_items.append({tab, group, -1, panel});
}

const Command *CommandTable::find(const QString &id) const {
    for (const Command &c : m_commands)
        if (c.id == id) return &c;
    return nullptr;
}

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

void CommandTable::run(const QString &id) const {
    const Command *c = find(id);
    if (!c || LongRun::active()) return;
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
}
