/*
 * Paints and edits the grid's cells using the state shared in d. paint sends group rows to
 * paintGroupCell; for data cells it takes the background from the owner's hook, then the model's
 * BackgroundRole, then the grid's colour, tinting the last two in the current row. It then draws a
 * button or elided text, grid lines and the focus frame. Editing opens a combo box for pick-list
 * columns and a line edit elsewhere, with a number validator on numeric columns; text passes
 * through the model's editText and valueFromText in both directions. helpEvent shows cut-off text
 * in full as a tooltip.
 */
#include "DataGrid_p.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QValidator>

using namespace gridlook;

namespace {

// The current row is tinted rather than painted over, so column colours stay readable.
QColor blend(const QColor &base, const QColor &tint, qreal amount) {
    // Each channel is mixed in a straight line: a channel of 1.0 tinted towards 0.0 by 0.22
    // becomes 0.78. The result is always opaque.
    return QColor::fromRgbF(base.redF() * (1 - amount) + tint.redF() * amount,
                            base.greenF() * (1 - amount) + tint.greenF() * amount,
                            base.blueF() * (1 - amount) + tint.blueF() * amount);
}

// Digits, one decimal mark of either kind, a leading minus, and blanks between digit groups.
class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Blanks, including no-break and narrow no-break spaces, may sit anywhere among the digits,
    // and a minus only at the start. Blank input is Acceptable; input with no digit, such as "-"
    // or ",", is Intermediate, so typing can go on. Example: "-1 234,5" is Acceptable and "12a" is
    // Invalid.
    State validate(QString &input, int &) const override {
        static const QRegularExpression shape(
            QStringLiteral("^\\s*-?[0-9\\s\\x{00a0}\\x{202f}]*([.,][0-9]*)?\\s*$"));
        if (!shape.match(input).hasMatch()) return Invalid;
        if (input.trimmed().isEmpty()) return Acceptable;
        return input.contains(QRegularExpression(QStringLiteral("[0-9]"))) ? Acceptable : Intermediate;
    }
};

} // namespace

// The painter is saved and restored around everything here, so font, pen, clip and render hints
// set for one cell do not carry into the next.
void GridDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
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
    // The hook is given the owner's row, looked up through the grouping proxy, rather than the
    // view's row.
    if (d->cellBackground) bg = d->cellBackground(d->grouping->sourceRow(index.row()), index.column(), state);
    if (!bg.isValid()) {
        bg = colorOf(index.data(Qt::BackgroundRole));
        if (!bg.isValid()) bg = d->gridBackground;
        // The tint is stronger while the grid has focus: 0.22 against 0.12.
        if (state.currentRow) bg = blend(bg, CurrentTint, state.gridHasFocus ? 0.22 : 0.12);
    }
    p->fillRect(r, bg);

    // Button columns draw a push button showing an ellipsis, which appears sunken while
    // d->pressedButton is this cell.
    if (col.buttonColumn) {
        QStyleOptionButton b;
        b.rect = r.adjusted(1, 1, -1, -1);
        b.text = QStringLiteral("…");
        b.palette = option.palette;
        b.state =
            QStyle::State_Enabled | (d->pressedButton == index ? QStyle::State_Sunken : QStyle::State_Raised);
        view->style()->drawControl(QStyle::CE_PushButton, &b, p, view);
    } else {
        QString text = index.data(Qt::DisplayRole).toString();
        // Line breaks become spaces so multi-line values still fit on one line.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        QFont font = option.font;
        if (const QVariant f = index.data(Qt::FontRole); f.isValid()) font = f.value<QFont>().resolve(font);
        const QColor fg = colorOf(index.data(Qt::ForegroundRole));
        const QRect tr = r.adjusted(TextPad, 0, -TextPad, -1);
        // Right-aligned text is passed through fittedFont with the width available before it is
        // elided.
        if (align & Qt::AlignRight) font = fittedFont(font, text, tr.width());
        p->setFont(font);
        p->setPen(fg.isValid() ? fg : TextColor);
        p->drawText(tr, int(align) | Qt::TextSingleLine,
                    QFontMetrics(font).elidedText(text, Qt::ElideRight, tr.width()));
    }
    // Each cell draws only its right and bottom lines; its neighbours supply the left and top
    // ones.
    p->setPen(LineColor);
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    // The focus frame is one pixel wide, with a second frame inside it while the grid has focus.
    if (state.focusedCell) {
        p->setPen(QPen(state.gridHasFocus ? FocusFrame : InactiveFrame, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(0, 0, -1, -1));
        if (state.gridHasFocus) p->drawRect(r.adjusted(1, 1, -2, -2));
    }
    p->restore();
}

