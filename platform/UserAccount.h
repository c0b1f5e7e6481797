#pragma once

// The user this process runs as, as the system knows it: the user id, the
// home folder of the account entry, what the user may open, who sits at
// the other end of a local socket, and whether the user runs a program in
// another process.

#include <QString>

#include <optional>

namespace kelvast::platform::UserAccount {

/// The real user id of this process.
uint userId();

/// The home folder of the account entry; the home folder Qt reports when
/// the entry has none.
QString home();

/// Whether this user may read the path (a folder: read and enter it).
bool mayRead(const QString& path, bool isFolder);
/// Whether this user may write the path (a folder: write into it and enter it).
bool mayWrite(const QString& path, bool isFolder);

/// The user id of the peer of a connected local (Unix) socket; absent when
/// the system does not tell.
std::optional<uint> peerUserId(qintptr socketDescriptor);

/// Whether another process of this user (not this one) runs the program file
/// `executable`, told by each process's "/proc/<pid>/exe".
bool runsElsewhere(const QString& executable);

} // namespace kelvast::platform::UserAccount
