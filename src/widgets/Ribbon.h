#pragma once

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class RibbonTabBar;

// A panel of large buttons (or any custom content) with its title underneath.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    explicit RibbonGroup(const QString &title, QWidget *parent = nullptr);

    // A large button for the action: the button takes the action's objectName, shows its text as
    // the caption (which may hold "\r\n" to break it into two lines under the icon) and its
    // tooltip as the hint, and is enabled while the action is.
    QToolButton *addButton(QAction *action);
    void addWidget(QWidget *w);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QHBoxLayout *m_content = nullptr;
    QLabel *m_titleLabel = nullptr;
};

// Tab strip plus pages of groups across the top of a main window. One tab may be a
// "menu tab": clicking it drops down a menu and leaves the shown page alone.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    static constexpr int FixedHeight = 110;

    explicit Ribbon(QWidget *parent = nullptr);

    int addMenuTab(const QString &caption, QMenu *menu);
    int addTab(const QString &caption);
    RibbonGroup *addGroup(int tab, const QString &title);

    int currentIndex() const;
    void setCurrentIndex(int index);
    int count() const;
    QString tabText(int index) const;
    QList<RibbonGroup *> groups(int tab) const;

signals:
    void currentChanged(int index);
    void menuTabActivated();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onTabBarCurrentChanged(int index);
    void popupMenu();
    QWidget *pageAt(int tab) const;

    RibbonTabBar *m_tabBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QList<QWidget *> m_pages; // parallel to the tabs; null for the menu tab
    QPointer<QMenu> m_menu;
    int m_menuTab = -1;
    int m_current = -1;
    bool m_adjusting = false;
};
