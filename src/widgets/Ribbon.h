#pragma once
#include "RibbonGroup.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QMenu;
class QStackedWidget;
class RibbonTabBar;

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
