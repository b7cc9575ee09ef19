/*
 * Draws a horizontal header whose section titles are split on "|" into levels and merged into
 * bands: adjacent columns that share leading levels share one band, and the last level sits in the
 * bottom row. The layout is lazy. relayout() only marks it dirty and emits layoutChanged.
 * ensureLayout(), called by the getters, by painting and by hit tests, rebuilds the bands and row
 * heights when the layout is dirty or its signature of depth, section sizes and master row heights
 * has changed. A header with a master copies the master's depth and row heights instead of
 * measuring its own.
 */
#include "MultiLevelHeader.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int HPad = 2; // text inset from the band's sides
constexpr int VPad = 3; // and from its top and bottom

// Lays the text out in lines no wider than `width`, breaking inside a word only when the word
// alone is wider; returns the height of the lines.
qreal layoutText(QTextLayout &layout, qreal width) {
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Keeps the line width positive when the band is no wider than its padding.
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

// A title whose longest word is wider than its band is drawn a little smaller rather than
// broken inside the word.
QFont MultiLevelHeader::titleFont(const QFont &base, const QString &text, int width) {
    QFont font = base;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The first scale at which every word fits wins: with width 50, a word 60 px wide at full size
    // is about 55 at 0.92 and 51 at 0.85, so the 0.78 font is used.
    for (const qreal scale : {1.0, 0.92, 0.85, 0.78}) {
        font.setPointSizeF(base.pointSizeF() * scale);
        const QFontMetricsF fm(font);
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString &w) { return fm.horizontalAdvance(w) <= width; }))
            return font;
    }
    // If no scale fits, the smallest font tried is returned, and layoutText then breaks the word
    // anywhere.
    return font;
}

namespace {
int textHeight(const QFont &font, const QString &text, int width) {
    // An empty title still needs one line, the same height as the minimum row.
    if (text.isEmpty()) return QFontMetrics(font).height();
    QTextLayout layout(text, font);
    // Rounded up so the summed row heights never fall short of the laid-out text.
    return int(std::ceil(layoutText(layout, width)));
}

} // namespace

QStringList MultiLevelHeader::splitTitle(const QString &title) {
    // "a | b|1" gives ["a", "b", "1"], and a title without "|" gives one level.
    QStringList levels = title.split(QLatin1Char('|'));
    for (QString &l : levels)
        l = l.trimmed();
    return levels;
}

QList<MultiLevelHeader::Band> MultiLevelHeader::layoutBands(const QList<Column> &columns, int depth,
                                                            int breakBefore) {
    QList<Band> done;
    // The band still open at each row, with the leading levels it stands for.
    struct Open {
        Band band;
        QStringList prefix;
        bool valid = false;
    };
    // One slot per row, holding the band that the next column may extend.
    QList<Open> open(depth);
    auto close = [&](Open &o) {
        if (o.valid) done.append(o.band);
        o.valid = false;
    };
    int previous = -1;
    for (const Column &c : columns) {
        // Clamps the level count to 1..depth, so a title deeper than the depth loses its trailing
        // levels: ["a","b","c","d"] with depth 3 shows "c" in the bottom cell. A one-level title's
        // cell spans every row (top 0).
        const int k = std::max<int>(1, std::min<int>(int(c.levels.size()), depth));
        const bool crossesBreak =
            breakBefore >= 0 && previous >= 0 && previous < breakBefore && c.section >= breakBefore;
        previous = c.section;
        // Leading levels, each in the row of its number; the one before last stretches down to
        // the row above the last level.
        for (int i = 0; i + 1 < k; ++i) {
            const int top = i;
            // With depth 3, "A|1" puts "A" in rows 0–1 and "1" in row 2, while "A|B|1" puts "A" in
            // row 0 and "B" in row 1.
            const int bottom = (i == k - 2) ? depth - 2 : i;
            const QStringList prefix = c.levels.mid(0, i + 1);
            Open &o = open[top];
            // Requires the whole prefix to match, not just this level's text, and the same bottom
            // row. So "A|1" and "A|B|1" never share their "A" band, because its bottom rows differ
            // (1 and 0).
            const bool joins = o.valid && !crossesBreak && o.band.bottom == bottom && o.prefix == prefix;
            if (joins) {
                o.band.last = c.section;
            } else {
                close(o);
                o.band = Band{c.section, c.section, top, bottom, c.levels.value(i)};
                o.prefix = prefix;
                o.valid = true;
            }
        }
        // Bands open in the rows below this column's leading levels end here.
        for (int r = k - 1; r < depth; ++r)
            close(open[r]);
        // The last level: its own cell, never shared.
        done.append(Band{c.section, c.section, k == 1 ? 0 : depth - 1, depth - 1, c.levels.value(k - 1)});
    }
    // Bands still open after the last column are flushed here.
    for (Open &o : open)
        close(o);
    // Orders the bands left to right, then top to bottom.
    std::sort(done.begin(), done.end(), [](const Band &a, const Band &b) {
        return a.first != b.first ? a.first < b.first : a.top < b.top;
    });
    return done;
}

