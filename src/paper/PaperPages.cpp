#include "PaperPages.h"

#include "WholeWrite.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace paper {

namespace {

// A font with Cyrillic letters that the PDF writer embeds: Debian's DejaVu Sans (fonts-dejavu-core),
// loaded from its file so that no font configuration can put another in its place.
QString fontFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    return family;
}

QString quantity(double value) {
    return QLocale(QLocale::Russian).toString(value, 'f', 3);
}

// Draws in points (1/72 inch) from the top left of the printable area; with `drawing` false it only
// lays the pages out, so the first pass counts them for "из N".
class Pages {
public:
    Pages(const Form &form, QPagedPaintDevice &device, QPainter &painter, double scale)
        : m_form(form), m_device(device), m_painter(painter), m_scale(scale) {
        const QRectF area = device.pageLayout().paintRect(QPageLayout::Point);
        m_width = area.width();
        m_height = area.height();
        // Name, code and class, then the graphs share what is left.
        m_columnWidths = {118, 68, 38};
        const int graphs = std::max(0, form.columns - 3);
        for (int i = 0; i < graphs; ++i)
            m_columnWidths << (m_width - 224) / graphs;
    }

    int run(bool drawing, int total) {
        m_drawing = drawing;
        m_total = total;
        m_page = 0;
        for (const Sheet &sheet : m_form.sheets)
            drawSheet(sheet);
        return m_page;
    }

private:
    static constexpr double kFooter = 16;
    static constexpr double kPad = 1.5;

    double bottom() const { return m_height - kFooter; }

    // The painter draws in points: a font's size is given for the device and the painter scales
    // it once more, so it is asked smaller by that scale.
    QFont font(double points, bool bold = false) const {
        QFont f(fontFamily());
        f.setPointSizeF(points / m_scale);
        f.setBold(bold);
        return f;
    }

    void newPage() {
        if (m_page > 0 && m_drawing) m_device.newPage();
        ++m_page;
        m_y = 0;
        if (!m_drawing) return;
        m_painter.setFont(font(7));
        m_painter.drawText(QRectF(0, m_height - kFooter + 4, m_width, kFooter - 4), Qt::AlignCenter,
                           QStringLiteral("Страница %1 из %2").arg(m_page).arg(m_total));
    }

    double textHeight(const QString &text, const QFont &f, double width, int flags = Qt::TextWordWrap) const {
        const QFontMetricsF metrics(f, &m_device);
        return metrics.boundingRect(QRectF(0, 0, width - 2 * kPad, 1e6), flags, text).height() + 2 * kPad;
    }

    void text(const QRectF &rect, const QString &s, const QFont &f, int flags, bool frame = false,
              const QColor &fill = QColor()) {
        if (!m_drawing) return;
        if (fill.isValid()) m_painter.fillRect(rect, fill);
        if (frame) m_painter.drawRect(rect);
        m_painter.setFont(f);
        m_painter.drawText(rect.adjusted(kPad, kPad, -kPad, -kPad), flags, s);
    }

    double columnLeft(int column) const {
        double x = 0;
        for (int c = 0; c < column; ++c)
            x += m_columnWidths.value(c);
        return x;
    }

    // A title whose longest word is wider than its cell is set smaller rather than broken inside the word.
    QFont headFont(const QString &text, double width) const {
        double points = 5.5;
        QFont f = font(points, true);
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        auto widest = [&] {
            const QFontMetricsF metrics(f, &m_device);
            double w = 0;
            for (const QString &word : words)
                w = std::max(w, metrics.horizontalAdvance(word));
            return w;
        };
        while (points > 3 && widest() > width - 2 * kPad) {
            points -= 0.25;
            f = font(points, true);
        }
        return f;
    }

    double cellWidth(const HeadCell &c) const {
        return columnLeft(c.column + c.columnSpan) - columnLeft(c.column);
    }

    // Row heights of the head: each title fits its cell; a taller spanning title stretches its last row.
    QList<double> headRows() const {
        QList<double> rows(m_form.head.rows, 10.0);
        for (int pass = 0; pass < 2; ++pass)
            for (const HeadCell &c : m_form.head.cells) {
                if ((pass == 0) != (c.rowSpan == 1)) continue;
                const double need = textHeight(c.text, headFont(c.text, cellWidth(c)), cellWidth(c));
                double have = 0;
                for (int r = c.row; r < c.row + c.rowSpan; ++r)
                    have += rows[r];
                if (need > have) rows[c.row + c.rowSpan - 1] += need - have;
            }
        return rows;
    }

    void drawHead() {
        const QList<double> rows = headRows();
        auto top = [&rows](int row) {
            double y = 0;
            for (int r = 0; r < row; ++r)
                y += rows[r];
            return y;
        };
        for (const HeadCell &c : m_form.head.cells) {
            const QRectF rect(columnLeft(c.column), m_y + top(c.row),
                              columnLeft(c.column + c.columnSpan) - columnLeft(c.column),
                              top(c.row + c.rowSpan) - top(c.row));
            text(rect, c.text, headFont(c.text, rect.width()), Qt::AlignCenter | Qt::TextWordWrap, true);
        }
        m_y += top(m_form.head.rows);
    }

