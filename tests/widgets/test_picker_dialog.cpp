// The picker frame: its bottom row, the ways of asking for a choice, and the tab order.
#include "PickerDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// A picker built as the program's are: a search field, a grid of three rows on the first of two
// pages, an option at the left of the bottom row and one right before the buttons. It counts
// what it is asked.
class Picker : public PickerDialog {
public:
    // A rowSpacing below 0 leaves the bottom row's spacing as the dialog sets it.
    explicit Picker(int rowSpacing = -1) {
        search = new QLineEdit;
        search->setObjectName(QStringLiteral("search"));
        addAboveGrid(search);
        model.setColumnCount(2);
        model.setRowCount(3);
        grid = new QTableView;
        grid->setObjectName(QStringLiteral("grid"));
        grid->setModel(&model);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Tab leaves the grid instead of moving between cells, so the grid is a single stop in the
        // tab ring.
        grid->setTabKeyNavigation(false);
        pages = new QTabWidget;
        pages->addTab(grid, QStringLiteral("Каталог"));
        pages->addTab(new QWidget, QStringLiteral("Свои"));
        setGridArea(pages);
        // A double click on the grid is one of the ways to ask for a choice.
        chooseOnDoubleClick(grid);
        leading = new QCheckBox(QStringLiteral("Слева"));
        leading->setObjectName(QStringLiteral("leading"));
        beside = new QCheckBox(QStringLiteral("У кнопок"));
        beside->setObjectName(QStringLiteral("beside"));
        if (rowSpacing >= 0) setButtonRowSpacing(rowSpacing);
        addLeading(leading);
        // The 10 is extra space before the buttons: the spacing test expects the gap between this
        // option and the choose button to be the row's gap plus 10.
        addBeforeButtons(beside, 10);
        chooseButton()->setObjectName(QStringLiteral("choose"));
        closeButton()->setObjectName(QStringLiteral("close"));
        // Chains the tab order search, grid, leading, beside, choose, close; the tab test checks
        // the ring this builds.
        setTabOrder(search, grid);
        setTabOrder(grid, leading);
        setTabOrder(leading, beside);
        setTabOrder(beside, chooseButton());
        setTabOrder(chooseButton(), closeButton());
        // Counts each choice request. The dialog accepts only when acceptsChoice is set, so a
        // refused choice leaves it open.
        connect(this, &PickerDialog::chooseRequested, this, [this] {
            ++chosen;
            if (acceptsChoice) accept();
        });
        // A close request is counted and always rejects.
        connect(this, &PickerDialog::closeRequested, this, [this] {
            ++closed;
            reject();
        });
        resize(500, 360);
    }

    QStandardItemModel model;
    QLineEdit *search;
    QTableView *grid;
    QTabWidget *pages;
    QCheckBox *leading, *beside;
    bool acceptsChoice = true;
    int chosen = 0, closed = 0;
};

QRect inDialog(QWidget *w) {
    // Maps the widget's origin into its window, so rectangles from different layouts can be
    // compared directly.
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The application's style sheet for the test's length.
struct AppStyleSheet {
    // Saves the application style sheet and restores it in the destructor, so an ASSERT that
    // leaves the loop early still puts it back.
    explicit AppStyleSheet(const QString &sheet) : saved(qApp->styleSheet()) { qApp->setStyleSheet(sheet); }
    ~AppStyleSheet() { qApp->setStyleSheet(saved); }
    QString saved;
};

} // namespace

TEST(PickerDialog, ChooseStandsFirstAndIsTheDefaultWhateverOrderTheDesktopKeeps) {
    const struct {
        const char *desktop;
        const char *sheet;
    } cases[] = {
        {"as the style has it", ""},
        {"GNOME", "QDialogButtonBox { button-layout: 3; }"},
        {"macOS", "QDialogButtonBox { button-layout: 1; }"},
    };
    // Each case forces another button order on the box through the style sheet, and the empty one
    // keeps the style's own. In every case the choose button must stay left of the close button
    // and be the default.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.desktop);
        const AppStyleSheet sheet(QString::fromLatin1(c.sheet));
        Picker picker;
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        EXPECT_EQ(picker.chooseButton()->text(), QStringLiteral("Выбрать"));
        EXPECT_EQ(picker.closeButton()->text(), QStringLiteral("Закрыть"));
        EXPECT_TRUE(picker.chooseButton()->isDefault());
        EXPECT_FALSE(picker.closeButton()->isDefault());
        EXPECT_EQ(picker.buttonBox()->buttonRole(picker.chooseButton()), QDialogButtonBox::AcceptRole);
        EXPECT_EQ(picker.buttonBox()->buttonRole(picker.closeButton()), QDialogButtonBox::RejectRole);
        EXPECT_LT(inDialog(picker.chooseButton()).x(), inDialog(picker.closeButton()).x());
    }
}

