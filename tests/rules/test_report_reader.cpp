// Reading report files back: whatever editors and mail do to the layout, the document reads the
// same and writes the same bytes again; what is not this program's report, or could reach outside
// the file, is refused with a message naming the file and the line.
#include "ReportReader.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Reads a reference file from the directory the build passes in as VALDOR_GOLDEN_DIR. If the file
// cannot be opened, it records a non-fatal failure and returns an empty array. The calling test
// then goes on and fails in its own checks instead of stopping here.
QByteArray golden(const char *name) {
    QFile file(QStringLiteral(VALDOR_GOLDEN_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no golden file " << name;
        return {};
    }
    return file.readAll();
}

// The digests of database keys differ from register to register.
QByteArray withoutKeys(QByteArray document) {
    // Only exactly 32 lowercase hex digits inside ID_ORG or ID_EO match. The capture keeps the tag
    // name, so each such value becomes a single ellipsis with both tags intact. Both sides of a
    // comparison are masked the same way, so everything else must still match byte for byte.
    static const QRegularExpression keys(QStringLiteral("<(ID_ORG|ID_EO)>[0-9a-f]{32}</"));
    // The document goes through QString because QRegularExpression works on QString. The ellipsis
    // in the replacement is one character that comes back as three UTF-8 bytes.
    return QString::fromUtf8(document).replace(keys, QStringLiteral("<\\1>…</")).toUtf8();
}

// The reference documents that the round-trip test reads one by one. They include one with empty
// requisites, one with an inactive authority and one whose object has no rows.
const char *const kGolden[] = {"full_report.xml", "empty_requisites.xml", "inactive_authority.xml",
                               "object_without_rows.xml"};

// Drops a leading UTF-8 byte order mark (EF BB BF). A document without one is returned as it came.
QByteArray noBom(QByteArray d) {
    return d.startsWith("\xEF\xBB\xBF") ? d.mid(3) : d;
}
// The array is taken by value, so replacing every CRLF here leaves the caller's bytes untouched.
QByteArray lfEnds(QByteArray d) {
    return d.replace("\r\n", "\n");
}
// Tabs, no indentation, and blank lines between elements.
QByteArray reindented(QByteArray d) {
    // Splitting on '\n' leaves any '\r' at the end of each line. trimmed() below removes it
    // together with the indentation, so CRLF input comes out with bare LF.
    QList<QByteArray> lines = d.split('\n');
    // The XML declaration must be the very first thing in a document, so the first line is kept
    // exactly as it is and nothing is added in front of it.
    QByteArray out = lines.takeFirst(); // nothing may come before the declaration
    for (QByteArray line : lines) {
        line = line.trimmed();
        // Empty lines are dropped, and every other line follows two line ends and two tabs. For
        // example, the lines "<?xml…?>\r", "  <B/>\r" and "" give "<?xml…?>\r\n\n\t\t<B/>", with
        // the trailing line end gone.
        if (!line.isEmpty()) out += "\n\n\t\t" + line;
    }
    return out;
}
QByteArray reorderedAttributes(QByteArray d) {
    // Version moves from before Program to before RPN_TO, with three spaces in front of RPN_TO.
    // YEAR and DocType swap places, switch to single quotes and get a line break between them. The
    // reader must therefore accept any attribute order, quote style and spacing inside a start
    // tag. Each replacement applies only where the exact golden text occurs.
    return d.replace("Version=\"1.6\" Program=", "Program=")
        .replace("RPN_TO=", "Version=\"1.6\"   RPN_TO=")
        .replace("YEAR=\"2016\" DocType=\"3\"", "DocType='3'\n  YEAR='2016'");
}
// An editor that writes each empty element in its long form.
QByteArray longEmptyElements(QByteArray d) {
    // Only self-closing elements whose names are upper-case Latin letters, digits and underscores,
    // and which have no attributes, are rewritten. For example "<OKPO/>" becomes "<OKPO></OKPO>".
    static const QRegularExpression empty(QStringLiteral("<([A-Z_0-9]+)/>"));
    return QString::fromUtf8(d).replace(empty, QStringLiteral("<\\1></\\1>")).toUtf8();
}

ReadReport readGolden(const char *name) {
    // The file name is used only in refusal messages. The round-trip tests never show it.
    return readReportDocument(golden(name), QStringLiteral("отчет.xml"));
}

// The file `file` holding `bytes` is refused, its message starting with `message`.
void expectRefused(const QByteArray &bytes, const QString &file, const char *message) {
    // A refusal must come with no Input at all, not a partly read one. Its message must start with
    // the fixed prefix that quotes the file name, followed by the expected text. Only this prefix
    // is compared, so a case may give just the start of a long message. The whole refusal is
    // printed if the check fails.
    const ReadReport read = readReportDocument(bytes, file);
    EXPECT_FALSE(read.input);
    EXPECT_TRUE(read.refusal.startsWith(QStringLiteral("Файл «%1» не загружен: ").arg(file) +
                                        QString::fromUtf8(message)))
        << read.refusal.toStdString();
}

} // namespace

