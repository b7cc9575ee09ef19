/*
 * Tests the report document builder in two stages: first its helpers one by one, then whole
 * documents compared byte for byte against golden files. The helpers are the quantity, area and
 * count formatters, the identifier digests, the OKVED splitter, the address joiner and the scale
 * code. UnderLocales runs the checks that could depend on locale under German, Russian and C
 * locales, and restores the process default afterwards. fullInput builds one fully filled input.
 * Each golden test changes a copy of it and passes it to expectGolden, which runs reportDocument,
 * reads the expected file and reports the first differing line.
 */
#include "ReportDocument.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Every number of the report must read the same whatever locale the user runs.
class UnderLocales : public ::testing::Test {
protected:
    // Putting back the locale captured in m_saved keeps a setDefault made inside a test from
    // leaking into the tests that run after it.
    void TearDown() override { QLocale::setDefault(m_saved); }
    static QList<QLocale> locales() {
        // German and Russian write a decimal comma and group thousands, unlike C, so a formatter
        // that followed the default locale would fail under at least one of them.
        return {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Russian, QLocale::Russia),
                QLocale::c()};
    }

private:
    // A default-constructed QLocale is the default in force when the fixture is built, which is
    // the locale before the test changed it.
    QLocale m_saved;
};

TEST_F(UnderLocales, QuantitiesKeepThreePlacesAndAPoint) {
    // Values are rounded to three places, then printed with six: 0.0625 is exact in binary, so its
    // tie goes to the even 0.062, while 0.1875 goes to 0.188 and 999999.9995 carries up to
    // 1000000.000.
    const struct {
        std::optional<double> in;
        const char *out;
    } cases[] = {
        {12.5, "12.500000"},
        {1.23456, "1.235000"},
        {0.0, "0.000000"},
        {std::nullopt, "0.000000"}, // a column without a value
        {0.0625, "0.062000"},       // exact ties go to the even neighbour
        {0.1875, "0.188000"},
        {0.0005, "0.001000"},  // a hair above its tie as a double
        {-0.0004, "0.000000"}, // never "-0.000000"
        {-1.5, "-1.500000"},
        {1234567.891, "1234567.891000"}, // no digit grouping
        {123456789.0625, "123456789.062000"},
        {1e12, "1000000000000.000000"},
        {999999.9995, "1000000.000000"},
        // Either side of where the digits stop being printed from the thousandths as an integer.
        {999999999999.999, "999999999999.999000"},
        {-999999999999.999, "-999999999999.999000"},
        {-0.0015, "-0.002000"},
        {2.5e15, "2500000000000000.000000"},
    };
    // Every case runs under every locale; the message names the locale and the input, and prints
    // -999 for an absent value.
    for (const QLocale &locale : locales()) {
        QLocale::setDefault(locale);
        for (const auto &c : cases)
            EXPECT_EQ(formatQuantity(c.in), QLatin1String(c.out))
                << locale.name().toStdString() << " " << c.in.value_or(-999);
    }
}

// The area keeps two places and the count cuts toward zero: 2.9 gives "2.90" and "2", -2.9 gives
// "-2", and -0.001 prints "0.00" with no minus sign.
TEST_F(UnderLocales, BurialFiguresAreNotRoundedToThreePlaces) {
    const struct {
        double in;
        const char *area, *count;
    } cases[] = {
        {3.5, "3.50", "3"},    {2.9, "2.90", "2"},
        {0.0, "0.00", "0"},    {1234.567, "1234.57", "1234"},
        {0.004, "0.00", "0"},  {-0.001, "0.00", "0"},
        {-2.9, "-2.90", "-2"}, {1000000.99, "1000000.99", "1000000"},
    };
    for (const QLocale &locale : locales()) {
        QLocale::setDefault(locale);
        for (const auto &c : cases) {
            EXPECT_EQ(formatArea(c.in), QLatin1String(c.area)) << c.in;
            EXPECT_EQ(formatCount(c.in), QLatin1String(c.count)) << c.in;
        }
    }
}

// The key is joined after the INN and the KPP; the two cases differ in INN, KPP and key. objectId
// is built from an INN and an object key only.
TEST(ReportDocument, IdentifiersAreMd5OfInnKppAndKey) {
    // Expected digests from md5sum of the joined texts.
    EXPECT_EQ(organizationId(QStringLiteral("7707083893"), QStringLiteral("770701001"), 17),
              QStringLiteral("b8cebd50aca7906287abbb65cb73bff8"));
    // Without KPP the key follows the INN directly.
    EXPECT_EQ(organizationId(QStringLiteral("500100732259"), QString(), 5),
              QStringLiteral("7d7fae27419a0bbe021a4d5a0420ed5e"));
    EXPECT_EQ(objectId(QStringLiteral("7707083893"), 42), QStringLiteral("40f93a2769ce3dec4955ebd3d72fed21"));
}

