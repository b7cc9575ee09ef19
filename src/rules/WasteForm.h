#pragma once
// The form "2-ТП (отходы)" as data: the waste tables' graphs in order, each with its titles, its
// database column, its XML element and whether the user enters it or the program computes it
// (and how). Everything that lists graphs — the grids, the stores, the year built from quarters,
// the carry-over, the XML report and its reader, the workbook and the PDF — iterates over one
// Form. A revision of the form is a new definition here, nothing else.
#include <QList>
#include <QString>
#include <QStringList>

namespace wasteform {

// How a computed graph is kept.
enum class Rounding {
    None,        // the sum as it comes
    ThreePlaces, // to thousandths of a tonne, ties to the even neighbour
    TenPlaces,   // to 10^-10, which only removes the binary noise of a sum (0.3 − 0.1 − 0.2 gives 0)
};

// The yearly table rounds what is typed and what is computed to three places; the quarterly
// tables keep entries as typed.
enum class TableKind { Year, Quarter };

// One term of a computed graph: + or − the graph with that number.
struct Term {
    int graph = 0;
    int sign = 1;
    friend bool operator==(const Term &, const Term &) = default;
};

struct Graph {
    int number = 0; // as printed on the form: 1, 2, …
    QString key;    // the program's own name for it, stable across revisions
    // The yearly table's title: levels separated by "|", the graph's number last.
    QString title;
    // The quarterly tables' title where it names the period; empty: the yearly title.
    QString quarterTitle;
    QString column;  // the waste tables' database column
    QString element; // the XML report's element
    // A computed graph is the sum of these terms, taken left to right in extended precision;
    // empty for a graph the user enters.
    QList<Term> sumOf;
    Rounding yearRounding = Rounding::ThreePlaces;
    Rounding quarterRounding = Rounding::None; // of a computed graph; entries stay as typed

    bool computed() const { return !sumOf.isEmpty(); }
    QString titleFor(TableKind kind) const {
        return kind == TableKind::Quarter && !quarterTitle.isEmpty() ? quarterTitle : title;
    }
    Rounding rounding(TableKind kind) const {
        return kind == TableKind::Year ? yearRounding : quarterRounding;
    }
};

class Form {
public:
    // Graphs in the order of the form; numbers 1..n. A computed graph's terms name graphs before
    // it or entered ones, so one pass in order computes them all.
    explicit Form(QList<Graph> graphs);

    int size() const { return int(m_graphs.size()); }
    const QList<Graph> &graphs() const { return m_graphs; }
    const Graph &graph(int index) const { return m_graphs[index]; } // index 0 = graph 1
    // The index of the graph with that column (letter case ignored), or -1.
    int indexOfColumn(const QString &column) const;
    // The index of the graph with that key, or -1.
    int indexOfKey(const QString &key) const;
    // The database columns in order.
    const QStringList &columns() const { return m_columns; }
    // The indexes of the computed graphs, in order.
    const QList<int> &computed() const { return m_computed; }
    bool isComputed(int index) const { return m_graphs[index].computed(); }

    // The columns before the graphs: name, catalogue code, hazard class (titles as the blank
    // words them, levels separated by "|", the column's letter last).
    QString nameTitle() const;
    QString codeTitle() const;
    QString classTitle() const;
    // The total lines: "Всего по I классу опасности" .. "Всего по V классу опасности", "ВСЕГО".
    static const QStringList &totalLabels();

private:
    QList<Graph> m_graphs;
    QStringList m_columns;
    QList<int> m_computed;
};

// The form this program reports on.
const Form &standard();

} // namespace wasteform
