// The directory of Rosprirodnadzor bodies and the picker over it.
#include "RpnTable.h"
#include "orgs/AuthorityPicker.h"
#include "support/TestEnv.h"

#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Full names differ in whether "(Росприроднадзора)" follows the service's name, so both prefixes
// are needed.
const QString kRegionalOffice =
    QStringLiteral("Управление Федеральной службы по надзору в сфере природопользования по ");
const QString kRegionalOfficeRpn = QStringLiteral(
    "Управление Федеральной службы по надзору в сфере природопользования (Росприроднадзора) по ");
} // namespace

TEST(RpnTable, LookupsByShortName) {
    const struct {
        QString shortName;
        bool found;
        QString code;
        QString fullName;
    } cases[] = {
        {QStringLiteral("УРПН по Тюменской области"), true, QStringLiteral("602"),
         kRegionalOfficeRpn + QStringLiteral("Тюменской области")},
        {QStringLiteral("УРПН по Ростовской области"), true, QString(),
         kRegionalOffice + QStringLiteral("Ростовской области")},
        {QStringLiteral("ФС по надзору в сфере природопользования"), true, QStringLiteral("0"),
         QStringLiteral("Федеральная служба по надзору в сфере природопользования")},
        // Built by the rule from the short name.
        {QStringLiteral("УРПН по Белгородской области"), true, QStringLiteral("101"),
         kRegionalOffice + QStringLiteral("Белгородской области")},
        {QStringLiteral("ДРПН по Южному федеральному округу"), true, QStringLiteral("3"),
         QStringLiteral("Департамент Федеральной службы по надзору в сфере природопользования по Южному "
                        "федеральному округу")},
        // Official names that the rule would get wrong.
        {QStringLiteral("УРПН по Ненецкому АО"), true, QStringLiteral("207"),
         kRegionalOffice + QStringLiteral("Ненецкому автономному округу")},
        {QStringLiteral("УРПН по Пермскому краю"), true, QStringLiteral("505"),
         kRegionalOffice + QStringLiteral("Пермской области")},
        {QStringLiteral("УРПН по Ханты-Мансийскому автономному округу - Югре"), true, QStringLiteral("603"),
         kRegionalOfficeRpn + QStringLiteral("Ханты-Мансийскому автономному округу - Югре")},
        // Only the exact text counts.
        {QStringLiteral("урпн по Тюменской области"), false, {}, {}},
        {QStringLiteral("УРПН по тюменской области"), false, {}, {}},
        {QStringLiteral("УРПН по Тюменской области "), false, {}, {}},
        {QStringLiteral(" УРПН по Тюменской области"), false, {}, {}},
        {QString(), false, {}, {}},
    };
    const RpnTable table;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shortName.toStdString());
        // find() takes only an exact match of the short name and returns null otherwise.
        const RpnRow *row = table.find(c.shortName);
        // A wrong found/not-found result ends the whole test, not only this case.
        ASSERT_EQ(row != nullptr, c.found);
        if (!row) continue;
        EXPECT_EQ(row->shortName, c.shortName);
        EXPECT_EQ(row->code, c.code);
        EXPECT_EQ(row->fullName, c.fullName);
        // A body counts as acting exactly when its code is non-empty, as the Rostov row, found
        // with no code, shows.
        EXPECT_EQ(RpnTable::isActing(*row), !c.code.isEmpty());
    }
}

