// The form on paper: codes as the catalogue prints them, the table's head from the grid's titles,
// and the lines grouped by hazard class with their totals.
#include "PaperForm.h"

#include <gtest/gtest.h>

using namespace paper;

// printedCode spaces an 11-digit catalogue code into groups of 1, 2, 3, 2, 2 and 1 digits. Text
// already grouped, text of another length, or text holding a letter is printed unchanged.
TEST(PaperForm, PrintsCatalogueCodesInTheirGroups) {
    const std::pair<const char *, const char *> cases[] = {
        {"73310001724", "7 33 100 01 72 4"},
        {"7 33 100 01 72 4", "7 33 100 01 72 4"}, // already grouped
        {"4711010152", "4711010152"},             // not a catalogue code: as it is
        {"", ""},
        {"7331000172А", "7331000172А"},
    };
    for (const auto &[code, printed] : cases)
        EXPECT_EQ(printedCode(QString::fromUtf8(code)), QString::fromUtf8(printed)) << code;
}

// Each title splits at '|' into levels from the top, with blanks around parts trimmed, and its
// last part always sits on the bottom level. Adjacent titles sharing leading parts share one cell,
// and a title with fewer parts stretches its last text part down to meet the bottom level.
TEST(PaperForm, HeadSharesTheLevelsAboveAndPutsGraphNumbersAtTheBottom) {
    const Head head = headOf({QStringLiteral("Наименование | Б"), QStringLiteral("Наличие|1"),
                              QStringLiteral("Поступление|всего|3"), QStringLiteral("Поступление|в т.ч.|4"),
                              QStringLiteral("Передача|всего|7"), QStringLiteral("Передача|из них:|для А|8"),
                              QStringLiteral("Передача|из них:|для Б|9")});
    // Four levels, the part count of the deepest titles.
    EXPECT_EQ(head.rows, 4);
    // Read each cell as level, column, levels covered, columns covered, text. 'Поступление' is {0,
    // 2, 1, 2}, one level over columns 2 and 3, while the 'всего' under it covers levels 1 and 2
    // of column 2.
    const QList<HeadCell> expected = {{0, 0, 3, 1, QStringLiteral("Наименование")},
                                      {3, 0, 1, 1, QStringLiteral("Б")},
                                      {0, 1, 3, 1, QStringLiteral("Наличие")},
                                      {3, 1, 1, 1, QStringLiteral("1")},
                                      {0, 2, 1, 2, QStringLiteral("Поступление")},
                                      {1, 2, 2, 1, QStringLiteral("всего")},
                                      {3, 2, 1, 1, QStringLiteral("3")},
                                      {1, 3, 2, 1, QStringLiteral("в т.ч.")},
                                      {3, 3, 1, 1, QStringLiteral("4")},
                                      {0, 4, 1, 3, QStringLiteral("Передача")},
                                      {1, 4, 2, 1, QStringLiteral("всего")},
                                      {3, 4, 1, 1, QStringLiteral("7")},
                                      {1, 5, 1, 2, QStringLiteral("из них:")},
                                      {2, 5, 1, 1, QStringLiteral("для А")},
                                      {3, 5, 1, 1, QStringLiteral("8")},
                                      {2, 6, 1, 1, QStringLiteral("для Б")},
                                      {3, 6, 1, 1, QStringLiteral("9")}};
    EXPECT_EQ(head.cells, expected);
}

namespace {
// A waste line with only graph 2 (index 1) set; its other graphs stay as a fresh Quantities holds
// them.
WasteRow row(const char *name, const char *code, int cls, double graph2) {
    WasteRow r;
    r.name = QString::fromUtf8(name);
    r.code = QString::fromUtf8(code);
    r.dangerClass = cls;
    r.graphs.set(1, graph2);
    return r;
}
} // namespace

// Class 0 lines come first with no total of their own. Each class from 1 to 5 then ends with its
// total even when it has no lines, lines within a class keep their input order, and the grand
// total comes last.
TEST(PaperForm, GroupsLinesByClassWithTheRegistersTotals) {
    Register in;
    in.org.name = QStringLiteral("ООО Ромашка");
    in.org.inn = QStringLiteral("7707083893");
    in.year.year = 2025;
    ObjectData o;
    o.object.name = QStringLiteral("Площадка");
    o.rows = {row("Шлам", "73310001724", 4, 2), row("Лампы", "47110101521", 1, 1),
              row("Без класса", "", 0, 5), row("Опилки", "30529111204", 4, 3)};
    // The totals come from the database, not from the lines: a value seen only there proves it.
    o.totals = balance::zeroTotals(wasteform::standard());
    // totals[0] to totals[4] serve classes 1 to 5 and totals[5] the grand total, as the expected
    // order of labels shows.
    o.totals[3].set(1, 5);
    o.totals[0].set(1, 1);
    o.totals[5].set(1, 11);
    in.objects = {o};
    const Form f = form(in);
    ASSERT_EQ(f.sheets.size(), 1);
    QStringList names;
    for (const Line &line : f.sheets[0].lines)
        names << line.name;
    const QStringList &total = wasteform::Form::totalLabels();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Без класса"), QStringLiteral("Лампы"), total[0], total[1],
                                  total[2], QStringLiteral("Шлам"), QStringLiteral("Опилки"), total[3],
                                  total[4], total[5]}));
    const QList<Line> &lines = f.sheets[0].lines;
    // lines[5] is the first class-4 line, with its code printed in groups.
    EXPECT_EQ(lines[5].code, QStringLiteral("7 33 100 01 72 4"));
    EXPECT_EQ(lines[5].values.at(1), 2.0);
    // Graph 1 was never set on this line, so it stays empty instead of reading 0.
    EXPECT_TRUE(lines[5].values.isEmpty(0)); // an empty quantity stays empty
    EXPECT_EQ(lines[7].kind, LineKind::ClassTotal);
    EXPECT_EQ(lines[7].values.at(1), 5.0);
    EXPECT_EQ(lines[7].values.at(0), 0.0); // a total is always a number
    EXPECT_EQ(lines[9].kind, LineKind::GrandTotal);
    EXPECT_EQ(lines[9].values.at(1), 11.0);
    const QList<Field> &heading = f.sheets[0].heading;
    // The heading opens with the form's name and carries the INN and the object name as label and
    // value pairs.
    EXPECT_EQ(heading[0], (Field{QStringLiteral("Форма"), QStringLiteral("2-ТП (отходы)")}));
    EXPECT_TRUE(heading.contains(Field{QStringLiteral("ИНН"), QStringLiteral("7707083893")}));
    EXPECT_TRUE(heading.contains(Field{QStringLiteral("Объект"), QStringLiteral("Площадка")}));

    // The whole organization adds a summary of the year's totals, without waste lines; totals
    // the register leaves out print as 0 in every graph.
    in.wholeOrganization = true;
    // allObjects[5] holds only two graphs and the other totals are absent, yet every summary line
    // is widened to the standard form's size.
    in.allObjects[5] = Quantities(2);
    in.allObjects[5].set(1, 42);
    const Form whole = form(in);
    ASSERT_EQ(whole.sheets.size(), 2);
    // Six total lines and no waste lines; the last carries the 42 set above.
    ASSERT_EQ(whole.sheets[1].lines.size(), 6);
    EXPECT_EQ(whole.sheets[1].lines.last().values.at(1), 42.0);
    for (const Line &line : whole.sheets[1].lines) {
        ASSERT_EQ(line.values.size(), wasteform::standard().size());
        // Graph 15 (index 14) lies beyond what any register total here holds, so it prints as 0.
        EXPECT_EQ(line.values.at(14), 0.0);
    }
}
