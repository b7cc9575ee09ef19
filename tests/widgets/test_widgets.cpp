/*
 * Checks four widgets from the outside: the splash window's timed fade; the ribbon's menu tab,
 * page tabs, keyboard walk, accessible names, two-line captions, sideways scrolling and collapsing
 * groups; ribbon buttons pressed through accessibility; and the date field with its calendar
 * pop-up, minimum, typed dates, tab stop and highlight. The helpers in the anonymous namespace
 * send mouse and key events straight to a widget, work out the text a label paints and read
 * accessible text. RibbonTest and DateFieldTest build fresh widgets in SetUp for every test, so no
 * state passes from one test to the next.
 */
#include "DateField.h"
#include "Ribbon.h"
#include "SplashWindow.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

void click(QWidget *w, const QPoint &pos) {
    // The global position is computed so the event carries both coordinates, as one from the
    // window system would.
    const QPointF global = w->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // On release no button remains held, hence NoButton as the buttons state.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void pressKey(QWidget *w, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &release);
}

// The text as a label paints it: "&&" is a literal ampersand, a lone "&" marks a mnemonic.
QString painted(const QString &text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Trace: "&&" appends the second "&", "&File" yields "File", and a lone "&" at the end
        // stops the loop, so it is dropped.
        if (text[i] == QLatin1Char('&') && ++i >= text.size()) break;
        out += text[i];
    }
    return out;
}

QString accessibleText(QObject *o, QAccessible::Text t) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    // A missing interface gives a marker string, so the comparison fails with a readable value
    // instead of dereferencing null.
    return iface ? iface->text(t) : QStringLiteral("<no interface>");
}

} // namespace

// ---------------------------------------------------------------------------

TEST(SplashWindow, FadesInOverSeventeenTicksThenStops) {
    SplashWindow splash;
    int finished = 0;
    QObject::connect(&splash, &SplashWindow::fadeFinished, [&] { ++finished; });

    // start shows the window fully transparent and begins fading.
    splash.start();
    ASSERT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.opacityLevel(), 0);
    EXPECT_EQ(splash.windowOpacity(), 0.0);
    EXPECT_TRUE(splash.fading());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is centred on the primary screen's available area, allowing 2 pixels for
    // rounding.
    EXPECT_LE((splash.frameGeometry().center() - screen.center()).manhattanLength(), 2);

    std::vector<int> levels;
    // Each tick adds 15 to the level, so the 17th reaches 15 * 17 = 255. windowOpacity follows as
    // level / 255, and fadeFinished fires once, on that tick.
    for (int i = 1; i <= 17; ++i) {
        splash.tick();
        levels.push_back(splash.opacityLevel());
        EXPECT_EQ(qRound(splash.windowOpacity() * 255), splash.opacityLevel()) << "tick " << i;
        EXPECT_EQ(splash.fading(), i < 17) << "tick " << i;
        EXPECT_EQ(finished, i < 17 ? 0 : 1) << "tick " << i;
    }
    const std::vector<int> expected{15,  30,  45,  60,  75,  90,  105, 120, 135,
                                    150, 165, 180, 195, 210, 225, 240, 255};
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(splash.ticks(), 17);

    // A stray timeout after the end changes nothing.
    splash.tick();
    EXPECT_EQ(splash.opacityLevel(), 255);
    EXPECT_EQ(splash.ticks(), 17);
    EXPECT_EQ(finished, 1);
}

TEST(SplashWindow, TimerCarriesTheFadeAndStartBeginsAgain) {
    SplashWindow splash;
    int finished = 0;
    QObject::connect(&splash, &SplashWindow::fadeFinished, [&] { ++finished; });

    // Two rounds on the same splash show that start resets the level and tick count, and that the
    // window's own timer drives all 17 ticks each time.
    for (int round = 1; round <= 2; ++round) {
        splash.start();
        EXPECT_EQ(splash.opacityLevel(), 0) << "round " << round;
        EXPECT_EQ(splash.ticks(), 0) << "round " << round;
        QElapsedTimer clock;
        clock.start();
        // Runs the event loop in slices of up to 20 ms until this round's fadeFinished arrives,
        // giving up after 5 seconds so a stalled timer fails instead of hanging.
        while (finished < round && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(finished, round);
        EXPECT_EQ(splash.ticks(), 17);
        EXPECT_EQ(splash.opacityLevel(), 255);
        EXPECT_FALSE(splash.fading());
        EXPECT_EQ(splash.windowOpacity(), 1.0);
    }
}

// ---------------------------------------------------------------------------

class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The menu is a child of the ribbon, so it is destroyed with it.
        menu = new QMenu(&ribbon);
        menu->addAction(QStringLiteral("Выход"));
        // The menu tab is added first; home is the first page tab and starts as the current one.
        menuTab = ribbon.addMenuTab(QStringLiteral("Файл   "), menu);
        home = ribbon.addTab(QStringLiteral("Главная"));
        view = ribbon.addTab(QStringLiteral("Вид"));
        homeGroups = {ribbon.addGroup(home, QStringLiteral("Год")),
                      ribbon.addGroup(home, QStringLiteral("Печать"))};
        viewGroup = ribbon.addGroup(view, QStringLiteral("Масштаб"));

        // changes records each currentChanged index, so a test can check which page switches were
        // reported and in what order.
        QObject::connect(&ribbon, &Ribbon::currentChanged, [this](int i) { changes.push_back(i); });
        QObject::connect(&ribbon, &Ribbon::menuTabActivated, [this] {
            ++activations;
            // Records whether the menu is already showing when menuTabActivated is emitted.
            menuShownBeforeSignal = menu->isVisible();
        });

        ribbon.resize(700, ribbon.sizeHint().height());
        ribbon.show();
        // The tab bar is reached as a child so tests can click its tab rects and send it keys.
        bar = ribbon.findChild<QTabBar *>();
        ASSERT_NE(bar, nullptr);
    }

    // Hides the menu in case a step left it open.
    void TearDown() override { menu->hide(); }

    Ribbon ribbon;
    QMenu *menu = nullptr;
    QTabBar *bar = nullptr;
    int menuTab = -1, home = -1, view = -1;
    QList<RibbonGroup *> homeGroups;
    RibbonGroup *viewGroup = nullptr;
    std::vector<int> changes;
    int activations = 0;
    bool menuShownBeforeSignal = false;
};