TEST(ReportReader, WhatEditorsAndMailDoReadsAsTheSameDocument) {
    // Each variant pairs a label with a function that alters the golden bytes. The lambdas capture
    // nothing, so they convert to the plain function pointer this field holds. "all of them"
    // leaves out lfEnds because reindented already strips every '\r'.
    const struct {
        const char *what;
        QByteArray (*change)(QByteArray);
    } variants[] = {
        {"as written", [](QByteArray d) { return d; }},
        {"no byte order mark", noBom},
        {"LF line ends", lfEnds},
        {"other indentation", reindented},
        {"attributes in another order", reorderedAttributes},
        {"long empty elements", longEmptyElements},
        {"all of them",
         [](QByteArray d) { return longEmptyElements(reorderedAttributes(reindented(noBom(d)))); }},
    };
    // Every golden file is read under every variant, so 4 files times 7 variants make 28 reads.
    // Each read is written back with reportDocument and must equal the untouched golden file with
    // keys masked. That means the writer's output does not depend on how the input was laid out.
    for (const char *name : kGolden)
        for (const auto &v : variants) {
            SCOPED_TRACE(std::string(name) + ", " + v.what);
            const ReadReport read = readReportDocument(v.change(golden(name)), QStringLiteral("отчет.xml"));
            // ASSERT returns from the test function, so the first refused read ends the whole
            // test, not just this iteration.
            ASSERT_TRUE(read.input) << read.refusal.toStdString();
            EXPECT_EQ(withoutKeys(reportDocument(*read.input)), withoutKeys(golden(name)));
        }
}

// Reading the full golden report must put each value into its field. Some element names differ
// from field names, so these expectations pin down the mapping.
TEST(ReportReader, ValuesLandInTheFieldsTheyCameFrom) {
    const ReadReport read = readGolden("full_report.xml");
    ASSERT_TRUE(read.input) << read.refusal.toStdString();
    const Input &in = *read.input;
    EXPECT_EQ(in.year.year, 2016);
    // The name holds quotes, an ampersand and angle brackets. In XML text the ampersand and '<'
    // must be escaped, so this checks that escapes are decoded into the field.
    EXPECT_EQ(in.org.requisites.name, QStringLiteral("ООО \"Рога & Копыта\" <Север>"));
    EXPECT_EQ(in.org.requisites.kpp, QStringLiteral("770701001"));
    EXPECT_EQ(in.org.requisites.okato, QStringLiteral("45286555000"));
    // The stored scale is not the number in the file: element value 4 becomes 2. The reader
    // translates the code rather than copying it.
    EXPECT_EQ(in.org.requisites.scale, 2); // ORG_SCALE 4: small
    EXPECT_TRUE(in.org.requisites.separateDivision);
    EXPECT_EQ(in.org.requisites.regDate, QDate(2003, 2, 14));
    const YearRequisites &year = in.year.requisites;
    EXPECT_EQ(year.index, QStringLiteral("125009"));
    EXPECT_EQ(year.address, QStringLiteral("г. Москва"));
    EXPECT_EQ(year.street, QStringLiteral("ул. Тверская, д. 7"));
    EXPECT_EQ(year.oktmo, QStringLiteral("45382000")); // the element named OKATO
    EXPECT_EQ(year.compilerPhone, QStringLiteral("8 (495) 765-43-21"));
    EXPECT_EQ(year.phone, QStringLiteral("+7 (495) 123-45-67"));
    EXPECT_EQ(year.documentDate, QDate(2017, 3, 1));
    // The year's own authority text stays empty, while in.authority carries the code "77" read
    // from the document.
    EXPECT_TRUE(year.authority.isEmpty());
    EXPECT_EQ(in.authority.code, QStringLiteral("77"));
    EXPECT_EQ(in.object.name, QStringLiteral("Площадка №1 «Север»"));
    EXPECT_EQ(in.object.oktmo, QStringLiteral("45382000"));
    // EXPECT_EQ compares doubles exactly. 3.5 and -1.5 are exactly representable, and the quantity
    // in the file must parse to the same nearest double as the literal 123456789.062.
    EXPECT_EQ(in.year.burialArea, 3.5);
    ASSERT_FALSE(in.rows.isEmpty());
    EXPECT_EQ(in.rows[0].code, QStringLiteral("47110101521"));
    // graphs is read by column index. Columns 6 and 13 are the ones checked here.
    EXPECT_EQ(in.rows[0].graphs.at(6), 123456789.062);
    EXPECT_EQ(in.rows[0].graphs.at(13), -1.5);
}

