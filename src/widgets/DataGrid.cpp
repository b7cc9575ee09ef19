#include "DataGrid.h"

#include "DataGrid_p.h"
#include "MultiLevelHeader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace gridlook;

namespace gridlook {

void fillHeader(QPainter *p, const QRect &r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xfc, 0xfc, 0xfc));
    g.setColorAt(1, QColor(0xe8, 0xe8, 0xe8));
    p->fillRect(r, g);
}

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

} // namespace gridlook

// ---- views ----

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint) {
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

bool GridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    // Cells under the frozen overlay are edited in the overlay, or the editor would be hidden.
    if (!m_frozen && index.isValid() && d->isFrozenColumn(index.column()))
        return d->frozen->startEdit(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    // A grouped value the editor changed moves its row once the view is done with the editor
    // (and with the move to another cell that may have closed it).
    QMetaObject::invokeMethod(
        d, [grouping = d->grouping] { grouping->regroupHeld(); }, Qt::QueuedConnection);
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        QTableView::closeEditor(editor, hint);
        emit d->q->editSubmitted();
        return;
    }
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

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action == MoveNext || action == MovePrevious) return d->nextCell(currentIndex(), action == MoveNext);
    return QTableView::moveCursor(action, modifiers);
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    if (!m_frozen && d->ready) {
        d->layoutFrozen();
        d->syncScrollBar();
        d->updateFooterGeometry();
    }
}

RowHeader::RowHeader(DataGridPrivate *grid, QWidget *parent) : QHeaderView(Qt::Vertical, parent), d(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(8);
    setDefaultSectionSize(DataGrid::RowHeight);
}

QSize RowHeader::sectionSizeFromContents(int) const {
    const int rows = model() ? model()->rowCount() : 0;
    const QString widest(QString::number(std::max(rows, 99)).size(), QLatin1Char('0'));
    return QSize(fontMetrics().horizontalAdvance(widest) + 2 * TextPad + 10, DataGrid::RowHeight);
}

void RowHeader::paintSection(QPainter *p, const QRect &rect, int row) const {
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

void RowHeader::mousePressEvent(QMouseEvent *event) {
    const int row = logicalIndexAt(event->position().toPoint());
    if (row < 0) return;
    const int column = d->lastColumn >= 0 ? d->lastColumn : d->firstVisibleColumn(d->view);
    d->setCurrent(d->model->index(row, std::max(column, 0)));
    d->view->setFocus(Qt::MouseFocusReason);
}

void RowHeader::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
}

// ---- DataGridPrivate ----

void DataGridPrivate::init() {
    installGridAccessibility();
    grouping = new GroupingProxy(q);
    model = new GridModel(q);
    model->setSourceModel(grouping);
    model->setLocale(q->locale());
    model->setEditFilter(
        [this](int row, int column) { return !canEdit || canEdit(grouping->sourceRow(row), column); });

    view = new GridView(this, false, q);
    frozen = new GridView(this, true, view);
    grouping->setRegroupHold([this] { return view->isEditing() || frozen->isEditing(); });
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

// Tab stops at cells that take input (and at buttons); in a read-only grid at every cell, so
// the keyboard can still read across a row.
bool DataGridPrivate::isTabStop(const QModelIndex &index) const {
    if (model->isReadOnly()) return true;
    const GridColumn &col = model->columns()[index.column()];
    return col.buttonColumn || model->isEditable(index);
}

QModelIndex DataGridPrivate::nextCell(const QModelIndex &from, bool forward) const {
    QModelIndex at = from;
    for (;;) {
        const QModelIndex next = adjacentCell(at, forward);
        if (!next.isValid()) return next;
        if (next == at) return from.isValid() ? from : next; // no stop further on: stay
        if (isTabStop(next)) return next;
        at = next;
    }
}

QModelIndex DataGridPrivate::adjacentCell(const QModelIndex &from, bool forward) const {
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
    // A character that cannot go into the cell is not swallowed without a word.
    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (current.isValid() && state() != EditingState && mods == Qt::NoModifier && !text.isEmpty() &&
        text.at(0).isPrint() && !text.at(0).isSpace() && !d->model->isGroupRow(current.row()) &&
        !d->model->columns().value(current.column()).buttonColumn && !d->model->isEditable(current)) {
        emit d->q->readOnlyCellTyped(d->q->sourceRow(current), current.column());
        event->accept();
        return;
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
    d->grouping->setRegroupHold({}); // it asks the views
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

bool DataGrid::isEditing() const {
    return d->view->isEditing() || d->frozen->isEditing();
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