TEST_F(RibbonTest, MenuTabDropsItsMenuAndLeavesThePageAlone) {
    EXPECT_EQ(ribbon.count(), 3);
    EXPECT_EQ(ribbon.tabText(menuTab), QStringLiteral("Файл   "));
    EXPECT_EQ(ribbon.currentIndex(), home);
    EXPECT_EQ(ribbon.groups(home), homeGroups);
    EXPECT_TRUE(ribbon.groups(menuTab).isEmpty());
    // The menu tab has no page, so no group can be added to it.
    EXPECT_EQ(ribbon.addGroup(menuTab, QStringLiteral("Лишняя")), nullptr);

    const QRect tab = bar->tabRect(menuTab);
    // A click on the menu tab opens the menu at the tab's bottom-left. tabRect's bottom is the
    // last row inside, hence + 1. Both the ribbon and the bar stay on home.
    click(bar, tab.center());
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(menuShownBeforeSignal);
    EXPECT_EQ(menu->pos(), bar->mapToGlobal(QPoint(tab.left(), tab.bottom() + 1)));
    EXPECT_EQ(ribbon.currentIndex(), home);
    EXPECT_EQ(bar->currentIndex(), home);
    EXPECT_TRUE(homeGroups.first()->isVisible());
    menu->hide();

    // Selecting the menu tab from code is refused outright.
    ribbon.setCurrentIndex(menuTab);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(menu->isVisible());

    // An assistive tool "presses" tabs by selecting them; that must open the menu too.
    QAccessibleInterface *tabIface = QAccessible::queryAccessibleInterface(bar)->child(menuTab);
    ASSERT_NE(tabIface, nullptr);
    ASSERT_NE(tabIface->actionInterface(), nullptr);
    tabIface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(activations, 2);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(ribbon.currentIndex(), home);
    EXPECT_EQ(bar->currentIndex(), home);

    // None of the above switched pages, so currentChanged never fired.
    EXPECT_TRUE(changes.empty());
}

TEST_F(RibbonTest, PageTabsSwitchPagesAndReportIt) {
    // A real click on a page tab switches pages, and only the current page's groups are visible.
    click(bar, bar->tabRect(view).center());
    EXPECT_EQ(ribbon.currentIndex(), view);
    EXPECT_TRUE(viewGroup->isVisible());
    EXPECT_FALSE(homeGroups.first()->isVisible());

    ribbon.setCurrentIndex(home);
    ribbon.setCurrentIndex(home); // already there: no second report
    // An index past the last tab is ignored.
    ribbon.setCurrentIndex(42);
    EXPECT_EQ(ribbon.currentIndex(), home);
    EXPECT_TRUE(homeGroups.first()->isVisible());

    // Only real switches are reported: to view by the click, and back to home once.
    EXPECT_EQ(changes, (std::vector<int>{view, home}));
    EXPECT_EQ(activations, 0);
}

TEST_F(RibbonTest, KeyboardWalksTheTabsAndOpensTheMenu) {
    // Focus matters: the menu takes it while open and the cursor must survive that.
    ribbon.activateWindow();
    QElapsedTimer clock;
    clock.start();
    while (!ribbon.isActiveWindow() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar->hasFocus());

    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        int current;
        int activations;
    };
    // Trace from home: Right goes to view, and Right again stays there. Left goes back to home,
    // and Left once more puts the keyboard cursor on the menu tab while the page stays home.
    // Return, Space and Alt+Down each open the menu from there. Right moves the cursor to home,
    // where Return opens nothing. End goes to view. Home puts the cursor on the menu tab with view
    // still shown, and keypad Enter opens the menu.
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, view, 0},
        {Qt::Key_Right, Qt::NoModifier, view, 0}, // no wrap past the last tab
        {Qt::Key_Left, Qt::NoModifier, home, 0},
        {Qt::Key_Left, Qt::NoModifier, home, 0}, // onto the menu tab: page stays
        {Qt::Key_Return, Qt::NoModifier, home, 1},
        {Qt::Key_Space, Qt::NoModifier, home, 2}, // still on the menu tab after the menu closed
        {Qt::Key_Down, Qt::AltModifier, home, 3},
        {Qt::Key_Right, Qt::NoModifier, home, 3},
        {Qt::Key_Return, Qt::NoModifier, home, 3}, // Enter on a page tab opens nothing
        {Qt::Key_End, Qt::NoModifier, view, 3},
        {Qt::Key_Home, Qt::NoModifier, view, 3},
        {Qt::Key_Enter, Qt::KeypadModifier, view, 4},
    };
    int n = 0;
    for (const Step &s : steps) {
        ++n;
        const int before = activations;
        pressKey(bar, s.key, s.mods);
        EXPECT_EQ(ribbon.currentIndex(), s.current) << "step " << n;
        EXPECT_EQ(activations, s.activations) << "step " << n;
        // The menu must be open exactly when the step raised the activation count. Hiding it after
        // each step makes the next step start with it closed.
        EXPECT_EQ(menu->isVisible(), activations > before) << "step " << n;
        menu->hide();
    }
    // Page switches came only from Right, Left and End.
    EXPECT_EQ(changes, (std::vector<int>{view, home, view}));

    // Selecting a page from code takes the cursor off the menu tab.
    pressKey(bar, Qt::Key_Home, Qt::NoModifier);
    // Home put the cursor on the menu tab, and setCurrentIndex(home) moves it off, so Return lands
    // on a page tab and the count stays 4.
    ribbon.setCurrentIndex(home);
    pressKey(bar, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(activations, 4);
}

