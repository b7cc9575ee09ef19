/*
 * Converts between a block of rows of cells and the tab-separated and HTML texts of the clipboard.
 * parse walks the text one character at a time with two flags, ending cells on tabs and rows on
 * line ends. toTabText quotes only the cells that parse would otherwise split or misread, so parse
 * reads each such cell back whole.
 */
#include "SheetText.h"

namespace sheet {

Block parse(const QString &text) {
    Block rows;
    QStringList row;
    QString cell;
    bool quoted = false;      // inside a quoted cell
    bool cellStarted = false; // something of the current cell was read (a quote counts)
    auto endCell = [&] {
        row << cell;
        cell.clear();
        cellStarted = false;
    };
    auto endRow = [&] {
        endCell();
        rows << row;
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != u'"') {
                cell += c;
            } else if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        // A quote opens a quoted cell only as the first thing in a cell, so in a"b the quote is
        // kept as text. After a closing quote, further characters join the same cell.
        if (c == u'"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == u'\t') {
            endCell();
        } else if (c == u'\r' || c == u'\n') {
            // \r\n counts as one line end. A lone \r or \n also ends the row, and an empty line
            // gives a row with one empty cell.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            endRow();
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // Text that does not end with a line end still has its last row.
    if (cellStarted || !row.isEmpty()) endRow();
    return rows;
}

namespace {
QString quotedCell(const QString &cell) {
    // A leading quote must be quoted too, otherwise parse would take it as the start of a quoted
    // cell: "x becomes """x".
    if (!cell.contains(u'\t') && !cell.contains(u'\n') && !cell.contains(u'\r') && !cell.startsWith(u'"'))
        return cell;
    QString t = cell;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + t + u'"';
}
} // namespace

QString toTabText(const Block &rows) {
    QString text;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &cell : row)
            cells << quotedCell(cell);
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

QString toHtml(const Block &rows, int headerRows) {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table border=\"1\">\n");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QLatin1String tag = r < headerRows ? QLatin1String("th") : QLatin1String("td");
        html += QStringLiteral("<tr>");
        for (const QString &cell : rows[r]) {
            QString escaped = cell.toHtmlEscaped();
            escaped.replace(u'\n', QStringLiteral("<br>"));
            html += QStringLiteral("<%1>%2</%1>").arg(tag, escaped);
        }
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table></body></html>\n");
}

} // namespace sheet
