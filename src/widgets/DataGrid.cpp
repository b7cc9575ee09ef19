#include "DataGrid.h"

#include "MultiLevelHeader.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace {

const QColor LineColor(0xd6, 0xd6, 0xd6);
const QColor HeaderLineColor(0xc4, 0xc4, 0xc4);
const QColor TextColor(0x1a, 0x1a, 0x1a);
const QColor CurrentTint(0x3a, 0x86, 0xd8);
const QColor FocusFrame(0x1f, 0x5c, 0xb8);
const QColor InactiveFrame(0x80, 0x80, 0x80);
const QList<QColor> DefaultLevelColors{QColor(0xd8, 0xe3, 0xf0), QColor(0xe8, 0xee, 0xf5)};
constexpr int TextPad = 4;
constexpr int LevelIndent = 14;

// The current row is tinted rather than painted over, so column colours stay readable.
QColor blend(const QColor &base, const QColor &tint, qreal amount) {
    return QColor::fromRgbF(base.redF() * (1 - amount) + tint.redF() * amount,
                            base.greenF() * (1 - amount) + tint.greenF() * amount,
                            base.blueF() * (1 - amount) + tint.blueF() * amount);
}

void fillHeader(QPainter *p, const QRect &r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xfc, 0xfc, 0xfc));
    g.setColorAt(1, QColor(0xe8, 0xe8, 0xe8));
    p->fillRect(r, g);
}

// A number that does not fit is drawn up to a quarter smaller before it is cut short: a
// number with its end cut off reads as a different number.
QFont fittedFont(const QFont &font, const QString &text, int room) {
    if (QFontMetrics(font).horizontalAdvance(text) <= room) return font;
    QFont f = font;
    const bool points = font.pointSizeF() > 0;
    const qreal size = points ? font.pointSizeF() : font.pixelSize();
    for (int step = 1; step <= 5; ++step) {
        const qreal s = size * (1 - 0.05 * step);
        if (points)
            f.setPointSizeF(s);
        else
            f.setPixelSize(int(s));
        if (QFontMetrics(f).horizontalAdvance(text) <= room) break;
    }
    return f;
}

QColor colorOf(const QVariant &v) {
    if (v.canConvert<QBrush>() && v.metaType().id() == QMetaType::QBrush) return v.value<QBrush>().color();
    return v.value<QColor>();
}

// Digits, one decimal mark of either kind, a leading minus, and blanks between digit groups.
class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override {
        static const QRegularExpression shape(
            QStringLiteral("^\\s*-?[0-9\\s\\x{00a0}\\x{202f}]*([.,][0-9]*)?\\s*$"));
        if (!shape.match(input).hasMatch()) return Invalid;
        if (input.trimmed().isEmpty()) return Acceptable;
        return input.contains(QRegularExpression(QStringLiteral("[0-9]"))) ? Acceptable : Intermediate;
    }
};

} // namespace

class GridView;
class RowHeader;
class GridDelegate;
class FooterStrip;

// A QObject so that the connections made for the grid end with it, before the grid's widgets.
class DataGridPrivate : public QObject {
public:
    explicit DataGridPrivate(DataGrid *grid) : q(grid) {}
    void init();

    struct GroupBand {
        QRect band;
        QRect arrow;
        QRect text;
        bool ownsText = false;
    };
    struct FooterSpan {
        int first = 0;
        int last = 0;
        int row = 0;
        QString text;
        QRect rect;
        QRect clip;
        Qt::Alignment align;
    };

    void applyColumns();
    void applyFrozen();
    void layoutFrozen();
    void syncScrollBar();
    void updateFooterGeometry();
    bool frozenActive() const;
    int frozenWidth() const;
    bool isFrozenColumn(int column) const { return frozenActive() && column < frozenCount; }
    int firstVisibleColumn(const QTableView *v) const;
    QList<int> visibleColumns() const;
    bool gridHasFocus() const;
    DataGrid::CellState stateOf(const QModelIndex &index) const;
    QModelIndex nextCell(const QModelIndex &from, bool forward) const;
    int nearestDataRow(int row, int step) const;
    void editIndex(const QModelIndex &index);
    void setCurrent(const QModelIndex &index);
    void toggleGroup(int row);
    void setGroupExpanded(int row, bool expanded);
    GroupBand groupBand(const QTableView *v, int row) const;
    void updateRow(int row);
    void onCurrentChanged(const QModelIndex &current);
    void saveCurrent();
    void restoreCurrent();
    void relayoutHeaders();

    int footerOriginX() const;
    QRect footerClip(int column) const;
    QRect footerCellRect(int column, int row) const;
    bool isTextColumn(int column) const;
    Qt::Alignment footerAlignment(int column, const QString &text) const;
    QList<FooterSpan> footerSpans() const;
    QFont footerFont(int row) const;

    DataGrid *q;
    GroupingProxy *grouping = nullptr;
    GridModel *model = nullptr;
    GridView *view = nullptr;
    GridView *frozen = nullptr;
    MultiLevelHeader *header = nullptr;
    MultiLevelHeader *frozenHeader = nullptr;
    RowHeader *rowHeader = nullptr;
    GridDelegate *delegate = nullptr;
    GridDelegate *frozenDelegate = nullptr;
    FooterStrip *footer = nullptr;
    QScrollBar *hbar = nullptr;
    QWidget *corner = nullptr;
    QPointer<QAbstractItemModel> source;

    int frozenCount = 0;
    int footerRows = 0;
    QList<QStringList> footerTexts = QList<QStringList>(DataGrid::MaxFooterRows);
    QList<bool> footerBold = QList<bool>(DataGrid::MaxFooterRows, false);
    QColor footerBackground{0xf0, 0xf0, 0xea};
    bool footersVisible = true;
    QColor gridBackground{247, 247, 247};
    DataGrid::CellBackground cellBackground;
    DataGrid::CanEdit canEdit;
    DataGrid::KeyHandler keyHandler;