TEST(ReportReader, RefusesWhatIsNotThisProgramsReport) {
    const QByteArray good = golden("full_report.xml");
    // Copies the good document and replaces every occurrence of `from`. There is no check that
    // `from` occurs, so if the golden file loses that text, the case shows up only as a file that
    // was accepted.
    const auto replaced = [&good](const char *from, const char *to) {
        return QByteArray(good).replace(from, to);
    };
    // Without the text from `from` up to the end of `to`.
    const auto cut = [&good](const char *from, const char *to) {
        // Finds the first `from` and the first `to` after it, then removes everything from the
        // start of `from` through the end of `to`. For example, `from` at 100 and an 18-byte `to`
        // at 400 removes 318 bytes, positions 100 to 417.
        const qsizetype start = good.indexOf(from), end = good.indexOf(to, start);
        EXPECT_TRUE(start >= 0 && end >= 0) << from;
        return QByteArray(good).remove(start, end + qstrlen(to) - start);
    };
    const QByteArray prolog = "<?xml version=\"1.0\"?>\n";
    // Line numbers in the expected messages point into full_report.xml as laid out now. For
    // example, DOC_YEAR is on 35 and TP2_FORMING on 63, so editing that file shifts them. The
    // truncated, mismatched-tag and undeclared-entity cases give only the parser's general
    // message, without a line.
    const struct {
        const char *what;
        QByteArray bytes;
        const char *message; // the part after the file's name
    } cases[] = {
        {"empty file", "", "файл пуст или не является документом XML."},
        {"cut short", good.left(good.size() / 2), "файл не является правильно построенным документом XML"},
        {"mismatched tag", replaced("</FNAME>", "</SNAME>"),
         "файл не является правильно построенным документом XML"},
        {"another document", prolog + "<Invoice><Sum>1</Sum></Invoice>",
         "это не отчет 2-ТП (отходы): корневой элемент Invoice вместо DATA_PACKET_NI (строка 2)."},
        {"internal entity",
         prolog + "<!DOCTYPE DATA_PACKET_NI [<!ENTITY a \"aaaa\">]>\n<DATA_PACKET_NI>&a;</DATA_PACKET_NI>",
         "документ объявляет сущности (DTD); такие файлы не загружаются (строка 2)."},
        {"external entity",
         prolog + "<!DOCTYPE DATA_PACKET_NI [<!ENTITY x SYSTEM "
                  "\"file:///etc/passwd\">]>\n<DATA_PACKET_NI>&x;</DATA_PACKET_NI>",
         "документ объявляет сущности (DTD); такие файлы не загружаются (строка 2)."},
        {"external DTD",
         prolog + "<!DOCTYPE DATA_PACKET_NI SYSTEM \"http://example.org/r.dtd\">\n<DATA_PACKET_NI/>",
         "документ содержит объявление типа документа (DTD); такие файлы не загружаются (строка 2)."},
        {"undeclared entity", replaced("<CHIEF>", "<CHIEF>&boss;"),
         "файл не является правильно построенным документом XML"},
        {"no year", replaced(" YEAR=\"2016\"", ""),
         "нет обязательного атрибута YEAR элемента DATA_PACKET_NI (строка 2)."},
        {"year out of range", replaced("YEAR=\"2016\"", "YEAR=\"1999\""),
         "в атрибуте YEAR значение «1999», а должен быть год от 2005 до 2050 (строка 2)."},
        {"year of the report and DOC_YEAR differ", replaced("<DOC_YEAR>2016", "<DOC_YEAR>2017"),
         "год в элементе DOC_YEAR (2017) не совпадает с годом отчета (2016) (строка 35)."},
        {"no object", cut("    <EMISS_OBJECT>", "</EMISS_OBJECT>\r\n"),
         "нет обязательного элемента EMISS_OBJECT в элементе ORG_INFO (строка 3)."},
        {"quantity missing", replaced("<TP2_SOTX>0.188000</TP2_SOTX>", ""),
         "нет обязательного элемента TP2_SOTX в элементе RPT_2TP_WASTE_FACT (строка 58)."},
        {"quantity not a number", replaced("<TP2_FORMING>12.500000", "<TP2_FORMING>двенадцать"),
         "в элементе TP2_FORMING значение «двенадцать», а должно быть количество отходов в тоннах (число с "
         "точкой) "
         "(строка 63)."},
        {"quantity with a comma", replaced("<TP2_FORMING>12.500000", "<TP2_FORMING>12,5"),
         "в элементе TP2_FORMING значение «12,5», а должно быть количество отходов в тоннах (число с точкой) "
         "(строка 63)."},
        {"quantity not finite", replaced("<TP2_FORMING>12.500000", "<TP2_FORMING>inf"),
         "в элементе TP2_FORMING значение «inf», а должно быть количество отходов в тоннах (число с точкой) "
         "(строка 63)."},
        {"hazard class out of range", replaced("<WSTYPE>1<", "<WSTYPE>7<"),
         "в элементе WSTYPE значение «7», а должно быть класс опасности от 0 до 5 (строка 61)."},
        {"size code unknown", replaced("<ORG_SCALE>4<", "<ORG_SCALE>2<"),
         "в элементе ORG_SCALE значение «2», а должно быть код размера предприятия 0, 3, 4, 5 или 6 (строка "
         "20)."},
        {"date of another form", replaced("<REG_DATE>2003-02-14", "<REG_DATE>14.02.2003"),
         "в элементе REG_DATE значение «14.02.2003», а должно быть дата в виде ГГГГ-ММ-ДД (строка 9)."},
        {"flag of another form", replaced("<SEP_DIV>true", "<SEP_DIV>да"),
         "в элементе SEP_DIV значение «да», а должно быть true или false (строка 22)."},
        {"index with letters", replaced("<ADDJ_INDEX>101000", "<ADDJ_INDEX>1O1000"),
         "в элементе ADDJ_INDEX значение «1O1000», а должно быть почтовый индекс из цифр (строка 12)."},
    };
    // The path here includes directories, and the message prefix must quote it in full, not just
    // the file name.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.bytes, QStringLiteral("/home/u/отчет.xml"), c.message);
    }
}

