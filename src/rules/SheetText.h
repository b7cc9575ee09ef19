#pragma once
// Cells as spreadsheets exchange them through the clipboard: tab-separated text (what LibreOffice
// Calc, Excel and this program put there) and an HTML table beside it. A cell holding a tab, a
// line end or a quote is quoted, its quotes doubled, as both spreadsheets write it.
#include <QList>
#include <QString>
#include <QStringList>

namespace sheet {

using Block = QList<QStringList>;

// The rows and cells of tab-separated text: Windows and Mac line ends are read as line ends, the
// empty line a spreadsheet ends its text with is dropped, and a cell that starts with a quote
// runs to its closing quote, tabs and line ends inside included.
Block parse(const QString &text);

// The block as tab-separated text, each row ended by a line end.
QString toTabText(const Block &rows);
// The block as an HTML table; the first `headerRows` rows are titles.
QString toHtml(const Block &rows, int headerRows = 0);

} // namespace sheet