    bool ready = false; // every part built
    int lastRow = -1;
    int lastColumn = -1;
    QPersistentModelIndex shownCurrent; // where the current row was painted, kept through row moves
    struct Saved {
        QPersistentModelIndex record; // follows the row through inserts and removals
        int sourceRow = -1;
        QString groupKey;
        int column = -1;
        bool valid = false;
    } saved;
    QPersistentModelIndex pressedButton;
};

// ---- views ----

class GridView : public QTableView {
public:
    GridView(DataGridPrivate *d, bool frozen, QWidget *parent) : QTableView(parent), d(d), m_frozen(frozen) {}
    using QTableView::edit;

    bool startEdit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
        return QTableView::edit(index, trigger, event);
    }
    void relayout() { updateGeometries(); }
    void keyboardSearch(const QString &) override {} // typing edits; it never jumps to rows

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override {
        QScrollBar *h = horizontalScrollBar();
        if (m_frozen || d->isFrozenColumn(index.column())) {
            // Frozen columns never scroll sideways; only bring the row into view.
            const int keep = h->value();
            QTableView::scrollTo(index, hint);
            h->setValue(m_frozen ? 0 : keep);
            return;
        }
        QTableView::scrollTo(index, hint);
        if (d->frozenActive()) {
            const int hiddenBy = d->frozenWidth() - columnViewportPosition(index.column());
            if (hiddenBy > 0) h->setValue(h->value() - hiddenBy);
        }
    }

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override {
        // Cells under the frozen overlay are edited in the overlay, or the editor would be hidden.
        if (!m_frozen && index.isValid() && d->isFrozenColumn(index.column()))
            return d->frozen->startEdit(index, trigger, event);
        return QTableView::edit(index, trigger, event);
    }

    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override {
        if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
            QTableView::closeEditor(editor, hint);
            return;
        }
        // Tab from an editor moves across both parts and skips group rows.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const QModelIndex next =
            d->nextCell(selectionModel()->currentIndex(), hint == QAbstractItemDelegate::EditNextItem);
        if (!next.isValid()) return;
        d->setCurrent(next);
        if (next.flags() & Qt::ItemIsEditable) d->editIndex(next);
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (action == MoveNext || action == MovePrevious)
            return d->nextCell(currentIndex(), action == MoveNext);
        return QTableView::moveCursor(action, modifiers);
    }

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    void updateGeometries() override {
        QTableView::updateGeometries();
        if (!m_frozen && d->ready) {
            d->layoutFrozen();
            d->syncScrollBar();
            d->updateFooterGeometry();
        }
    }

private:
    DataGridPrivate *d;
    bool m_frozen;
};

class RowHeader : public QHeaderView {
public:
    RowHeader(DataGridPrivate *d, QWidget *parent) : QHeaderView(Qt::Vertical, parent), d(d) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setMinimumSectionSize(8);
        setDefaultSectionSize(DataGrid::RowHeight);
    }

protected:
    QSize sectionSizeFromContents(int) const override {
        const int rows = model() ? model()->rowCount() : 0;
        const QString widest(QString::number(std::max(rows, 99)).size(), QLatin1Char('0'));
        return QSize(fontMetrics().horizontalAdvance(widest) + 2 * TextPad + 10, DataGrid::RowHeight);
    }

    void paintSection(QPainter *p, const QRect &rect, int row) const override {
        p->save();
        const bool group = d->model->isGroupRow(row);
        if (group) {
            QColor c = colorOf(d->model->index(row, 0).data(Qt::BackgroundRole));
            if (!c.isValid()) {
                const int level = d->model->index(row, 0).data(GroupingProxy::GroupLevelRole).toInt();
                c = DefaultLevelColors.value(level, DefaultLevelColors.last());
            }
            p->fillRect(rect, c);
        } else {
            fillHeader(p, rect);
        }
        p->setPen(HeaderLineColor);
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (row == d->view->selectionModel()->currentIndex().row()) {
            // A small pointer at the current row, as data-entry grids have.
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0x40, 0x40, 0x40));
            const int cy = rect.center().y();
            const QPointF tri[3] = {QPointF(rect.left() + 3, cy - 4), QPointF(rect.left() + 7, cy),
                                    QPointF(rect.left() + 3, cy + 4)};
            p->drawPolygon(tri, 3);
        }
        if (!group) {
            p->setPen(TextColor);
            p->drawText(rect.adjusted(10, 0, -TextPad, 0), Qt::AlignRight | Qt::AlignVCenter,
                        model()->headerData(row, Qt::Vertical).toString());
        }
        p->restore();
    }

    void mousePressEvent(QMouseEvent *event) override {
        const int row = logicalIndexAt(event->position().toPoint());
        if (row < 0) return;
        const int column = d->lastColumn >= 0 ? d->lastColumn : d->firstVisibleColumn(d->view);
        d->setCurrent(d->model->index(row, std::max(column, 0)));
        d->view->setFocus(Qt::MouseFocusReason);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    DataGridPrivate *d;
};

