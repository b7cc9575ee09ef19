/*
 * Builds the update's progress window from a status label, a right-aligned file-name label elided
 * to its width, a 0–100 percent bar and a cancel button whose click is re-emitted as
 * cancelRequested. A new file name resets the bar to zero, and every resize re-elides the stored
 * full name, so the label shows only what fits while its tooltip keeps the whole name.
 */
#include "update/UpdateProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

UpdateProgressWindow::UpdateProgressWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FormUpdate"));
    setWindowTitle(QStringLiteral("Обновление"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    // Nothing in the main window may change what the run is replacing; the event loop goes on.
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("sLabel"));
    m_fileName = new QLabel;
    m_fileName->setObjectName(QStringLiteral("sL_fileName"));
    m_fileName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without a small minimum width the label would ask the layout for its full text width; with
    // it, the layout may shrink the label and elision decides what is shown.
    m_fileName->setMinimumWidth(1);
    m_gauge = new QProgressBar;
    m_gauge->setObjectName(QStringLiteral("sGauge"));
    m_gauge->setFormat(QStringLiteral("%p%"));
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("sB_cancel"));
    layout->addWidget(m_status);
    layout->addWidget(m_fileName);
    layout->addWidget(m_gauge);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &UpdateProgressWindow::cancelRequested);
    resize(380, 130);
}

void UpdateProgressWindow::setStatus(const QString &text) {
    m_status->setText(text);
}

QString UpdateProgressWindow::status() const {
    return m_status->text();
}

void UpdateProgressWindow::setFileName(const QString &name) {
    // The full name is kept apart from the label, whose text is the elided form and would lose
    // characters on each new elision.
    m_fullName = name;
    m_fileName->setToolTip(name);
    elideFileName();
    // Each new file starts its bar at zero, so the previous file's percentage does not carry over.
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
}

void UpdateProgressWindow::elideFileName() {
    // Elides against the label's current width, so the result follows every resize of the window.
    m_fileName->setText(
        m_fileName->fontMetrics().elidedText(m_fullName, Qt::ElideRight, m_fileName->width()));
}

void UpdateProgressWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    elideFileName();
}

// Example: 3 GiB received of 6 GiB gives 50; the qint64 product keeps sizes past the int range
// exact, and the clamp holds a body longer than announced at 100.
void UpdateProgressWindow::setProgress(qint64 received, qint64 total) {
    // Percent of the announced size; a bar's range is an int, files may be larger.
    m_gauge->setValue(total > 0 ? int(std::clamp<qint64>(received * 100 / total, 0, 100)) : 0);
}
