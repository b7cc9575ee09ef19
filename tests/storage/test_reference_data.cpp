// Checks of the reference data files in data/ that the build loads into the reference database.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::string>;

// Holds the header line exactly as read, so a test can compare it with the expected header text,
// and the data rows already split into fields; readTsv fills it.
struct Table {
    std::string header;
    std::vector<Row> rows;
};

// VALDOR_SOURCE_DIR must come from the build as a macro, so these tests read the data files as
// they sit in the source tree.
const fs::path kDataDir = fs::path(VALDOR_SOURCE_DIR) / "data";
// Sibling folder outside the source tree; each comparison against a file here is skipped or left
// out when that file is absent, so the other checks still run.
const fs::path kSharedDir = fs::path(VALDOR_SOURCE_DIR) / ".." / "shared" / "data";

// Always returns at least one field: an empty line gives {""}, "a\t\tb" gives {"a", "", "b"} and a
// trailing separator gives a trailing empty field, so a row's field count is its separator count
// plus one.
std::vector<std::string> split(const std::string &line, char sep) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto pos = line.find(sep, start);
        // When no separator is left, pos is npos and pos - start wraps to a huge count; substr
        // clamps it, so the last field takes the rest of the line.
        fields.push_back(line.substr(start, pos - start));
        if (pos == std::string::npos) return fields;
        start = pos + 1;
    }
}

// Reads a tab-separated file: the header line as it is, then every row split into fields.
Table readTsv(const fs::path &path) {
    Table table;
    // Binary mode keeps the CR of a CRLF line end in the text, so it stays at the end of the
    // header or the last field, where the checks can see it.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // An empty or unreadable file leaves the header empty and no rows, which then fails the header
    // comparison and the non-empty check.
    if (!std::getline(in, table.header)) return table;
    while (std::getline(in, line))
        table.rows.push_back(split(line, '\t'));
    return table;
}