TEST(RpnTable, HoldsTheNinetyTwoBodiesInTheirFixedOrder) {
    const RpnTable table;
    const QList<RpnRow> &rows = table.rows();
    // The table holds 92 rows, their short names must be unique, and the 11 rows without a code
    // are listed in table order.
    ASSERT_EQ(rows.size(), 92);

    QSet<QString> names;
    QStringList notActing;
    for (const RpnRow &row : rows) {
        EXPECT_FALSE(names.contains(row.shortName)) << row.shortName.toStdString();
        names.insert(row.shortName);
        if (!RpnTable::isActing(row)) notActing << row.shortName;
    }
    EXPECT_EQ(notActing, (QStringList{
                             QStringLiteral("УРПН по г. Санкт-Петербургу"),
                             QStringLiteral("УРПН по Ленинградской области"),
                             QStringLiteral("УРПН по Новосибирской области"),
                             QStringLiteral("УРПН по Республике Адыгея"),
                             QStringLiteral("УРПН по Республике Алтай"),
                             QStringLiteral("УРПН по Ростовской области"),
                             QStringLiteral("УРПН по Свердловской области"),
                             QStringLiteral("УРПН по Таймырскому (Долгано-Ненецкому) автономному округу"),
                             QStringLiteral("УРПН по Усть-Ордынскому Бурятскому автономному округу"),
                             QStringLiteral("УРПН по Хабаровскому краю"),
                             QStringLiteral("УРПН по Эвенкийскому автономному округу"),
                         }));

    // Positions the rest of the program may rely on.
    const struct {
        int index;
        QString code;
        QString shortName;
    } anchors[] = {
        {0, QStringLiteral("1"), QStringLiteral("ДРПН по Центральному федеральному округу")},
        {7, QStringLiteral("3"), QStringLiteral("ДРПН по Южному федеральному округу")},
        {12, QStringLiteral("101"), QStringLiteral("УРПН по Белгородской области")},
        {39, QStringLiteral("207"), QStringLiteral("УРПН по Ненецкому АО")},
        {70, QString(), QStringLiteral("УРПН по Свердловской области")},
        {90, QStringLiteral("116"), QStringLiteral("УРПН по Ярославской области")},
        {91, QStringLiteral("0"), QStringLiteral("ФС по надзору в сфере природопользования")},
    };
    for (const auto &a : anchors) {
        // Row 0 is a Central district body, but the picker shows the Far Eastern district first,
        // so table order and display order must not be mixed up.
        EXPECT_EQ(rows[a.index].shortName, a.shortName) << a.index;
        EXPECT_EQ(rows[a.index].code, a.code) << a.index;
    }
    EXPECT_EQ(rows[12].fullName, kRegionalOffice + QStringLiteral("Белгородской области"));
    // Row 70 has no code, and its full name still carries the "(Росприроднадзора)" form.
    EXPECT_EQ(rows[70].fullName, kRegionalOfficeRpn + QStringLiteral("Свердловской области"));
}

namespace {
// Returns the items' texts in the order the list shows them.
QStringList entries(const QListWidget *list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}
} // namespace

