#pragma once
#include <QFrame>
#include <QIcon>
#include <QString>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

// A panel of large buttons (or any custom content) with its title underneath. When its page runs
// short of room the ribbon collapses it: one drop-down button with the group's caption and icon
// stands in its place, and clicking it pops the group's buttons and panels up, as they were.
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

    // The icon of the drop-down button; the first button's icon unless set.
    void setIcon(const QIcon &icon);
    // A group that most work starts from is collapsed only after every other group of its page.
    void setCollapsesLast(bool last);
    bool collapsesLast() const { return m_collapsesLast; }

    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    // Widths the page needs for the group either way, whichever it is now.
    int expandedWidth() const;
    int collapsedWidth() const;
    // The drop-down button (named after the group for assistive tools) and the window it pops up.
    QToolButton *dropDownButton() const;
    QWidget *popup() const;
    void showPopup();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int widthFor(const QWidget *content) const;

    QString m_title;
    QIcon m_icon;
    bool m_iconSet = false;
    bool m_collapsesLast = false;
    bool m_collapsed = false;
    QWidget *m_body = nullptr; // the buttons and the title; inside the popup while collapsed
    QHBoxLayout *m_content = nullptr;
    QLabel *m_titleLabel = nullptr;
    QToolButton *m_dropDown = nullptr;
    QFrame *m_popup = nullptr;
};
