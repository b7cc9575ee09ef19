#include "EventLog.h"

#include "Cp1251.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <cstdio>

namespace {

EventLog *g_capturing = nullptr;
QtMessageHandler g_previous = nullptr;

void passOn(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // A handler installed before ours that passes messages on to ours again (a test's guard put
    // back after a later capture) would send a message round forever: the second time round it
    // is written here instead.
    static thread_local bool passing = false;
    if (g_previous && !passing) {
        passing = true;
        g_previous(type, context, message);
        passing = false;
        return;
    }
    // Qt's own handler is not callable: write what it would.
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    const bool ours = context.category && qstrncmp(context.category, "valdor.", 7) == 0;
    if (!ours) {
        passOn(type, context, message);
        return;
    }
    if (g_capturing) g_capturing->write(message);
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) passOn(type, context, message);
}

} // namespace

EventLog::EventLog(QString folder, Clock clock) : m_folder(std::move(folder)), m_clock(std::move(clock)) {}

EventLog::~EventLog() {
    if (g_capturing == this) g_capturing = nullptr;
}

void EventLog::capture() {
    g_capturing = this;
    // Installed again at each capture: a handler put in front of ours since (a test's, say) may
    // have put back the one before it when it went.
    const QtMessageHandler previous = qInstallMessageHandler(&handleMessage);
    if (previous != &handleMessage) g_previous = previous;
}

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
