/*
 * Subscribes, through the SQL driver's event notifications, to one event per topic for the
 * organization the selection shows, and turns those events into re-reads. follow() resubscribes
 * only when the driver or the organization has changed. received() sets a pending bit and starts a
 * single-shot pause whose timeout emits due. The owner then calls applyPending(), which reads
 * again only the named parts and emits applied. unsubscribe() clears the driver, names,
 * organization, pending bits and pause together.
 */
#include "LiveChanges.h"

#include "Databases.h"
#include "Logging.h"
#include "QuarterTable.h"
#include "Selection.h"
#include "YearTable.h"

#include <QSqlDriver>

namespace {
// Subscribing and matching names both go through this list, so a topic left out here is never
// heard.
constexpr LiveChanges::Topic kTopics[] = {LiveChanges::Topic::Requisites, LiveChanges::Topic::Years,
                                          LiveChanges::Topic::Objects, LiveChanges::Topic::Waste,
                                          LiveChanges::Topic::Quarters};

// A list being edited through a window keeps its row; it is read again once the edit ends.
unsigned bit(LiveChanges::Topic topic) {
    // Each topic gets one bit from its enum value: Requisites is 1 and Quarters is 1u << 4, which
    // is 16.
    return 1u << unsigned(topic);
}

// While a list is in edit or insert state, applyPending waits instead of re-reading under the
// user.
bool editing(const MemTable *list) {
    return list->state() == MemTable::State::Edit || list->state() == MemTable::State::Insert;
}
} // namespace

// Requisites has no suffix; a value outside the enum falls back to that same name.
QString LiveChanges::eventName(int orgId, Topic topic) {
    const QString org = QStringLiteral("valdor_org_") + QString::number(orgId);
    switch (topic) {
    case Topic::Requisites:
        return org;
    case Topic::Years:
        return org + QStringLiteral("_years");
    case Topic::Objects:
        return org + QStringLiteral("_objects");
    case Topic::Waste:
        return org + QStringLiteral("_waste");
    case Topic::Quarters:
        return org + QStringLiteral("_quarters");
    }
    return org;
}

LiveChanges::LiveChanges(Databases &databases, Selection &selection, QObject *parent)
    : QObject(parent), m_databases(databases), m_sel(selection) {
    // The timer is single-shot and received() starts it only when idle. So a burst gives one due,
    // kPauseMs after the first event.
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &LiveChanges::due);
}

LiveChanges::~LiveChanges() {
    unsubscribe();
}

// m_driver is a QPointer: a driver that was deleted reads as null and nothing is called on it,
// while the rest of the state is still reset.
void LiveChanges::unsubscribe() {
    if (m_driver) {
        disconnect(m_driver, nullptr, this, nullptr);
        for (const QString &name : std::as_const(m_names))
            m_driver->unsubscribeFromNotification(name);
    }
    m_driver = nullptr;
    m_names.clear();
    m_orgId = -1;
    m_pending = 0;
    m_pause.stop();
}

void LiveChanges::follow() {
    QSqlDriver *driver = nullptr;
    // The driver stays null when the connection is not served, no data connection exists or no
    // organization is selected.
    if (m_databases.served() && m_databases.dataConnected() && m_sel.hasOrg())
        driver = m_databases.dataConnection().driver();
    // Nothing changes when the driver and organization are the same and either a driver is held or
    // nothing was subscribed. Example: embedded, the driver is null and the names are empty, so
    // the call returns at once.
    if (driver == m_driver && m_sel.orgId() == m_orgId && (driver || m_names.isEmpty())) return;
    unsubscribe();
    // A driver without notifications leaves m_driver null, so each later call repeats this check.
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications)) return;
    m_driver = driver;
    m_orgId = m_sel.orgId();
    for (Topic topic : kTopics) {
        const QString name = eventName(m_orgId, topic);
        // A failed subscription is only logged and left out of m_names, so the other topics are
        // still heard.
        if (driver->subscribeToNotification(name))
            m_names << name;
        else
            qCWarning(lcStorage) << "no live changes of" << name << driver->lastError().text();
    }
    connect(
        driver, &QSqlDriver::notification, this,
        [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &) { received(name); });
    qCDebug(lcStorage) << "listening to" << m_names;
}

// Only names built for the current organization set a bit.
void LiveChanges::received(const QString &name) {
    for (Topic topic : kTopics)
        if (name == eventName(m_orgId, topic)) {
            m_pending |= bit(topic);
            if (!m_pause.isActive()) m_pause.start();
        }
}

void LiveChanges::applyPending() {
    m_pause.stop();
    // With no organization selected, the gathered bits are dropped.
    if (m_pending == 0 || !m_sel.hasOrg()) {
        m_pending = 0;
        return;
    }
    const bool lists = (m_pending & bit(Topic::Requisites)) || (m_pending & bit(Topic::Years)) ||
                       (m_pending & bit(Topic::Objects));
    // All bits are kept and the pause restarts, so this retries every kPauseMs until the edit
    // ends.
    if (lists && (editing(m_databases.organizations()) || editing(m_databases.years()) ||
                  editing(m_databases.allObjects()))) {
        m_pause.start(); // due again: by then the edit may be posted
        return;
    }
    // The bits are cleared before any reload, so a DbError thrown below drops them instead of
    // repeating them.
    const unsigned topics = std::exchange(m_pending, 0u);
    qCDebug(lcStorage) << "reading again what another workstation changed";
    if (lists) {
        // What is gone is forgotten and said, as before the next command.
        const QString gone = m_sel.forgetDeletedElsewhere();
        // When something was deleted elsewhere, the notice ends this round and nothing else is
        // read again.
        if (!gone.isEmpty()) {
            m_sel.postNotice(gone);
            emit applied();
            return;
        }
    }
    if (topics & bit(Topic::Requisites)) m_sel.reloadOrg();
    if (topics & bit(Topic::Years)) {
        if (m_sel.hasYear())
            m_sel.reloadYear();
        else
            m_sel.openOrgYears();
    }
    if ((topics & bit(Topic::Objects)) && m_sel.hasYear()) m_sel.openYearObjects();
    if ((topics & bit(Topic::Waste)) && m_sel.yearTable().isOpen()) m_sel.yearTable().readAgain();
    if ((topics & bit(Topic::Quarters)) && m_sel.hasYear()) {
        MemTable *impact = m_databases.impactObjects();
        // A list under edit is not reopened, but the quarterly table is still read again.
        if (!editing(impact)) {
            impact->close();
            impact->open();
        }
        if (m_sel.quarterTable().isOpen()) m_sel.quarterTable().readAgain();
    }
    emit applied();
}
