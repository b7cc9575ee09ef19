/*
 * Checks the requisites rules one literal case at a time: INN validity, KPP length tied to INN
 * length, the ordered problem texts for organisation and year requisites, the accepted year range,
 * how an object address is joined, and how a postal index is stored. Every check compares exact
 * results, so any change to a message's wording, to its order, or to the separators fails here.
 */
#include "Requisites.h"

#include <gtest/gtest.h>

// Valid INNs are exactly 10 or 12 digits. Changing a single digit of a valid number, as in the
// invalid rows, makes it fail. Emptiness, a trailing space, letters, a dash, or a length of 9, 11
// or 13 also fail.
TEST(checkInn, ControlDigitsLengthsAndZeros) {
    const struct {
        const char *inn;
        bool valid;
    } cases[] = {
        {"7707083893", true},
        {"7736050003", true},
        {"7702070139", true},
        {"7830002293", true},
        {"500100732259", true},
        {"526317984689", true},
        {"0000000000", true},
        {"000000000000", true},
        {"7707083894", false},
        {"7736050013", false},
        {"500100732258", false},
        {"500100732269", false},
        {"", false},
        {"770708389", false},
        {"77070838931", false},
        {"7707083893 ", false},
        {"77070838ab", false},
        {"7707-83893", false},
        {"5001007322590", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkInn(QString::fromUtf8(c.inn)), c.valid) << c.inn;
}

// Only lengths are checked. A 10-character INN needs a 9-character KPP, and a 12-character INN
// needs an empty one; any other INN length, including empty, fails. Letters in the KPP and a wrong
// INN control digit do not matter here.
TEST(checkKpp, OnlyLengthsCount) {
    const struct {
        const char *kpp, *inn;
        bool valid;
    } cases[] = {
        {"773601001", "7707083893", true}, {"77360100", "7707083893", false},    {"", "7707083893", false},
        {"", "500100732259", true},        {"773601001", "500100732259", false}, {"773601001", "", false},
        {"", "77070838931", false},        {"abcdefghi", "7707083894", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkKpp(QString::fromUtf8(c.kpp), QString::fromUtf8(c.inn)), c.valid)
            << c.kpp << "/" << c.inn;
}

// With only the name set, six problems come back in field order. The KPP is reported too, because
// checkKpp fails when the INN is empty.
TEST(OrgRequisites, ProblemsComeInTheirOrder) {
    OrgRequisites r;
    r.name = QStringLiteral("ООО");
    EXPECT_EQ(orgProblems(r),
              (QStringList{"Поле {Краткое наименование}: не заполнено",
                           "Поле {ИНН организации}: некорректное значение",
                           "Поле {КПП организации}: некорректное значение", "Поле {Индекс}: не заполнено",
                           "Поле {Адрес}: не заполнено", "Поле {Улица}: не заполнено"}));
    r = OrgRequisites{};
    r.name = QStringLiteral("ООО");
    r.shortName = QStringLiteral("  ");
    r.inn = QStringLiteral("7707083894");
    r.kpp = QStringLiteral("773601001");
    r.index = QStringLiteral("1");
    r.address = QStringLiteral("a");
    r.street = QStringLiteral("s");
    // A short name of blanks still counts as not filled. The wrong INN is reported although the
    // KPP passes the length rule, and the one-digit index is accepted.
    EXPECT_EQ(orgProblems(r), (QStringList{"Поле {Краткое наименование}: не заполнено",
                                           "Поле {ИНН организации}: некорректное значение"}));
    r.name = QStringLiteral("   ");
    EXPECT_FALSE(orgNameGiven(r));
    // The header and the question end in "\n". Each problem ends in "\r\n", and a further "\n"
    // comes before the question.
    EXPECT_EQ(problemsQuestion({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("Обнаружены следующие ошибки:\na\r\nb\r\n\nСохранить изменения?"));
}

TEST(YearRequisites, AllFourteenProblemsInOrder) {
    YearRequisites r;
    EXPECT_EQ(yearProblems(r), (QStringList{
                                   "Поле {Индекс}: не заполнено",
                                   "Поле {Адрес}: не заполнено",
                                   "Поле {Улица}: не заполнено",
                                   "Поле {Телефон}: не заполнено",
                                   "Поле {Руководитель организации}: не заполнено",
                                   "Поле {Код организации по ОКПО}: не заполнено",
                                   "Поле {Код организации по ОКВЕД}: не заполнено",
                                   "Поле {Код организации по ОКАТО}: не заполнено",
                                   // The "M" is Latin, as the form has always shown it.
                                   "Поле {Код организации по ОКТMО}: не заполнено",
                                   "Поле {Должность}: не заполнено",
                                   "Поле {ФИО}: не заполнено",
                                   "Поле {Номер телефона}: не заполнено",
                                   "Поле {Дата заполнения}: не заполнено",
                                   "Поле {Орган РПН}: не заполнено",
                               }));
    // This checks the Latin letter by position 8. If the order of problems changes, it tests
    // another message.
    EXPECT_TRUE(yearProblems(r)[8].contains(QLatin1Char('M')));

    // Each field, once filled, takes its own text off the list and no other.
    r.index = QStringLiteral("162600");
    r.address = QStringLiteral("г Череповец");
    r.street = QStringLiteral("ул. Мира, 30");
    r.phone = QStringLiteral("22-33");
    r.director = QStringLiteral("Иванов И. И.");
    r.okpo = QStringLiteral("00186217");
    r.okved = QStringLiteral("24.10");
    r.okato = QStringLiteral("19430000000");
    r.oktmo = QStringLiteral("19730000");
    r.compilerPost = QStringLiteral("эколог");
    r.compilerName = QStringLiteral("Петрова А. А.");
    r.compilerPhone = QStringLiteral("8 (8202) 22-33-44");
    r.documentDate = QDate(2026, 1, 20);
    r.authority = QStringLiteral("УРПН по Вологодской области");
    EXPECT_EQ(yearProblems(r), QStringList());

    // Blanks fill the address but not the index or the street.
    r.index = QStringLiteral(" ");
    r.address = QStringLiteral(" ");
    r.street = QStringLiteral(" ");
    EXPECT_EQ(yearProblems(r), (QStringList{"Поле {Индекс}: не заполнено", "Поле {Улица}: не заполнено"}));
}

// The accepted range is 2005 to 2050 inclusive. Whatever parseYear returns for empty or
// non-numeric text, yearInRange must reject it.
TEST(Years, RangeAndFirstObjectAddress) {
    const struct {
        const char *text;
        bool accepted;
    } years[] = {{"2004", false}, {"2005", true}, {"2050", true},
                 {"2051", false}, {"", false},    {"20x5", false}};
    for (const auto &y : years)
        EXPECT_EQ(yearInRange(parseYear(QString::fromUtf8(y.text))), y.accepted) << y.text;

    // Parts are joined with ", ". A missing index drops its separator, an empty street still
    // leaves ", " after the address, and all-empty parts give an empty text.
    const struct {
        const char *index, *address, *street, *expected;
    } addresses[] = {
        {"162600", "г Череповец", "ул. Мира, 30", "162600, г Череповец, ул. Мира, 30"},
        {"", "г Череповец", "ул. Мира", "г Череповец, ул. Мира"},
        {"162600", "г Череповец", "", "162600, г Череповец, "},
        {"", "", "", ""},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(objectAddress(QString::fromUtf8(a.index), QString::fromUtf8(a.address),
                                QString::fromUtf8(a.street)),
                  QString::fromUtf8(a.expected));
}

// Spaces are ignored, and the digits are stored as a number, so "012345" loses its leading zero
// and becomes 12345. Text that is not a number is stored as 0, while blank or empty text is stored
// as null. Only nullness and the long long value are compared.
TEST(Requisites, PostalIndexIsStoredAsANumberOrNull) {
    struct Case {
        const char *typed;
        QVariant stored; // null: stored as empty
    } cases[] = {
        {"012345", qlonglong(12345)}, {"16 26 00", qlonglong(162600)},
        {"12a", qlonglong(0)}, // not a number: 0, not empty
        {"  ", QVariant()},           {"", QVariant()},
    };
    for (const Case &c : cases) {
        const QVariant v = indexValue(QString::fromUtf8(c.typed));
        EXPECT_EQ(v.isNull(), c.stored.isNull()) << c.typed;
        if (!c.stored.isNull()) {
            EXPECT_EQ(v.toLongLong(), c.stored.toLongLong()) << c.typed;
        }
    }
}