MultiLevelHeader::MultiLevelHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
    // A resize changes band widths, hence wrapping and row heights.
    connect(this, &QHeaderView::sectionResized, this, &MultiLevelHeader::relayout);
    connect(this, &QHeaderView::sectionCountChanged, this, &MultiLevelHeader::relayout);
}

void MultiLevelHeader::setModel(QAbstractItemModel *model) {
    // Drops every connection from the previous model to this header.
    if (QAbstractItemModel *old = this->model()) disconnect(old, nullptr, this, nullptr);
    QHeaderView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::headerDataChanged, this, &MultiLevelHeader::relayout);
        // Reading the rows again resets the model without touching its columns: the layout, and
        // the views' geometry that follows it, stay as they are.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            // m_titles holds the titles of the last layout, so a reset with unchanged titles costs
            // nothing.
            if (titles() != m_titles) relayout();
        });
        connect(model, &QAbstractItemModel::columnsInserted, this, &MultiLevelHeader::relayout);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &MultiLevelHeader::relayout);
    }
    relayout();
}

void MultiLevelHeader::setBreakBefore(int section) {
    // An unchanged value skips the relayout and the layoutChanged emission.
    if (section == m_breakBefore) return;
    m_breakBefore = section;
    relayout();
}

void MultiLevelHeader::setMaster(MultiLevelHeader *master) {
    if (m_master) disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    // relayout() emits this header's own layoutChanged, so a chain of followers updates in turn.
    if (master) connect(master, &MultiLevelHeader::layoutChanged, this, &MultiLevelHeader::relayout);
    relayout();
}

void MultiLevelHeader::setCoveredLeft(int pixels) {
    if (pixels == m_coveredLeft) return;
    m_coveredLeft = pixels;
    // The covered width only moves text while painting, so the layout stays valid.
    viewport()->update();
}

void MultiLevelHeader::relayout() {
    m_dirty = true;
    // Makes the owner ask for sizeHint() again, since the rows may get taller or shorter.
    updateGeometry();
    viewport()->update();
    emit layoutChanged();
}

QStringList MultiLevelHeader::levelsOf(int section) const {
    if (!model()) return {QString()};
    QVariant title = model()->headerData(section, orientation(), TitleRole);
    // The model's raw title wins; without it the displayed text is split.
    if (!title.isValid()) title = model()->headerData(section, orientation(), Qt::DisplayRole);
    return splitTitle(title.toString());
}

QList<QStringList> MultiLevelHeader::titles() const {
    QList<QStringList> all;
    all.reserve(count());
    for (int s = 0; s < count(); ++s)
        all.append(levelsOf(s));
    return all;
}

