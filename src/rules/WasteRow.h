#pragma once
// A row of the yearly or a quarterly waste table as the program holds it: its keys, the waste
// (name, catalogue code, hazard class) and the form's graphs as numbers, "empty" kept apart
// from 0. Tables keep these in contiguous containers; the stores read and write them through
// the form's columns.
#include "WasteForm.h"

#include <QString>
#include <QVarLengthArray>
#include <optional>

// The graphs of one row, as many as the form has. An empty graph reads as 0 in arithmetic and is
// written to the database as NULL.
class Quantities {
public:
    Quantities() = default;
    // `count` graphs, all empty.
    explicit Quantities(int count)
        : m_values(count, 0.0), m_empty(count >= 64 ? ~quint64(0) : (quint64(1) << count) - 1) {}

    int size() const { return int(m_values.size()); }
    bool isEmpty(int index) const { return (m_empty >> index) & 1u; }
    // The value, 0 when empty.
    double value(int index) const { return m_values[index]; }
    std::optional<double> at(int index) const {
        return isEmpty(index) ? std::nullopt : std::optional<double>(m_values[index]);
    }
    void set(int index, double value) {
        m_values[index] = value;
        m_empty &= ~(quint64(1) << index);
    }
    void set(int index, std::optional<double> value) {
        if (value)
            set(index, *value);
        else
            clear(index);
    }
    void clear(int index) {
        m_values[index] = 0.0;
        m_empty |= quint64(1) << index;
    }

    friend bool operator==(const Quantities &a, const Quantities &b) {
        return a.m_empty == b.m_empty && a.m_values == b.m_values;
    }

private:
    // Up to 16 graphs live inside the row itself, so a table of rows is one block of memory.
    QVarLengthArray<double, 16> m_values;
    quint64 m_empty = 0; // bit i set: graph i + 1 is empty
};

struct WasteRow {
    int id = 0; // the row's key; 0 until it is stored
    int orgId = 0;
    int yearId = 0;
    // Yearly: the object (ID_OBJECT). Quarterly: the object of negative impact (ID_OBJECTNV).
    int objectId = 0;
    int quarter = 0; // quarterly only
    QString name;
    QString code;        // catalogue code (FKKO)
    int dangerClass = 0; // 1..5 = I..V, 0 = not determined
    Quantities graphs;

    explicit WasteRow(int graphCount = wasteform::standard().size()) : graphs(graphCount) {}
};
