#pragma once
// Fails the running test on any warning Qt logs while the guard lives: Qt reports misuse of its
// views (an editor closed by a view that does not own it, say) only as a warning.
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

class FailOnQtWarnings {
public:
    FailOnQtWarnings() : m_previous(qInstallMessageHandler(&FailOnQtWarnings::handle)) {
        s_previous = m_previous;
    }
    ~FailOnQtWarnings() { qInstallMessageHandler(m_previous); }
    FailOnQtWarnings(const FailOnQtWarnings &) = delete;
    FailOnQtWarnings &operator=(const FailOnQtWarnings &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        // The offscreen platform of the tests says so for every window it shows; not our fault.
        const bool platformNote =
            message == QLatin1String("This plugin does not support propagateSizeHints()");
        if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !platformNote)
            ADD_FAILURE() << "Qt warning: " << message.toStdString();
        if (s_previous) s_previous(type, context, message);
    }

    QtMessageHandler m_previous;
    static inline QtMessageHandler s_previous = nullptr;
};
