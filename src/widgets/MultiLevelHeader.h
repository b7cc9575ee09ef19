#pragma once
// A horizontal header for titles of several levels separated by "|", as on printed forms:
// adjacent columns whose titles start with the same levels share one band for those levels.
// The last level of a title (on forms, the column's number or letter) sits in the bottom row so
// that they line up; a shorter title stretches its level before last down to meet it, and a
// title of one level fills the whole height. Texts are centred and wrapped, and the header is as
// tall as the tallest stack of wrapped levels, so nothing is clipped.
#include <QHeaderView>
#include <QList>
#include <QStringList>

class MultiLevelHeader : public QHeaderView {
    Q_OBJECT
public:
    // The raw title ("a|b|1") if the model gives one; Qt::DisplayRole otherwise.
    static constexpr int TitleRole = Qt::UserRole + 0x4760;

    struct Column {
        int section = 0;
        QStringList levels;
    };
    struct Band {
        int first = 0; // first and last logical section it covers
        int last = 0;
        int top = 0; // first and last row it covers
        int bottom = 0;
        QString text;
        bool operator==(const Band &o) const = default;
    };

    // The bands of the visible columns given in display order, in `depth` rows. A band never
    // crosses into `breakBefore` from a section before it (the edge of a frozen part).
    static QList<Band> layoutBands(const QList<Column> &columns, int depth, int breakBefore = -1);
    static QStringList splitTitle(const QString &title);
    // The font a band's title is drawn with in `width` pixels: smaller when a word would not fit.
    static QFont titleFont(const QFont &base, const QString &text, int width);

    explicit MultiLevelHeader(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // Bands never cross from a section before this one into it or beyond (-1: no edge).
    void setBreakBefore(int section);
    // A header laid over part of this one (frozen columns) takes its depth and row heights from
    // here so that the two line up.
    void setMaster(MultiLevelHeader *master);
    // How much of the left of the viewport something else covers (a frozen part laid over
    // it): a band partly under it centres its text in the part left in sight.
    void setCoveredLeft(int pixels);

    int depth() const;
    QList<int> rowHeights() const;
    QList<Band> bands() const;
    // In viewport coordinates.
    QRect bandRect(const Band &band) const;

    QSize sizeHint() const override;
    // Lays the bands out again; sizes and titles are watched, hiding a section is not.
    void relayout();

signals:
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void ensureLayout() const;
    QStringList levelsOf(int section) const;
    QList<QStringList> titles() const; // levelsOf() of every section
    const Band *bandAt(const QPoint &pos) const;
    bool onSectionEdge(const QPoint &pos) const;

    MultiLevelHeader *m_master = nullptr;
    int m_breakBefore = -1;
    int m_coveredLeft = 0;
    mutable bool m_dirty = true;
    mutable QList<int> m_signature; // section sizes the layout was made for
    mutable QList<QStringList> m_levels;
    mutable QList<QStringList> m_titles; // the titles the layout was made for
    mutable QList<Band> m_bands;
    mutable QList<int> m_rowHeights;
    mutable int m_depth = 1;
};
