/*
 * Lays out, paints and explains the grid's footer rows, and exposes them to screen readers.
 * DataGridPrivate::footerSpans turns each footer row into spans, using the column texts, the
 * view's column geometry, frozen-part clipping and a chosen alignment. Painting, tooltips and the
 * accessible cells all rebuild the spans from this same call, so what is drawn, what is tipped and
 * what is announced agree. footerAccessible is the factory that hands a FooterAccessible to a
 * FooterStrip, and that interface lazily registers one FooterCellAccessible per footer text.
 */
#include "DataGrid_p.h"

#include "GridModel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using namespace gridlook;

FooterStrip::FooterStrip(DataGridPrivate *grid, QWidget *parent) : QWidget(parent), d(grid) {
    setAccessibleName(QStringLiteral("Итоговые строки"));
}

void FooterStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), d->footerBackground);
    // The strip's part left of the viewport, under the row header, is painted as header.
    fillHeader(&p, QRect(0, 0, d->footerOriginX(), height()));
    p.setPen(HeaderLineColor);
    // A top line separates the footer from the table above.
    p.drawLine(0, 0, width() - 1, 0);
    for (const DataGridPrivate::FooterSpan &s : d->footerSpans()) {
        p.save();
        // The clip keeps a scrolled span from drawing over the frozen part, and the frozen part
        // from drawing over the scrolled one.
        p.setClipRect(s.clip);
        p.setPen(LineColor);
        p.drawLine(s.rect.topRight(), s.rect.bottomRight());
        p.drawLine(s.rect.bottomLeft(), s.rect.bottomRight());
        if (!s.text.isEmpty()) {
            // The text is inset by TextPad on each side and stops one pixel short of the bottom
            // grid line.
            const QRect tr = s.rect.adjusted(TextPad, 0, -TextPad, -1);
            QFont font = d->footerFont(s.row);
            // Only right-aligned texts are shrunk by fittedFont; any text that still does not fit
            // is then elided at the right.
            if (s.align & Qt::AlignRight) font = fittedFont(font, s.text, tr.width());
            p.setFont(font);
            p.setPen(TextColor);
            p.drawText(tr, int(s.align) | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetrics(font).elidedText(s.text, Qt::ElideRight, tr.width()));
        }
        p.restore();
    }
}

bool FooterStrip::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        for (const DataGridPrivate::FooterSpan &s : d->footerSpans()) {
            // The hit test uses only the visible part of the span (rect ∩ clip). The width and
            // font below are worked out as paintEvent does, so a tip appears exactly when the
            // drawn text was cut short.
            if (!s.rect.intersected(s.clip).contains(help->pos()) || s.text.isEmpty()) continue;
            const int room = s.rect.width() - 2 * TextPad;
            QFont font = d->footerFont(s.row);
            if (s.align & Qt::AlignRight) font = fittedFont(font, s.text, room);
            if (QFontMetrics(font).horizontalAdvance(s.text) > room) {
                QToolTip::showText(help->globalPos(), s.text, this);
                return true;
            }
        }
        // When no cut-short text is under the pointer, the event is still consumed, so QWidget
        // never shows a tooltip of its own for the strip.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// Screen readers get the footer texts as static texts, one per cell that holds one, each named
// by its text and described by its column's title.
class FooterCellAccessible : public QAccessibleInterface {
public:
    // A cell is identified by its footer row and the first column of its span.
    FooterCellAccessible(FooterStrip *strip, int row, int column)
        : m_strip(strip), m_row(row), m_column(column) {}
    // The strip is held by QPointer, so the cell turns invalid, and its texts empty, once the
    // strip is gone.
    bool isValid() const override { return !m_strip.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_strip ? m_strip->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(m_strip.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!m_strip) return {};
        if (t == QAccessible::Name) return m_strip->grid()->q->footerText(m_column, m_row);
        if (t == QAccessible::Description) return m_strip->grid()->model->oneLineTitle(m_column);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!m_strip) return {};
        // The whole of what the text may use, which for a label can be several columns.
        QRect r;
        // If several spans match, the last one wins; if none does, the result is an empty
        // rectangle at the strip's global origin.
        for (const DataGridPrivate::FooterSpan &s : m_strip->grid()->footerSpans())
            if (s.row == m_row && s.first == m_column) r = s.rect.intersected(s.clip);
        return QRect(m_strip->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !m_strip || !m_strip->isVisible();
        return s;
    }
    int row() const { return m_row; }
    int column() const { return m_column; }

private:
    QPointer<FooterStrip> m_strip;
    int m_row;
    int m_column;
};

class FooterAccessible : public QAccessibleWidget {
public:
    explicit FooterAccessible(FooterStrip *strip) : QAccessibleWidget(strip, QAccessible::Grouping) {}
    // Every interface registered by child() is released here together with the strip's own
    // interface.
    ~FooterAccessible() override {
        for (QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }
    // The count is recomputed from footerSpans on each call, so it follows text and layout changes
    // without notifications.
    int childCount() const override { return int(cells().size()); }
    // Interfaces are created on first request and cached by (row, column), so repeated calls
    // return the same id. Cells that later lose their text stay registered until destruction.
    QAccessibleInterface *child(int index) const override {
        const QList<QPair<int, int>> all = cells();
        if (index < 0 || index >= all.size()) return nullptr;
        auto it = m_ids.find(all[index]);
        if (it == m_ids.end())
            it = m_ids.insert(
                all[index], QAccessible::registerAccessibleInterface(new FooterCellAccessible(
                                static_cast<FooterStrip *>(widget()), all[index].first, all[index].second)));
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        const auto *cell = dynamic_cast<const FooterCellAccessible *>(child);
        // A cell whose text has since become empty is not found, so -1 is returned.
        return cell ? int(cells().indexOf(qMakePair(cell->row(), cell->column()))) : -1;
    }
    // Each child(i) call may register a new interface; the hit test uses the span's clipped global
    // rectangle.
    QAccessibleInterface *childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }

private:
    // (row, column) of every cell with a text, in reading order.
    QList<QPair<int, int>> cells() const {
        QList<QPair<int, int>> out;
        const auto *strip = static_cast<FooterStrip *>(widget());
        for (const DataGridPrivate::FooterSpan &s : strip->grid()->footerSpans())
            if (!s.text.isEmpty()) out.append(qMakePair(s.row, s.first));
        return out;
    }
    mutable QHash<QPair<int, int>, QAccessible::Id> m_ids;
};

