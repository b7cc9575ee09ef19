#pragma once
// The event log: Log.txt beside the program, where the program's logging categories (Logging.h)
// write while it is switched on. Off by default; while off nothing touches the file.
#include <QDateTime>
#include <QString>
#include <functional>

class EventLog {
public:
    using Clock = std::function<QDateTime()>;
    explicit EventLog(QString folder = {}, Clock clock = {});
    ~EventLog();
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    bool enabled = false;

    void setFolder(const QString &folder) { m_folder = folder; }
    QString filePath() const;
    // Appends "<time> <text> \r\n" in Windows-1251. Failures to open or write drop the entry.
    void write(const QString &text) const;

    // Makes this the log the program's logging categories write to, until it is destroyed or
    // another one captures them. Their info and debug lines go here only; warnings and worse go on
    // to the message handler that was there before as well.
    void capture();

private:
    QString m_folder;
    Clock m_clock;
};
