#pragma once
// DataGrid's own parts, shared by its source files (the widget, the cell delegate, the footer
// strip); not part of the library's interface.
#include "DataGrid.h"

#include <QColor>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class MultiLevelHeader;
class QAccessibleInterface;
class QScrollBar;

// How the grid's parts are drawn.
namespace gridlook {
inline const QColor LineColor(0xd6, 0xd6, 0xd6);
inline const QColor HeaderLineColor(0xc4, 0xc4, 0xc4);
inline const QColor TextColor(0x1a, 0x1a, 0x1a);
inline const QColor CurrentTint(0x3a, 0x86, 0xd8);
inline const QColor FocusFrame(0x1f, 0x5c, 0xb8);
inline const QColor InactiveFrame(0x80, 0x80, 0x80);
inline const QList<QColor> DefaultLevelColors{QColor(0xd8, 0xe3, 0xf0), QColor(0xe8, 0xee, 0xf5)};
constexpr int TextPad = 4;
constexpr int LevelIndent = 14;

void fillHeader(QPainter *p, const QRect &r);
// A number that does not fit is drawn up to a quarter smaller before it is cut short: a
// number with its end cut off reads as a different number.
QFont fittedFont(const QFont &font, const QString &text, int room);
QColor colorOf(const QVariant &v);
} // namespace gridlook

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
    QModelIndex adjacentCell(const QModelIndex &from, bool forward) const;
    bool isTabStop(const QModelIndex &index) const;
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

class GridView : public QTableView {
public:
    GridView(DataGridPrivate *grid, bool frozen, QWidget *parent)
        : QTableView(parent), d(grid), m_frozen(frozen) {}
    using QTableView::edit;

    bool startEdit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
        return QTableView::edit(index, trigger, event);
    }
    void relayout() { updateGeometries(); }
    bool isEditing() const { return state() == EditingState; }
    void keyboardSearch(const QString &) override {} // typing edits; it never jumps to rows
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void updateGeometries() override;
    // Announce the cell to assistive tools under the grid's own numbering (DataGridAccessible.cpp).
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    DataGridPrivate *d;
    bool m_frozen;
};

class RowHeader : public QHeaderView {
public:
    RowHeader(DataGridPrivate *grid, QWidget *parent);

protected:
    QSize sectionSizeFromContents(int) const override;
    void paintSection(QPainter *p, const QRect &rect, int row) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    DataGridPrivate *d;
};

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DataGridPrivate *grid, QObject *parent) : QStyledItemDelegate(parent), d(grid) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintGroupCell(QPainter *p, const QTableView *view, const QRect &r, const QModelIndex &index,
                        const DataGrid::CellState &state) const;

    DataGridPrivate *d;
};

class FooterStrip : public QWidget {
    Q_OBJECT
public:
    FooterStrip(DataGridPrivate *grid, QWidget *parent);
    DataGridPrivate *grid() const { return d; }

    QSize sizeHint() const override { return QSize(100, 1 + d->footerRows * DataGrid::RowHeight); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *event) override;

private:
    DataGridPrivate *d;
};

// Screen readers get the footer texts: the interface of a footer strip, or null for anything else.
QAccessibleInterface *footerAccessible(const QString &className, QObject *object);
// Assistive tools see the grid's shown columns only, and its footers; once for the program, with
// the first grid.
void installGridAccessibility();
