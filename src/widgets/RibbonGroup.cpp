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
        return size;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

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
    // Never narrower than the caption: a clipped command name is worse than a wider ribbon. (A
    // minimum width of its own would let the layout squeeze it down to that width.)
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
