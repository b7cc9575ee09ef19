/*
 * Checks the territory codes typed for a report and the search key the pickers match on.
 * typedTerritoryProblems returns one message per bad code, OKATO's before OKTMO's, and an empty
 * list when both pass. searchKey folds letter case and ё to е, and for codes it also drops blanks.
 */
#include "ClassifierCodes.h"

#include <gtest/gtest.h>

// OKATO needs exactly 11 digits and OKTMO exactly 8 or 11, counting only the digits 0 to 9. Empty
// text, spaces between groups, letters and digits of other scripts all fail.
TEST(TypedTerritoryProblems, EachCodeMustHaveItsLengthInDigits) {
    const QString okatoWrong = QStringLiteral("Код ОКАТО должен состоять из 11 цифр.");
    const QString oktmoWrong = QStringLiteral("Код ОКТМО должен состоять из 8 или 11 цифр.");
    const struct {
        const char *okato, *oktmo;
        QStringList problems;
    } cases[] = {
        {"45286590000", "45375000", {}},
        {"45286590000", "45375000001", {}},
        {"4528659000", "45375000", {okatoWrong}},
        {"452865900001", "45375000", {okatoWrong}},
        {"", "45375000", {okatoWrong}},
        {"45286590000", "4537500", {oktmoWrong}},
        {"45286590000", "453750001", {oktmoWrong}},
        {"45286590000", "4537500000", {oktmoWrong}},
        {"45286590000", "453750000012", {oktmoWrong}},
        {"45286590000", "", {oktmoWrong}},
        {"", "", {okatoWrong, oktmoWrong}},
        {"4528659000a", "4537500b", {okatoWrong, oktmoWrong}},
        {"45 286 590 000", "45 375 000", {okatoWrong, oktmoWrong}},
        {"٤٥٢٨٦٥٩٠٠٠٠", "45375000", {okatoWrong}}, // Arabic-Indic digits are not code digits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.okato) + " / " + c.oktmo);
        EXPECT_EQ(typedTerritoryProblems(QString::fromUtf8(c.okato), QString::fromUtf8(c.oktmo)), c.problems);
    }
}

// What the pickers compare: a value is found when its key contains the typed text's key.
TEST(SearchKey, IgnoresLetterCaseAndYoAndBlanksInCodes) {
    const struct {
        const char *value, *typed;
        bool code, found;
    } cases[] = {
        {"Новосёлки", "НОВОСЕЛ", false, true},
        {"ЁЛКИНО", "ёлк", false, true},
        {"Елкино", "Ёлк", false, true},
        {"Березовский", "берёз", false, true},
        {"Новое село", "новоесело", false, false}, // blanks count in names
        {"47110101521", "4 71 101", true, true},
        {"47110101521", "4\u00A071\u202F101", true, true},
        {"47110101521", "4 72", true, false},
    };
    // A value is found when the typed key occurs anywhere in its key; no-break and narrow no-break
    // spaces in a code are dropped like ordinary ones.
    for (const auto &c : cases)
        EXPECT_EQ(searchKey(QString::fromUtf8(c.value), c.code)
                      .contains(searchKey(QString::fromUtf8(c.typed), c.code)),
                  c.found)
            << c.value << " / " << c.typed;
}