TEST_F(RibbonTest, TabsPagesAndGroupsAreNamedForAssistiveTools) {
    QAccessibleInterface *barIface = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(barIface, nullptr);
    // The accessible name drops the trailing spaces that the tab text keeps.
    EXPECT_EQ(barIface->child(menuTab)->text(QAccessible::Name), QStringLiteral("Файл"));
    EXPECT_EQ(barIface->child(home)->text(QAccessible::Name), QStringLiteral("Главная"));

    // The page is the groups' parent widget. It must report the PropertyPage role and the tab's
    // text as its name.
    QWidget *page = homeGroups.first()->parentWidget();
    QAccessibleInterface *pageIface = QAccessible::queryAccessibleInterface(page);
    EXPECT_EQ(pageIface->role(), QAccessible::PropertyPage);
    EXPECT_EQ(pageIface->text(QAccessible::Name), QStringLiteral("Главная"));

    for (RibbonGroup *g : homeGroups) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(g);
        EXPECT_EQ(iface->role(), QAccessible::Grouping) << g->title().toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), g->title());
        // Each group's accessible parent is the page, so the tree reads tab page, then group.
        EXPECT_EQ(iface->parent()->object(), page);
    }
}

namespace {
// A command's action as the command table makes it.
QAction *commandAction(QObject *owner, const char *objectName, const QString &caption, const QString &hint,
                       const QIcon &icon = {}) {
    // The hint goes to the tool tip only; the tests expect the ribbon button to show it as its
    // status tip and accessible description too.
    auto *action = new QAction(icon, caption, owner);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setToolTip(hint);
    return action;
}
} // namespace

TEST(RibbonGroup, ButtonsBreakCaptionsIntoLinesAndReadAsOneLine) {
    RibbonGroup group(QStringLiteral("Год"));
    const QIcon icon = group.style()->standardIcon(QStyle::SP_FileIcon);

    struct Case {
        const char *objectName;
        QString caption;
        QString hint;
        QStringList shownLines;
        QString accessibleName;
    };
    // A "\r\n" in a caption becomes a line break without the "\r". The caption's "&" must show
    // literally, so painted() of the button text gives "Импорт &". The accessible name joins the
    // lines with one space.
    const Case cases[] = {
        {"b_addYear",
         QStringLiteral("Добавить\r\nгод"),
         QStringLiteral("Добавить новый отчетный год"),
         {QStringLiteral("Добавить"), QStringLiteral("год")},
         QStringLiteral("Добавить год")},
        {"b_print",
         QStringLiteral("Печать"),
         QStringLiteral("Напечатать форму"),
         {QStringLiteral("Печать")},
         QStringLiteral("Печать")},
        {"b_io",
         QStringLiteral("Импорт &\r\nэкспорт"),
         QStringLiteral("Обмен файлами"),
         {QStringLiteral("Импорт &"), QStringLiteral("экспорт")},
         QStringLiteral("Импорт & экспорт")},
    };

    QList<QToolButton *> buttons;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objectName);
        QAction *action = commandAction(&group, c.objectName, c.caption, c.hint, icon);
        QToolButton *b = group.addButton(action);
        buttons.append(b);
        // addButton carries the action's object name over to the button, so the button can be
        // found by it.
        EXPECT_EQ(group.findChild<QToolButton *>(QString::fromLatin1(c.objectName)), b);
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_EQ(b->iconSize(), QSize(32, 32));

        // The button follows its action, and a change of the action (QToolButton copies the
        // action's text and tips back then) keeps the ribbon's way of showing it.
        for (const bool enabled : {true, false, true}) {
            SCOPED_TRACE(enabled ? "enabled" : "disabled");
            action->setEnabled(enabled);
            EXPECT_EQ(b->isEnabled(), enabled);
            // painted turns "&&" back into "&" before the text is split at line breaks, so the
            // shown lines are compared as the user sees them.
            EXPECT_EQ(painted(b->text()).split(QLatin1Char('\n')), c.shownLines);
            EXPECT_FALSE(b->text().contains(QLatin1Char('\r')));
            EXPECT_EQ(b->toolTip(), c.hint);
            EXPECT_EQ(b->statusTip(), c.hint);
            EXPECT_EQ(accessibleText(b, QAccessible::Name), c.accessibleName);
            EXPECT_EQ(accessibleText(b, QAccessible::Description), c.hint);
        }
    }

    // Two lines of text need more room than one.
    EXPECT_GT(buttons[0]->sizeHint().height(), buttons[1]->sizeHint().height());
}

// A page wider than the ribbon (a laptop screen) scrolls sideways: no caption is cut, the arrows
// show while there is more to see, and the ribbon does not force its window wider.
TEST(Ribbon, APageWiderThanTheRibbonScrollsInsteadOfCuttingCaptions) {
    Ribbon ribbon;
    const int tab = ribbon.addTab(QStringLiteral("Форма"));
    const QIcon icon = ribbon.style()->standardIcon(QStyle::SP_FileIcon);
    QList<QToolButton *> buttons;
    // One caption carries a "\r\n" and a trailing space, so both a broken caption and plain ones
    // are measured.
    for (const QString &caption :
         {QStringLiteral("Сформировать отчет в Excel"),
          QStringLiteral("Веб портал РПН\r\nприема отчетности "), QStringLiteral("Менеджер объектов"),
          QStringLiteral("Открыть папку с отчетом")}) {
        RibbonGroup *group = ribbon.addGroup(tab, caption);
        buttons << group->addButton(commandAction(group, "b", caption, caption, icon));
    }
    // The minimum width stays under 200, so a 200-pixel ribbon does not push its window wider.
    EXPECT_LT(ribbon.minimumSizeHint().width(), 200);
    // 200 pixels is narrower than the four groups need, which is what brings up the scroll arrows.
    ribbon.resize(200, Ribbon::FixedHeight);
    ribbon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ribbon));

    auto *back = ribbon.findChild<QToolButton *>(QStringLiteral("ribbonScrollBack"));
    auto *forward = ribbon.findChild<QToolButton *>(QStringLiteral("ribbonScrollForward"));
    ASSERT_TRUE(back && forward);
    // At the start there is nothing to the left, so only the forward arrow shows.
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(forward->isVisible());
    for (QToolButton *b : buttons) {
        // The text is measured with TextShowMnemonic, as the button paints it, line breaks
        // included; each button must be at least that wide.
        const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        EXPECT_GE(b->width(), text.width()) << b->text().toStdString();
    }
    // To the end with the arrow, back with the wheel.
    for (int i = 0; i < 50 && forward->isVisible(); ++i)
        forward->click();
    EXPECT_FALSE(forward->isVisible());
    EXPECT_TRUE(back->isVisible());
    QWidget *last = buttons.last();
    // At the end, the last button's right edge lies within the ribbon.
    const QPoint lastAt = last->mapTo(&ribbon, QPoint(last->width(), 0));
    EXPECT_LE(lastAt.x(), ribbon.width());
    // The wheel, as it reaches the view from a button under the mouse (Qt passes it up).
    QWidget *viewport = last->parentWidget();
    // Climbs from the button's parent to the widget sitting directly in a QAbstractScrollArea, the
    // one the wheel event is sent to.
    while (!qobject_cast<QAbstractScrollArea *>(viewport->parentWidget()))
        viewport = viewport->parentWidget();
    // Fifty notches of 120 each on the vertical axis, upward. The ribbon must turn this into
    // scrolling back, far enough to reach the start.
    QWheelEvent up(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120 * 50), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(forward->isVisible());
    // The first button starts at or right of the ribbon's left edge again.
    EXPECT_GE(buttons.first()->mapTo(&ribbon, QPoint(0, 0)).x(), 0);
}

