#include "RibbonGroup.h"

#include "RibbonLook_p.h"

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
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

using namespace ribbonlook;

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

    QSize sizeHint() const override {
        QSize size = QToolButton::sizeHint();
        size.setWidth(std::max(size.width(), ButtonMinWidth));
        if (dropsDown) size.rheight() += DropDownArrowHeight;
        return size;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // A collapsed group's button: a small arrow under the caption says that it opens more.
    bool dropsDown = false;

protected:
    // A command pressed in a collapsed group's popup closes the popup before it runs: many
    // commands open a dialog, which must not come up with the popup still over it.
    void nextCheckState() override {
        QWidget *popup = window();
        if (popup != this && popup->windowType() == Qt::Popup) popup->close();
        QToolButton::nextCheckState();
    }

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
        if (!dropsDown) return;
        const QRect lines =
            style()->itemTextRect(fontMetrics(), textRect, Qt::AlignHCenter | Qt::AlignTop, true, text);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(
            QPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText),
                 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c(width() / 2.0, std::min(lines.bottom() + 6.0, height() - 5.0));
        p.drawPolyline(QPolygonF{{c.x() - 3.5, c.y() - 2}, {c.x(), c.y() + 1.5}, {c.x() + 3.5, c.y() - 2}});
    }
};

namespace {

// A ribbon button as assistive tools see it. Its press action clicks later, from the event loop,
// as Qt's push buttons do: many commands open a modal dialog, and a click run inside the action
// would hold the screen reader's or voice control's call until that dialog closed.
class RibbonButtonAccessible : public QAccessibleWidget {
public:
    explicit RibbonButtonAccessible(RibbonButton *button)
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
        if (!m_button->isEnabled()) return;
        // A collapsed group's popup takes the focus as from the keyboard, so that it is announced.
        if (m_button->dropsDown) m_button->setFocus(Qt::OtherFocusReason);
        m_button->animateClick();
    }
    QStringList keyBindingsForAction(const QString &action) const override {
        if (action == pressAction()) return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    RibbonButton *m_button;
};

// A group as assistive tools see it. While collapsed, its popup (a window of its own, which they
// would not find) is its last child, so its buttons are found under the group as on a wide page.
class RibbonGroupAccessible : public QAccessibleWidget {
public:
    explicit RibbonGroupAccessible(RibbonGroup *group)
        : QAccessibleWidget(group, QAccessible::Grouping), m_group(group) {}

    int childCount() const override {
        return QAccessibleWidget::childCount() + (m_group->isCollapsed() ? 1 : 0);
    }
    QAccessibleInterface *child(int index) const override {
        if (m_group->isCollapsed() && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(m_group->popup());
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        if (child && child->object() == m_group->popup())
            return m_group->isCollapsed() ? QAccessibleWidget::childCount() : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    RibbonGroup *m_group;
};

// The popup of a collapsed group, under its group rather than beside the program's windows.
class RibbonGroupPopupAccessible : public QAccessibleWidget {
public:
    explicit RibbonGroupPopupAccessible(QWidget *popup) : QAccessibleWidget(popup, QAccessible::Grouping) {}
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
};

QAccessibleInterface *ribbonAccessibleFactory(const QString &className, QObject *object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto *w = static_cast<QWidget *>(object);
    // Plain QWidget/QFrame would be reported as anonymous "client" areas.
    if (className == QLatin1String("RibbonGroup"))
        return new RibbonGroupAccessible(static_cast<RibbonGroup *>(w));
    if (w->objectName() == QLatin1String("ribbonGroupPopup")) return new RibbonGroupPopupAccessible(w);
    if (className == QLatin1String("RibbonPage")) return new QAccessibleWidget(w, QAccessible::PropertyPage);
    if (className == QLatin1String("Ribbon")) return new QAccessibleWidget(w, QAccessible::Pane);
    if (auto *button = dynamic_cast<RibbonButton *>(w)) return new RibbonButtonAccessible(button);
    return nullptr;
}

// The window a collapsed group pops up under its drop-down button, with the group inside as it
// looks on a wide page.
class RibbonGroupPopup : public QFrame {
public:
    RibbonGroupPopup(QWidget *dropDown, QWidget *parent) : QFrame(parent, Qt::Popup), m_dropDown(dropDown) {
        setObjectName(QStringLiteral("ribbonGroupPopup"));
        setAccessibleName(dropDown->accessibleName());
        // Font, palette and the ribbon's style sheet as in the ribbon itself.
        setAttribute(Qt::WA_WindowPropagation);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 3, 4, 3);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), BodyColor);
        p.setPen(BorderColor);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // A press outside closes the popup; on its own drop-down button it must not open it again.
    void mousePressEvent(QMouseEvent *event) override {
        if (!rect().contains(event->position().toPoint()) &&
            m_dropDown->rect().contains(m_dropDown->mapFromGlobal(event->globalPosition().toPoint())))
            setAttribute(Qt::WA_NoMouseReplay);
        QFrame::mousePressEvent(event);
    }

private:
    QWidget *m_dropDown;
};

} // namespace