// ---- cells ----

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DataGridPrivate *d, QObject *parent) : QStyledItemDelegate(parent), d(d) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const auto *view = static_cast<const QTableView *>(option.widget);
        const DataGrid::CellState state = d->stateOf(index);
        const QRect r = option.rect;
        p->save();
        if (d->model->isGroupRow(index.row())) {
            paintGroupCell(p, view, r, index, state);
            p->restore();
            return;
        }
        const GridColumn &col = d->model->columns()[index.column()];
        // The owner's colour is used as it is: it was chosen knowing the cell's state.
        QColor bg;
        if (d->cellBackground)
            bg = d->cellBackground(d->grouping->sourceRow(index.row()), index.column(), state);
        if (!bg.isValid()) {
            bg = colorOf(index.data(Qt::BackgroundRole));
            if (!bg.isValid()) bg = d->gridBackground;
            if (state.currentRow) bg = blend(bg, CurrentTint, state.gridHasFocus ? 0.22 : 0.12);
        }
        p->fillRect(r, bg);

        if (col.buttonColumn) {
            QStyleOptionButton b;
            b.rect = r.adjusted(1, 1, -1, -1);
            b.text = QStringLiteral("…");
            b.palette = option.palette;
            b.state = QStyle::State_Enabled |
                      (d->pressedButton == index ? QStyle::State_Sunken : QStyle::State_Raised);
            view->style()->drawControl(QStyle::CE_PushButton, &b, p, view);
        } else {
            QString text = index.data(Qt::DisplayRole).toString();
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            QFont font = option.font;
            if (const QVariant f = index.data(Qt::FontRole); f.isValid())
                font = f.value<QFont>().resolve(font);
            const QColor fg = colorOf(index.data(Qt::ForegroundRole));
            const QRect tr = r.adjusted(TextPad, 0, -TextPad, -1);
            if (align & Qt::AlignRight) font = fittedFont(font, text, tr.width());
            p->setFont(font);
            p->setPen(fg.isValid() ? fg : TextColor);
            p->drawText(tr, int(align) | Qt::TextSingleLine,
                        QFontMetrics(font).elidedText(text, Qt::ElideRight, tr.width()));
        }
        p->setPen(LineColor);
        p->drawLine(r.topRight(), r.bottomRight());
        p->drawLine(r.bottomLeft(), r.bottomRight());
        if (state.focusedCell) {
            p->setPen(QPen(state.gridHasFocus ? FocusFrame : InactiveFrame, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
            if (state.gridHasFocus) p->drawRect(r.adjusted(1, 1, -2, -2));
        }
        p->restore();
    }

    void paintGroupCell(QPainter *p, const QTableView *view, const QRect &r, const QModelIndex &index,
                        const DataGrid::CellState &state) const {
        const int level = index.data(GroupingProxy::GroupLevelRole).toInt();
        QColor bg = colorOf(index.data(Qt::BackgroundRole));
        if (!bg.isValid()) bg = DefaultLevelColors.value(level, DefaultLevelColors.last());
        if (state.currentRow) bg = blend(bg, CurrentTint, state.gridHasFocus ? 0.22 : 0.12);
        p->fillRect(r, bg);
        p->setPen(LineColor);
        p->drawLine(r.bottomLeft(), r.bottomRight());
        const DataGridPrivate::GroupBand band = d->groupBand(view, index.row());
        if (band.ownsText) {
            p->setClipRect(r);
            // An arrow pointing right when collapsed, down when expanded.
            const bool expanded = index.data(GroupingProxy::GroupExpandedRole).toBool();
            const QPointF c = QRectF(band.arrow).center();
            QPolygonF arrow;
            if (expanded)
                arrow << QPointF(c.x() - 4, c.y() - 2) << QPointF(c.x() + 4, c.y() - 2)
                      << QPointF(c.x(), c.y() + 3);
            else
                arrow << QPointF(c.x() - 2, c.y() - 4) << QPointF(c.x() + 3, c.y())
                      << QPointF(c.x() - 2, c.y() + 4);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0x44, 0x44, 0x44));
            p->drawPolygon(arrow);
            p->setRenderHint(QPainter::Antialiasing, false);
            QFont font = view->font();
            font.setBold(true);
            p->setFont(font);
            p->setPen(TextColor);
            const QString text = index.data(GroupingProxy::GroupTextRole).toString();
            p->drawText(band.text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        QFontMetrics(font).elidedText(text, Qt::ElideRight, band.text.width()));
        }
        if (state.currentRow) {
            p->setClipping(false);
            p->setPen(state.gridHasFocus ? FocusFrame : InactiveFrame);
            p->drawLine(r.topLeft(), r.topRight());
            p->drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
            if (r.left() <= band.band.left()) p->drawLine(r.topLeft(), r.bottomLeft());
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override {
        const GridColumn &col = d->model->columns()[index.column()];
        if (!col.pickList.isEmpty()) {
            auto *combo = new QComboBox(parent);
            combo->addItems(col.pickList);
            combo->setFrame(false);
            return combo;
        }
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (d->model->isNumeric(index.column(), index.data(Qt::EditRole))) {
            edit->setValidator(new NumberValidator(edit));
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        const QVariant value = index.data(Qt::EditRole);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const GridColumn &col = d->model->columns()[index.column()];
            const QStringList &keys = col.keyList.isEmpty() ? col.pickList : col.keyList;
            combo->setCurrentIndex(keys.indexOf(value.toString()));
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            edit->setText(d->model->editText(index.column(), value));
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        const QVariant old = index.data(Qt::EditRole);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const GridColumn &col = d->model->columns()[index.column()];
            const int i = combo->currentIndex();
            if (i < 0) return;
            const QString value = i < col.keyList.size() ? col.keyList[i] : col.pickList.value(i);
            if (old.toString() != value || !old.isValid()) model->setData(index, value, Qt::EditRole);
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // An untouched editor writes nothing back: no needless change, no regrouping.
            if (edit->text() == d->model->editText(index.column(), old)) return;
            bool ok = false;
            const QVariant value = d->model->valueFromText(index.column(), edit->text(), old, &ok);
            if (ok) model->setData(index, value, Qt::EditRole);
        }
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override {
        editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
        // Cut-off texts show in full as a tooltip.
        if (event->type() == QEvent::ToolTip && index.isValid()) {
            QString text = d->model->isGroupRow(index.row())
                               ? index.data(GroupingProxy::GroupTextRole).toString()
                               : index.data(Qt::DisplayRole).toString();
            const int room = d->model->isGroupRow(index.row())
                                 ? d->groupBand(static_cast<QTableView *>(view), index.row()).text.width()
                                 : option.rect.width() - 2 * TextPad;
            QFont font = option.font;
            if (d->model->isGroupRow(index.row())) font.setBold(true);
            if (index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight)
                font = fittedFont(font, text, room);
            if (!text.isEmpty() && QFontMetrics(font).horizontalAdvance(text) > room) {
                QToolTip::showText(event->globalPos(), text, view);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    DataGridPrivate *d;
};

// ---- footers ----

class FooterStrip : public QWidget {
    Q_OBJECT
public:
    FooterStrip(DataGridPrivate *d, QWidget *parent) : QWidget(parent), d(d) {
        setAccessibleName(QStringLiteral("Итоговые строки"));
    }
    DataGridPrivate *grid() const { return d; }

    QSize sizeHint() const override { return QSize(100, 1 + d->footerRows * DataGrid::RowHeight); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), d->footerBackground);
        fillHeader(&p, QRect(0, 0, d->footerOriginX(), height()));
        p.setPen(HeaderLineColor);
        p.drawLine(0, 0, width() - 1, 0);
        for (const DataGridPrivate::FooterSpan &s : d->footerSpans()) {
            p.save();
            p.setClipRect(s.clip);
            p.setPen(LineColor);
            p.drawLine(s.rect.topRight(), s.rect.bottomRight());
            p.drawLine(s.rect.bottomLeft(), s.rect.bottomRight());
            if (!s.text.isEmpty()) {
                const QRect tr = s.rect.adjusted(TextPad, 0, -TextPad, -1);
                QFont font = d->footerFont(s.row);
                if (s.align & Qt::AlignRight) font = fittedFont(font, s.text, tr.width());
                p.setFont(font);
                p.setPen(TextColor);
                p.drawText(tr, int(s.align) | Qt::AlignVCenter | Qt::TextSingleLine,
                           QFontMetrics(font).elidedText(s.text, Qt::ElideRight, tr.width()));
            }
            p.restore();
        }
    }

    bool event(QEvent *event) override {
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            for (const DataGridPrivate::FooterSpan &s : d->footerSpans()) {
                if (!s.rect.intersected(s.clip).contains(help->pos()) || s.text.isEmpty()) continue;
                const int room = s.rect.width() - 2 * TextPad;
                QFont font = d->footerFont(s.row);
                if (s.align & Qt::AlignRight) font = fittedFont(font, s.text, room);
                if (QFontMetrics(font).horizontalAdvance(s.text) > room) {
                    QToolTip::showText(help->globalPos(), s.text, this);
                    return true;
                }
            }
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        return QWidget::event(event);
    }

private:
    DataGridPrivate *d;
};

// Screen readers get the footer texts as static texts, one per cell that holds one, each named
// by its text and described by its column's title.
class FooterCellAccessible : public QAccessibleInterface {
public:
    FooterCellAccessible(FooterStrip *strip, int row, int column)
        : m_strip(strip), m_row(row), m_column(column) {}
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
    ~FooterAccessible() override {
        for (QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(cells().size()); }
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
        return cell ? int(cells().indexOf(qMakePair(cell->row(), cell->column()))) : -1;
    }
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

namespace {
QAccessibleInterface *footerAccessibleFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("FooterStrip"))
        if (auto *strip = qobject_cast<FooterStrip *>(object)) return new FooterAccessible(strip);
    return nullptr;
}
} // namespace

// ---- DataGridPrivate ----

void DataGridPrivate::init() {
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        QAccessible::installFactory(footerAccessibleFactory);
        factoryInstalled = true;
    }
    grouping = new GroupingProxy(q);
    model = new GridModel(q);
    model->setSourceModel(grouping);
    model->setLocale(q->locale());
    model->setEditFilter(
        [this](int row, int column) { return !canEdit || canEdit(grouping->sourceRow(row), column); });

    view = new GridView(this, false, q);
    frozen = new GridView(this, true, view);
    header = new MultiLevelHeader(view);
    frozenHeader = new MultiLevelHeader(frozen);
    rowHeader = new RowHeader(this, view);
    // One delegate per part: a delegate tells every view it serves to close an editor, and
    // the part that does not own it would move on a second time after a Tab.
    delegate = new GridDelegate(this, q);
    frozenDelegate = new GridDelegate(this, q);
    view->setHorizontalHeader(header);
    view->setVerticalHeader(rowHeader);
    frozen->setHorizontalHeader(frozenHeader);
    frozenHeader->setMaster(header);

    for (GridView *v : {view, frozen}) {
        v->setModel(model);
        v->setItemDelegate(v == frozen ? frozenDelegate : delegate);
        v->setShowGrid(false);
        v->setAlternatingRowColors(false);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectItems);
        v->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::DoubleClicked);
        v->setTabKeyNavigation(true);
        v->setWordWrap(false);
        v->setCornerButtonEnabled(false);
        v->setSortingEnabled(false);
        v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        v->setFrameShape(QFrame::NoFrame);
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setDefaultSectionSize(DataGrid::RowHeight);
        v->horizontalHeader()->setMinimumSectionSize(6);
        v->horizontalHeader()->setStretchLastSection(false);
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        QObject::connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
            emit q->cellClicked(q->sourceRow(index), index.column());
        });
    }
    frozen->setSelectionModel(view->selectionModel());
    frozen->verticalHeader()->hide();
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setFocusProxy(view); // the keyboard always goes to the main part
    frozen->setAccessibleName(QStringLiteral("Закреплённые столбцы"));
    frozen->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Above the main part's viewport and its header (which was set after the overlay was made).
    frozen->raise();

    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, frozen->verticalScrollBar(),
                     &QScrollBar::setValue);
    QObject::connect(frozen->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(),
                     &QScrollBar::setValue);
    // Widths changed in either part show in the other. Hiding a section reports it as resized
    // to nothing: that is not a width to pass on.
    QObject::connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < frozenCount && size > 0 && !header->isSectionHidden(section) &&
            frozen->columnWidth(section) != size)
            frozen->setColumnWidth(section, size);
        layoutFrozen();
        footer->update();
    });
    QObject::connect(frozenHeader, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < frozenCount && size > 0 && !frozenHeader->isSectionHidden(section) &&
            view->columnWidth(section) != size)
            view->setColumnWidth(section, size);
    });
    QObject::connect(header, &MultiLevelHeader::layoutChanged, this, [this] {
        view->relayout();
        frozen->relayout();
    });

    footer = new FooterStrip(this, q);
    hbar = new QScrollBar(Qt::Horizontal, q);
    corner = new QWidget(q);
    QScrollBar *inner = view->horizontalScrollBar();
    QObject::connect(inner, &QScrollBar::rangeChanged, this, [this] { syncScrollBar(); });
    QObject::connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { syncScrollBar(); });
    QObject::connect(inner, &QScrollBar::valueChanged, hbar, &QScrollBar::setValue);
    QObject::connect(hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    QObject::connect(inner, &QScrollBar::valueChanged, this, [this] {
        footer->update();
        // Band texts keep to the part of their band in sight, so they move against the pixels
        // the header shifts.
        header->viewport()->update();
        // The group text keeps to the left edge when nothing is frozen, so it moves against
        // the scrolled pixels: repaint rather than let them be shifted.
        if (grouping->isGrouped() && !frozenActive()) view->viewport()->update();
    });

    auto *layout = new QVBoxLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view, 1);
    layout->addWidget(footer);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(hbar, 1);
    bottom->addWidget(corner);
    layout->addLayout(bottom);
    footer->hide();
    hbar->hide();
    corner->hide();

    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex &current) { onCurrentChanged(current); });
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { saveCurrent(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, this, [this] { restoreCurrent(); });
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const bool was = old && q->isAncestorOf(old), is = now && q->isAncestorOf(now);
        if (was != is) {
            view->viewport()->update();
            frozen->viewport()->update();
        }
    });

    // The corner above the row numbers looks like the rest of the header.
    if (auto *cornerButton = view->findChild<QAbstractButton *>()) cornerButton->installEventFilter(q);

    q->setFocusProxy(view);
    q->setFrameShape(QFrame::StyledPanel);
    q->setGridBackground(gridBackground);
    ready = true;
}