// A narrow page collapses its groups into drop-down buttons, right to left and the group marked to
// stay open last, only as many as it must; the popup holds the group's buttons and panels, still one
// click away. A wider ribbon expands them again, and none scrolls while collapsing is enough.
TEST(Ribbon, GroupsCollapseIntoDropDownButtonsWhenThePageIsNarrow) {
    Ribbon ribbon;
    const int tab = ribbon.addTab(QStringLiteral("Форма"));
    const QIcon icon = ribbon.style()->standardIcon(QStyle::SP_FileIcon);
    QList<RibbonGroup *> groups;
    QList<QToolButton *> buttons;
    int triggers = 0;
    bool popupClosedFirst = false;
    for (const QString &title :
         {QStringLiteral("Объекты"), QStringLiteral("Отходы"), QStringLiteral("Управление экспортом"),
          QStringLiteral("Управление объектами")}) {
        RibbonGroup *group = ribbon.addGroup(tab, title);
        groups << group;
        for (const QString &caption : {QStringLiteral("Первая команда"), QStringLiteral("Вторая команда"),
                                       QStringLiteral("Третья команда")}) {
            QAction *action = commandAction(group, "b", caption, caption, icon);
            // Records, when a command runs, whether its group's popup had already closed.
            QObject::connect(action, &QAction::triggered, [&, group] {
                ++triggers;
                popupClosedFirst = !group->popup()->isVisible();
            });
            buttons << group->addButton(action);
        }
    }
    auto *panel = new QLineEdit;
    panel->setObjectName(QStringLiteral("panelField"));
    // Group 0 also holds a line edit, to check that panels move into the popup along with the
    // buttons.
    groups[0]->addWidget(panel);
    groups[0]->setIcon(icon);
    // Group 3 is the one kept open longest.
    groups[3]->setCollapsesLast(true);
    ribbon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ribbon));

    auto *forward = ribbon.findChild<QToolButton *>(QStringLiteral("ribbonScrollForward"));
    ASSERT_NE(forward, nullptr);
    const int margins = 8; // the page's own, left and right
    // open and closed are the page widths with every group expanded or every group collapsed,
    // margins included.
    int open = margins, closed = margins;
    for (const RibbonGroup *g : groups) {
        open += g->expandedWidth();
        closed += g->collapsedWidth();
        EXPECT_LT(g->collapsedWidth(), g->expandedWidth()) << g->title().toStdString();
    }
    const int secondSaves = groups[1]->expandedWidth() - groups[1]->collapsedWidth();
    const int thirdSaves = groups[2]->expandedWidth() - groups[2]->collapsedWidth();
    // The cases' widths depend on the second group saving more than the third.
    ASSERT_GT(secondSaves, thirdSaves); // its caption is shorter
    const auto collapsed = [&] {
        QList<bool> c;
        for (RibbonGroup *g : groups)
            c << g->isCollapsed();
        return c;
    };
    // Trace: at open - 1, the rightmost group allowed to collapse is the third, and that saves
    // enough. At open - secondSaves, the third alone would not save enough, so the second
    // collapses and the third, fitting again, expands. Taking thirdSaves off as well needs both.
    // At closed all four are collapsed, the fourth last, and only below closed does the page
    // scroll.
    const struct {
        int width;
        QList<bool> collapsed;
    } cases[] = {
        {open, {false, false, false, false}},
        {open - 1, {false, false, true, false}},           // from the right, past the one kept open
        {open - secondSaves, {false, true, false, false}}, // the third fits again beside the second
        {open - secondSaves - thirdSaves, {false, true, true, false}},
        {closed, {true, true, true, true}},         // the kept one last; no scrolling yet
        {closed - 1, {true, true, true, true}},     // too narrow even so: the page scrolls
        {open + 300, {false, false, false, false}}, // wide again: all open
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        ribbon.resize(c.width, Ribbon::FixedHeight);
        QApplication::processEvents();
        EXPECT_EQ(collapsed(), c.collapsed);
        // The forward arrow shows only when the page does not fit even with every group collapsed.
        EXPECT_EQ(forward->isVisible(), c.width < closed);
        // While the page scrolls, positions are not checked.
        if (c.width < closed) continue;
        for (RibbonGroup *g : groups) {
            // A collapsed group is shown by its drop-down button and an expanded one by itself.
            // Either way it must be visible and end within the ribbon, with no popup open.
            QWidget *shown = g->isCollapsed() ? static_cast<QWidget *>(g->dropDownButton()) : g;
            EXPECT_TRUE(shown->isVisible()) << g->title().toStdString();
            EXPECT_LE(shown->mapTo(&ribbon, QPoint(shown->width(), 0)).x(), ribbon.width())
                << g->title().toStdString();
            EXPECT_FALSE(g->popup()->isVisible());
        }
    }

    // The drop-down button speaks for its group; a click pops the group up under it.
    ribbon.resize(closed, Ribbon::FixedHeight);
    QApplication::processEvents();
    RibbonGroup *first = groups[0];
    QToolButton *dropDown = first->dropDownButton();
    EXPECT_EQ(accessibleText(dropDown, QAccessible::Name), QStringLiteral("Объекты"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dropDown)->role(), QAccessible::Button);
    // The button's text and accessible name are both the group's title, and its role is a plain
    // Button.
    EXPECT_EQ(painted(dropDown->text()), QStringLiteral("Объекты"));
    EXPECT_FALSE(dropDown->icon().isNull());
    EXPECT_FALSE(groups[1]->dropDownButton()->icon().isNull()); // its first button's
    // Assistive tools find the popup, with the buttons, as the collapsed group's last child.
    QAccessibleInterface *groupIface = QAccessible::queryAccessibleInterface(first);
    // The popup is the group's last accessible child, and indexOfChild and parent both agree with
    // that position.
    const int last = groupIface->childCount() - 1;
    ASSERT_NE(groupIface->child(last), nullptr);
    EXPECT_EQ(groupIface->child(last)->object(), first->popup());
    EXPECT_EQ(groupIface->indexOfChild(groupIface->child(last)), last);
    EXPECT_EQ(groupIface->child(last)->parent()->object(), first);
    QTest::mouseClick(dropDown, Qt::LeftButton);
    ASSERT_TRUE(first->popup()->isVisible());
    for (QWidget *w : {static_cast<QWidget *>(buttons[0]), static_cast<QWidget *>(buttons[2]),
                       static_cast<QWidget *>(panel)})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    // Buttons in the popup lie inside it, not above its top.
    EXPECT_GE(buttons[0]->y(), 0);
    // The panel stays usable: typing into it leaves the popup open.
    panel->setFocus();
    QTest::keyClicks(panel, QStringLiteral("12"));
    EXPECT_EQ(panel->text(), QStringLiteral("12"));
    EXPECT_TRUE(first->popup()->isVisible());
    // A command closes the popup before it runs (it may open a dialog).
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(triggers, 1);
    EXPECT_TRUE(popupClosedFirst);
    EXPECT_FALSE(first->popup()->isVisible());

    // Expanded again, the buttons are back in the page.
    ribbon.resize(open, Ribbon::FixedHeight);
    QApplication::processEvents();
    EXPECT_FALSE(first->isCollapsed());
    EXPECT_TRUE(buttons[1]->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(dropDown->isVisible());
    // The buttons are back in the ribbon's window, not the popup's.
    EXPECT_EQ(buttons[1]->window(), &ribbon);
}