// Without a model colour the level picks from DefaultLevelColors, and levels past the list take
// its last colour. groupBand decides which cell of the group row owns the text. Only that cell
// draws the arrow and bold text, clipped to itself, while every cell draws the background and the
// current-row outline.
void GridDelegate::paintGroupCell(QPainter *p, const QTableView *view, const QRect &r,
                                  const QModelIndex &index, const DataGrid::CellState &state) const {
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
    // Clipping is switched off so the outline lines can reach the cell's edges whether or not this
    // cell set a clip.
    if (state.currentRow) {
        p->setClipping(false);
        p->setPen(state.gridHasFocus ? FocusFrame : InactiveFrame);
        p->drawLine(r.topLeft(), r.topRight());
        p->drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
        // The left edge is drawn only by a cell at or left of where the band starts, so the
        // outline closes once rather than between every cell.
        if (r.left() <= band.band.left()) p->drawLine(r.topLeft(), r.bottomLeft());
    }
}

// The line edit is right-aligned and gets the number validator only when the model's isNumeric
// says so for this column and value.
QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const {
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

// A combo box matches the stored value against keyList when there is one, otherwise against
// pickList; a value found in neither gives index -1, so nothing is selected. A line edit is filled
// with the model's editText.
void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const QVariant value = index.data(Qt::EditRole);
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const GridColumn &col = d->model->columns()[index.column()];
        const QStringList &keys = col.keyList.isEmpty() ? col.pickList : col.keyList;
        combo->setCurrentIndex(keys.indexOf(value.toString()));
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(d->model->editText(index.column(), value));
    }
}

// A combo's chosen place maps to the keyList entry when that list reaches it, otherwise to the
// pickList text. No selection writes nothing, and a value is written only when it differs or the
// old one was invalid.
void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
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
        // Text that valueFromText cannot convert leaves the model unchanged.
        const QVariant value = d->model->valueFromText(index.column(), edit->text(), old, &ok);
        if (ok) model->setData(index, value, Qt::EditRole);
    }
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const {
    // The editor stops one pixel short on the right and bottom, so the cell's grid lines stay
    // visible around it.
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}

// The room is the group band's text width on group rows, and the cell width less padding on both
// sides elsewhere. Text is measured in the font paint uses, bold for group rows and fitted for
// right-aligned cells. A tooltip appears only when the text is wider than that room; otherwise the
// default handling runs.
bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index) {
    // Cut-off texts show in full as a tooltip.
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        QString text = d->model->isGroupRow(index.row()) ? index.data(GroupingProxy::GroupTextRole).toString()
                                                         : index.data(Qt::DisplayRole).toString();
        const int room = d->model->isGroupRow(index.row())
                             ? d->groupBand(static_cast<QTableView *>(view), index.row()).text.width()
                             : option.rect.width() - 2 * TextPad;
        QFont font = option.font;
        if (d->model->isGroupRow(index.row())) font.setBold(true);
        if (index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight) font = fittedFont(font, text, room);
        if (!text.isEmpty() && QFontMetrics(font).horizontalAdvance(text) > room) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
