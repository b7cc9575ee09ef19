#include "SplashWindow.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

namespace {

constexpr int CardWidth = 520;
constexpr int CardHeight = 300;
constexpr int CardRadius = 16;
constexpr int ShadowMargin = 14; // room around the card for its soft shadow

const QString Title = QStringLiteral("Valdor 2-ТП (отходы)");
const QString Subtitle = QStringLiteral("Формирование отчетности по форме № 2-ТП (отходы)");

// A stylised leaf: two arcs meeting at the tips, with a central vein.
void drawLeaf(QPainter &p, const QRectF &box) {
    const QPointF base(box.left(), box.bottom());
    const QPointF tip(box.right(), box.top());
    QPainterPath leaf;
    leaf.moveTo(base);
    leaf.cubicTo(QPointF(box.left(), box.top() + box.height() * 0.25),
                 QPointF(box.left() + box.width() * 0.45, box.top()), tip);
    leaf.cubicTo(QPointF(box.right(), box.top() + box.height() * 0.55),
                 QPointF(box.left() + box.width() * 0.75, box.bottom()), base);
    p.fillPath(leaf, QColor(255, 255, 255, 235));

    QPen vein(QColor(0x1d, 0x8a, 0x6a), 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(vein);
    p.drawLine(QPointF(base.x() + 4, base.y() - 4),
               QPointF(tip.x() - box.width() * 0.3, tip.y() + box.height() * 0.3));
}

} // namespace

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(CardWidth + 2 * ShadowMargin, CardHeight + 2 * ShadowMargin);
    setAccessibleName(Title);
    setAccessibleDescription(Subtitle);
    setWindowTitle(Title);
    setWindowOpacity(0.0);

    m_timer.setInterval(TickIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SplashWindow::tick);
}

void SplashWindow::start() {
    m_level = 0;
    m_ticks = 0;
    applyOpacity();

    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    m_timer.start();
}

void SplashWindow::tick() {
    if (m_level >= MaxOpacityLevel) return;
    ++m_ticks;
    const int next = m_level + OpacityStep;
    if (next < MaxOpacityLevel) {
        m_level = next;
        applyOpacity();
        return;
    }
    m_level = MaxOpacityLevel;
    applyOpacity();
    m_timer.stop();
    emit fadeFinished();
}

void SplashWindow::applyOpacity() {
    setWindowOpacity(m_level / 255.0);
}

void SplashWindow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF card(ShadowMargin, ShadowMargin, CardWidth, CardHeight);

    // Soft shadow: concentric rounded outlines fading outwards, slightly lower than the card.
    // Layers overlap, so each adds only a little darkness towards the card.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 4));
    for (int i = ShadowMargin; i > 0; --i) {
        const qreal spread = i;
        p.drawRoundedRect(card.adjusted(-spread * 0.8, -spread * 0.5, spread * 0.8, spread),
                          CardRadius + spread, CardRadius + spread);
    }

    QPainterPath cardPath;
    cardPath.addRoundedRect(card, CardRadius, CardRadius);

    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0.0, QColor(0x3a, 0xa8, 0x4f));
    gradient.setColorAt(0.55, QColor(0x1e, 0x92, 0x70));
    gradient.setColorAt(1.0, QColor(0x0f, 0x7c, 0x8c));
    p.fillPath(cardPath, gradient);

    // Large faint circles give the flat gradient some depth.
    p.save();
    p.setClipPath(cardPath);
    QRadialGradient glow(card.right() - 60, card.top() + 40, 260);
    glow.setColorAt(0.0, QColor(255, 255, 255, 60));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(card.right() - 60, card.top() + 40), 260, 260);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawEllipse(QPointF(card.right() - 30, card.bottom() + 10), 150, 150);
    p.restore();

    // Emblem.
    const QRectF badge(card.left() + 36, card.top() + 38, 64, 64);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawEllipse(badge);
    drawLeaf(p, badge.adjusted(16, 15, -15, -16));

    const qreal textLeft = card.left() + 36;
    const qreal textWidth = card.width() - 72;

    QFont titleFont = font();
    titleFont.setPixelSize(36);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(Qt::white);
    const QRectF titleRect(textLeft, card.top() + 126, textWidth, 50);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Title);

    p.setPen(QPen(QColor(255, 255, 255, 150), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(textLeft + 1, titleRect.bottom() + 10),
               QPointF(textLeft + 64, titleRect.bottom() + 10));

    QFont subFont = font();
    subFont.setPixelSize(15);
    p.setFont(subFont);
    p.setPen(QColor(255, 255, 255, 225));
    const QRectF subRect(textLeft, titleRect.bottom() + 22, textWidth, 44);
    p.drawText(subRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Subtitle);
}
