#pragma once
// What the user works on: the current organization, reporting year, object and quarter. The
// selection loads and forgets them together with the datasets that depend on them, and tells
// the windows through its signals; no window keeps its own copy of the current keys.
#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class Databases;
class LiveChanges;
class QuarterTable;
class YearTable;

class Selection : public QObject {
    Q_OBJECT
public:
    explicit Selection(Databases &databases, QObject *parent = nullptr);
    ~Selection() override;

    // The tables of the current year: the yearly one of the shown object (or of the whole
    // organization), the quarterly one of the current quarter.
    YearTable &yearTable() const { return *m_yearTable; }
    QuarterTable &quarterTable() const { return *m_quarterTable; }
    // What other workstations on a server change in the organization shown, read again at once.
    LiveChanges &liveChanges() const { return *m_live; }

    int orgId() const { return m_orgId; }       // -1: none
    int yearId() const { return m_yearId; }     // -1: none
    int objectId() const { return m_objectId; } // 0: the whole organization
    int quarter() const { return m_quarter; }   // 1 to 4
    bool hasOrg() const { return m_orgId != -1; }
    bool hasYear() const { return m_yearId != -1; }
    QString yearText() const { return m_yearText; }
    // The current object's key as statements write it; "0" for the whole organization.
    QString objectText() const { return QString::number(m_objectId); }
    // A field of the current organization as it was last loaded; null when there is none.
    QVariant org(const QString &field) const;
    QString orgName() const;
    // The shown object's name from the year's object list; empty for the whole organization.
    QString shownObjectName() const;
    // The year key highlighted in the year list: the year that loadYear makes current.
    QVariant highlightedYear() const { return m_highlightedYear; }

    // The organization under the organization list's cursor becomes current, with its latest year.
    void chooseOrg();
    // The organization under the organization list's cursor becomes current; no year is current.
    void loadOrg();
    // Reads the current organization again (after its requisites were changed).
    void reloadOrg();
    void openOrgYears();
    // The year with this key becomes current (the first year when the key is not among them),
    // shown for the whole organization.
    void loadYear(const QVariant &key);
    // Reads the current year again (after its requisites were changed).
    void reloadYear();
    // Shows one object (or, with 0, the whole organization); reopens the yearly table even when
    // the object stays the same.
    void setObject(int objectId);
    void setQuarter(int quarter);
    // Reads the current quarter's table and objects of negative impact again (after the objects
    // or the whole quarter were changed).
    void reopenQuarter();
    // Reads the current year's objects again (after one was added, changed or deleted).
    void openYearObjects();
    void forgetOrg();
    void forgetYear();
    // Another workstation may have deleted the current organization, year or object: what is gone
    // is forgotten (the organization list read again), and the message says what. Empty when all
    // is still there.
    QString forgetDeletedElsewhere();

    // A completion notice for the status bar ("Организация добавлена").
    void postNotice(const QString &text) { emit noticePosted(text); }

signals:
    void orgChanged();
    void yearChanged();
    void objectChanged();
    void quarterChanged();
    void noticePosted(const QString &text);

private:
    void openQuarter();
    void snapshotOrg();
    void nameYearObjects();
    void nameImpactObjects();

    Databases &m_databases;
    std::unique_ptr<YearTable> m_yearTable;
    std::unique_ptr<QuarterTable> m_quarterTable;
    std::unique_ptr<LiveChanges> m_live;
    int m_orgId = -1;
    int m_yearId = -1;
    int m_objectId = 0;
    int m_quarter = 1;
    QString m_yearText;
    QVariant m_highlightedYear;
    QVariantMap m_org;
};