// Splits a CSV line; quoted fields may hold commas and doubled quotes.
Row splitCsv(const std::string &line) {
    // Starts with one empty field, so the first character has a field to go to and an empty line
    // gives one empty field; each unquoted comma opens the next field.
    Row fields(1);
    bool quoted = false;
    for (std::string::size_type i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and both characters are consumed,
            // e.g. "a""b" gives a"b; a lone quote only ends quoting, so text after it still joins
            // the same field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The length must match exactly and every byte must be an ASCII digit; the lambda takes unsigned
// char so bytes of non-ASCII text reach isdigit as valid values.
bool allDigits(const std::string &s, std::size_t length) {
    return s.size() == length &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "4 71 101 01 52 1": groups of 1, 2, 3, 2, 2 and 1 digits separated by single blanks.
bool isCatalogueCode(const std::string &code) {
    // Each 'D' position needs a digit and each other position needs a blank; the shape is 16
    // characters, 11 digits and 5 blanks.
    static const std::string shape = "D DD DDD DD DD D";
    if (code.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool wantDigit = shape[i] == 'D';
        // The first test rejects a digit where a blank belongs and a non-digit where a digit
        // belongs; the second then rejects any non-digit other than a plain space at a blank
        // position, e.g. a tab.
        if (wantDigit != (std::isdigit(static_cast<unsigned char>(code[i])) != 0)) return false;
        if (!wantDigit && code[i] != ' ') return false;
    }
    return true;
}

std::string withoutBlanks(std::string s) {
    // Removes only the ASCII space, so any other blank character stays in the string and makes
    // allDigits fail on that row.
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// Every shipped file has the header the loader expects, no CR line ends, no blank lines and
// the same number of fields on every row.
TEST(ReferenceData, FilesHaveTheirHeaderAndFieldCount) {
    struct Case {
        const char *file;
        const char *header;
    };
    // Each header must match, tab for tab, the columns listed here.
    const Case cases[] = {
        {"fkko.tsv", "code\tname\tlink"},
        {"oktmo.tsv", "okato_name\tokato_code\toktmo_code"},
        {"okogu.tsv", "section\tposition_code\tname\tshort_name\tcaption"},
        {"danger_group.tsv", "class_un\tcode\tproperty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = kDataDir / c.file;
        // ASSERT returns from the whole test, so a missing file also skips the files after it and
        // the version check.
        ASSERT_TRUE(fs::exists(path)) << path;
        const Table table = readTsv(path);
        EXPECT_EQ(table.header, c.header);
        EXPECT_FALSE(table.rows.empty());
        // The expected width comes from the header, e.g. "code\tname\tlink" gives 3.
        const std::size_t width = split(c.header, '\t').size();
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const Row &row = table.rows[i];
            ASSERT_EQ(row.size(), width) << "row " << i + 2;
            // Only the last field is searched because after splitting, the CR of a CRLF line end
            // lands at the end of the last field.
            EXPECT_EQ(row.back().find('\r'), std::string::npos) << "row " << i + 2;
            // An empty first field catches both blank lines, which split into one empty field, and
            // rows without a key.
            EXPECT_FALSE(row.front().empty()) << "row " << i + 2;
        }
    }

    std::ifstream version(kDataDir / "service_version.txt");
    std::string line;
    // Fails when the version file is missing or empty; the first line must then match the text
    // exactly.
    ASSERT_TRUE(std::getline(version, line));
    EXPECT_EQ(line, "2026.03.25");
}

// Reads the whole file as raw bytes so line ends and encoding are compared exactly; an unreadable
// file gives an empty string.
std::string contents(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program ships the public catalogue as it is published, with its licence beside it.
TEST(ReferenceData, CatalogueIsThePublicCatalogueUnchangedWithItsLicence) {
    // The licence checks come before the skip, so they run even without the shared folder.
    ASSERT_TRUE(fs::exists(kDataDir / "fkko.LICENSE.md"));
    EXPECT_NE(contents(kDataDir / "fkko.LICENSE.md").find("MIT License"), std::string::npos);
    const fs::path full = kSharedDir / "fkko.tsv";
    if (!fs::exists(full)) GTEST_SKIP() << "public catalogue " << full << " is absent";
    // EXPECT_TRUE on == rather than EXPECT_EQ, so a mismatch prints only this message and not both
    // whole files.
    EXPECT_TRUE(contents(kDataDir / "fkko.tsv") == contents(full)) << "data/fkko.tsv differs from " << full;
    EXPECT_TRUE(contents(kDataDir / "fkko.LICENSE.md") == contents(kSharedDir / "fkko.LICENSE.md"));
}

// Every row whose code has its eleven digits is well formed; the few the publisher damaged (a
// digit replaced by a no-break space) are the ones the build skips and lists.
TEST(ReferenceData, ShippedCatalogueHasTheKindsPeopleReportWithWellFormedCodes) {
    const Table table = readTsv(kDataDir / "fkko.tsv");
    std::set<std::string> codes;
    std::map<std::string, std::string> names;
    // Sets of each code's last and first digit, compared with the expected sets after the loop.
    std::set<char> classes;
    std::set<char> blocks;
    std::size_t kinds = 0, damaged = 0;
    for (const Row &row : table.rows) {
        ASSERT_EQ(row.size(), 3u);
        const std::string &code = row[0];
        SCOPED_TRACE(code);
        // e.g. "4 71 101 01 52 1" becomes "47110101521".
        const std::string digits = withoutBlanks(code);
        // A code that does not reduce to eleven ASCII digits is only counted and skipped, so the
        // shape, duplicate, name and link checks apply to whole codes alone.
        if (!allDigits(digits, 11)) {
            ++damaged;
            continue;
        }
        EXPECT_TRUE(isCatalogueCode(code));
        EXPECT_TRUE(codes.insert(digits).second) << "duplicate code";
        EXPECT_FALSE(row[1].empty());
        // The link is derived from the digits: "4 71 101 01 52 1" must link "/fkko/47110101521/".
        EXPECT_EQ(row[2], "/fkko/" + digits + "/");
        names[digits] = row[1];
        classes.insert(digits.back());
        blocks.insert(digits.front());
        // Codes whose last digit is 0 are not counted toward the kinds floor below.
        if (digits.back() != '0') ++kinds;
    }
    EXPECT_GE(kinds, 6000u) << "the whole catalogue, not a part";
    EXPECT_LT(damaged, 50u);
    // The last digits across the file must be exactly 0 to 5: each present, none other.
    EXPECT_EQ(classes, (std::set<char>{'0', '1', '2', '3', '4', '5'}));
    // The first digits must be exactly this set; 5 must not occur.
    EXPECT_EQ(blocks, (std::set<char>{'1', '2', '3', '4', '6', '7', '8', '9'}));

    // Kinds an office, a plant, a utility and a workshop report.
    const std::pair<const char *, const char *> known[] = {
        {"47110101521",
         "Лампы ртутные, ртутно-кварцевые, люминесцентные, утратившие потребительские свойства"},
        {"73310001724", "Мусор от офисных и бытовых помещений организаций несортированный (исключая "
                        "крупногабаритный)"},
        {"72220001394", "Ил избыточный биологических очистных сооружений хозяйственно-бытовых и смешанных "
                        "сточных вод"},
        {"91920401603", "Обтирочный материал, загрязненный нефтью или нефтепродуктами (содержание нефти или "
                        "нефтепродуктов 15% и более)"},
        {"48812111523", "Аквадистиллятор медицинский электрический, утративший потребительские свойства"},
    };
    // operator[] yields an empty name for an absent code, so a missing kind fails as a mismatch
    // rather than an error.
    for (const auto &[code, name] : known)
        EXPECT_EQ(names[code], name) << code;
}

TEST(ReferenceData, OktmoHasEveryFederalSubjectOnceAndWellFormedCodes) {
    const Table table = readTsv(kDataDir / "oktmo.tsv");
    // Whole rows are stored, so only exact repeats are flagged here; one name with different codes
    // is caught below by the one-row-per-subject check.
    std::set<Row> seen;
    std::map<std::string, std::vector<Row>> byName;
    for (const Row &row : table.rows) {
        ASSERT_EQ(row.size(), 3u);
        SCOPED_TRACE(row[0]);
        EXPECT_TRUE(allDigits(row[1], 11)) << "okato " << row[1];
        // OKTMO codes may have 8 or 11 digits.
        EXPECT_TRUE(allDigits(row[2], 8) || allDigits(row[2], 11)) << "oktmo " << row[2];
        EXPECT_TRUE(seen.insert(row).second) << "duplicate row";
        byName[row[0]].push_back(row);
    }

    const fs::path regions = kSharedDir / "region.csv";
    // Skipping here still leaves the per-row checks above in effect.
    if (!fs::exists(regions)) GTEST_SKIP() << "region list " << regions << " is absent";

    std::ifstream in(regions, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const Row columns = splitCsv(line);
    // Gives the index of a header name, or columns.size() when the name is absent.
    const auto column = [&columns](const std::string &name) {
        return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
    };
    const std::size_t nameCol = column("name_with_type");
    const std::size_t okatoCol = column("okato");
    const std::size_t oktmoCol = column("oktmo");
    // An absent column gives columns.size() and fails here before any indexing, e.g. with 5
    // columns a missing "oktmo" gives 5, and 5 < 5 fails.
    ASSERT_LT(std::max({nameCol, okatoCol, oktmoCol}), columns.size());

    std::size_t subjects = 0;
    while (std::getline(in, line)) {
        // Blank lines, such as a trailing one, are neither checked nor counted.
        if (line.empty()) continue;
        const Row region = splitCsv(line);
        // A short row stops the test before region[...] could index past its end.
        ASSERT_LT(std::max({nameCol, okatoCol, oktmoCol}), region.size());
        ++subjects;
        SCOPED_TRACE(region[nameCol]);
        const auto found = byName.find(region[nameCol]);
        ASSERT_NE(found, byName.end()) << "federal subject missing";
        // Exactly one shipped row per subject name; the codes are then compared as text, so
        // leading zeros must match.
        ASSERT_EQ(found->second.size(), 1u);
        EXPECT_EQ(found->second.front()[1], region[okatoCol]);
        EXPECT_EQ(found->second.front()[2], region[oktmoCol]);
    }
    // Guards against a region file that has only a header, where the loop would check nothing.
    EXPECT_GT(subjects, 0u);
}

TEST(ReferenceData, SmallClassifiersHaveWellFormedUniqueCodes) {
    // Keyed by position code, so emplace below catches duplicates and the later lookups use the
    // code.
    std::map<std::string, Row> okogu;
    for (const Row &row : readTsv(kDataDir / "okogu.tsv").rows) {
        ASSERT_EQ(row.size(), 5u);
        SCOPED_TRACE(row[1]);
        EXPECT_TRUE(row[0] == "1" || row[0] == "2") << "section " << row[0];
        EXPECT_TRUE(allDigits(row[1], 7));
        EXPECT_FALSE(row[2].empty());
        // On a repeated code emplace keeps the first row and returns false.
        EXPECT_TRUE(okogu.emplace(row[1], row).second) << "duplicate code";
    }
    // Positions of both sections: state bodies (with the short name the list gives them), an
    // economic grouping, a public association and an interstate body.
    const Row known[] = {
        {"1", "1323020", "Федеральная служба по надзору в сфере природопользования", "Росприроднадзор", ""},
        {"1", "1100000", "Президент Российской Федерации", "", ""},
        {"1", "4210014",
         "Организации, учрежденные юридическими лицами или гражданами, или юридическими лицами и гражданами "
         "совместно",
         "", ""},
        {"2", "4220001", "Общероссийские общественные объединения", "", ""},
        {"2", "5100018", "Организация Договора о коллективной безопасности", "ОДКБ", ""},
    };
    for (const Row &row : known) {
        SCOPED_TRACE(row[1]);
        // Checked first because operator[] below would insert an empty row for a missing code.
        ASSERT_EQ(okogu.count(row[1]), 1u);
        EXPECT_EQ(okogu[row[1]], row);
    }

    // The shipped list is the public one, position for position.
    const fs::path shared = kSharedDir / "okogu.tsv";
    // Unlike the other shared-file checks this does not skip the test, so the danger group checks
    // below still run.
    if (fs::exists(shared)) {
        const Table source = readTsv(shared);
        // The shared file's layout differs: its code, name and note map to the shipped fields 1, 2
        // and 3.
        EXPECT_EQ(source.header, "code\tname\tnote");
        std::size_t positions = 0;
        for (const Row &row : source.rows) {
            // Rows with fewer than two fields, such as blank lines, are not positions.
            if (row.size() < 2) continue;
            ++positions;
            SCOPED_TRACE(row[0]);
            ASSERT_EQ(okogu.count(row[0]), 1u);
            EXPECT_EQ(okogu[row[0]][2], row[1]);
            // A shared row with only code and name requires an empty short name.
            EXPECT_EQ(okogu[row[0]][3], row.size() > 2 ? row[2] : "");
        }
        // With every shared code found above, equal counts leave no shipped position missing from
        // the shared list, as long as the shared list repeats no code.
        EXPECT_EQ(positions, okogu.size());
    }

    // A division belongs to the class written before its dot; all nine classes are present.
    std::set<std::string> codes;
    std::set<std::string> classes;
    for (const Row &row : readTsv(kDataDir / "danger_group.tsv").rows) {
        ASSERT_EQ(row.size(), 3u);
        SCOPED_TRACE(row[1]);
        // The class is the text before the first dot, e.g. "2.1" gives "2"; a code without a dot
        // makes find return npos, so the whole code must equal its class.
        EXPECT_EQ(row[0], row[1].substr(0, row[1].find('.')));
        EXPECT_FALSE(row[2].empty());
        EXPECT_TRUE(codes.insert(row[1]).second) << "duplicate code";
        classes.insert(row[0]);
    }
    // Exactly classes 1 to 9, each at least once.
    EXPECT_EQ(classes, (std::set<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

} // namespace
