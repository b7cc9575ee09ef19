#include "Ribbon.h"

#include "Logging.h"

#include "RibbonGroup.h"
#include "RibbonLook_p.h"
#include "RibbonTabBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionEvent>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

using namespace ribbonlook;

// The page shown under a tab; its own class so assistive tools see a named page.
class RibbonPage : public QWidget {
    Q_OBJECT
public:
    explicit RibbonPage(const QString &caption, QWidget *parent = nullptr) : QWidget(parent) {
        setAccessibleName(caption);
        setAccessibleDescription(QStringLiteral("Вкладка ленты «%1»").arg(caption.trimmed()));
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->setSpacing(0);
        layout->addStretch(1);
    }

    QList<RibbonGroup *> groups() const {
        QList<RibbonGroup *> result;
        for (int i = 0; i < layout->count(); ++i)
            if (auto *g = qobject_cast<RibbonGroup *>(layout->itemAt(i)->widget())) result.append(g);
        return result;
    }

    // Collapses groups until the page fits `width`, and expands the others: right to left, the
    // groups that most work starts from after all others, and never one whose drop-down button
    // would be no narrower; then any collapsed group that fits again is expanded. Decided afresh
    // from the width alone, so a wider window expands again.
    void fitInto(int width) {
        const QList<RibbonGroup *> all = groups();
        const QMargins margins = layout->contentsMargins();
        int needed = margins.left() + margins.right();
        for (const RibbonGroup *g : all)
            needed += g->expandedWidth();
        QList<RibbonGroup *> order(all.rbegin(), all.rend());
        std::stable_partition(order.begin(), order.end(),
                              [](const RibbonGroup *g) { return !g->collapsesLast(); });
        QList<RibbonGroup *> collapsed;
        for (RibbonGroup *g : order) {
            if (needed <= width) break;
            const int saved = g->expandedWidth() - g->collapsedWidth();
            if (saved <= 0) continue;
            collapsed.append(g);
            needed -= saved;
        }
        // A group collapsed early may fit again once a wider one made room: the later first.
        for (qsizetype i = collapsed.size() - 1; i >= 0; --i) {
            const int saved = collapsed[i]->expandedWidth() - collapsed[i]->collapsedWidth();
            if (needed + saved > width) continue;
            needed += saved;
            collapsed.removeAt(i);
        }
        for (RibbonGroup *g : all)
            g->setCollapsed(collapsed.contains(g));
    }

    QHBoxLayout *layout = nullptr;
};

// An edge of a page that scrolls: a strip in the ribbon's colours with a chevron, drawn by hand
// like the rest of the ribbon.
class RibbonScrollArrow : public QToolButton {
public:
    RibbonScrollArrow(int direction, QWidget *parent) : QToolButton(parent), m_direction(direction) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), isDown() ? HoverColor : underMouse() ? HoverColor.lighter(103) : StripColor);
        p.setPen(BorderColor);
        const int edge = m_direction > 0 ? 0 : width() - 1;
        p.drawLine(edge, 0, edge, height());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(TextColor, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        const qreal d = 3.5 * m_direction;
        p.drawPolyline(QPolygonF{{c.x() - d, c.y() - 6}, {c.x() + d, c.y()}, {c.x() - d, c.y() + 6}});
    }

private:
    int m_direction;
};

// The view of one page. A page wider than the window (a laptop screen, a large font) first
// collapses its groups into drop-down buttons (RibbonPage::fitInto). Only a page too wide even
// so scrolls sideways instead of squeezing its buttons below their captions: arrows at either
// edge while there is more to see, the mouse wheel, and a button reached with Tab is scrolled
// into view. Its minimum width is small, so the page never forces the main window wider than the
// screen.
class RibbonPageView : public QScrollArea {
public:
    explicit RibbonPageView(RibbonPage *page, QWidget *parent = nullptr) : QScrollArea(parent), m_page(page) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setWidget(page);
        page->setAutoFillBackground(false);
        m_back = arrow(QStringLiteral("ribbonScrollBack"), QStringLiteral("Прокрутить ленту влево"), -1);
        m_forward =
            arrow(QStringLiteral("ribbonScrollForward"), QStringLiteral("Прокрутить ленту вправо"), 1);
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &RibbonPageView::placeArrows);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &RibbonPageView::placeArrows);
    }

    QSize minimumSizeHint() const override { return {3 * kArrowWidth, widget()->minimumSizeHint().height()}; }
    QSize sizeHint() const override { return widget()->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override {
        m_page->fitInto(event->size().width());
        QScrollArea::resizeEvent(event);
        placeArrows();
    }
    // Sideways whichever way the wheel turns: the page has nothing to scroll upwards.
    void wheelEvent(QWheelEvent *event) override {
        const QPoint delta = event->angleDelta();
        const int steps = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar *bar = horizontalScrollBar();
        if (bar->maximum() == 0) return QScrollArea::wheelEvent(event);
        bar->setValue(bar->value() - steps * bar->singleStep() / 40);
        event->accept();
    }

private:
    static constexpr int kArrowWidth = 18;

    QToolButton *arrow(const QString &name, const QString &caption, int direction) {
        auto *button = new RibbonScrollArrow(direction, this);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setToolTip(caption);
        button->setAccessibleName(caption);
        button->setAttribute(Qt::WA_Hover);
        connect(button, &QToolButton::clicked, this, [this, direction] {
            QScrollBar *bar = horizontalScrollBar();
            bar->setValue(bar->value() + direction * std::max(40, viewport()->width() / 2));
        });
        button->hide();
        return button;
    }

    void placeArrows() {
        const QScrollBar *bar = horizontalScrollBar();
        m_back->setGeometry(0, 0, kArrowWidth, height());
        m_forward->setGeometry(width() - kArrowWidth, 0, kArrowWidth, height());
        m_back->setVisible(bar->value() > bar->minimum());
        m_forward->setVisible(bar->value() < bar->maximum());
        m_back->raise();
        m_forward->raise();
    }

    RibbonPage *m_page;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
};

