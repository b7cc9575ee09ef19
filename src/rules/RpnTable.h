#pragma once
// The territorial bodies of Rosprirodnadzor an organization reports to, in the order the report
// forms know them.
#include <QList>
#include <QString>

struct RpnRow {
    QString fullName;
    QString shortName;
    QString code; // empty: the body no longer acts and cannot receive reports
};

class RpnTable {
public:
    RpnTable();
    const QList<RpnRow> &rows() const { return m_rows; }
    // First row whose short name is exactly this text; nullptr when there is none.
    const RpnRow *find(const QString &shortName) const;
    static bool isActing(const RpnRow &row) { return !row.code.isEmpty(); }

private:
    QList<RpnRow> m_rows;
};