bool DataGridPrivate::frozenActive() const {
    return frozenCount > 0 && frozenWidth() > 0;
}

int DataGridPrivate::frozenWidth() const {
    int w = 0;
    for (int c = 0; c < std::min<int>(frozenCount, model->columnCount()); ++c)
        if (!view->isColumnHidden(c)) w += view->columnWidth(c);
    return w;
}

int DataGridPrivate::firstVisibleColumn(const QTableView *v) const {
    for (int c = 0; c < model->columnCount(); ++c)
        if (!v->isColumnHidden(c)) return c;
    return -1;
}

QList<int> DataGridPrivate::visibleColumns() const {
    QList<int> out;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!view->isColumnHidden(c)) out.append(c);
    return out;
}

void DataGridPrivate::applyColumns() {
    const QList<GridColumn> &cols = model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        view->setColumnWidth(c, cols[c].width);
        frozen->setColumnWidth(c, cols[c].width);
        view->setColumnHidden(c, !cols[c].visible);
    }
    applyFrozen();
}

void DataGridPrivate::applyFrozen() {
    const QList<GridColumn> &cols = model->columns();
    for (int c = 0; c < cols.size(); ++c)
        frozen->setColumnHidden(c, c >= frozenCount || !cols[c].visible);
    header->setBreakBefore(frozenCount > 0 ? frozenCount : -1);
    const int first = firstVisibleColumn(view);
    model->setGroupTextColumn(first);
    relayoutHeaders();
    layoutFrozen();
    view->relayout();
    view->viewport()->update();
    footer->update();
}