    double lineHeight(const Line &line) const {
        return std::max(11.0,
                        textHeight(line.name, font(6.5, line.kind != LineKind::Waste), m_columnWidths[0]));
    }

    void drawLine(const Line &line) {
        const bool total = line.kind != LineKind::Waste;
        const QFont f = font(6.5, total);
        const QColor fill = total ? QColor(204, 224, 247) : QColor();
        const double h = lineHeight(line);
        auto cell = [&](int column, const QString &s, int flags) {
            const double width = m_columnWidths[column];
            QFont fitted = f;
            // A long number is set smaller rather than running into the next cell.
            for (double points = 6.5;
                 !(flags & Qt::TextWordWrap) && points > 3.5 &&
                 QFontMetricsF(fitted, &m_device).horizontalAdvance(s) > width - 2 * kPad;
                 points -= 0.25)
                fitted = font(points - 0.25, total);
            text(QRectF(columnLeft(column), m_y, width, h), s, fitted, flags, true, fill);
        };
        cell(0, line.name, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        cell(1, line.code, Qt::AlignCenter);
        cell(2, line.dangerClass, Qt::AlignCenter);
        for (int g = 0; g < line.values.size() && 3 + g < m_columnWidths.size(); ++g)
            cell(3 + g, line.values.isEmpty(g) ? QString() : quantity(line.values.value(g)),
                 Qt::AlignRight | Qt::AlignVCenter);
        m_y += h;
    }

    void fields(const QList<Field> &list) {
        const QFont label = font(8), value = font(8, true);
        for (const Field &field : list) {
            const double h = std::max(12.0, textHeight(field.value, value, m_width - 220));
            room(h);
            text(QRectF(0, m_y, 220, h), field.label, label, Qt::AlignLeft | Qt::TextWordWrap);
            text(QRectF(220, m_y, m_width - 220, h), field.value, value, Qt::AlignLeft | Qt::TextWordWrap);
            m_y += h;
        }
    }

    // A new page when `height` does not fit below.
    void room(double height) {
        if (m_y + height > bottom()) newPage();
    }

    void drawSheet(const Sheet &sheet) {
        newPage();
        const QFont captionFont = font(10, true);
        const double captionHeight = textHeight(sheet.caption, captionFont, m_width);
        text(QRectF(0, m_y, m_width, captionHeight), sheet.caption, captionFont,
             Qt::AlignCenter | Qt::TextWordWrap);
        m_y += captionHeight + 4;
        fields(sheet.heading);
        m_y += 6;
        const double headHeight = [this] {
            double h = 0;
            for (double r : headRows())
                h += r;
            return h;
        }();
        room(headHeight + 12);
        drawHead();
        for (const Line &line : sheet.lines) {
            if (m_y + lineHeight(line) > bottom()) {
                newPage();
                // The sheet's name above the repeated head tells whose table goes on.
                const QFont f = font(7, true);
                text(QRectF(0, m_y, m_width, 11), sheet.name, f, Qt::AlignLeft | Qt::AlignVCenter);
                m_y += 12;
                drawHead();
            }
            drawLine(line);
        }
        m_y += 8;
        fields(sheet.burial);
        m_y += 8;
        room(14);
        text(QRectF(0, m_y, m_width, 12), QStringLiteral("Составитель"), font(8, true), Qt::AlignLeft);
        m_y += 12;
        fields(sheet.preparer);
        m_y += 10;
        for (const QString &signature : sheet.signatures) {
            room(30);
            text(QRectF(0, m_y + 10, 300, 12), signature, font(8), Qt::AlignLeft | Qt::AlignBottom);
            if (m_drawing) m_painter.drawLine(QPointF(310, m_y + 22), QPointF(480, m_y + 22));
            text(QRectF(310, m_y + 22, 170, 9), QStringLiteral("(подпись)"), font(6), Qt::AlignCenter);
            m_y += 34;
        }
    }

    const Form &m_form;
    QPagedPaintDevice &m_device;
    QPainter &m_painter;
    double m_scale;
    QList<double> m_columnWidths;
    double m_width = 0, m_height = 0, m_y = 0;
    bool m_drawing = false;
    int m_page = 0, m_total = 0;
};

} // namespace

int drawPages(const Form &form, QPagedPaintDevice &device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(28, 28, 28, 20), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("QPainter::begin");
    // Points from the top left of the printable area, whatever the device's resolution.
    const double scale = device.logicalDpiX() / 72.0;
    painter.scale(scale, scale);
    painter.setPen(QPen(Qt::black, 0.5));
    Pages pages(form, device, painter, scale);
    const int total = pages.run(false, 0);
    pages.run(true, total);
    painter.end();
    return total;
}

void writePdf(const Form &form, const QString &path, const QString &title) {
    // Drawn into memory first: the PDF writer does not look at what its device answers, so a write
    // the disk refused would leave a cut file that looks written.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Valdor 2-ТП (отходы)"));
        writer.setResolution(300);
        drawPages(form, writer);
    }
    if (pdf.data().isEmpty()) throw std::runtime_error("QPdfWriter: " + path.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(file.errorString().toStdString());
    if (const QString why = writeAll(file, pdf.data()); !why.isEmpty())
        throw std::runtime_error(why.toStdString());
}

} // namespace paper