TEST(FormChooseRpn, ListsAllShortNamesAlphabetically) {
    TestEnv t(false);
    const RpnTable table;
    // An empty current name opens the picker with nothing highlighted.
    AuthorityPicker form(t.env, table, QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Орган Росприроднадзора"));
    EXPECT_EQ(form.acceptButton->text(), QStringLiteral("Выбрать"));
    EXPECT_TRUE(form.acceptButton->isDefault());
    EXPECT_EQ(form.closeButton->text(), QStringLiteral("Закрыть"));

    const QStringList shown = entries(form.authorityList);
    ASSERT_EQ(shown.size(), 92);
    EXPECT_EQ(shown.first(), QStringLiteral("ДРПН по Дальневосточному федеральному округу"));
    EXPECT_EQ(shown[7], QStringLiteral("ДРПН по Южному федеральному округу"));
    EXPECT_EQ(shown[8], QStringLiteral("УРПН по Алтайскому краю и Республике Алтай"));
    EXPECT_EQ(shown[90], QStringLiteral("УРПН по Ярославской области"));
    EXPECT_EQ(shown.last(), QStringLiteral("ФС по надзору в сфере природопользования"));
    // Alphabetical, not code order: the lower-case "г." sorts with "Г", after "Воронежской".
    EXPECT_EQ(shown.indexOf(QStringLiteral("УРПН по г. Санкт-Петербургу")),
              shown.indexOf(QStringLiteral("УРПН по Воронежской области")) + 1);

    // Sorting both sides with plain string order checks that every table short name is shown
    // exactly once and nothing else is. It does not check the picker's own ordering.
    QStringList expected;
    for (const RpnRow &row : table.rows())
        expected << row.shortName;
    QStringList sortedShown = shown;
    std::sort(expected.begin(), expected.end());
    std::sort(sortedShown.begin(), sortedShown.end());
    EXPECT_EQ(sortedShown, expected);
}

TEST(FormChooseRpn, HighlightsTheCurrentBodyAndChoosesIt) {
    TestEnv t(false);
    const RpnTable table;
    const QString current = QStringLiteral("УРПН по Тюменской области");
    AuthorityPicker form(t.env, table, current);
    // A current name that matches exactly is both the current item and the only selected one.
    // chosen() reports it before anything is accepted.
    ASSERT_NE(form.authorityList->currentItem(), nullptr);
    EXPECT_EQ(form.authorityList->currentItem()->text(), current);
    EXPECT_EQ(form.authorityList->selectedItems().size(), 1);
    EXPECT_EQ(form.chosen(), current);

    form.acceptChoice();
    // Accepting with a highlighted entry shows no message box.
    EXPECT_TRUE(t.boxes.shown.isEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosen(), current);
}

TEST(FormChooseRpn, ChoosesTheEntryTheUserPicks) {
    TestEnv t(false);
    const RpnTable table;
    AuthorityPicker form(t.env, table, QString());
    const QString wanted = QStringLiteral("УРПН по Республике Коми");
    const QList<QListWidgetItem *> items = form.authorityList->findItems(wanted, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // A selection made through the list's API stands in for a click.
    form.authorityList->setCurrentItem(items.first());

    form.acceptChoice();
    EXPECT_TRUE(t.boxes.shown.isEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosen(), wanted);
}

TEST(FormChooseRpn, WithoutAHighlightedEntrySaysSoAndStaysOpen) {
    // Each of these fails the exact-match rule that find() applies: an empty name, an unknown
    // name, a changed case and a trailing space.
    const QString currents[] = {
        QString(),
        QStringLiteral("УРПН по Атлантиде"),
        QStringLiteral("урпн по Тюменской области"),
        QStringLiteral("УРПН по Тюменской области "),
    };
    for (const QString &current : currents) {
        SCOPED_TRACE(current.toStdString());
        // Each case gets a fresh TestEnv, so the boxes shown never add up across cases.
        TestEnv t(false);
        const RpnTable table;
        AuthorityPicker form(t.env, table, current);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.authorityList->currentItem(), nullptr);
        EXPECT_TRUE(form.authorityList->selectedItems().isEmpty());
        EXPECT_TRUE(form.chosen().isEmpty());

        t.boxes.answers = {QMessageBox::Ok};
        // Accepting with nothing highlighted shows one Critical "Ошибка" box, and the picker stays
        // open and unaccepted.
        form.acceptChoice();
        EXPECT_EQ(t.boxes.texts(), QStringList{QStringLiteral("Ни один элемент не выбран.")});
        ASSERT_EQ(t.boxes.shown.size(), 1);
        EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_TRUE(form.isVisible());
    }
}

TEST(FormChooseRpn, KeyboardAndButtons) {
    const QString tyumen = QStringLiteral("УРПН по Тюменской области");
    // Builds an action that sends the given keys to the list, one click per key.
    const auto keys = [](const QList<Qt::Key> &list) {
        return [list](AuthorityPicker &f) {
            for (Qt::Key key : list)
                QTest::keyClick(f.authorityList, key);
        };
    };
    const struct {
        const char *name;
        QString current;
        std::function<void(AuthorityPicker &)> act;
        QDialog::DialogCode result;
        QString chosen;
    } cases[] = {
        {"Enter chooses", tyumen, keys({Qt::Key_Return}), QDialog::Accepted, tyumen},
        {"arrow then Enter", tyumen, keys({Qt::Key_Down, Qt::Key_Enter}), QDialog::Accepted,
         QStringLiteral("УРПН по Удмуртской Республике")},
        {"first arrow from nothing", QString(), keys({Qt::Key_Down, Qt::Key_Return}), QDialog::Accepted,
         QStringLiteral("ДРПН по Дальневосточному федеральному округу")},
        {"Esc closes", tyumen, keys({Qt::Key_Escape}), QDialog::Rejected, tyumen},
        {"Закрыть closes", tyumen, [](AuthorityPicker &f) { f.closeButton->click(); }, QDialog::Rejected,
         tyumen},
        {"double click chooses", tyumen,
         [](AuthorityPicker &f) { emit f.authorityList->itemDoubleClicked(f.authorityList->currentItem()); },
         QDialog::Accepted, tyumen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv t(false);
        const RpnTable table;
        AuthorityPicker form(t.env, table, c.current);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // A result the action must overwrite.
        form.setResult(c.result == QDialog::Accepted ? QDialog::Rejected : QDialog::Accepted);
        c.act(form);
        // Every action here closes the picker without any message box.
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), c.result);
        EXPECT_EQ(form.chosen(), c.chosen);
        EXPECT_TRUE(t.boxes.shown.isEmpty());
    }
}