// A screen reader or voice control presses a button through its accessible action and waits for
// the call to return: the command (often a modal dialog) must run after it, from the event loop.
TEST(RibbonGroup, AssistiveToolsPressButtonsWithoutWaitingForTheCommand) {
    RibbonGroup group(QStringLiteral("Сервис"));
    QAction *action = commandAction(&group, "sB_About", QStringLiteral("О программе"),
                                    QStringLiteral("Сведения о программе"));
    QToolButton *b = group.addButton(action);
    int clicks = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++clicks; });
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(b);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    QAccessibleActionInterface *actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString press = QAccessibleActionInterface::pressAction();
    EXPECT_TRUE(actions->actionNames().contains(press));
    actions->doAction(press);
    EXPECT_EQ(clicks, 0) << "the command ran inside the assistive tool's call";
    // Waits up to 2 seconds of event processing for the deferred trigger, which must come exactly
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 2000));
    EXPECT_EQ(clicks, 1);

    // With the action disabled, press is no longer offered.
    action->setEnabled(false);
    EXPECT_FALSE(actions->actionNames().contains(press));
}

// ---------------------------------------------------------------------------

class DateFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto *form = new QFormLayout(&window);
        before = new QLineEdit;
        field = new DateField;
        after = new QLineEdit;
        form->addRow(QStringLiteral("Перед:"), before);
        // The label's "&" makes "с" its mnemonic, and QFormLayout makes the label the field's
        // buddy, which the mnemonic check relies on.
        form->addRow(QStringLiteral("Дата &сдачи:"), field);
        form->addRow(QStringLiteral("После:"), after);
        // A fixed today, so the calendar tests do not depend on the clock.
        field->setTodayProvider([this] { return today; });
        // Every dateChanged value is kept in changes, which tests clear before the step they
        // check.
        QObject::connect(field, &DateField::dateChanged, [this](const QDate &d) { changes.push_back(d); });

        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // The calendar's year spin box holds a line edit too; the field's own is a direct child.
        edit = field->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(edit, nullptr);
        // The pick and clear buttons sit inside the line edit and are told apart by accessible
        // name.
        for (QToolButton *b : edit->findChildren<QToolButton *>()) {
            if (b->accessibleName() == QStringLiteral("Выбрать дату")) pickButton = b;
            if (b->accessibleName() == QStringLiteral("Очистить дату")) clearButton = b;
        }
        ASSERT_NE(pickButton, nullptr);
        ASSERT_NE(clearButton, nullptr);
        // The popup is the calendar's top-level window; view is its day table, where keys and
        // clicks go.
        popup = field->calendar()->window();
        view = field->calendar()->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
    }

    // Hides the popup in case a test left it open.
    void TearDown() override { popup->hide(); }

    void focusField() {
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }

    // The calendar cell showing day number `day`, first match from the top left.
    QModelIndex cellOfDay(int day) const {
        const QAbstractItemModel *m = view->model();
        for (int r = 1; r < m->rowCount(); ++r) // row 0 holds the day names
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toInt() == day) return m->index(r, c);
        return {};
    }

    QWidget window;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;
    DateField *field = nullptr;
    QLineEdit *edit = nullptr;
    QToolButton *pickButton = nullptr;
    QToolButton *clearButton = nullptr;
    QWidget *popup = nullptr;
    QTableView *view = nullptr;
    QDate today{2024, 3, 10};
    std::vector<QDate> changes;
};