void DataGridPrivate::relayoutHeaders() {
    header->relayout();
    frozenHeader->relayout();
}

void DataGridPrivate::layoutFrozen() {
    if (!frozen) return;
    const bool active = frozenActive();
    if (active) {
        const int x = view->verticalHeader()->isHidden() ? 0 : view->verticalHeader()->width();
        frozen->setGeometry(view->frameWidth() + x, view->frameWidth(), frozenWidth(),
                            view->viewport()->height() + view->horizontalHeader()->height());
        frozen->verticalScrollBar()->setValue(view->verticalScrollBar()->value());
    }
    header->setCoveredLeft(active ? frozenWidth() : 0);
    if (frozen->isVisibleTo(view) != active) frozen->setVisible(active);
}

void DataGridPrivate::syncScrollBar() {
    if (!hbar) return;
    QScrollBar *inner = view->horizontalScrollBar();
    hbar->setRange(inner->minimum(), inner->maximum());
    hbar->setPageStep(inner->pageStep());
    hbar->setSingleStep(inner->singleStep());
    hbar->setValue(inner->value());
    const bool show = inner->maximum() > inner->minimum();
    if (hbar->isVisibleTo(q) != show) hbar->setVisible(show);
    const bool vertical = view->verticalScrollBar()->maximum() > view->verticalScrollBar()->minimum();
    corner->setFixedWidth(view->verticalScrollBar()->sizeHint().width());
    if (corner->isVisibleTo(q) != (show && vertical)) corner->setVisible(show && vertical);
}

