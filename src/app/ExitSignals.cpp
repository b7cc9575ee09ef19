/*
 * Turns SIGTERM and SIGINT into a call on the event loop. The constructor makes one process-wide
 * non-blocking pipe with a notifier on its read end. install points both signals at a handler that
 * writes one byte into that pipe, and readSignal empties the pipe and calls the stored function.
 */
#include "ExitSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's ends; the handler may touch nothing but async-signal-safe calls and these.
int g_pipe[2] = {-1, -1};

extern "C" void onExitSignal(int signal) {
    // errno is saved and restored because write may change it while the interrupted code sits
    // between a call and its errno check.
    const int saved = errno;
    const char byte = char(signal);
    // A full pipe already holds a wake-up; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void setAction(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

ExitSignals::ExitSignals(std::function<void()> onSignal, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    // The pipe is made once per process and later objects reuse it; if pipe2 fails, both ends stay
    // -1, no notifier exists and install does nothing.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    if (g_pipe[0] < 0) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ExitSignals::readSignal);
    install();
}

void restoreDefaultExitSignals() {
    setAction(SIGTERM, SIG_DFL);
    setAction(SIGINT, SIG_DFL);
}

ExitSignals::~ExitSignals() {
    restoreDefaultExitSignals();
}

void ExitSignals::install() {
    if (!m_notifier) return;
    setAction(SIGTERM, onExitSignal);
    setAction(SIGINT, onExitSignal);
}

void ExitSignals::readSignal() {
    char bytes[16];
    bool received = false;
    // The read end is non-blocking, so the loop ends once the pipe is empty; several signals
    // queued before it runs give a single call.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0)
        received = true;
    if (received && m_onSignal) m_onSignal();
}
