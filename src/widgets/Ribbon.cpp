#include "Ribbon.h"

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
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>

#include <utility>

namespace {

// One light palette regardless of the desktop theme: the ribbon is drawn by hand and
// must stay readable next to its own colours.
const QColor StripColor(0xf3, 0xf4, 0xf6);
const QColor BodyColor(0xff, 0xff, 0xff);
const QColor BorderColor(0xd5, 0xd9, 0xde);
const QColor TextColor(0x1f, 0x23, 0x28);
const QColor SubtleTextColor(0x6b, 0x72, 0x80);
const QColor HoverColor(0xe4, 0xe7, 0xeb);
const QColor AccentColor(0x1b, 0x7f, 0x5e);
const QColor AccentHoverColor(0x22, 0x94, 0x6f);
const QColor AccentPressedColor(0x14, 0x63, 0x49);

constexpr int ButtonIconSize = 32;
constexpr int ButtonMinWidth = 64;

const char *const RibbonStyleSheet = R"(
RibbonGroup QToolButton {
    border: 1px solid transparent;
    border-radius: 4px;
    padding: 0px 2px;
    color: #1f2328;
}
RibbonGroup QToolButton:hover { background: #e3f1ec; border-color: #bfe0d3; }
RibbonGroup QToolButton:pressed, RibbonGroup QToolButton:checked { background: #cbe7dc; border-color: #93cdb6; }
RibbonGroup QToolButton:focus { border-color: #1b7f5e; }
RibbonGroup QToolButton:disabled { color: #9aa0a6; }
QLabel#ribbonGroupTitle { color: #6b7280; }
)";

QString oneLine(const QString &caption) {
    QString s = caption;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// A long one-line caption is shown on two lines, broken at the blank nearest its middle, so
// that large buttons stay narrow; captions that carry their own line break keep it.
QString wrapCaption(const QString &caption) {
    if (caption.contains(QLatin1Char('\n')) || caption.size() <= 12) return caption;
    const qsizetype middle = caption.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    if (best <= 0) return caption;
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

} // namespace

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

    QHBoxLayout *layout = nullptr;
};

// QTabBar drawn flat, with one tab that opens a menu rather than becoming current.
// The keyboard cursor may rest on that tab without it being selected.
class RibbonTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit RibbonTabBar(QWidget *parent = nullptr) : QTabBar(parent) {
        setDrawBase(false);
        setExpanding(false);
        setElideMode(Qt::ElideNone);
        setMouseTracking(true);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        // Whatever selects a page tab also takes the keyboard cursor there.
        connect(this, &QTabBar::currentChanged, this, [this] { m_menuCursor = false; });
    }

    void setMenuTab(int index) { m_menuTab = index; }
    void setMenuOpen(bool open) {
        m_menuOpen = open;
        update();
    }
    QRect menuTabRect() const { return m_menuTab >= 0 ? tabRect(m_menuTab) : QRect(); }

signals:
    void menuRequested();

protected:
    QSize tabSizeHint(int index) const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(tabText(index)) + 28, fm.height() + 8};
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int selected = currentIndex() == m_menuTab ? -1 : currentIndex();
        const qreal baseY = height() - 0.5;

        // The line the body's border continues from; open under the selected tab.
        p.setPen(QPen(BorderColor, 1));
        if (selected >= 0) {
            const QRect r = tabRect(selected);
            p.drawLine(QPointF(0, baseY), QPointF(r.left() + 0.5, baseY));
            p.drawLine(QPointF(r.right() + 0.5, baseY), QPointF(width(), baseY));
        } else {
            p.drawLine(QPointF(0, baseY), QPointF(width(), baseY));
        }

        const int cursor = m_menuCursor ? m_menuTab : selected;
        for (int i = 0; i < count(); ++i) {
            const QRect r = tabRect(i);
            const bool hover = i == m_hover;
            QColor textColor = TextColor;
            if (i == m_menuTab) {
                const QRectF box = QRectF(r).adjusted(1, 3, -1, -1);
                QPainterPath path;
                path.addRoundedRect(box, 3, 3);
                p.fillPath(path, m_menuOpen ? AccentPressedColor : hover ? AccentHoverColor : AccentColor);
                textColor = Qt::white;
            } else if (i == selected) {
                const QRectF box = QRectF(r).adjusted(0.5, 2.5, -0.5, 0.5);
                QPainterPath outline;
                outline.moveTo(box.bottomLeft());
                outline.lineTo(box.left(), box.top() + 3);
                outline.quadTo(box.topLeft(), QPointF(box.left() + 3, box.top()));
                outline.lineTo(box.right() - 3, box.top());
                outline.quadTo(box.topRight(), QPointF(box.right(), box.top() + 3));
                outline.lineTo(box.bottomRight());
                p.fillPath(outline, BodyColor);
                p.strokePath(outline, QPen(BorderColor, 1));
                textColor = AccentColor.darker(115);
            } else if (hover) {
                QPainterPath path;
                path.addRoundedRect(QRectF(r).adjusted(2, 4, -2, -3), 3, 3);
                p.fillPath(path, HoverColor);
            }
            if (!isTabEnabled(i)) textColor = SubtleTextColor;

            p.setPen(textColor);
            // Trailing blanks in a caption only widen the tab; centre the words themselves.
            p.drawText(r.adjusted(0, 2, 0, 0), Qt::AlignCenter, tabText(i).trimmed());

            if (hasFocus() && i == cursor) {
                QPen pen(i == m_menuTab ? QColor(Qt::white) : AccentColor, 1, Qt::DotLine);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(r).adjusted(4.5, 5.5, -4.5, -3.5), 2, 2);
            }
        }
    }

    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && m_menuTab >= 0 &&
            tabAt(event->position().toPoint()) == m_menuTab) {
            m_menuCursor = false;
            event->accept();
            emit menuRequested();
            return;
        }
        QTabBar::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        setHover(tabAt(event->position().toPoint()));
        QTabBar::mouseMoveEvent(event);
    }

    void leaveEvent(QEvent *event) override {
        setHover(-1);
        QTabBar::leaveEvent(event);
    }

    // Scrolling through tabs would land on the menu tab and pop the menu; not worth it.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

    void keyPressEvent(QKeyEvent *event) override {
        const int cursor = m_menuCursor ? m_menuTab : currentIndex();
        const auto mods = event->modifiers() & ~Qt::KeypadModifier;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            if (mods != Qt::NoModifier) break;
            int step = event->key() == Qt::Key_Left ? -1 : 1;
            if (isRightToLeft()) step = -step;
            const int next = cursor + step;
            if (next >= 0 && next < count()) moveCursor(next);
            event->accept();
            return;
        }
        case Qt::Key_Home:
        case Qt::Key_End:
            if (mods != Qt::NoModifier || count() == 0) break;
            moveCursor(event->key() == Qt::Key_Home ? 0 : count() - 1);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Down:
        case Qt::Key_F4:
            if (m_menuCursor && (mods == Qt::NoModifier || mods == Qt::AltModifier)) {
                event->accept();
                emit menuRequested();
                return;
            }
            break;
        default:
            break;
        }
        QTabBar::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override {
        // Keep the cursor while our own menu has the keyboard, so closing it lands back here.
        if (event->reason() != Qt::PopupFocusReason) m_menuCursor = false;
        QTabBar::focusOutEvent(event);
        update();
    }