// What the reader would drop unread, and values the register's forms would not take (or would
// keep as another value), refuse the file naming the element; nothing is imported half-read.
TEST(ReportReader, RefusesWhatItWouldDropOrTheFormsWouldNotTake) {
    const QByteArray good = golden("full_report.xml");
    // Unlike the helper in the previous test, this one first checks that `from` occurs. If the
    // golden file loses the text, that shows up as its own failure rather than as a missing
    // refusal.
    const auto replaced = [&good](const char *from, const char *to) {
        EXPECT_TRUE(good.contains(from)) << from;
        return QByteArray(good).replace(from, to);
    };
    // The waste section once more, rows and all, after the first.
    const qsizetype sectionStart = good.indexOf("    <RPT_2TP_WASTE>");
    const qsizetype sectionEnd = good.indexOf("</RPT_2TP_WASTE>\r\n") + 18;
    const QByteArray twoSections =
        QByteArray(good).insert(sectionEnd, good.mid(sectionStart, sectionEnd - sectionStart));
    // This is ten to the 306th: one significant digit, still a finite double, but far beyond what
    // can be held to three decimal places. The expected message shows only the start of the long
    // value followed by an ellipsis.
    const QByteArray hugeQuantity = "<TP2_FORMING>1" + QByteArray(306, '0') + ".000000";
    const struct {
        const char *what;
        QByteArray bytes;
        const char *message; // the part after the file's name
    } cases[] = {
        {"a second waste section", twoSections,
         "элемент RPT_2TP_WASTE встречается в элементе ORG_INFO второй раз, а может быть только один "
         "(строка 117)."},
        {"rows in another letter case", QByteArray(good).replace("RPT_2TP_WASTE_FACT", "rpt_2tp_waste_fact"),
         "элемент rpt_2tp_waste_fact не ожидается в элементе RPT_2TP_WASTE (строка 58)."},
        {"two INN", replaced("<REG_DATE>", "<INN>7707083893</INN><REG_DATE>"),
         "элемент INN встречается в элементе ORG_INFO второй раз, а может быть только один (строка 9)."},
        {"a quantity twice in a row",
         replaced("<TP2_SOTX>0.188000</TP2_SOTX>", "<TP2_SOTX>0.188000</TP2_SOTX><TP2_SOTX>5</TP2_SOTX>"),
         "элемент TP2_SOTX встречается в элементе RPT_2TP_WASTE_FACT второй раз, а может быть только один "
         "(строка 67)."},
        {"an element the report has not", replaced("<SEP_DIV>", "<EMAIL>a@b.ru</EMAIL><SEP_DIV>"),
         "элемент EMAIL не ожидается в элементе ORG_INFO (строка 22)."},
        {"an element in its place's wrong parent", replaced("<ADDR_EO>", "<INN>7707083893</INN><ADDR_EO>"),
         "элемент INN не ожидается в элементе EMISS_OBJECT (строка 32)."},
        {"an element inside a value", replaced("<CHIEF>Иванов", "<CHIEF><B>Иванов</B>"),
         "элемент B не ожидается в элементе CHIEF (строка 21)."},
        {"an element of another namespace",
         replaced("<SEP_DIV>", "<x:SEP_DIV xmlns:x=\"urn:x\">1</x:SEP_DIV><SEP_DIV>"),
         "элемент x:SEP_DIV не ожидается в элементе ORG_INFO (строка 22)."},
        {"text between elements", replaced("<SEP_DIV>", "заметка<SEP_DIV>"),
         "в элементе ORG_INFO текст «заметка» вне вложенных элементов (строка 22)."},
        {"INN with letters", replaced("<INN>7707083893", "<INN>77O7O83893"),
         "в элементе INN значение «77O7O83893», а должно быть ИНН организации из 10 или 12 цифр с верными "
         "контрольными цифрами (строка 8)."},
        {"INN with a trailing blank", replaced("<INN>7707083893", "<INN>7707083893 "),
         "в элементе INN значение «7707083893 », а должно быть ИНН организации"},
        {"INN of 40 digits", replaced("<INN>7707083893", "<INN>7707083893770708389377070838937707083893"),
         "в элементе INN значение «7707083893770708389377070838937707083893», а должно быть ИНН организации"},
        {"INN with a wrong control digit", replaced("<INN>7707083893", "<INN>7707083894"),
         "в элементе INN значение «7707083894», а должно быть ИНН организации"},
        {"KPP of letters", replaced("<KPP>770701001", "<KPP>ABCDEFGHI"),
         "в элементе KPP значение «ABCDEFGHI», а должно быть КПП организации из 9 цифр (строка 10)."},
        {"KPP too short", replaced("<KPP>770701001", "<KPP>77070100"),
         "в элементе KPP значение «77070100», а должно быть КПП организации из 9 цифр (строка 10)."},
        {"no KPP beside a 10-digit INN", replaced("<KPP>770701001</KPP>", ""),
         "нет элемента KPP (КПП организации), обязательного при ИНН из 10 цифр (строка 8)."},
        {"KPP beside a 12-digit INN", replaced("<INN>7707083893", "<INN>500100732259"),
         "в элементе KPP значение «770701001», а у организации с ИНН из 12 цифр КПП нет (строка 10)."},
        {"another INN in the waste section",
         replaced("<INN>7707083893</INN>\r\n      <OKPO>", "<INN>500100732259</INN>\r\n      <OKPO>"),
         "ИНН в элементе INN раздела RPT_2TP_WASTE («500100732259») не совпадает с ИНН организации в разделе "
         "ORG_INFO («7707083893») (строка 43)."},
        {"negative burial area", replaced("<SEXP_DISPFASIL>3.50", "<SEXP_DISPFASIL>-1.00"),
         "в элементе SEXP_DISPFASIL значение «-1.00», а должно быть занимаемая площадь объектов захоронения, "
         "га: число с точкой от 0 до 1000000000000, не более 2 знаков после точки (строка 56)."},
        {"burial area 1e300", replaced("<SEXP_DISPFASIL>3.50", "<SEXP_DISPFASIL>1e300"),
         "в элементе SEXP_DISPFASIL значение «1e300», а должно быть занимаемая площадь"},
        {"burial area above the panel's",
         replaced("<SEXP_DISPFASIL>3.50", "<SEXP_DISPFASIL>1000000000000.01"),
         "в элементе SEXP_DISPFASIL значение «1000000000000.01», а должно быть занимаемая площадь"},
        {"burial area with three decimals", replaced("<SEXP_DISPFASIL>3.50", "<SEXP_DISPFASIL>3.505"),
         "в элементе SEXP_DISPFASIL значение «3.505», а должно быть занимаемая площадь"},
        {"burial objects above the panel's", replaced("<NEXP_DISPFASIL>2", "<NEXP_DISPFASIL>1000000000001"),
         "в элементе NEXP_DISPFASIL значение «1000000000001», а должно быть количество объектов захоронения: "
         "целое число от 0 до 1000000000000 (строка 54)."},
        {"burial objects negative", replaced("<NEXP_BADDISPFASIL>1", "<NEXP_BADDISPFASIL>-1"),
         "в элементе NEXP_BADDISPFASIL значение «-1», а должно быть количество объектов захоронения, не "
         "отвечающих нормативам: целое число от 0 до 1000000000000 (строка 55)."},
        {"quantity of 16 significant digits",
         replaced("<TP2_FORMING>12.500000", "<TP2_FORMING>1234567890123.4567"),
         "в элементе TP2_FORMING значение «1234567890123.4567», а должно быть количество отходов в тоннах не "
         "более чем из 15 значащих цифр (строка 63)."},
        {"quantity with an exponent", replaced("<TP2_FORMING>12.500000", "<TP2_FORMING>1.25e1"),
         "в элементе TP2_FORMING значение «1.25e1», а должно быть количество отходов в тоннах (число с "
         "точкой) "
         "(строка 63)."},
        {"quantity too large to keep to three places", replaced("<TP2_FORMING>12.500000", hugeQuantity),
         "в элементе TP2_FORMING значение «1000000000000000000000000000000000000000…», а должно быть "
         "количество "
         "отходов в тоннах (число с точкой) (строка 63)."},
    };
    // Every message below is compared only by its prefix. Several INN and burial-area cases
    // therefore give just the opening words, leaving out the line.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.bytes, QStringLiteral("отчет.xml"), c.message);
    }
}

