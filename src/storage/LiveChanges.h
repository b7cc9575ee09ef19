#pragma once
// Several workstations on one server see each other's changes at once. The working database's
// triggers post an event at every committed change, named by the organization and by what to read
// again (data_schema.sql); on a served connection this object listens to the events of the
// organization the selection shows and, after a short pause that gathers a burst, reads again
// only what they name. A workstation's own change comes back too: reading again shows only what
// differs, so that echo changes nothing on the screen. The embedded engine has one user: nothing
// is listened to there.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class Databases;
class QSqlDriver;
class Selection;

class LiveChanges : public QObject {
    Q_OBJECT
public:
    // What an event tells to read again.
    enum class Topic { Requisites, Years, Objects, Waste, Quarters };
    // "valdor_org_<id>" for the organization's requisites, "valdor_org_<id>_<what>" for the rest.
    static QString eventName(int orgId, Topic topic);
    // How long a burst of events is gathered before reading again.
    static constexpr int kPauseMs = 150;

    LiveChanges(Databases &databases, Selection &selection, QObject *parent = nullptr);
    ~LiveChanges() override;

    // Listens to the events of the selection's organization (none without one, or embedded);
    // called whenever the organization may have changed, and cheap when it has not.
    void follow();
    // The events listened to now.
    QStringList subscribed() const { return m_names; }
    // Reads again what the events received so far named. The owner runs it inside the error
    // boundary when `due` comes (tests call it directly). Throws DbError.
    void applyPending();
    bool hasPending() const { return m_pending != 0; }

signals:
    // The pause after a burst of events is over: applyPending() should run now.
    void due();
    // Something was read again because another workstation (or this one) stored it.
    void applied();

private:
    void unsubscribe();
    void received(const QString &name);

    Databases &m_databases;
    Selection &m_sel;
    QPointer<QSqlDriver> m_driver;
    int m_orgId = -1;
    QStringList m_names;
    unsigned m_pending = 0; // a bit per Topic
    QTimer m_pause;
};