private:
    void setHover(int index) {
        if (index == m_hover) return;
        m_hover = index;
        update();
    }

    void moveCursor(int index) {
        if (index == m_menuTab) {
            m_menuCursor = true;
            update();
#if QT_CONFIG(accessibility)
            QAccessibleEvent ev(this, QAccessible::Focus);
            ev.setChild(index);
            QAccessible::updateAccessibility(&ev);
#endif
            return;
        }
        m_menuCursor = false;
        setCurrentIndex(index);
        update();
    }

    int m_menuTab = -1;
    int m_hover = -1;
    bool m_menuCursor = false;
    bool m_menuOpen = false;
};

// Large button whose caption starts right under the icon whatever its number of lines,
// so one-line captions line up with two-line ones in the same row. No Q_OBJECT on
// purpose: it stays a "QToolButton" for style sheets and assistive tools.
class RibbonButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    // Shows the default action in the ribbon's own way, again after each change of the action
    // (QToolButton copies the action's text and tips back every time).
    void showAction() {
        const QAction *action = defaultAction();
        if (!action) return;
        const QString caption = action->text();
        QString shown = caption;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        shown = wrapCaption(shown);
        shown.replace(QLatin1Char('&'), QLatin1String("&&")); // a literal ampersand, not a mnemonic
        setText(shown);
        setAccessibleName(oneLine(caption));
        setAccessibleDescription(action->toolTip());
        // The hint goes to the status bar from the button only: the menu has always shown its
        // entries without one.
        setStatusTip(action->toolTip());
    }

