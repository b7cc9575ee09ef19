#include "Ribbon.h"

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
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>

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

    QHBoxLayout *layout = nullptr;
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
