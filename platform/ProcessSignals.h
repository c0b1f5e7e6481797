#pragma once

// The operating system's side of two things the program does with its
// connections and its own process: ending the sending half of a socket, and
// hearing SIGTERM and SIGINT in the event loop instead of dying at once.

#include <QtGlobal>

namespace kelvast::platform {

/// Ends the sending half of a connected socket (the peer reads the end of
/// the stream) while its receiving half stays open. False when the system
/// refused it.
bool shutdownSending(qintptr descriptor);

/// From the first call on, SIGTERM and SIGINT only write a byte into a pipe
/// whose reading end this returns (non-blocking; watch it with a
/// `QSocketNotifier`). Later calls return the same descriptor; -1 when the
/// pipe could not be made, and the signals then keep their default action.
int terminationSignalDescriptor();

/// Reads away what the signals wrote, so the descriptor is quiet again.
void drainTerminationSignals();

} // namespace kelvast::platform
