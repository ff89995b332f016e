/*
 * The SIGINT handler only sets a flag, and callers poll requested() at their own safe points.
 */
#include "Interruption.h"

#include <csignal>

namespace Interruption {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

} // namespace

void install() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool requested() {
    return interrupted != 0;
}

} // namespace Interruption