void DataGridPrivate::updateFooterGeometry() {
    const bool show = footersVisible && footerRows > 0;
    footer->updateGeometry();
    if (footer->isVisibleTo(q) != show) footer->setVisible(show);
    footer->update();
}

bool DataGridPrivate::gridHasFocus() const {
    const QWidget *f = QApplication::focusWidget();
    return f && (f == q || q->isAncestorOf(f));
}

DataGrid::CellState DataGridPrivate::stateOf(const QModelIndex &index) const {
    const QModelIndex current = view->selectionModel()->currentIndex();
    DataGrid::CellState s;
    s.currentRow = current.isValid() && current.row() == index.row();
    s.focusedCell = s.currentRow && current.column() == index.column();
    s.gridHasFocus = gridHasFocus();
    return s;
}

int DataGridPrivate::nearestDataRow(int row, int step) const {
    for (; row >= 0 && row < model->rowCount(); row += step)
        if (!model->isGroupRow(row)) return row;
    return -1;
}

QModelIndex DataGridPrivate::nextCell(const QModelIndex &from, bool forward) const {
    const QList<int> columns = visibleColumns();
    if (columns.isEmpty() || model->rowCount() == 0) return {};
    const int step = forward ? 1 : -1;
    if (!from.isValid()) {
        const int row = nearestDataRow(forward ? 0 : model->rowCount() - 1, step);
        return row < 0 ? QModelIndex() : model->index(row, forward ? columns.first() : columns.last());
    }
    if (!model->isGroupRow(from.row())) {
        const int at = int(columns.indexOf(from.column()));
        const int next = at < 0 ? -1 : at + step;
        if (next >= 0 && next < columns.size()) return model->index(from.row(), columns[next]);
    }
    const int row = nearestDataRow(from.row() + step, step);
    if (row < 0) return from; // the last cell: stay
    return model->index(row, forward ? columns.first() : columns.last());
}

