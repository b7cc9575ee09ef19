#pragma once
// The yearly waste table ("2TP") of one object or of the whole organization: what is typed and
// computed is kept to three places, an empty quantity is stored as 0, and opening brings every
// stored row's computed graphs up to date. No widgets here: views follow its signals.
#include "WasteTable.h"

#include <QList>
#include <QSqlDatabase>
#include <QVariantList>

class YearTable : public WasteTable {
    Q_OBJECT
public:
    YearTable(Databases &databases, Selection &selection, QObject *parent = nullptr);

    // Opens the year's rows (objectId 0: every object, shown only) and stores fresh computed
    // graphs where they differ from the stored ones, in one transaction.
    void open(int yearId, int objectId);
    int yearId() const { return m_yearId; }
    int objectId() const { return m_objectId; }
    bool wholeView() const override { return m_objectId == 0; }

    // Writes fresh computed graphs, each update given as {the computed graphs in the form's order,
    // key}, in one transaction (joining the caller's when one runs). False when another
    // workstation is changing one of the rows right now; a transaction of its own is then rolled
    // back.
    static bool storeComputed(QSqlDatabase db, const QList<QVariantList> &updates);

protected:
    void applyRules(WasteRow &row, bool isNew) const override;
    WasteRow newRow(int index, const YearSelection &where) const override;
    // The row goes to the object chosen for.
    void placeChoice(WasteRow &row, const YearSelection &where) const override {
        row.objectId = where.objectId;
    }
    int newRowPlace(int) const override { return count(); }
    bool shows(const WasteRow &row) const override {
        return row.yearId == m_yearId && (m_objectId == 0 || row.objectId == m_objectId);
    }
    QString condition() const override;
    QVariantList conditionValues() const override;
    void afterRead(std::vector<WasteRow> &rows) override;

private:
    int m_yearId = 0;
    int m_objectId = 0;
};
