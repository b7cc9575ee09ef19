#pragma once
// The form "2-ТП (отходы)" on paper: what the workbook and the printed pages show, laid out once
// so both always show the same. No database and no drawing here: the register is read by
// storage, the workbook and the pages are written from this model.
#include "ReportDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace paper {

// The printed form's name.
inline const QString kFormName = QStringLiteral("2-ТП (отходы)");

// One object's part of the register.
struct ObjectData {
    report::EmissionObject object;
    QList<WasteRow> rows;        // in the order the database returned them
    balance::ClassTotals totals; // summed as the grid's footers sum them
};

// What one form is made of.
struct Register {
    OrgRequisites org;
    report::Year year;               // requisites and burial figures
    QList<ObjectData> objects;       // one, or every object of the year
    balance::ClassTotals allObjects; // totals over every object of the year
    bool wholeOrganization = false;
};

struct Field {
    QString label, value;
    friend bool operator==(const Field &, const Field &) = default;
};

enum class LineKind { Waste, ClassTotal, GrandTotal };

struct Line {
    LineKind kind = LineKind::Waste;
    QString name;        // the waste's name, or the total's label
    QString code;        // catalogue code as printed; empty on totals
    QString dangerClass; // empty on totals
    // The form's graphs; a quantity the register leaves empty stays empty on a waste line, a
    // total line has every graph.
    Quantities values;
};

// One title cell of the table's head, in rows and columns of the head.
struct HeadCell {
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    QString text;
    friend bool operator==(const HeadCell &, const HeadCell &) = default;
};

struct Head {
    int rows = 0;
    QList<HeadCell> cells;
};

// One sheet (workbook) or run of pages (print): one object, or the summary of all of them.
struct Sheet {
    QString name;         // the object's name, or the summary's
    QString caption;      // the line above the title block
    QList<Field> heading; // the title block
    QList<Line> lines;
    QList<Field> burial;    // burial-site figures
    QList<Field> preparer;  // position, name, phone, date
    QStringList signatures; // labels of the lines to sign on
};

struct Form {
    Head head;           // the same on every sheet
    int columns = 0;     // name, code, class, then the form's graphs
    QList<Sheet> sheets; // one per object, then the summary on the whole organization
};

// The catalogue code as the catalogue prints it: 11 digits grouped 1 2 3 2 2 1,
// "73310001724" → "7 33 100 01 72 4". Any other text is kept as it is.
QString printedCode(const QString &code);

// The head laid out from the titles: levels of neighbouring columns with the same text above them
// share one cell; a title with fewer levels stretches its last but one level down, so the graph
// numbers stand in the bottom row.
Head headOf(const QStringList &titles);

// The whole form: a sheet per object, waste lines grouped by hazard class (class 0 first, as the
// grid groups them), each class I..V closed by its total line, and the grand total; on the whole
// organization also a summary sheet with the totals over all objects. The head (name, code,
// class, then each graph's yearly title), the lines and the total labels come from `graphs`; a
// total the register leaves out counts 0.
Form form(const Register &in, const wasteform::Form &graphs = wasteform::standard());

} // namespace paper
