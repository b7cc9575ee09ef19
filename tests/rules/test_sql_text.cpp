/*
 * Checks two SQL text helpers by their results. quoteSqlText wraps any string in apostrophes and
 * doubles each apostrophe inside it. splitSqlScript cuts a script into statements without their
 * terminators, keeping quoted strings whole, dropping line comments and following SET TERM changes
 * of the terminator.
 */
#include "SqlText.h"

#include <gtest/gtest.h>

// Traced cases: "д'Артаньян" becomes 'д''Артаньян', and the text that would otherwise close the
// literal early stays one literal because its only apostrophe is doubled. A null QString still
// gives the two-apostrophe empty literal, and double quotes, semicolons and dashes pass through
// unchanged.
TEST(quoteSqlText, DoublesApostrophesAndKeepsEverythingElse) {
    const struct {
        QString in, out;
    } cases[] = {
        {QString(), QStringLiteral("''")},
        {QStringLiteral("ООО Ромашка"), QStringLiteral("'ООО Ромашка'")},
        {QStringLiteral("д'Артаньян"), QStringLiteral("'д''Артаньян'")},
        {QStringLiteral("''"), QStringLiteral("''''''")},
        {QStringLiteral("x'); DROP TABLE Years; --"), QStringLiteral("'x''); DROP TABLE Years; --'")},
        {QStringLiteral("\"Кавычки\" ; -- "), QStringLiteral("'\"Кавычки\" ; -- '")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quoteSqlText(c.in), c.out) << c.in.toStdString();
}

TEST(SplitSqlScript, HandlesTerminatorsCommentsAndStrings) {
    const QString script = QStringLiteral("-- header comment\n"
                                          "CREATE TABLE A (X INTEGER);\n"
                                          "INSERT INTO A VALUES ('a;b -- not a comment');\n"
                                          "\n"
                                          "SET TERM ^ ;\n"
                                          "CREATE TRIGGER T FOR A BEFORE INSERT AS\n"
                                          "BEGIN\n"
                                          "  NEW.X = 1; -- inside the body\n"
                                          "END^\n"
                                          "SET TERM ; ^\n"
                                          "CREATE INDEX I ON A (X);");
    const QStringList statements = splitSqlScript(script);
    // The four statements are the CREATE TABLE, the INSERT, the trigger ended by '^' while SET
    // TERM is in force, and the last statement, which has no terminator at all. The header comment
    // and both SET TERM lines give no statement of their own.
    ASSERT_EQ(statements.size(), 4);
    EXPECT_EQ(statements[0], QStringLiteral("CREATE TABLE A (X INTEGER)"));
    // The ';' and the '--' inside the quoted string must neither end the statement nor start a
    // comment.
    EXPECT_EQ(statements[1], QStringLiteral("INSERT INTO A VALUES ('a;b -- not a comment')"));
    EXPECT_TRUE(statements[2].startsWith(QStringLiteral("CREATE TRIGGER T")));
    EXPECT_TRUE(statements[2].contains(QStringLiteral("NEW.X = 1;")));
    // Inside the trigger body the line comment is removed while the body's own semicolons stay.
    EXPECT_FALSE(statements[2].contains(QStringLiteral("inside the body")));
    EXPECT_EQ(statements[3], QStringLiteral("CREATE INDEX I ON A (X)"));
}