void DataGridPrivate::setCurrent(const QModelIndex &index) {
    if (index.isValid()) view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void DataGridPrivate::editIndex(const QModelIndex &index) {
    if (isFrozenColumn(index.column()))
        frozen->startEdit(index, QAbstractItemView::AllEditTriggers, nullptr);
    else
        view->startEdit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

void DataGridPrivate::setGroupExpanded(int row, bool expanded) {
    if (!model->isGroupRow(row) || grouping->isExpanded(row) == expanded) return;
    // Keep the current cell on the group row, so it does not vanish with the rows it hides.
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (!expanded && current.isValid() && current.row() != row)
        setCurrent(model->index(row, current.column()));
    grouping->setExpanded(row, expanded);
}

void DataGridPrivate::toggleGroup(int row) {
    setGroupExpanded(row, !grouping->isExpanded(row));
}

DataGridPrivate::GroupBand DataGridPrivate::groupBand(const QTableView *v, int row) const {
    GroupBand g;
    g.ownsText = frozenActive() ? v == frozen : v == view;
    const int first = firstVisibleColumn(v);
    int left = first >= 0 ? v->columnViewportPosition(first) : 0;
    if (v == view && !frozenActive()) left = std::max(left, 0);
    const int right = v->viewport()->width();
    const int y = v->rowViewportPosition(row), h = v->rowHeight(row);
    const int level = model->index(row, 0).data(GroupingProxy::GroupLevelRole).toInt();
    g.band = QRect(left, y, std::max(0, right - left), h);
    g.arrow = QRect(left + TextPad + level * LevelIndent, y, 12, h);
    const int textLeft = g.arrow.right() + 5;
    g.text = QRect(textLeft, y, std::max(0, right - textLeft - TextPad), h);
    return g;
}

void DataGridPrivate::updateRow(int row) {
    if (row < 0) return;
    for (QTableView *v : {static_cast<QTableView *>(view), static_cast<QTableView *>(frozen)}) {
        const int y = v->rowViewportPosition(row);
        v->viewport()->update(QRect(0, y, v->viewport()->width(), v->rowHeight(row)));
    }
    rowHeader->viewport()->update(
        QRect(0, rowHeader->sectionViewportPosition(row), rowHeader->width(), rowHeader->sectionSize(row)));
}

void DataGridPrivate::onCurrentChanged(const QModelIndex &current) {
    const int previousViewRow = shownCurrent.isValid() ? shownCurrent.row() : -1;
    shownCurrent = current;
    if (previousViewRow != current.row()) {
        updateRow(previousViewRow);
        updateRow(current.row());
    }
    if (saved.valid) return; // put back after a reset; nothing changed for the owner yet
    const int row = q->sourceRow(current);
    const int column = current.isValid() ? current.column() : -1;
    const int previousRow = lastRow, previousColumn = lastColumn;
    if (row == previousRow && column == previousColumn) return;
    lastRow = row;
    lastColumn = column;
    if (column != previousColumn) {
        if (previousColumn >= 0) emit q->columnExited(previousColumn);
        if (column >= 0) emit q->columnEntered(column);
    }
    emit q->currentCellChanged(row, column, previousRow, previousColumn);
}

void DataGridPrivate::saveCurrent() {
    const QModelIndex current = view->selectionModel()->currentIndex();
    saved = Saved{};
    saved.sourceRow = lastRow;
    if (source && lastRow >= 0) saved.record = source->index(lastRow, 0);
    saved.column = lastColumn;
    if (current.isValid()) saved.groupKey = grouping->groupKey(current.row());
    saved.valid = true;
}

// A reset (regrouping, a new model) keeps the current cell on the same source row or group.
void DataGridPrivate::restoreCurrent() {
    const Saved s = saved;
    QModelIndex target;
    if (s.column >= 0) {
        int row = -1;
        // The same record if it is still there; after a reset of the source, or when the
        // record itself went, whatever now has its number.
        const int sourceRow = s.record.isValid()
                                  ? s.record.row()
                                  : std::min(s.sourceRow, (source ? source->rowCount() : 0) - 1);
        if (s.sourceRow >= 0 && sourceRow >= 0) {
            grouping->reveal(sourceRow);
            row = grouping->rowOfSource(sourceRow);
        } else if (!s.groupKey.isEmpty()) {
            row = grouping->rowOfGroupKey(s.groupKey);
        }
        if (row >= 0) target = model->index(row, s.column);
    }
    if (target.isValid()) setCurrent(target);
    saved.valid = false;
    onCurrentChanged(view->selectionModel()->currentIndex());
}

int DataGridPrivate::footerOriginX() const {
    return view->viewport()->mapTo(q, QPoint(0, 0)).x() - footer->x();
}

QRect DataGridPrivate::footerClip(int column) const {
    const int origin = footerOriginX();
    const int fw = frozenActive() ? frozenWidth() : 0;
    if (isFrozenColumn(column)) return QRect(origin, 0, fw, footer->height());
    return QRect(origin + fw, 0, std::max(0, view->viewport()->width() - fw), footer->height());
}

QRect DataGridPrivate::footerCellRect(int column, int row) const {
    if (column < 0 || column >= model->columnCount() || row < 0 || row >= footerRows ||
        view->isColumnHidden(column))
        return {};
    // Frozen cells never scroll; the others follow the main part's scrolling.
    const int x = isFrozenColumn(column) ? view->horizontalHeader()->sectionPosition(column)
                                         : view->columnViewportPosition(column);
    return QRect(footerOriginX() + x, 1 + row * DataGrid::RowHeight, view->columnWidth(column),
                 DataGrid::RowHeight);
}

bool DataGridPrivate::isTextColumn(int column) const {
    const GridColumn &c = model->columns()[column];
    return c.decimals < 0 && !c.buttonColumn && !(c.alignment & Qt::AlignRight);
}

Qt::Alignment DataGridPrivate::footerAlignment(int column, const QString &text) const {
    const GridColumn &c = model->columns()[column];
    if (c.alignment & Qt::AlignHorizontal_Mask) return c.alignment & Qt::AlignHorizontal_Mask;
    if (c.decimals >= 0) return Qt::AlignRight;
    QString t = text;
    t.remove(QLatin1Char(' ')).remove(QChar(0x00a0)).remove(QChar(0x202f));
    bool ok = false;
    model->locale().toDouble(t, &ok);
    if (!ok) t.toDouble(&ok);
    return ok ? Qt::AlignRight : Qt::AlignLeft;
}

QFont DataGridPrivate::footerFont(int row) const {
    QFont f = q->font();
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

// ---- GridView events ----

void GridView::keyPressEvent(QKeyEvent *event) {
    if (d->keyHandler && d->keyHandler(event)) {
        event->accept();
        return;
    }
    const QModelIndex current = currentIndex();
    if (current.isValid() && state() != EditingState && event->modifiers() == Qt::NoModifier) {
        if (d->model->isGroupRow(current.row())) {
            const bool expanded = d->grouping->isExpanded(current.row());
            if ((event->key() == Qt::Key_Left && expanded) || (event->key() == Qt::Key_Right && !expanded) ||
                event->key() == Qt::Key_Space) {
                d->toggleGroup(current.row());
                event->accept();
                return;
            }
        } else if (event->key() == Qt::Key_Space &&
                   d->model->columns().value(current.column()).buttonColumn) {
            emit d->q->buttonClicked(d->q->sourceRow(current));
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid() && event->button() == Qt::LeftButton) {
        if (d->model->isGroupRow(index.row())) {
            const DataGridPrivate::GroupBand band = d->groupBand(this, index.row());
            if (band.ownsText && pos.x() >= band.band.left() && pos.x() <= band.arrow.right() + 4) {
                d->setCurrent(index);
                d->toggleGroup(index.row());
                setFocus(Qt::MouseFocusReason);
                event->accept();
                return;
            }
        } else if (d->model->columns().value(index.column()).buttonColumn) {
            d->pressedButton = index;
            viewport()->update(visualRect(index));
        }
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent *event) {
    const QPersistentModelIndex pressed = d->pressedButton;
    d->pressedButton = QPersistentModelIndex();
    if (pressed.isValid()) {
        viewport()->update(visualRect(pressed));
        if (indexAt(event->position().toPoint()) == pressed)
            emit d->q->buttonClicked(d->q->sourceRow(pressed));
    }
    QTableView::mouseReleaseEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int column = index.isValid() ? index.column() : columnAt(pos.x());
    emit d->q->cellDoubleClicked(index.isValid() ? d->q->sourceRow(index) : -1, column);
    if (index.isValid() && d->model->columns().value(index.column()).buttonColumn) {
        event->accept(); // a quick second click on a button is a click, not an edit
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// ---- DataGrid ----

DataGrid::DataGrid(QWidget *parent) : QFrame(parent), d(std::make_unique<DataGridPrivate>(this)) {
    d->init();
}

DataGrid::~DataGrid() {
    // The views go first, while what their events and signals reach is still here; only the
    // focus moving out of a dying editor must not reach us.
    QObject::disconnect(qApp, nullptr, d.get(), nullptr);
    delete d->view;
    delete d->footer;
}

void DataGrid::setModel(QAbstractItemModel *model) {
    d->source = model;
    d->grouping->setSourceModel(model);
}

QAbstractItemModel *DataGrid::model() const {
    return d->source.data();
}

void DataGrid::setColumns(const QList<GridColumn> &columns) {
    d->model->setColumns(columns);
    d->applyColumns();
}

QList<GridColumn> DataGrid::columns() const {
    return d->model->columns();
}

int DataGrid::columnIndex(const QString &field) const {
    const QList<GridColumn> &cols = d->model->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (!cols[c].field.isEmpty() && cols[c].field.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void DataGrid::setFrozenColumnCount(int n) {
    n = std::max(0, n);
    if (n == d->frozenCount) return;
    d->frozenCount = n;
    d->applyFrozen();
}

int DataGrid::frozenColumnCount() const {
    return d->frozenCount;
}

void DataGrid::setFooterRowCount(int rows) {
    d->footerRows = std::clamp(rows, 0, MaxFooterRows);
    d->updateFooterGeometry();
}

int DataGrid::footerRowCount() const {
    return d->footerRows;
}

void DataGrid::setFooterText(int column, int row, const QString &text) {
    if (column < 0 || row < 0 || row >= MaxFooterRows) return;
    QStringList &texts = d->footerTexts[row];
    while (texts.size() <= column)
        texts.append(QString());
    texts[column] = text;
    d->footer->update();
}

QString DataGrid::footerText(int column, int row) const {
    if (row < 0 || row >= MaxFooterRows) return {};
    return d->footerTexts[row].value(column);
}

void DataGrid::setFooterRowBold(int row, bool bold) {
    if (row < 0 || row >= MaxFooterRows) return;
    d->footerBold[row] = bold;
    d->footer->update();
}

bool DataGrid::isFooterRowBold(int row) const {
    return d->footerBold.value(row);
}

void DataGrid::setFooterBackground(const QColor &color) {
    d->footerBackground = color;
    d->footer->update();
}

void DataGrid::setFootersVisible(bool visible) {
    d->footersVisible = visible;
    d->updateFooterGeometry();
}

bool DataGrid::footersVisible() const {
    return d->footersVisible;
}

QRect DataGrid::footerCellRect(int column, int row) const {
    return d->footerCellRect(column, row);
}

QWidget *DataGrid::footerWidget() const {
    return d->footer;
}

void DataGrid::setGroupFields(const QStringList &fields) {
    d->grouping->setGroupFields(fields);
}

void DataGrid::setGroupingActive(bool active) {
    d->grouping->setActive(active);
}

bool DataGrid::isGroupingActive() const {
    return d->grouping->isActive();
}

void DataGrid::setGroupRowText(GroupRowText text) {
    d->grouping->setGroupText(std::move(text));
}

void DataGrid::setGroupLevelColors(const QList<QColor> &colors) {
    d->grouping->setLevelColors(colors);
}

GroupingProxy *DataGrid::groupingProxy() const {
    return d->grouping;
}

void DataGrid::setGridBackground(const QColor &color) {
    d->gridBackground = color;
    for (QTableView *v : {static_cast<QTableView *>(d->view), static_cast<QTableView *>(d->frozen)}) {
        QPalette pal = v->palette();
        pal.setColor(QPalette::Base, color);
        v->setPalette(pal);
        v->viewport()->update();
    }
}

QColor DataGrid::gridBackground() const {
    return d->gridBackground;
}

void DataGrid::setCellBackground(CellBackground paint) {
    d->cellBackground = std::move(paint);
    d->view->viewport()->update();
    d->frozen->viewport()->update();
}

void DataGrid::setReadOnly(bool readOnly) {
    d->model->setReadOnly(readOnly);
}

bool DataGrid::isReadOnly() const {
    return d->model->isReadOnly();
}

void DataGrid::setCanEdit(CanEdit canEdit) {
    d->canEdit = std::move(canEdit);
}

void DataGrid::setKeyHandler(KeyHandler handler) {
    d->keyHandler = std::move(handler);
}

int DataGrid::sourceRow(const QModelIndex &viewIndex) const {
    return viewIndex.isValid() ? d->grouping->sourceRow(viewIndex.row()) : -1;
}

QModelIndex DataGrid::viewIndex(int sourceRow, int column) {
    d->grouping->reveal(sourceRow);
    const int row = d->grouping->rowOfSource(sourceRow);
    return row >= 0 ? d->model->index(row, column) : QModelIndex();
}

int DataGrid::currentSourceRow() const {
    return sourceRow(d->view->selectionModel()->currentIndex());
}

int DataGrid::currentColumn() const {
    const QModelIndex current = d->view->selectionModel()->currentIndex();
    return current.isValid() ? current.column() : -1;
}

void DataGrid::setCurrentCell(int sourceRow, int column) {
    d->setCurrent(viewIndex(sourceRow, column));
}

QTableView *DataGrid::tableView() const {
    return d->view;
}

QTableView *DataGrid::frozenView() const {
    return d->frozen;
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && watched->parent() == d->view) {
        auto *w = static_cast<QWidget *>(watched);
        QPainter p(w);
        fillHeader(&p, w->rect());
        p.setPen(HeaderLineColor);
        p.drawLine(w->rect().topRight(), w->rect().bottomRight());
        p.drawLine(w->rect().bottomLeft(), w->rect().bottomRight());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void DataGrid::changeEvent(QEvent *event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) d->model->setLocale(locale());
    if (event->type() == QEvent::FontChange) {
        d->relayoutHeaders();
        d->footer->updateGeometry();
    }
}

#include "DataGrid.moc"