void MultiLevelHeader::ensureLayout() const {
    QList<int> signature;
    signature.reserve(count() + 1);
    // Master depth (or -1), then each section's size in logical order with -1 for hidden, then the
    // master's row heights. A change in any of these rebuilds the layout, including hiding or
    // showing a section.
    signature.append(m_master ? m_master->depth() : -1);
    for (int s = 0; s < count(); ++s)
        signature.append(isSectionHidden(s) ? -1 : sectionSize(s));
    if (m_master) signature.append(m_master->rowHeights());
    // Titles are not in the signature; their changes arrive through relayout() setting m_dirty.
    if (!m_dirty && signature == m_signature) return;
    m_dirty = false;
    m_signature = signature;
    m_titles = titles();

    m_levels.clear();
    QList<Column> columns;
    int deepest = 1;
    // Visual order, so bands join columns as they appear on screen.
    for (int v = 0; v < count(); ++v) {
        const int s = logicalIndex(v);
        if (isSectionHidden(s)) continue;
        columns.append(Column{s, levelsOf(s)});
        deepest = std::max<int>(deepest, int(columns.last().levels.size()));
    }
    // A follower uses the master's depth even when its own titles are deeper or shallower, so the
    // rows line up.
    m_depth = m_master ? m_master->depth() : deepest;
    m_bands = layoutBands(columns, m_depth, m_breakBefore);

    if (m_master) {
        m_rowHeights = m_master->rowHeights();
        return;
    }
    // Every row is at least one text line plus padding.
    const int minRow = fontMetrics().height() + 2 * VPad;
    m_rowHeights = QList<int>(m_depth, minRow);
    auto widthOf = [this](const Band &b) {
        int w = 0;
        // Hidden sections between a band's ends add no width.
        for (int v = visualIndex(b.first); v <= visualIndex(b.last); ++v)
            if (!isSectionHidden(logicalIndex(v))) w += sectionSize(logicalIndex(v));
        return w;
    };
    QList<Band> bySpan = m_bands;
    // Bands spanning fewer rows go first, and the stable sort keeps equal spans in order.
    // Single-row bands fix their rows, and taller bands then add only what is still missing.
    std::stable_sort(bySpan.begin(), bySpan.end(),
                     [](const Band &a, const Band &b) { return a.bottom - a.top < b.bottom - b.top; });
    for (const Band &b : bySpan) {
        // Uses the same font choice and inner width as paintEvent, so the measured height matches
        // what is drawn.
        const int need = textHeight(MultiLevelHeader::titleFont(font(), b.text, widthOf(b) - 2 * HPad),
                                    b.text, widthOf(b) - 2 * HPad) +
                         2 * VPad;
        int have = 0;
        for (int r = b.top; r <= b.bottom; ++r)
            have += m_rowHeights[r];
        for (int r = b.top; need > have && r <= b.bottom; ++r) {
            // Spread what is missing over the rows the band covers.
            const int add = (need - have + (b.bottom - r)) / (b.bottom - r + 1);
            m_rowHeights[r] += add;
            have += add;
        }
    }
}

int MultiLevelHeader::depth() const {
    ensureLayout();
    return m_depth;
}

QList<int> MultiLevelHeader::rowHeights() const {
    ensureLayout();
    return m_rowHeights;
}

QList<MultiLevelHeader::Band> MultiLevelHeader::bands() const {
    ensureLayout();
    return m_bands;
}

QRect MultiLevelHeader::bandRect(const Band &band) const {
    ensureLayout();
    int y = 0;
    // Row indices are bounded by the row count, so a band reaching past the rows yields a shorter
    // rect instead of reading out of range.
    for (int r = 0; r < band.top && r < m_rowHeights.size(); ++r)
        y += m_rowHeights[r];
    int h = 0;
    for (int r = band.top; r <= band.bottom && r < m_rowHeights.size(); ++r)
        h += m_rowHeights[r];
    // Viewport positions include the scroll offset.
    const int left = sectionViewportPosition(band.first);
    const int right = sectionViewportPosition(band.last) + sectionSize(band.last);
    return QRect(left, y, right - left, h);
}

