/*
 * Uses a self-pipe: the signal handler only writes one byte to a non-blocking pipe, and a socket
 * notifier on the read end runs the callback on the event loop, where Qt calls are allowed. The
 * pipe descriptors are shared across the file, which is why only one handler can exist at a time.
 */
#include "cli/InterruptHandler.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int wakeFds[2] = {-1, -1};

void onSignal(int) {
    // write may be called from a signal handler; with O_NONBLOCK a full pipe drops the byte
    // instead of blocking.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
}

} // namespace

InterruptHandler::InterruptHandler(std::function<void()> onInterrupt)
    : m_onInterrupt(std::move(onInterrupt)) {
    // If the pipe cannot be made, no notifier or signal handlers are installed, and the signals
    // keep their previous handling.
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Drains every pending byte, so several signals that arrive together cause one callback
        // for that wakeup.
        while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
        }
        m_onInterrupt();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

InterruptHandler::~InterruptHandler() {
    // Back to the default action, so a Ctrl-C after the command has finished ends the process.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    for (int &fd : wakeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
