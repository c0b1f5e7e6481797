/*
 * Turns SIGTERM and SIGINT into bytes on a pipe that an event loop can watch, and half-closes
 * sockets. The handler writes to one end, the descriptor function makes the pipe and hands out the
 * other, and draining empties it.
 */
#include "platform/ProcessSignals.h"

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvast::platform {

namespace detail_ProcessSignals {

int signalPipe[2] = {-1, -1};

// Runs in the signal's context: only async-signal-safe calls.
void onTerminationSignal(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace detail_ProcessSignals

bool shutdownSending(qintptr descriptor)
{
    return descriptor >= 0 && ::shutdown(int(descriptor), SHUT_WR) == 0;
}

int terminationSignalDescriptor()
{
    using namespace detail_ProcessSignals;
    if (signalPipe[0] >= 0)
        return signalPipe[0];
    // Non-blocking on both ends: the handler cannot hang on a full pipe, and the drain loop stops
    // at an empty one.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return -1;
    }
    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return signalPipe[0];
}

void drainTerminationSignals()
{
    const int descriptor = detail_ProcessSignals::signalPipe[0];
    if (descriptor < 0)
        return;
    char bytes[16];
    while (::read(descriptor, bytes, sizeof bytes) > 0) {
    }
}

} // namespace kelvast::platform