QSize MultiLevelHeader::sizeHint() const {
    // Keeps the base width; the height becomes the sum of the rows.
    QSize size = QHeaderView::sizeHint();
    int h = 0;
    for (int r : rowHeights())
        h += r;
    size.setHeight(h);
    return size;
}

void MultiLevelHeader::paintEvent(QPaintEvent *event) {
    ensureLayout();
    QPainter p(viewport());
    const QColor line(0xc4, 0xc4, 0xc4);
    const QColor text(0x1e, 0x1e, 0x1e);
    auto fill = [&p](const QRect &r) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0xfc, 0xfc, 0xfc));
        g.setColorAt(1, QColor(0xe8, 0xe8, 0xe8));
        p.fillRect(r, g);
    };
    // Fills the whole viewport first so the area right of the last section matches.
    fill(viewport()->rect());
    for (const Band &b : m_bands) {
        const QRect r = bandRect(b);
        if (!r.intersects(event->rect())) continue;
        fill(r);
        p.setPen(line);
        // Each band draws only its right and bottom lines; its neighbours' lines complete the
        // grid.
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        if (b.text.isEmpty()) continue;
        // Partly out of sight (scrolled, or under a frozen part), the text moves towards the
        // part in sight, never out of its band and never wrapped differently.
        const QRect shown = r.intersected(
            QRect(m_coveredLeft, r.top(), std::max(0, viewport()->width() - m_coveredLeft), r.height()));
        // The band is entirely under the covered part or outside the viewport.
        if (shown.isEmpty()) continue;
        // Wraps to the whole band, not the visible part, so the line breaks never change with
        // scrolling.
        const qreal lineWidth = r.width() - 2 * HPad;
        QTextLayout layout(b.text, MultiLevelHeader::titleFont(font(), b.text, int(lineWidth)));
        const qreal h = layoutText(layout, lineWidth);
        qreal textWidth = 0;
        for (int i = 0; i < layout.lineCount(); ++i)
            textWidth = std::max(textWidth, layout.lineAt(i).naturalTextWidth());
        // lo and hi are the extreme centres that keep the widest line inside the band's padding.
        const qreal lo = r.left() + HPad + textWidth / 2, hi = r.right() + 1 - HPad - textWidth / 2;
        const qreal centre =
            lo <= hi ? std::clamp<qreal>(QRectF(shown).center().x(), lo, hi) : QRectF(r).center().x();
        p.setPen(text);
        layout.draw(&p,
                    QPointF(centre - lineWidth / 2, r.top() + std::max<qreal>(VPad, (r.height() - h) / 2)));
    }
}

const MultiLevelHeader::Band *MultiLevelHeader::bandAt(const QPoint &pos) const {
    ensureLayout();
    for (const Band &b : m_bands)
        if (bandRect(b).contains(pos)) return &b;
    return nullptr;
}

// Inside a band that spans several columns there is no edge to drag, whatever the sections
// below it say.
bool MultiLevelHeader::onSectionEdge(const QPoint &pos) const {
    const Band *b = bandAt(pos);
    // With no band under the point, the base class decides.
    if (!b) return true;
    const QRect r = bandRect(*b);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    // Only the band's own outer edges count; QRect::right() is inclusive, hence the +1.
    return pos.x() - r.left() <= margin || r.right() + 1 - pos.x() <= margin;
}

void MultiLevelHeader::mousePressEvent(QMouseEvent *event) {
    // A press away from an edge is swallowed, so the base class starts no resize.
    if (!onSectionEdge(event->position().toPoint())) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void MultiLevelHeader::mouseMoveEvent(QMouseEvent *event) {
    // Only while hovering: a drag already in progress is left to the base class, and the split
    // cursor it set is cleared.
    if (event->buttons() == Qt::NoButton && !onSectionEdge(event->position().toPoint())) {
        unsetCursor();
        viewport()->unsetCursor();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

// The default fits the column to its contents, which would undo the owner's widths.
void MultiLevelHeader::mouseDoubleClickEvent(QMouseEvent *event) {
    // Accepted without calling the base class.
    event->accept();
}