QAccessibleInterface *footerAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("FooterStrip"))
        if (auto *strip = qobject_cast<FooterStrip *>(object)) return new FooterAccessible(strip);
    return nullptr;
}

// ---- DataGridPrivate: footers ----

int DataGridPrivate::footerOriginX() const {
    // The viewport's left edge in footer coordinates: it is mapped into the grid's coordinates,
    // and the footer's x is subtracted.
    return view->viewport()->mapTo(q, QPoint(0, 0)).x() - footer->x();
}

// Frozen columns clip to the frozen width; the rest start right after it. For example, origin 40,
// frozen width 120 and viewport 500 give the frozen part x 40..160 and the scrolled part x 160,
// width 380. The width is clamped at 0.
QRect DataGridPrivate::footerClip(int column) const {
    const int origin = footerOriginX();
    const int fw = frozenActive() ? frozenWidth() : 0;
    if (isFrozenColumn(column)) return QRect(origin, 0, fw, footer->height());
    return QRect(origin + fw, 0, std::max(0, view->viewport()->width() - fw), footer->height());
}

// An out-of-range column or row, or a hidden column, yields an empty rectangle.
QRect DataGridPrivate::footerCellRect(int column, int row) const {
    if (column < 0 || column >= model->columnCount() || row < 0 || row >= footerRows ||
        view->isColumnHidden(column))
        return {};
    // Frozen cells never scroll; the others follow the main part's scrolling.
    const int x = isFrozenColumn(column) ? view->horizontalHeader()->sectionPosition(column)
                                         : view->columnViewportPosition(column);
    // Rows start at y 1, below the top line; row 2 sits at 1 + 2·RowHeight.
    return QRect(footerOriginX() + x, 1 + row * DataGrid::RowHeight, view->columnWidth(column),
                 DataGrid::RowHeight);
}

// A column counts as text unless it has decimals, is a button column or is right-aligned; only
// text columns' labels may spread over their neighbours.
bool DataGridPrivate::isTextColumn(int column) const {
    const GridColumn &c = model->columns()[column];
    return c.decimals < 0 && !c.buttonColumn && !(c.alignment & Qt::AlignRight);
}

Qt::Alignment DataGridPrivate::footerAlignment(int column, const QString &text) const {
    const GridColumn &c = model->columns()[column];
    // An explicit horizontal alignment on the column wins over any guess from the text.
    if (c.alignment & Qt::AlignHorizontal_Mask) return c.alignment & Qt::AlignHorizontal_Mask;
    if (c.decimals >= 0) return Qt::AlignRight;
    QString t = text;
    // Plain, no-break and narrow no-break spaces are removed, so "12 500" is read as 12500 and
    // aligned right. The locale is tried first, then the C format.
    t.remove(QLatin1Char(' ')).remove(QChar(0x00a0)).remove(QChar(0x202f));
    bool ok = false;
    model->locale().toDouble(t, &ok);
    if (!ok) t.toDouble(&ok);
    return ok ? Qt::AlignRight : Qt::AlignLeft;
}

QFont DataGridPrivate::footerFont(int row) const {
    QFont f = q->font();
    // value() gives false for a row beyond the list.
    f.setBold(footerBold.value(row));
    return f;
}

// A label in a text column may run on over the empty cells to its right (within its part of
// the grid) as far as it needs; numbers keep to their own column.
QList<DataGridPrivate::FooterSpan> DataGridPrivate::footerSpans() const {
    QList<FooterSpan> spans;
    const QList<int> columns = visibleColumns();
    for (int row = 0; row < footerRows; ++row) {
        const QFontMetrics fm(footerFont(row));
        // i is advanced inside the body, since one span may use up several columns.
        for (int i = 0; i < columns.size();) {
            const int c = columns[i];
            FooterSpan s;
            s.first = s.last = c;
            s.row = row;
            s.text = q->footerText(c, row);
            s.rect = footerCellRect(c, row);
            s.clip = footerClip(c);
            s.align = footerAlignment(c, s.text);
            ++i;
            // A label grows over the following columns only while it is still too narrow, the next
            // column lies in the same frozen or scrolled part, and that column's text is empty.
            // For example, a 150 px label over 80 px columns takes one neighbour (160 px) and
            // stops. Absorbed columns get no span, so paintEvent draws no line between them.
            if (!s.text.isEmpty() && isTextColumn(c)) {
                const int need = fm.horizontalAdvance(s.text) + 2 * TextPad;
                while (s.rect.width() < need && i < columns.size() &&
                       isFrozenColumn(columns[i]) == isFrozenColumn(c) &&
                       q->footerText(columns[i], row).isEmpty()) {
                    s.rect = s.rect.united(footerCellRect(columns[i], row));
                    s.last = columns[i];
                    ++i;
                }
            }
            spans.append(s);
        }
    }
    return spans;
}