void ribbonlook::installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ribbonAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent) : QFrame(parent), m_title(title) {
    installAccessibility();
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("Группа команд «%1»").arg(title));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(3, 1, 4, 2);
    column->setSpacing(0);

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_content = new QHBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(1);
    body->addLayout(m_content, 1);

    m_titleLabel = new QLabel(title, m_body);
    m_titleLabel->setObjectName(QStringLiteral("ribbonGroupTitle"));
    m_titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont small = m_titleLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.82);
    m_titleLabel->setFont(small);
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::WindowText, SubtleTextColor);
    m_titleLabel->setPalette(pal);
    body->addWidget(m_titleLabel);
    column->addWidget(m_body, 1);

    auto *dropDown = new RibbonButton(this);
    dropDown->dropsDown = true;
    dropDown->setObjectName(QStringLiteral("ribbonGroupDropDown"));
    dropDown->setText(wrapCaption(title).replace(QLatin1Char('&'), QLatin1String("&&")));
    dropDown->setAccessibleName(title);
    dropDown->setAccessibleDescription(QStringLiteral("Показать команды группы «%1»").arg(title));
    dropDown->setToolTip(QStringLiteral("Команды группы «%1»").arg(title));
    dropDown->setIconSize(QSize(ButtonIconSize, ButtonIconSize));
    dropDown->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    dropDown->setAutoRaise(true);
    dropDown->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    dropDown->hide();
    column->addWidget(dropDown, 1);
    m_dropDown = dropDown;
    connect(dropDown, &QToolButton::clicked, this, &RibbonGroup::showPopup);

    m_popup = new RibbonGroupPopup(dropDown, this);
}

QToolButton *RibbonGroup::addButton(QAction *action) {
    auto *button = new RibbonButton(m_body);
    button->setObjectName(action->objectName());
    button->setDefaultAction(action);
    button->showAction();
    button->setIconSize(QSize(ButtonIconSize, ButtonIconSize));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // Never narrower than the caption: a clipped command name is worse than a wider ribbon. (A
    // minimum width of its own would let the layout squeeze it down to that width.)
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);

    m_content->addWidget(button);
    if (!m_iconSet && m_dropDown->icon().isNull()) m_dropDown->setIcon(action->icon());
    return button;
}

void RibbonGroup::addWidget(QWidget *w) {
    if (!w) return;
    m_content->addWidget(w);
}

QString RibbonGroup::title() const {
    return m_title;
}

void RibbonGroup::setIcon(const QIcon &icon) {
    m_iconSet = true;
    m_dropDown->setIcon(icon);
}

void RibbonGroup::setCollapsesLast(bool last) {
    m_collapsesLast = last;
}

void RibbonGroup::setCollapsed(bool collapsed) {
    if (collapsed == m_collapsed) return;
    m_collapsed = collapsed;
    auto *column = static_cast<QBoxLayout *>(layout());
    if (collapsed) {
        column->removeWidget(m_body);
        m_popup->layout()->addWidget(m_body);
        m_dropDown->show();
    } else {
        m_popup->hide();
        m_popup->layout()->removeWidget(m_body);
        m_body->setParent(this);
        column->insertWidget(0, m_body, 1);
        m_dropDown->hide();
    }
    m_body->show(); // a widget given another parent is hidden
    updateGeometry();
}

int RibbonGroup::widthFor(const QWidget *content) const {
    const QMargins m = layout()->contentsMargins();
    return m.left() + m.right() + content->sizeHint().width();
}

int RibbonGroup::expandedWidth() const {
    return widthFor(m_body);
}

int RibbonGroup::collapsedWidth() const {
    return widthFor(m_dropDown);
}

QToolButton *RibbonGroup::dropDownButton() const {
    return m_dropDown;
}

QWidget *RibbonGroup::popup() const {
    return m_popup;
}

void RibbonGroup::showPopup() {
    if (!m_collapsed) return;
    const bool fromKeyboard = m_dropDown->hasFocus();
    m_popup->adjustSize();
    QPoint at = m_dropDown->mapToGlobal(QPoint(0, m_dropDown->height()));
    if (const QScreen *screen = m_dropDown->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - m_popup->width())));
        if (at.y() + m_popup->height() > room.bottom() + 1)
            at.setY(m_dropDown->mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
    }
    m_popup->move(at);
    m_popup->show();
    // Opened from the keyboard, the keyboard goes on inside the popup from its first control.
    if (!fromKeyboard) return;
    for (QWidget *w : m_body->findChildren<QWidget *>())
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_popup)) {
            w->setFocus(Qt::PopupFocusReason);
            break;
        }
}

void RibbonGroup::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(BorderColor);
    const int x = width() - 1;
    p.drawLine(x, 6, x, height() - 6);
}
