#pragma once
// The update's progress window: the status, the file being fetched, the gauge in percent and
// "Отмена". It stays on top from a run's first request to its last transfer, modal over the main
// window: the run goes on on the event loop, but the main window waits for it.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class UpdateProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit UpdateProgressWindow(QWidget *parent = nullptr);
    void setStatus(const QString &text);
    void setFileName(const QString &name);
    // `total` below 1: the size is not known yet.
    void setProgress(qint64 received, qint64 total);
    QString status() const;

signals:
    void cancelRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideFileName();
    QLabel *m_status;
    QLabel *m_fileName;
    QString m_fullName;
    QProgressBar *m_gauge;
};
