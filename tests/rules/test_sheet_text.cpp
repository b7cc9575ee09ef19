/*
 * Checks the clipboard text rules and the waste search. Tab-separated text from spreadsheets is
 * parsed into a Block of rows, and a Block is written back as tab text and as HTML, with a round
 * trip through parse. A query is matched against a waste code or name.
 */
#include "SheetText.h"
#include "WasteMatch.h"

#include <gtest/gtest.h>

using sheet::Block;

// What LibreOffice Calc, Excel and this program put on the clipboard, read as rows of cells.
TEST(SheetText, ReadsClipboardTextOfEitherSpreadsheet) {
    // A single trailing LF or CRLF does not add a row, but an empty line in the middle does. A
    // cell that starts with a quote may hold tabs, line ends and doubled quotes, while a quote
    // anywhere else is plain text. Number separators are left in the cell, and empty text gives no
    // rows.
    const struct {
        const char *from;
        QString text;
        Block rows;
    } cases[] = {
        {"Calc, Russian locale, trailing line end",
         QStringLiteral("Мусор\t1 234,567\t\n\t0,5\t7\n"),
         {{"Мусор", "1 234,567", ""}, {"", "0,5", "7"}}},
        {"Excel: Windows line ends and the empty line it ends with",
         QStringLiteral("73310001724\t1234.567\r\n40000000000\t1,5\r\n"),
         {{"73310001724", "1234.567"}, {"40000000000", "1,5"}}},
        {"no line end after the last row", QStringLiteral("1\t2\n3\t4"), {{"1", "2"}, {"3", "4"}}},
        {"one cell", QStringLiteral("5"), {{"5"}}},
        {"empty cells on both sides", QStringLiteral("\t\t\n"), {{"", "", ""}}},
        {"an empty line in the middle stays a row", QStringLiteral("1\n\n2\n"), {{"1"}, {""}, {"2"}}},
        {"quoted cells with a tab, a line end and doubled quotes inside",
         QStringLiteral("\"Отходы\tпрочие\"\t\"две\r\nстроки\"\t\"Цех \"\"А\"\"\"\n"),
         {{"Отходы\tпрочие", "две\r\nстроки", "Цех \"А\""}}},
        {"a quote inside a cell that did not start with one is text",
         QStringLiteral("Шина 5\" x 2\t1\n"),
         {{"Шина 5\" x 2", "1"}}},
        {"a no-break space as thousands separator is kept in the cell",
         QStringLiteral("1\u00A0234,5\n"),
         {{"1\u00A0234,5"}}},
        {"nothing", QString(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sheet::parse(c.text), c.rows) << c.from;
}

TEST(SheetText, WrittenTextReadsBackAndHtmlEscapesTheCells) {
    const Block rows{{"Наименование", "Графа 1"},
                     {"Отходы\tс табуляцией", "1 234,567"},
                     {"две\nстроки", "\"в кавычках\""},
                     {"<b>&</b>", ""}};
    // Cells with tabs, line ends or quotes must be written so that parse returns the same Block.
    // Plain cells appear as they are.
    const QString text = sheet::toTabText(rows);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Наименование\tГрафа 1\n")));
    EXPECT_EQ(sheet::parse(text), rows);

    // With 1 as the second argument, the first row is written as th cells. A line end becomes br,
    // and <, > and & are escaped.
    const QString html = sheet::toHtml(rows, 1);
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>Наименование</th><th>Графа 1</th></tr>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>две<br>строки</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&lt;b&gt;&amp;&lt;/b&gt;</td><td></td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("charset=\"utf-8\"")));
}

// Digits in the query, with ordinary and no-break spaces removed, may match any part of the code.
// Words must all appear in the name, in any order and any case. A query that mixes words and
// digits searches the name only, and a blank query matches nothing.
TEST(WasteMatch, FindsCodesWithoutBlanksAndNamesByWordsInAnyOrder) {
    const QString code = QStringLiteral("73310001724");
    const QString name = QStringLiteral("Мусор от офисных и бытовых помещений организаций несортированный");
    const struct {
        QString query;
        bool found;
    } cases[] = {
        {"733 100 01 72 4", true},
        {"7331", true},
        {"0001724", true},
        {"\u00A0733\u00A010", true},
        {"9999", false},
        {"мусор", true},
        {"ОФИСНЫХ мусор", true}, // any order, any case
        {"  бытовых   несортированный ", true},
        {"несортированный щебень", false}, // every word must be there
        {"мусор 7331", false},             // words and digits: the name is searched
        {"", false},
        {"   ", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wastematch::matches(c.query, code, name), c.found) << c.query.toStdString();
    // An upper-case Ё in the query matches е in the name.
    EXPECT_TRUE(wastematch::matches(QStringLiteral("ЁЖ"), {}, QStringLiteral("ежики")));
}
