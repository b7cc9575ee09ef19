#pragma once
// The quarterly waste table ("2TP_QUARTERS") of one quarter, over all its objects of negative
// impact: entries are kept as typed (empty apart from 0), the computed graphs follow, graph 1
// comes from the previous quarter; and the statements on a whole quarter. No widgets here: views
// follow its signals.
#include "WasteTable.h"

#include <QSqlDatabase>
#include <QString>

class QuarterTable : public WasteTable {
    Q_OBJECT
public:
    QuarterTable(Databases &databases, Selection &selection, QObject *parent = nullptr);

    void open(int yearId, int quarter);
    int yearId() const { return m_yearId; }
    int quarter() const { return m_quarter; }

protected:
    void applyRules(WasteRow &row, bool isNew) const override;
    bool typedGraph(int graphIndex) const override;
    // A new row joins the object of negative impact of the row the user was on.
    WasteRow newRow(int index, const YearSelection &where) const override;
    // before that row
    int newRowPlace(int index) const override { return std::max(0, index); }
    bool shows(const WasteRow &row) const override {
        return row.yearId == m_yearId && row.quarter == m_quarter;
    }
    QString condition() const override;
    QVariantList conditionValues() const override;

private:
    int m_yearId = 0;
    int m_quarter = 0;
};

namespace quarters {
// Deletes the quarter's rows and its objects of negative impact, in one transaction.
void clear(QSqlDatabase db, int yearId, int quarter);
// Whether the quarter already lists this catalogue code.
bool listsWaste(QSqlDatabase db, int yearId, int quarter, const QString &code);
} // namespace quarters
