/*
 * Builds the printable form model from a register, with no storage or drawing. form() takes the
 * column titles from the graphs' form and lays them out once into a head that every sheet shares.
 * It then makes one sheet per object in register order, plus a summary sheet for the whole
 * organization, each with the same caption, title block, burial figures, preparer fields and
 * signature labels. Waste lines are ordered by hazard class, with a total after each class and a
 * grand total at the end. printedCode groups catalogue codes for those lines.
 */
#include "PaperForm.h"

#include "ClassifierCodes.h"

#include <algorithm>

namespace paper {

namespace {

// A title without '|' gives one level; "Graph | 3" gives {"Graph", "3"}, with the blanks around
// each bar trimmed.
QStringList levelsOf(const QString &title) {
    QStringList levels = title.split(u'|');
    for (QString &level : levels)
        level = level.trimmed();
    return levels;
}

// An invalid or null date gives an empty field.
QString dateText(const QDate &date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The object text is passed in so the summary sheet can name all objects instead of one. The
// address joins the year's index, address and street.
QList<Field> headingOf(const Register &in, const QString &object) {
    const YearRequisites &y = in.year.requisites;
    return {{QStringLiteral("Форма"), kFormName},
            {QStringLiteral("Отчетный год"), QString::number(in.year.year)},
            {QStringLiteral("Организация"), in.org.name},
            {QStringLiteral("ИНН"), in.org.inn},
            {QStringLiteral("КПП"), in.org.kpp},
            {QStringLiteral("Адрес"), objectAddress(y.index, y.address, y.street)},
            {QStringLiteral("ОКПО"), y.okpo},
            {QStringLiteral("ОКВЭД"), y.okved},
            {QStringLiteral("Объект"), object},
            {QStringLiteral("Орган Росприроднадзора"), y.authority}};
}

QList<Field> burialOf(const report::Year &year) {
    return {
        {QStringLiteral("Количество эксплуатируемых объектов захоронения отходов"),
         report::formatCount(year.burialObjects)},
        {QStringLiteral("из них не отвечающих нормативам"), report::formatCount(year.burialObjectsNotStd)},
        {QStringLiteral("Площадь, занимаемая объектами захоронения, га"),
         report::formatArea(year.burialArea)}};
}

QList<Field> preparerOf(const YearRequisites &y) {
    return {{QStringLiteral("Должность"), y.compilerPost},
            {QStringLiteral("ФИО"), y.compilerName},
            {QStringLiteral("Номер телефона"), y.compilerPhone},
            {QStringLiteral("Дата заполнения"), dateText(y.documentDate)}};
}

// Every graph of the form a number; one the totals do not carry is 0.
Line totalLine(LineKind kind, const QString &label, const Quantities &sums, int graphs) {
    Line line;
    line.kind = kind;
    line.name = label;
    // Sized to the form's graphs whatever the totals carry: with 4 graphs and totals of size 2,
    // the values are sum 0, sum 1, 0, 0.
    line.values = Quantities(graphs);
    for (int g = 0; g < graphs; ++g)
        line.values.set(g, g < sums.size() ? sums.value(g) : 0.0);
    return line;
}

// The kind stays Waste, and the graphs are copied as stored, so an empty quantity stays empty
// here, unlike on total lines.
Line wasteLine(const WasteRow &row) {
    Line line;
    line.name = row.name;
    line.code = printedCode(row.code);
    line.dangerClass = QString::number(row.dangerClass);
    line.values = row.graphs;
    return line;
}

// Class 0 (not determined) first, then I..V each closed by its total, then the grand total.
QList<Line> linesOf(const QList<WasteRow> &rows, const balance::ClassTotals &totals, int graphs) {
    const QStringList &labels = wasteform::Form::totalLabels();
    QList<Line> lines;
    lines.reserve(rows.size() + 6);
    // Each call scans every row, so within a class the lines keep the order in which the rows
    // came.
    auto rowsOfClass = [&](auto belongs) {
        for (const WasteRow &row : rows)
            if (belongs(row.dangerClass)) lines << wasteLine(row);
    };
    // Any class outside 1..5, not only 0, lands in this first group, which has no total line of
    // its own.
    rowsOfClass([](int c) { return c < 1 || c > 5; });
    for (int c = 1; c <= 5; ++c) {
        rowsOfClass([c](int rowClass) { return rowClass == c; });
        // Class c takes totals[c - 1]; the grand total below takes index 5.
        lines << totalLine(LineKind::ClassTotal, labels.value(c - 1), totals[c - 1], graphs);
    }
    lines << totalLine(LineKind::GrandTotal, labels.value(5), totals[5], graphs);
    return lines;
}

QStringList columnTitles(const wasteform::Form &graphs) {
    QStringList titles{graphs.nameTitle(), graphs.codeTitle(), graphs.classTitle()};
    for (const wasteform::Graph &g : graphs.graphs())
        titles << g.title;
    return titles;
}

QStringList signaturesOf() {
    return {QStringLiteral("Должностное лицо, ответственное за составление формы"),
            QStringLiteral("Руководитель организации")};
}

} // namespace

QString printedCode(const QString &code) {
    // Blanks are dropped first, so an already grouped code prints the same as its bare digits.
    const QString digits = withoutBlanks(code);
    if (digits.size() != 11 ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return code;
    QString printed;
    printed.reserve(16);
    // A blank goes before indices 1, 3, 6, 8 and 10; the 16 reserved are the eleven digits and
    // five blanks.
    for (int i = 0; i < 11; ++i) {
        if (i == 1 || i == 3 || i == 6 || i == 8 || i == 10) printed += u' ';
        printed += digits[i];
    }
    return printed;
}

Head headOf(const QStringList &titles) {
    QList<QStringList> levels;
    // Depth starts at 1, so an empty title list still gives a head of one row.
    int depth = 1;
    for (const QString &title : titles) {
        levels << levelsOf(title);
        depth = std::max(depth, int(levels.last().size()));
    }
    // Each level's rows: all but the last level from the top, the last but one stretched down to
    // just above the bottom row, the last one in the bottom row.
    auto rowsOf = [depth](const QStringList &l, int i) {
        const int n = l.size();
        if (i == n - 1) return std::pair{depth - 1, 1};
        // With depth 3, "Name|1" puts "Name" at row 0 spanning 2 rows and "1" at row 2, while
        // "Waste|Received|3" takes rows 0, 1 and 2, one each.
        if (i == n - 2) return std::pair{i, depth - 1 - i};
        return std::pair{i, 1};
    };
    Head head;
    head.rows = depth;
    for (int c = 0; c < levels.size(); ++c) {
        const QStringList &l = levels[c];
        for (int i = 0; i < l.size(); ++i) {
            const auto [row, span] = rowsOf(l, i);
            // Shared with the column before when its level at the same row has the same text above.
            if (c > 0) {
                const QStringList &prev = levels[c - 1];
                // Only non-last levels merge, and only when both columns place the level alike and
                // all levels from the top down to this one match. Equal text under different
                // parents therefore stays apart. Example: after "Waste|Received|3", the column
                // "Waste|Imported|4" widens "Waste" to two columns but gets its own "Imported" and
                // "4".
                if (i < prev.size() - 1 && i < l.size() - 1 && rowsOf(prev, i) == rowsOf(l, i) &&
                    prev.mid(0, i + 1) == l.mid(0, i + 1)) {
                    for (HeadCell &cell : head.cells)
                        if (cell.row == row && cell.column + cell.columnSpan == c && cell.text == l[i]) {
                            ++cell.columnSpan;
                            break;
                        }
                    // A merged level adds no cell of its own.
                    continue;
                }
            }
            head.cells << HeadCell{row, c, span, 1, l[i]};
        }
    }
    return head;
}

Form form(const Register &in, const wasteform::Form &graphs) {
    const QStringList titles = columnTitles(graphs);
    Form out;
    out.head = headOf(titles);
    // Name, code and class come before the graphs, so there are three more columns than graphs.
    out.columns = int(titles.size());
    const QString caption =
        QStringLiteral("Сведения об образовании, обработке, утилизации, обезвреживании, размещении отходов "
                       "производства и потребления за %1 год")
            .arg(in.year.year);
    for (const ObjectData &o : in.objects) {
        Sheet sheet;
        sheet.name = o.object.name;
        sheet.caption = caption;
        sheet.heading = headingOf(in, o.object.name);
        sheet.lines = linesOf(o.rows, o.totals, graphs.size());
        sheet.burial = burialOf(in.year);
        sheet.preparer = preparerOf(in.year.requisites);
        sheet.signatures = signaturesOf();
        out.sheets << sheet;
    }
    // The summary has no waste lines, only the class and grand totals over all objects. Its object
    // text carries the number of objects in parentheses.
    if (in.wholeOrganization) {
        Sheet summary;
        summary.name = QStringLiteral("Итого по организации");
        summary.caption = caption;
        summary.heading = headingOf(in, QStringLiteral("все объекты (%1)").arg(in.objects.size()));
        summary.lines = linesOf({}, in.allObjects, graphs.size());
        summary.burial = burialOf(in.year);
        summary.preparer = preparerOf(in.year.requisites);
        summary.signatures = signaturesOf();
        out.sheets << summary;
    }
    return out;
}

} // namespace paper
