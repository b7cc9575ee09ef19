// The scripted message boxes fail a test on every box it did not expect, so a window that
// starts showing a new box, or stops showing one, cannot go unnoticed.
#include "support/TestEnv.h"

#include <gtest/gtest-spi.h>

TEST(ScriptedBoxes, EveryBoxNeedsAScriptedAnswerItOffers) {
    const struct {
        const char *what;
        QList<QMessageBox::StandardButton> answers;
        QMessageBox::StandardButtons buttons;
        const char *failure; // null: the box was expected
    } cases[] = {
        {"OK-only box, nothing scripted", {}, QMessageBox::Ok, "unexpected message box: Текст"},
        {"question, nothing scripted",
         {},
         QMessageBox::Yes | QMessageBox::No,
         "unexpected message box: Текст"},
        {"answer the box does not offer",
         {QMessageBox::Yes},
         QMessageBox::Ok,
         "is not a button of the box: Текст"},
        {"OK-only box, OK scripted", {QMessageBox::Ok}, QMessageBox::Ok, nullptr},
        {"question, No scripted", {QMessageBox::No}, QMessageBox::Yes | QMessageBox::No, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedBoxes boxes;
        boxes.answers = c.answers;
        const auto show = [&] {
            return boxes.show(nullptr, QStringLiteral("Текст"), QStringLiteral("Сообщение"),
                              QMessageBox::Information, c.buttons, {});
        };
        if (c.failure) {
            EXPECT_NONFATAL_FAILURE(show(), c.failure);
        } else {
            EXPECT_EQ(show(), c.answers.first());
        }
        EXPECT_TRUE(boxes.answers.isEmpty());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Текст"));
        EXPECT_EQ(boxes.shown[0].buttons, c.buttons);
    }
}