Ribbon::Ribbon(QWidget *parent) : QWidget(parent) {
    installAccessibility();
    setAccessibleName(QStringLiteral("Лента"));
    setAccessibleDescription(QStringLiteral("Вкладки и группы команд программы"));
    setFixedHeight(FixedHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, StripColor);
    pal.setColor(QPalette::WindowText, TextColor);
    pal.setColor(QPalette::Button, BodyColor);
    pal.setColor(QPalette::ButtonText, TextColor);
    pal.setColor(QPalette::Base, BodyColor);
    pal.setColor(QPalette::Text, TextColor);
    setPalette(pal);
    setStyleSheet(QString::fromLatin1(RibbonStyleSheet));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tabBar = new RibbonTabBar(this);
    m_tabBar->setAccessibleName(QStringLiteral("Вкладки ленты"));
    layout->addWidget(m_tabBar);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    connect(m_tabBar, &QTabBar::currentChanged, this, &Ribbon::onTabBarCurrentChanged);
    connect(m_tabBar, &RibbonTabBar::menuRequested, this, &Ribbon::popupMenu);
}

int Ribbon::addMenuTab(const QString &caption, QMenu *menu) {
    if (m_menuTab >= 0) {
        qCWarning(lcWidgets, "Ribbon: only one menu tab is supported");
        return -1;
    }
    m_menu = menu;
    const bool wasAdjusting = std::exchange(m_adjusting, true);
    const int index = m_tabBar->addTab(caption);
    m_adjusting = wasAdjusting;

    m_menuTab = index;
    m_tabBar->setMenuTab(index);
    m_pages.insert(index, nullptr);
    m_tabBar->setAccessibleTabName(index, caption.trimmed());
    m_tabBar->setTabToolTip(index, QStringLiteral("Открыть меню «%1»").arg(caption.trimmed()));
    if (menu) {
        connect(menu, &QMenu::aboutToShow, m_tabBar, [this] { m_tabBar->setMenuOpen(true); });
        connect(menu, &QMenu::aboutToHide, m_tabBar, [this] { m_tabBar->setMenuOpen(false); });
    }
    return index;
}

int Ribbon::addTab(const QString &caption) {
    auto *page = new RibbonPage(caption);
    m_stack->addWidget(new RibbonPageView(page, m_stack));
    m_pages.append(page);

    const int index = m_tabBar->addTab(caption); // selects it when it is the very first tab
    m_tabBar->setAccessibleTabName(index, caption.trimmed());
    if (m_current < 0) m_tabBar->setCurrentIndex(index);
    return index;
}

RibbonGroup *Ribbon::addGroup(int tab, const QString &title) {
    auto *page = static_cast<RibbonPage *>(pageAt(tab));
    if (!page) return nullptr;
    auto *group = new RibbonGroup(title, page);
    page->layout->insertWidget(page->layout->count() - 1, group);
    return group;
}

int Ribbon::currentIndex() const {
    return m_current;
}

void Ribbon::setCurrentIndex(int index) {
    if (!pageAt(index)) return;
    m_tabBar->setCurrentIndex(index);
}

int Ribbon::count() const {
    return m_tabBar->count();
}

QString Ribbon::tabText(int index) const {
    return m_tabBar->tabText(index);
}

QList<RibbonGroup *> Ribbon::groups(int tab) const {
    auto *page = static_cast<RibbonPage *>(pageAt(tab));
    return page ? page->groups() : QList<RibbonGroup *>{};
}

void Ribbon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), StripColor);
    const QRect body(0, m_stack->geometry().top(), width(), height() - m_stack->geometry().top());
    p.fillRect(body, BodyColor);
    p.setPen(BorderColor);
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void Ribbon::onTabBarCurrentChanged(int index) {
    if (m_adjusting) return;
    if (index >= 0 && index == m_menuTab) {
        // Reached without a click (assistive "press", programmatic change on the bar):
        // put the page tab back and behave like a click.
        if (m_current >= 0) {
            const QSignalBlocker block(m_tabBar);
            m_tabBar->setCurrentIndex(m_current);
        }
        popupMenu();
        return;
    }
    QWidget *page = pageAt(index);
    if (!page || index == m_current) return;
    m_current = index;
    m_stack->setCurrentWidget(page->parentWidget()->parentWidget()); // the page's view, past its viewport
    emit currentChanged(index);
}

void Ribbon::popupMenu() {
    if (m_menu) {
        const QRect r = m_tabBar->menuTabRect();
        m_menu->popup(m_tabBar->mapToGlobal(QPoint(r.left(), r.bottom() + 1)));
    }
    emit menuTabActivated();
}

QWidget *Ribbon::pageAt(int tab) const {
    if (tab < 0 || tab >= m_pages.size()) return nullptr;
    return m_pages.at(tab);
}

#include "Ribbon.moc"
