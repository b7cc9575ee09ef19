/*
 * Builds and exports the stacked bar chart of one graph's yearly totals by hazard class. makeChart
 * makes a fresh chart with one bar set per class and one category per year, scaled to the largest
 * sixth total. saveChart builds a separate chart of the same data in a private scene and renders
 * it to PNG or SVG bytes in memory. It writes those bytes through QSaveFile and returns an empty
 * string on success or the reason for failure.
 */
#include "dynamics/DynamicsChart.h"

#include "WholeWrite.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <memory>

namespace dynamics {

namespace {

// The classes' colours from the most hazardous: red to green.
const QColor kClassColours[] = {QColor(0xC0, 0x39, 0x2B), QColor(0xE6, 0x7E, 0x22), QColor(0xF1, 0xC4, 0x0F),
                                QColor(0x29, 0x80, 0xB9), QColor(0x27, 0xAE, 0x60)};

// Returns the text after the last dot, in lower case: "Chart.PNG" gives "png", and a path with no
// dot gives an empty string.
QString suffixOf(const QString &path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

} // namespace

// The caller owns the returned chart; the series, bar sets and axes are parented to it.
QChart *makeChart(const wasteform::Form &form, const Years &years, int graph, const QString &subject) {
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(subject.isEmpty() ? graphLabel(form.graph(graph))
                                      : subject + QStringLiteral(" — ") + graphLabel(form.graph(graph)));
    auto *series = new QStackedBarSeries;
    QStringList categories;
    for (const YearTotals &year : years)
        categories << QString::number(year.year);
    double top = 0;
    for (const YearTotals &year : years)
        top = std::max(top, year.totals[5].value(graph));
    for (int c = 0; c < 5; ++c) {
        auto *set = new QBarSet(classNames()[c] + QStringLiteral(" класс"));
        set->setColor(kClassColours[c]);
        for (const YearTotals &year : years)
            set->append(year.totals[size_t(c)].value(graph));
        series->append(set);
    }
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(categories);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto *axisY = new QValueAxis;
    axisY->setTitleText(QStringLiteral("т"));
    axisY->setLabelFormat(QStringLiteral("%g"));
    // With no years, or all sixth totals at zero, top is 0 and the range falls back to 0..1 so the
    // axis still has a span; applyNiceNumbers then rounds its ends.
    axisY->setRange(0, top > 0 ? top : 1);
    axisY->applyNiceNumbers();
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

bool savableChart(const QString &path) {
    const QString suffix = suffixOf(path);
    return suffix == QLatin1String("png") || suffix == QLatin1String("svg");
}

QString saveChart(const wasteform::Form &form, const Years &years, int graph, const QString &subject,
                  const QString &path, QSize size) {
    // The message is the same one the window shows for a path it refuses.
    if (!savableChart(path)) return QStringLiteral("Диаграмма сохраняется в файл PNG или SVG.");
    // A chart of its own in a scene of its own: the one on screen keeps its size.
    QGraphicsScene scene;
    QChart *chart = makeChart(form, years, graph, subject);
    // The scene takes ownership of the chart and deletes it when the scene goes out of scope.
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    scene.setSceneRect(chart->geometry());
    // Delivers posted events, such as the chart's layout request, so the chart is laid out at the
    // new size before it is rendered.
    QCoreApplication::sendPostedEvents();
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QByteArray bytes;
    if (suffixOf(path) == QLatin1String("svg")) {
        QBuffer buffer(&bytes);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(area);
        svg.setTitle(chart->title());
        QPainter painter(&svg);
        // The painter ends when this block closes, before bytes is read below.
        scene.render(&painter, area, area);
    } else {
        QImage image(size, QImage::Format_ARGB32);
        // The image is filled white first because ARGB32 memory starts undefined.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            scene.render(&painter, area, area);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return QStringLiteral("Не удалось нарисовать диаграмму.");
    }
    // Written under a temporary name beside the file and renamed: whole or not at all.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (const QString why = writeAll(file, bytes); !why.isEmpty()) {
        // Cancelling drops the temporary file, so an existing file at path stays as it was.
        file.cancelWriting();
        return why;
    }
    // commit moves the finished temporary file onto path; if it fails, the old file is kept.
    if (!file.commit()) return file.errorString();
    return {};
}

} // namespace dynamics
