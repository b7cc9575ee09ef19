#pragma once
// Trace facility: entry (">name") and exit ("<name") markers appended to Log.txt beside the
// program. Off by default; while off a call does nothing and never touches the file.
#include <QDateTime>
#include <QString>
#include <functional>

class EventLog {
public:
    using Clock = std::function<QDateTime()>;
    explicit EventLog(QString folder = {}, Clock clock = {});

    bool enabled = false;

    void setFolder(const QString &folder) { m_folder = folder; }
    QString filePath() const;
    // Appends "<time> <text> \r\n" in Windows-1251. Failures to open or write drop the entry.
    void write(const QString &text) const;

private:
    QString m_folder;
    Clock m_clock;
};