// The largest figures the burial panel takes, quantities of 15 significant digits, a 12-digit INN
// without KPP and no INN at all: what the program writes, it reads back.
TEST(ReportReader, WhatTheFormsTakeReadsBackAsWritten) {
    const ReadReport base = readGolden("full_report.xml");
    ASSERT_TRUE(base.input) << base.refusal.toStdString();
    // Each change is applied to a copy of the read full report. The copy is written, read back and
    // written again, and the second write must equal the first byte for byte.
    const struct {
        const char *what;
        void (*change)(Input &);
    } variants[] = {
        {"burial figures at the panel's limit",
         [](Input &in) {
             // 1e12 is the top of the range the refusal messages above give for the burial counts
             // and area. The area also has no decimals, so it stays within the two-place limit.
             in.year.burialObjects = in.year.burialObjectsNotStd = 1e12;
             in.year.burialArea = 1e12;
         }},
        {"quantities of 15 significant digits",
         [](Input &in) {
             // 999999999999.999 has exactly 15 significant digits. 1e20 has a single significant
             // digit, so the digit limit lets it through. Ten to the 306th, in the previous test,
             // is still refused as too large to keep to three places.
             in.rows[0].graphs.set(0, 999999999999.999);
             in.rows[0].graphs.set(1, -123456789012.345);
             in.rows[0].graphs.set(2, 1e20);
         }},
        {"12-digit INN without KPP",
         [](Input &in) {
             // This pairing is the counterpart of the refusal cases: a 12-digit INN with an empty
             // KPP is accepted.
             in.org.requisites.inn = QStringLiteral("500100732259");
             in.org.requisites.kpp.clear();
         }},
        {"no INN and no KPP",
         [](Input &in) {
             in.org.requisites.inn.clear();
             in.org.requisites.kpp.clear();
         }},
    };
    for (const auto &v : variants) {
        SCOPED_TRACE(v.what);
        // Each variant starts from an unchanged copy of the base input.
        Input in = *base.input;
        v.change(in);
        const QByteArray written = reportDocument(in);
        const ReadReport read = readReportDocument(written, QStringLiteral("отчет.xml"));
        ASSERT_TRUE(read.input) << read.refusal.toStdString();
        EXPECT_EQ(reportDocument(*read.input), written);
    }
}

