/*
 * A flat, hand-painted QTabBar in which one index, m_menuTab, is a menu tab: a left press on it,
 * or an activation key while the keyboard cursor rests on it, emits menuRequested instead of
 * making it current. A separate keyboard cursor lets the arrow keys stop on the menu tab while
 * currentIndex stays on a page tab. paintEvent draws the focus frame at that cursor, not at the
 * current index. While m_menuTab is -1, the bar only differs from QTabBar in painting and key
 * handling. setMenuOpen switches the menu tab to its pressed colour and repaints.
 */
#pragma once
#include "RibbonLook_p.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>
#include <QWheelEvent>

// QTabBar drawn flat, with one tab that opens a menu rather than becoming current.
// The keyboard cursor may rest on that tab without it being selected.
class RibbonTabBar : public QTabBar {
    Q_OBJECT
public:
    // Mouse tracking and WA_Hover let mouseMoveEvent arrive without a pressed button, which the
    // hover highlight needs. Qt::TabFocus lets the bar take focus from the Tab key but not from a
    // click.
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
    // Returns an empty rect while no menu tab is set.
    QRect menuTabRect() const { return m_menuTab >= 0 ? tabRect(m_menuTab) : QRect(); }

signals:
    void menuRequested();

protected:
    // Text advance plus 28 pixels of padding and line height plus 8; a caption 50 pixels wide
    // gives a tab 78 wide. The minimum hint is the same, so tabs are never squeezed.
    QSize tabSizeHint(int index) const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(tabText(index)) + 28, fm.height() + 8};
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // If the menu tab is somehow current, no tab is drawn as selected and the baseline runs
        // unbroken.
        const int selected = currentIndex() == m_menuTab ? -1 : currentIndex();
        const qreal baseY = height() - 0.5;

        // The line the body's border continues from; open under the selected tab.
        p.setPen(QPen(ribbonlook::BorderColor, 1));
        // The baseline is drawn in two pieces with a gap under the selected tab, so that tab opens
        // into the body below.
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
            QColor textColor = ribbonlook::TextColor;
            if (i == m_menuTab) {
                const QRectF box = QRectF(r).adjusted(1, 3, -1, -1);
                QPainterPath path;
                path.addRoundedRect(box, 3, 3);
                p.fillPath(path, m_menuOpen ? ribbonlook::AccentPressedColor
                                 : hover    ? ribbonlook::AccentHoverColor
                                            : ribbonlook::AccentColor);
                textColor = Qt::white;
            } else if (i == selected) {
                // Half-pixel offsets put the 1-pixel stroke on pixel centres; the bottom reaches
                // 0.5 below the rect so the fill covers the baseline.
                const QRectF box = QRectF(r).adjusted(0.5, 2.5, -0.5, 0.5);
                QPainterPath outline;
                outline.moveTo(box.bottomLeft());
                outline.lineTo(box.left(), box.top() + 3);
                outline.quadTo(box.topLeft(), QPointF(box.left() + 3, box.top()));
                outline.lineTo(box.right() - 3, box.top());
                outline.quadTo(box.topRight(), QPointF(box.right(), box.top() + 3));
                outline.lineTo(box.bottomRight());
                p.fillPath(outline, ribbonlook::BodyColor);
                p.strokePath(outline, QPen(ribbonlook::BorderColor, 1));
                textColor = ribbonlook::AccentColor.darker(115);
            } else if (hover) {
                QPainterPath path;
                path.addRoundedRect(QRectF(r).adjusted(2, 4, -2, -3), 3, 3);
                p.fillPath(path, ribbonlook::HoverColor);
            }
            if (!isTabEnabled(i)) textColor = ribbonlook::SubtleTextColor;

            p.setPen(textColor);
            // Trailing blanks in a caption only widen the tab; centre the words themselves.
            p.drawText(r.adjusted(0, 2, 0, 0), Qt::AlignCenter, tabText(i).trimmed());

            // The dotted focus frame follows the keyboard cursor and appears only while the bar
            // has focus; it is white on the accent-filled menu tab.
            if (hasFocus() && i == cursor) {
                QPen pen(i == m_menuTab ? QColor(Qt::white) : ribbonlook::AccentColor, 1, Qt::DotLine);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(r).adjusted(4.5, 5.5, -4.5, -3.5), 2, 2);
            }
        }
    }

    // The press is consumed before QTabBar sees it, so currentIndex never moves to the menu tab.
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
        // Navigation starts from the menu tab if the cursor rests there, otherwise from the
        // current page tab.
        const int cursor = m_menuCursor ? m_menuTab : currentIndex();
        const auto mods = event->modifiers() & ~Qt::KeypadModifier;
        switch (event->key()) {
        case Qt::Key_Left:
        // Arrows step one tab, reversed in right-to-left layouts, and stop at either end without
        // wrapping. The key is accepted even at an end, so QTabBar does not handle it. Arrows with
        // modifiers fall through to QTabBar.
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
        // These keys open the menu only while the cursor is on the menu tab (Alt allowed, as with
        // Alt+Down); elsewhere QTabBar handles them.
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
        // Resting on the menu tab leaves currentIndex alone. Because currentChanged is not
        // emitted, the Focus event for assistive tools is sent here by hand.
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
        // setCurrentIndex emits currentChanged, whose handler clears m_menuCursor as well.
        m_menuCursor = false;
        setCurrentIndex(index);
        update();
    }

    int m_menuTab = -1;
    // Index of the tab under the mouse, or -1 when none.
    int m_hover = -1;
    // True while the keyboard cursor rests on the menu tab rather than on currentIndex.
    bool m_menuCursor = false;
    bool m_menuOpen = false;
};