TEST_F(DateFieldTest, HoldsADateOrNothingAndReportsEachChange) {
    EXPECT_TRUE(field->isEmpty());
    EXPECT_TRUE(field->date().isNull());
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(clearButton->isVisible());
    EXPECT_TRUE(pickButton->isVisible());
    EXPECT_TRUE(field->minimumDate().isNull());

    struct Step {
        const char *what;
        std::function<void()> act;
        QDate date; // null: empty
        QString text;
        bool reported;
    };
    const QDate may14(2003, 5, 14);
    // Setting the date already held reports nothing. A date that does not exist, or a null one,
    // empties the field and reports a null date. clear on an empty field reports nothing. setDate
    // keeps a date below the minimum as it is. The clear button empties the field and reports.
    // Text is dd.MM.yyyy, zero-padded.
    const Step steps[] = {
        {"set", [&] { field->setDate(may14); }, may14, QStringLiteral("14.05.2003"), true},
        {"same again", [&] { field->setDate(may14); }, may14, QStringLiteral("14.05.2003"), false},
        {"zero padded", [&] { field->setDate(QDate(2020, 1, 2)); }, QDate(2020, 1, 2),
         QStringLiteral("02.01.2020"), true},
        {"invalid empties", [&] { field->setDate(QDate(2020, 2, 30)); }, QDate(), QString(), true},
        {"clear when empty", [&] { field->clear(); }, QDate(), QString(), false},
        {"stored date below the minimum is kept",
         [&] {
             field->setMinimumDate(QDate(2010, 1, 1));
             field->setDate(may14);
         },
         may14, QStringLiteral("14.05.2003"), true},
        {"clear", [&] { field->clear(); }, QDate(), QString(), true},
        {"null empties too",
         [&] {
             field->setDate(may14);
             field->setDate(QDate());
         },
         QDate(), QString(), true},
        {"clear button",
         [&] {
             field->setDate(may14);
             clearButton->click();
         },
         QDate(), QString(), true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // changes is emptied before each step, so only that step's signals count.
        changes.clear();
        s.act();
        EXPECT_EQ(field->date(), s.date);
        EXPECT_EQ(field->date().isNull(), s.date.isNull());
        EXPECT_EQ(field->isEmpty(), s.date.isNull());
        EXPECT_EQ(field->text(), s.text);
        EXPECT_EQ(edit->text(), s.text);
        // The clear button shows only while a date is held.
        EXPECT_EQ(clearButton->isVisible(), !s.date.isNull());
        // ASSERT, not EXPECT, so the step stops before changes.back() would read an empty vector.
        ASSERT_FALSE(changes.empty() && s.reported);
        if (s.reported)
            EXPECT_EQ(changes.back(), s.date);
        else
            EXPECT_TRUE(changes.empty());
    }
}

TEST_F(DateFieldTest, KeyboardOpensAndEmptiesButCannotType) {
    focusField();
    // The edit is read-only: the date comes only from the calendar, and the keys below must change
    // nothing.
    EXPECT_TRUE(edit->isReadOnly());

    // Keys that would edit a line edit change nothing, empty or filled.
    QApplication::clipboard()->setText(QStringLiteral("01.01.2001"));
    for (const QDate &start : {QDate(), QDate(2003, 5, 14)}) {
        field->setDate(start);
        changes.clear();
        // Typing, Ctrl+V and Ctrl+X are tried on both an empty and a filled field.
        QTest::keyClicks(edit, QStringLiteral("01.01.2001"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(field->date(), start);
        EXPECT_EQ(edit->text(), field->text());
        EXPECT_TRUE(changes.empty());
    }

    // A window-wide shortcut on the same key must not take it from the field.
    QAction windowDelete(&window);
    windowDelete.setShortcut(Qt::Key_Delete);
    window.addAction(&windowDelete);
    int stolen = 0;
    QObject::connect(&windowDelete, &QAction::triggered, [&] { ++stolen; });

    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(key);
        field->setDate(QDate(2003, 5, 14));
        changes.clear();
        QTest::keyClick(edit, key);
        EXPECT_TRUE(field->isEmpty());
        // Each key empties the field and reports one null date.
        EXPECT_EQ(changes, std::vector<QDate>{QDate()});
    }
    EXPECT_EQ(stolen, 0);

    struct Opener {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    // Alt+Down, F4 and Space open the calendar. Focus goes to its day view, and Escape shuts it
    // without picking anything.
    const Opener openers[] = {
        {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier}};
    for (const Opener &o : openers) {
        SCOPED_TRACE(o.key);
        focusField();
        QTest::keyClick(edit, o.key, o.mods);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), view); // arrows move through the days at once
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_TRUE(field->isEmpty());
    }
    // A plain Down arrow is not an opener.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(DateFieldTest, CalendarOpensUnderTheFieldOnTheRightDay) {
    struct Case {
        const char *what;
        QDate date;
        QDate minimum;
        QDate opensOn;
    };
    // The calendar opens on the field's date, or on today when the field is empty; either is
    // raised to the minimum when it lies below it.
    const Case cases[] = {
        {"the field's date", QDate(2003, 5, 14), QDate(), QDate(2003, 5, 14)},
        {"today when empty", QDate(), QDate(), today},
        {"the minimum when today is below it", QDate(), QDate(2025, 1, 1), QDate(2025, 1, 1)},
        {"today when above the minimum", QDate(), QDate(2020, 1, 1), today},
        {"the minimum for a stored date below it", QDate(2003, 5, 14), QDate(2010, 1, 1), QDate(2010, 1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The minimum is set before the date in each case, so a stored date below it is kept, as
        // in the earlier test.
        field->setMinimumDate(c.minimum);
        field->setDate(c.date);
        changes.clear();
        field->showCalendar();
        ASSERT_TRUE(popup->isVisible());
        QCalendarWidget *cal = field->calendar();
        EXPECT_EQ(cal->selectedDate(), c.opensOn);
        EXPECT_EQ(cal->yearShown(), c.opensOn.year());
        EXPECT_EQ(cal->monthShown(), c.opensOn.month());
        // The fixture's today is marked bold in the calendar.
        EXPECT_EQ(cal->dateTextFormat(today).fontWeight(), QFont::Bold);
        // Opening alone neither picks nor alters the stored date.
        EXPECT_EQ(field->date(), c.date);
        EXPECT_TRUE(changes.empty());
        popup->hide();
    }

    field->showCalendar();
    const QPoint fieldBottomLeft = field->mapToGlobal(QPoint(0, field->height()));
    // The popup's top-left is the field's bottom-left in global coordinates.
    EXPECT_EQ(popup->geometry().topLeft(), fieldBottomLeft);
    EXPECT_EQ(field->calendar()->firstDayOfWeek(), Qt::Monday);
    // Weeks start on Monday, and the calendar uses the Russian locale.
    EXPECT_EQ(field->calendar()->locale().language(), QLocale::Russian);

    // A disabled field keeps its calendar shut.
    popup->hide();
    field->setEnabled(false);
    field->showCalendar();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(DateFieldTest, PickingADaySetsItAndCloses) {
    const QDate target(2003, 5, 20);
    struct Way {
        const char *what;
        std::function<void()> pick;
    };
    const Way ways[] = {
        {"mouse click on the day",
         [&] {
             // A real click on the cell that shows day 20.
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                               view->visualRect(cellOfDay(20)).center());
         }},
        {"clicked", [&] { emit field->calendar()->clicked(target); }},
        {"activated", [&] { emit field->calendar()->activated(target); }},
        {"Enter on the selected day",
         [&] {
             field->calendar()->setSelectedDate(target);
             QTest::keyClick(view, Qt::Key_Return);
         }},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.what);
        // Each way starts from a stored date with the calendar open. The pick must set the target,
        // report it once and close the popup.
        field->setDate(QDate(2003, 5, 14));
        changes.clear();
        field->showCalendar();
        ASSERT_TRUE(popup->isVisible());
        w.pick();
        EXPECT_EQ(field->date(), target);
        EXPECT_EQ(field->text(), QStringLiteral("20.05.2003"));
        EXPECT_EQ(changes, std::vector<QDate>{target});
        EXPECT_FALSE(popup->isVisible());
    }

    // The button and a click on the text open the calendar; Escape leaves the date alone.
    for (QWidget *opener : {static_cast<QWidget *>(pickButton), static_cast<QWidget *>(edit)}) {
        changes.clear();
        QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(field->calendar()->selectedDate(), target);
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(field->date(), target);
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(DateFieldTest, MinimumRefusesEarlierDays) {
    const QDate minimum(2003, 5, 3);
    const QDate earlier(2003, 5, 2);
    field->setMinimumDate(minimum);
    EXPECT_EQ(field->minimumDate(), minimum);
    field->setDate(QDate(2003, 5, 14));
    field->showCalendar();
    QCalendarWidget *cal = field->calendar();
    EXPECT_EQ(cal->minimumDate(), minimum);
    changes.clear();

    // The day before the minimum is shown disabled and clicking it does nothing.
    const QModelIndex cell = cellOfDay(earlier.day());
    ASSERT_TRUE(cell.isValid());
    EXPECT_FALSE(cell.flags() & Qt::ItemIsEnabled);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    emit cal->clicked(earlier);
    emit cal->activated(earlier);
    EXPECT_EQ(field->date(), QDate(2003, 5, 14));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(changes.empty());

    // Selecting below it lands on the minimum itself, the earliest day Enter can pick.
    cal->setSelectedDate(earlier);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(field->date(), minimum);

    // Without a minimum the same day is accepted.
    field->setMinimumDate(QDate());
    EXPECT_TRUE(field->minimumDate().isNull());
    field->showCalendar();
    emit cal->clicked(earlier);
    EXPECT_EQ(field->date(), earlier);
}

TEST_F(DateFieldTest, DateTypedIntoTheOpenCalendarIsTakenAsTypedOrRefused) {
    const QDate stored(2003, 5, 14);
    field->setMinimumDate(QDate(1990, 1, 1));
    struct Case {
        QString typed;
        QDate taken; // null: refused, the stored date stays and the pop-up says why
    };
    // Day and month take one or two digits, and the year exactly four; "." and "/" both separate.
    // Refused are days a month lacks, month 13, a missing or two-digit year, a three-digit day and
    // a date below the minimum.
    const Case cases[] = {
        {QStringLiteral("15.03.2010"), QDate(2010, 3, 15)},
        {QStringLiteral("03.12.2010"), QDate(2010, 12, 3)},
        {QStringLiteral("5.3.2010"), QDate(2010, 3, 5)},
        {QStringLiteral("15/03/2010"), QDate(2010, 3, 15)},
        {QStringLiteral("29.02.2012"), QDate(2012, 2, 29)},
        {QStringLiteral("29.02.2011"), QDate()},
        {QStringLiteral("31.04.2010"), QDate()},
        {QStringLiteral("15.13.2010"), QDate()},
        {QStringLiteral("15.03.10"), QDate()},
        {QStringLiteral("15.03"), QDate()},
        {QStringLiteral("150.3.2010"), QDate()},
        {QStringLiteral("01.01.1989"), QDate()}, // below the minimum
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        field->setDate(stored);
        changes.clear();
        field->showCalendar();
        ASSERT_EQ(QApplication::focusWidget(), view);
        // The first key lands on the calendar's days, as it does for a user.
        QTest::keyClicks(view, c.typed.left(1));
        ASSERT_EQ(QApplication::focusWidget(), field->typedDate());
        QTest::keyClicks(field->typedDate(), c.typed.mid(1));
        QTest::keyClick(field->typedDate(), Qt::Key_Return);
        if (c.taken.isValid()) {
            EXPECT_EQ(field->date(), c.taken);
            EXPECT_EQ(changes, std::vector<QDate>{c.taken});
            EXPECT_FALSE(popup->isVisible());
            EXPECT_EQ(field->typedDateProblem(), QString());
        } else {
            EXPECT_EQ(field->date(), stored);
            EXPECT_TRUE(changes.empty());
            EXPECT_TRUE(popup->isVisible());
            EXPECT_FALSE(field->typedDateProblem().isEmpty());
            EXPECT_EQ(field->typedDate()->text(), c.typed); // kept for correcting
        }
        // Closing the pop-up after a refusal still leaves the stored date.
        popup->hide();
        EXPECT_EQ(field->date(), c.taken.isValid() ? c.taken : stored);
    }

    // A refused date corrected in place is taken, and the note goes.
    field->setDate(stored);
    field->showCalendar();
    // The two parts make a 31st of February, which is refused.
    QTest::keyClicks(view, QStringLiteral("3"));
    QTest::keyClicks(field->typedDate(), QStringLiteral("1.02.2010"));
    QTest::keyClick(field->typedDate(), Qt::Key_Return);
    EXPECT_NE(field->typedDateProblem(), QString());
    field->typedDate()->clear();
    QTest::keyClicks(field->typedDate(), QStringLiteral("28.02.2010"));
    // Editing clears the problem note once the text is a valid date, and the calendar's selection
    // follows.
    EXPECT_EQ(field->typedDateProblem(), QString());
    EXPECT_EQ(field->calendar()->selectedDate(), QDate(2010, 2, 28)); // the calendar follows the typing
    QTest::keyClick(field->typedDate(), Qt::Key_Return);
    EXPECT_EQ(field->date(), QDate(2010, 2, 28));

    // Leaving the pop-up by a click elsewhere keeps a complete date; Escape drops what was typed.
    struct Leave {
        const char *what;
        std::function<void()> leave;
        QDate after;
    };
    // "0" then "1.07.2011" gives a complete date. Hiding the pop-up, as a click elsewhere does,
    // takes it, while Escape keeps the stored one.
    const Leave leaves[] = {
        {"click elsewhere", [&] { popup->hide(); }, QDate(2011, 7, 1)},
        {"Escape", [&] { QTest::keyClick(field->typedDate(), Qt::Key_Escape); }, stored},
    };
    for (const Leave &l : leaves) {
        SCOPED_TRACE(l.what);
        field->setDate(stored);
        field->showCalendar();
        QTest::keyClicks(view, QStringLiteral("0"));
        QTest::keyClicks(field->typedDate(), QStringLiteral("1.07.2011"));
        l.leave();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(field->date(), l.after);
        // Either way, the typed text is cleared for the next opening.
        field->showCalendar(); // opens clean
        EXPECT_EQ(field->typedDate()->text(), QString());
        popup->hide();
    }
}

TEST_F(DateFieldTest, TabStopsOnceAndAssistiveToolsHearTheLabel) {
    // Tab goes through the field in one stop, both ways.
    before->setFocus(Qt::TabFocusReason);
    // One Tab from before lands on the edit, not on the pick or clear button.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // The label's mnemonic reaches the field.
    const auto cyrillicEs = Qt::Key(QChar(u'С').unicode()); // keyClick knows only ASCII keys
    QTest::sendKeyEvent(QTest::Click, before, cyrillicEs, QStringLiteral("с"), Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // The field forwards focus to its edit.
    EXPECT_EQ(field->focusProxy(), edit);

    // The focused edit carries the label's name, or the field's own once one is given.
    EXPECT_EQ(accessibleText(edit, QAccessible::Name), QStringLiteral("Дата сдачи:"));
    field->setAccessibleName(QStringLiteral("Дата сдачи отчета"));
    EXPECT_EQ(accessibleText(edit, QAccessible::Name), QStringLiteral("Дата сдачи отчета"));
    // A name set through the QWidget base is also seen, once the field has been focused again.
    static_cast<QWidget *>(field)->setAccessibleName(QStringLiteral("Через базовый класс"));
    before->setFocus();
    focusField();
    EXPECT_EQ(accessibleText(edit, QAccessible::Name), QStringLiteral("Через базовый класс"));
    EXPECT_EQ(accessibleText(edit, QAccessible::Description), QStringLiteral("Дата выбирается из календаря"));

    for (QToolButton *b : {pickButton, clearButton}) {
        EXPECT_EQ(b->toolTip(), b->accessibleName());
        EXPECT_EQ(accessibleText(b, QAccessible::Name), b->accessibleName());
        // Neither button takes focus, which keeps the field a single Tab stop; each names itself
        // with its tool tip.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(DateFieldTest, HighlightTintsOnlyTheBackground) {
    const QColor normal = edit->palette().color(QPalette::Base);
    const QColor text = edit->palette().color(QPalette::Text);
    // Highlighting changes only the Base color. Text stays as it was, and switching off restores
    // Base exactly.
    field->setHighlighted(true);
    EXPECT_TRUE(field->isHighlighted());
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0xff, 0xff, 0xe1));
    EXPECT_EQ(edit->palette().color(QPalette::Text), text);
    field->setHighlighted(false);
    EXPECT_FALSE(field->isHighlighted());
    EXPECT_EQ(edit->palette().color(QPalette::Base), normal);

    // At its preferred width the widest date fits beside both buttons.
    field->setDate(QDate(2028, 12, 28));
    field->resize(field->sizeHint());
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    // The room for text is the edit's width less both frames, 4 pixels and the text margins, which
    // keep space for the buttons on the right.
    const int room = edit->width() - 2 * frame - 4 - edit->textMargins().left() - edit->textMargins().right();
    EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(field->text()));
    // The text area ends at or before the clear button, and the clear button at or before the pick
    // button.
    EXPECT_LE(edit->width() - frame - edit->textMargins().right(), clearButton->x());
    EXPECT_LE(clearButton->geometry().right(), pickButton->x());
}