TEST(PickerDialog, BottomRowKeepsItsSpacingBetweenTheButtonsToo) {
    for (const int spacing : {-1, 14, 6}) {
        SCOPED_TRACE(spacing);
        Picker picker(spacing);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        // The expected gap is 10 when no spacing is given, otherwise the given one. For example,
        // spacing 14 means 14 pixels between the buttons and 24 between "beside" and "choose".
        const int gap = spacing < 0 ? 10 : spacing; // the gap between the dialog's parts unless set
        const QRect leading = inDialog(picker.leading), beside = inDialog(picker.beside);
        const QRect choose = inDialog(picker.chooseButton()), close = inDialog(picker.closeButton());
        // The row keeps 12 pixels from both sides of the dialog. QRect::right() is the last pixel
        // inside, hence width - 12 - 1.
        EXPECT_EQ(leading.left(), 12);
        EXPECT_EQ(close.right(), picker.width() - 12 - 1);
        // Gaps are left minus right minus 1 for the same reason, so touching rectangles give 0.
        EXPECT_EQ(close.left() - choose.right() - 1, gap);
        EXPECT_EQ(choose.left() - beside.right() - 1, gap + 10);
        // A stretch stands between the left option and the rest, so that gap is wider than the
        // row's spacing.
        EXPECT_GT(beside.left() - leading.right() - 1, gap) << "the stretch lies between them";
        EXPECT_EQ(choose.size(), QSize(96, 28));
    }
}

TEST(PickerDialog, EveryWayOfChoosingAsksOnceAndClosingNeverChooses) {
    // Escape rejects the dialog without closeRequested, so neither counter moves. A refused choice
    // counts once yet leaves the dialog open, with Rejected as its result.
    const struct {
        const char *way;
        bool acceptsChoice;
        std::function<void(Picker &)> act;
        int chosen, closed;
        bool open;
        int result;
    } cases[] = {
        {"Выбрать", true, [](Picker &p) { p.chooseButton()->click(); }, 1, 0, false, QDialog::Accepted},
        {"Enter on the grid", true,
         [](Picker &p) {
             p.grid->setFocus();
             p.grid->setCurrentIndex(p.model.index(1, 0));
             QTest::keyClick(p.grid, Qt::Key_Return);
         },
         1, 0, false, QDialog::Accepted},
        {"Enter in the search field", true, [](Picker &p) { QTest::keyClick(p.search, Qt::Key_Enter); }, 1, 0,
         false, QDialog::Accepted},
        {"a double click on a row", true,
         [](Picker &p) {
             const QPoint cell = p.grid->visualRect(p.model.index(2, 1)).center();
             QTest::mouseClick(p.grid->viewport(), Qt::LeftButton, {}, cell);
             // A click selects row 2 before the double click, as a real double click begins with
             // one; the double click must still ask only once.
             QTest::mouseDClick(p.grid->viewport(), Qt::LeftButton, {}, cell);
         },
         1, 0, false, QDialog::Accepted},
        {"a choice the picker refuses", false, [](Picker &p) { p.chooseButton()->click(); }, 1, 0, true,
         QDialog::Rejected},
        {"Закрыть", true, [](Picker &p) { p.closeButton()->click(); }, 0, 1, false, QDialog::Rejected},
        {"Escape", true, [](Picker &p) { QTest::keyClick(p.grid, Qt::Key_Escape); }, 0, 0, false,
         QDialog::Rejected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        Picker picker;
        picker.acceptsChoice = c.acceptsChoice;
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        c.act(picker);
        // Lets posted events run before the counters and visibility are read.
        QApplication::processEvents();
        EXPECT_EQ(picker.chosen, c.chosen);
        EXPECT_EQ(picker.closed, c.closed);
        EXPECT_EQ(picker.isVisible(), c.open);
        EXPECT_EQ(picker.result(), c.result);
    }
}

TEST(PickerDialog, TabGoesOnceRoundTheFieldsTheGridAndBothButtons) {
    Picker picker;
    picker.show();
    // Waits for activation, not only exposure, because the tab walk reads
    // QApplication::focusWidget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    picker.search->setFocus();
    // After close, focus reaches the tab widget's own tab bar, which Qt names
    // "qt_tabwidget_tabbar", then wraps to search, so seven presses go once round.
    const std::string order = "grid leading beside choose close qt_tabwidget_tabbar search";
    QStringList forward;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(forward.join(QLatin1Char(' ')).toStdString(), order);
    QStringList back;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back << QApplication::focusWidget()->objectName();
    }
    // Backtab from search walks the same ring in reverse and ends back on search.
    EXPECT_EQ(back.join(QLatin1Char(' ')).toStdString(),
              "qt_tabwidget_tabbar close choose beside leading grid search");
}