protected:
    void actionEvent(QActionEvent *event) override {
        QToolButton::actionEvent(event);
        if (event->type() == QEvent::ActionChanged && event->action() == defaultAction()) showAction();
    }

    void paintEvent(QPaintEvent *) override {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QString text = opt.text;
        opt.text.clear();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        if (text.isEmpty()) return;
        const QRect textRect = rect().adjusted(2, 2 + iconSize().height() + 4, -2, -1);
        style()->drawItemText(&p, textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, palette(),
                              isEnabled(), text, QPalette::ButtonText);
    }
};

namespace {

// A ribbon button as assistive tools see it. Its press action clicks later, from the event loop,
// as Qt's push buttons do: many commands open a modal dialog, and a click run inside the action
// would hold the screen reader's or voice control's call until that dialog closed.
class RibbonButtonAccessible : public QAccessibleWidget {
public:
    explicit RibbonButtonAccessible(QToolButton *button)
        : QAccessibleWidget(button, QAccessible::Button), m_button(button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = m_button->isDown();
        s.checkable = m_button->isCheckable();
        s.checked = m_button->isChecked();
        return s;
    }
    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) text = oneLine(m_button->text());
        return text;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (m_button->isEnabled()) names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        if (m_button->isEnabled()) m_button->animateClick();
    }
    QStringList keyBindingsForAction(const QString &action) const override {
        if (action == pressAction()) return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    QToolButton *m_button;
};

QAccessibleInterface *ribbonAccessibleFactory(const QString &className, QObject *object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto *w = static_cast<QWidget *>(object);
    // Plain QWidget/QFrame would be reported as anonymous "client" areas.
    if (className == QLatin1String("RibbonGroup")) return new QAccessibleWidget(w, QAccessible::Grouping);
    if (className == QLatin1String("RibbonPage")) return new QAccessibleWidget(w, QAccessible::PropertyPage);
    if (className == QLatin1String("Ribbon")) return new QAccessibleWidget(w, QAccessible::Pane);
    if (auto *button = dynamic_cast<RibbonButton *>(w)) return new RibbonButtonAccessible(button);
    return nullptr;
}

void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(ribbonAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// ---------------------------------------------------------------------------

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent) : QFrame(parent), m_title(title) {
    installAccessibleFactory();
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("Группа команд «%1»").arg(title));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(3, 1, 4, 2);
    column->setSpacing(0);

    m_content = new QHBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(1);
    column->addLayout(m_content, 1);

    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("ribbonGroupTitle"));
    m_titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont small = m_titleLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.82);
    m_titleLabel->setFont(small);
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::WindowText, SubtleTextColor);
    m_titleLabel->setPalette(pal);
    column->addWidget(m_titleLabel);
}

QToolButton *RibbonGroup::addButton(QAction *action) {
    auto *button = new RibbonButton(this);
    button->setObjectName(action->objectName());
    button->setDefaultAction(action);
    button->showAction();
    button->setIconSize(QSize(ButtonIconSize, ButtonIconSize));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(ButtonMinWidth);
    // Never narrower than the caption: a clipped command name is worse than a wider ribbon.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);

    m_content->addWidget(button);
    return button;
}

void RibbonGroup::addWidget(QWidget *w) {
    if (!w) return;
    m_content->addWidget(w);
}

QString RibbonGroup::title() const {
    return m_title;
}

void RibbonGroup::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(BorderColor);
    const int x = width() - 1;
    p.drawLine(x, 6, x, height() - 6);
}

// ---------------------------------------------------------------------------

Ribbon::Ribbon(QWidget *parent) : QWidget(parent) {
    installAccessibleFactory();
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
        qWarning("Ribbon: only one menu tab is supported");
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
    auto *page = new RibbonPage(caption, m_stack);
    m_stack->addWidget(page);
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
    m_stack->setCurrentWidget(page);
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
