#include "EventLog.h"

#include "Cp1251.h"

#include <QDir>
#include <QFile>

EventLog::EventLog(QString folder, Clock clock) : m_folder(std::move(folder)), m_clock(std::move(clock)) {}

QString EventLog::filePath() const {
    return QDir(m_folder).filePath(QStringLiteral("Log.txt"));
}

void EventLog::write(const QString &text) const {
    if (!enabled) return;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // The line as a Windows text-mode "%s \n" writes it: a blank, then CR LF.
    const QString line =
        now.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text + QStringLiteral(" \r\n");
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(toCp1251(line));
}