// Each line is split, its parts are checked, and the parts are joined again by objectAddress into
// exactly the original text. So splitting undoes joining, even when the street part is empty and
// the line ends in ", ". Text without a comma goes entirely into the street, and "012345, г.
// Тверь, " keeps the digits in the address.
TEST(ReportReader, AddressLinesComeApartIntoPartsThatJoinTheSame) {
    const struct {
        const char *line, *index, *address, *street;
    } cases[] = {
        {"125009, г. Москва, ул. Тверская, д. 7", "125009", "г. Москва", "ул. Тверская, д. 7"},
        {"125009, г. Москва, ", "125009", "г. Москва", ""},
        {"125009, ул. Тверская", "125009", "", "ул. Тверская"},
        {"125009, ", "125009", "", ""},
        {"", "", "", ""},
        {"г. Москва, ул. Тверская", "", "г. Москва", "ул. Тверская"},
        // A leading zero would be lost in the register's number: the line stays text.
        {"012345, г. Тверь, ", "", "012345", "г. Тверь, "},
        {"Тверь", "", "", "Тверь"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const AddressParts parts = splitAddressLine(QString::fromUtf8(c.line));
        EXPECT_EQ(parts.index, QString::fromUtf8(c.index));
        EXPECT_EQ(parts.address, QString::fromUtf8(c.address));
        EXPECT_EQ(parts.street, QString::fromUtf8(c.street));
        EXPECT_EQ(objectAddress(parts.index, parts.address, parts.street), QString::fromUtf8(c.line));
    }
}

// Joining and splitting must give back the same list, including an empty list, a code containing a
// semicolon, and codes with spaces, commas and quotes. For example, "02.20;45.1" must stay one
// element.
TEST(ReportReader, OkvedCodesJoinIntoATextThatSplitsTheSame) {
    const QList<QStringList> lists = {
        {},
        {QStringLiteral("01.11")},
        {QStringLiteral("01.11"), QStringLiteral("02.20;45.1")},
        {QStringLiteral("a b"), QStringLiteral("c,d"), QStringLiteral("\"q\""), QStringLiteral("e\"f")},
    };
    for (const QStringList &codes : lists)
        EXPECT_EQ(okvedCodes(joinOkvedCodes(codes)), codes) << joinOkvedCodes(codes).toStdString();
}

TEST(ReportReader, AuthorityIsFoundByCodeOrByFullName) {
    const RpnTable table;
    const RpnRow &acting = table.rows().front();
    const RpnRow *inactive = nullptr;
    // Keeps the last row that RpnTable::isActing rejects. The test stops here if the table has
    // none.
    for (const RpnRow &row : table.rows())
        if (!RpnTable::isActing(row)) inactive = &row;
    ASSERT_TRUE(inactive);
    // A code that matches a row finds that row even when the name differs. A row's full name finds
    // the row without a code, inactive or not. An unknown name paired with the code "77" finds
    // nothing, and an empty query returns null.
    EXPECT_EQ(documentAuthority(table, {acting.fullName, {}, acting.code}), &acting);
    EXPECT_EQ(documentAuthority(table, {QStringLiteral("другое название"), {}, acting.code}), &acting);
    EXPECT_EQ(documentAuthority(table, {inactive->fullName, {}, {}}), inactive);
    EXPECT_EQ(documentAuthority(table, {QStringLiteral("Департамент по ЦФО"), {}, QStringLiteral("77")}),
              nullptr);
    EXPECT_EQ(documentAuthority(table, {}), nullptr);
}