// Commas and whitespace split; a semicolon does not, so "02.20;45.1" stays one code. Empty pieces
// are dropped. Quotes group separators into one code, with blanks at their ends trimmed. A doubled
// quote gives one quote, and an unclosed quote runs to the end.
TEST(ReportDocument, SplitsOkvedAtCommasAndBlanks) {
    const struct {
        const char *text;
        QStringList codes;
    } cases[] = {
        {"01.11, 02.20;45.1", {QStringLiteral("01.11"), QStringLiteral("02.20;45.1")}},
        {"01.11 ,02.20 , 45.1", {QStringLiteral("01.11"), QStringLiteral("02.20"), QStringLiteral("45.1")}},
        {"01.11\t02.20\r\n45.1", {QStringLiteral("01.11"), QStringLiteral("02.20"), QStringLiteral("45.1")}},
        {",,01.11,,", {QStringLiteral("01.11")}},
        {" , ,\t", {}},
        {"", {}},
        {"\"01.11, 02\" 45.1", {QStringLiteral("01.11, 02"), QStringLiteral("45.1")}},
        {"\" 01.11 \"", {QStringLiteral("01.11")}},
        {"\"\",01.11", {QStringLiteral("01.11")}},
        {"\"a\"\"b\"", {QStringLiteral("a\"b")}},
        {"\"unclosed, 1", {QStringLiteral("unclosed, 1")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(okvedCodes(QString::fromUtf8(c.text)), c.codes) << c.text;
}

// A non-empty index or address is written followed by ", ", while the street is appended as it is,
// so an empty street leaves a trailing ", " and a blank index gives " , ".
TEST(ReportDocument, AddressLineJoinsTheGivenParts) {
    const struct {
        const char *index, *address, *street, *line;
    } cases[] = {
        {"101000", "г. Москва", "ул. Мира, д. 1", "101000, г. Москва, ул. Мира, д. 1"},
        {"", "г. Москва", "ул. Мира", "г. Москва, ул. Мира"},
        {"101000", "", "ул. Мира", "101000, ул. Мира"},
        {"101000", "г. Москва", "", "101000, г. Москва, "},
        {"", "", "", ""},
        {" ", "", "", " , "}, // blanks are a value: nothing is trimmed
    };
    for (const auto &c : cases)
        EXPECT_EQ(objectAddress(QString::fromUtf8(c.index), QString::fromUtf8(c.address),
                                QString::fromUtf8(c.street)),
                  QString::fromUtf8(c.line));
}

// Positions 0 to 4 map to "0", "3", "4", "5" and "6"; any position outside that range gives "0".
TEST(ReportDocument, OrgScaleSkipsOneAndTwo) {
    const struct {
        int position;
        const char *code;
    } cases[] = {{0, "0"}, {1, "3"}, {2, "4"}, {3, "5"}, {4, "6"}, {-1, "0"}, {5, "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(orgScaleCode(c.position), QLatin1String(c.code)) << c.position;
}

// --- The whole document -------------------------------------------------------------------

// A row whose graphs are `values` from graph 1 on; the rest stay empty.
WasteRow wasteRow(const QString &name, const QString &code, int dangerClass,
                  std::initializer_list<std::optional<double>> values) {
    WasteRow row;
    row.name = name;
    row.code = code;
    row.dangerClass = dangerClass;
    int i = 0;
    // An absent value is still set at its index, so it reads the same as the graphs past the end
    // of the list.
    for (const auto &v : values)
        row.graphs.set(i++, v);
    return row;
}

Input fullInput() {
    Input in;
    in.org.id = 17;
    OrgRequisites &org = in.org.requisites;
    // The names hold a quote, an ampersand, angle brackets and an apostrophe, so the golden file
    // pins down how each is escaped.
    org.name = QStringLiteral("ООО \"Рога & Копыта\" <Север>");
    org.shortName = QStringLiteral("O'Reilly & Co");
    org.inn = QStringLiteral("7707083893");
    org.kpp = QStringLiteral("770701001");
    org.index = QStringLiteral("101000");
    org.address = QStringLiteral("г. Москва");
    org.street = QStringLiteral("ул. Мира, д. 1");
    org.okato = QStringLiteral("45286555000123");
    org.regDate = QDate(2003, 2, 14);
    org.individual = false;
    org.separateDivision = true;
    org.scale = 2;
    org.phone = QStringLiteral("не из этого поля");    // PHONE is the year's
    org.director = QStringLiteral("не из этого поля"); // CHIEF is the year's

    in.year.year = 2016;
    YearRequisites &year = in.year.requisites;
    year.index = QStringLiteral("125009");
    year.address = QStringLiteral("г. Москва");
    year.street = QStringLiteral("ул. Тверская, д. 7");
    year.phone = QStringLiteral("+7 (495) 123-45-67");
    year.director = QStringLiteral("Иванов И. И.");
    year.authority = QStringLiteral("Департамент по ЦФО");
    year.okpo = QStringLiteral("12345678");
    year.okved = QStringLiteral("01.11, 02.20;45.1");
    year.okato = QStringLiteral("45286000000");
    year.oktmo = QStringLiteral("45382000");
    year.compilerPost = QStringLiteral("Эколог");
    year.compilerName = QStringLiteral("Петрова А. А.");
    year.compilerPhone = QStringLiteral("8 (495) 765-43-21");
    year.documentDate = QDate(2017, 3, 1);
    in.year.burialObjects = 2.9;
    in.year.burialObjectsNotStd = 1.0;
    in.year.burialArea = 3.5;

    in.authority = {QStringLiteral("Департамент Росприроднадзора по Центральному федеральному округу"),
                    QStringLiteral("Департамент по ЦФО"), QStringLiteral("77")};
    in.object = {42, QStringLiteral("Площадка №1 «Север»"), QStringLiteral("г. Москва, ул. Мира, д. 1"),
                 QStringLiteral("45286555000"), QStringLiteral("45382000")};

    // The document writes the stored quantities as they are; it never recomputes a graph.
    in.rows = {
        wasteRow(QStringLiteral("Лампы ртутные, ртутно-кварцевые"), QStringLiteral("47110101521"), 1,
                 {0.0625, 12.5, std::nullopt, 0.0, 1.23456, 0.1875, 123456789.0625, 0.0004, -0.0004, 0.0005,
                  1e-9, 999999.9995, 2.5, -1.5, 98765.4321}),
        wasteRow(QStringLiteral("Отходы & остатки <прочие>"), QStringLiteral("73310001720"), 0, {}),
        wasteRow(QString(), QString(), 5,
                 {1.0, 2.0, 3.0, 1.0, 0.5, 0.5, 2.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 3.0}),
    };
    // A fixed export time keeps the document the same on every run, so it can match the golden
    // file.
    in.exportTime = QDateTime(QDate(2026, 12, 9), QTime(15, 4, 14));
    return in;
}

QByteArray golden(const char *name) {
    // VALDOR_GOLDEN_DIR is a string literal joined with "/" at compile time; the build has to
    // define it.
    QFile file(QStringLiteral(VALDOR_GOLDEN_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // The failure is non-fatal and the empty result makes the comparison fail too, so the test
        // still reports its diff hint.
        ADD_FAILURE() << "no golden file " << name;
        return {};
    }
    return file.readAll();
}

// Points at the first line that differs, with CR and LF made visible.
std::string diffHint(const QByteArray &expected, const QByteArray &actual) {
    // Splitting on LF only leaves any CR at the end of each line, where visible shows it as \r, so
    // a CRLF against LF mismatch shows up.
    const QList<QByteArray> want = expected.split('\n'), got = actual.split('\n');
    const auto visible = [](QByteArray line) { return line.replace("\r", "\\r").toStdString(); };
    // The loop runs to the longer list, and a line past the end of the shorter one prints as "<no
    // line>".
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QByteArray w = i < want.size() ? want[i] : QByteArray("<no line>");
        const QByteArray g = i < got.size() ? got[i] : QByteArray("<no line>");
        if (w != g)
            return "first difference at line " + std::to_string(i + 1) + "\n  expected: " + visible(w) +
                   "\n  actual:   " + visible(g);
    }
    return "same lines, different bytes";
}

void expectGolden(const Input &in, const char *name) {
    const QByteArray expected = golden(name);
    const QByteArray actual = reportDocument(in);
    // Using EXPECT_TRUE on == keeps gtest from printing both documents; the message carries only
    // the name and the first differing line.
    EXPECT_TRUE(actual == expected) << name << ": " << diffHint(expected, actual);
}

// One golden file serves all three locales, so the document's bytes must not change with the
// locale.
TEST_F(UnderLocales, FullReportMatchesGolden) {
    for (const QLocale &locale : locales()) {
        QLocale::setDefault(locale);
        expectGolden(fullInput(), "full_report.xml");
    }
}

TEST(ReportDocument, ObjectWithoutRowsMatchesGolden) {
    Input in = fullInput();
    in.rows.clear();
    // A sole proprietor: 12-digit INN, no KPP; an OKVED text of separators only.
    in.org.requisites.inn = QStringLiteral("500100732259");
    in.org.requisites.kpp.clear();
    // Key 5 with this INN and an empty KPP matches the second organizationId case.
    in.org.id = 5;
    // The splitter gives no codes for this text.
    in.year.requisites.okved = QStringLiteral(" , ,");
    expectGolden(in, "object_without_rows.xml");
}

TEST(ReportDocument, InactiveAuthorityMatchesGolden) {
    Input in = fullInput();
    // Only the authority's code is cleared; its names stay.
    in.authority.code.clear();
    // resize(1) keeps only the first, fully filled row.
    in.rows.resize(1);
    expectGolden(in, "inactive_authority.xml");
}

TEST(ReportDocument, EmptyOptionalRequisitesMatchGolden) {
    Input in = fullInput();
    OrgRequisites &org = in.org.requisites;
    org.name.clear(), org.shortName.clear(), org.inn.clear(), org.kpp.clear();
    org.index.clear(), org.address.clear(), org.street.clear(), org.okato.clear();
    // A default QDate is null, which covers a missing registration date.
    org.regDate = QDate();
    org.scale = 0;
    org.separateDivision = false;
    YearRequisites &year = in.year.requisites;
    year.phone.clear(), year.director.clear(), year.okpo.clear(), year.oktmo.clear();
    year.compilerPost.clear(), year.compilerName.clear(), year.compilerPhone.clear();
    year.index.clear(), year.address.clear(), year.street.clear();
    year.okved = QStringLiteral("   ");
    year.documentDate = QDate();
    in.year.burialObjects = in.year.burialObjectsNotStd = in.year.burialArea = 0;
    // Value-initialising clears every authority field at once.
    in.authority = {};
    in.object.name.clear(), in.object.address.clear(), in.object.okato.clear(), in.object.oktmo.clear();
    in.rows.clear();
    expectGolden(in, "empty_requisites.xml");
}

// Names are escaped once, from the raw text; a reader gets back exactly what the user typed.
TEST(ReportDocument, EscapesNamesOnce) {
    const struct {
        const char *name, *written;
    } cases[] = {
        {"A & B", "A &amp; B"},
        {"&amp;", "&amp;amp;"},
        {"<Север>", "&lt;Север&gt;"},
        {"\"Рога\" и 'Копыта'", "\"Рога\" и 'Копыта'"},
        {"a\r\nb", "a&#13;\nb"},
        {"a\x01\x1f"
         "b\tc",
         "ab\tc"},
        {"  ", "  "},
        // U+FFFE and U+FFFF are no XML characters; U+FFFD and U+FFBE, with similar bytes, are.
        {"a\xEF\xBF\xBE"
         "b\xEF\xBF\xBF"
         "c\xEF\xBF\xBD\xEF\xBE\xBE",
         "abc\xEF\xBF\xBD\xEF\xBE\xBE"},
    };
    for (const auto &c : cases) {
        Input in = fullInput();
        in.org.requisites.name = QString::fromUtf8(c.name);
        // Each element line ends in CRLF, so the search includes it.
        const QByteArray line = "<FNAME>" + QByteArray(c.written) + "</FNAME>\r\n";
        // Escaping the raw text once means "&amp;" typed by the user is written as "&amp;amp;",
        // never left as it is.
        EXPECT_EQ(reportDocument(in).count(line), 2) << c.name; // ORG_INFO and RPT_2TP_WASTE
    }
    Input in = fullInput();
    // In an attribute the quote also becomes &quot; and LF becomes &#10;, unlike element text,
    // where LF stays raw.
    in.authority.code = QStringLiteral("7\"&<\n");
    EXPECT_TRUE(reportDocument(in).contains(" RPN_TO=\"7&quot;&amp;&lt;&#10;\">\r\n"));
}

} // namespace
