#pragma once

// The user this process runs as, as the system knows it: the user id, the
// home folder of the account entry, what the user may open, who sits at
// the other end of a local socket, and whether the user runs a program in
// another process.

#include <QList>
#include <QString>
#include <QStringList>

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

/// A local (Unix) stream socket listening at `path` whose file only this
/// user may open (mode 0600, given to the socket before its file appears,
/// so no moment passes with wider rights): the descriptor (close-on-exec,
/// non-blocking), or -1 with errno set. The name must be free (EADDRINUSE
/// otherwise); the caller removes a stale socket file first. Nothing is
/// made beside the socket file itself (Qt's listening with access options
/// binds in a temporary folder and renames, whose removal is a folder
/// operation of its own on every start).
int listenForThisUser(const QString& path, int backlog = 50);

/// One running process as the process table shows it.
struct Process {
    qint64 pid = 0;
    /// The program file ("<root>/<pid>/exe"), " (deleted)" taken off; empty
    /// when it cannot be read.
    QString executable;
    /// The process name ("<root>/<pid>/comm", at most 15 bytes).
    QString name;
    bool operator==(const Process&) const = default;
};

/// The processes of the user `user` (the real user id of the "Uid:" line of
/// "<root>/<pid>/status") in the process table at `root` (tests pass a fake
/// tree), in ascending pid order. A process that ends while it is read is
/// left out.
QList<Process> processes(uint user, const QString& root = QStringLiteral("/proc"));

/// A program that may run on this computer: the name shown for it and the
/// file names its processes run under.
struct Program {
    QString name;
    QStringList files;
};

/// The names of the programs of which at least one process of `user` runs:
/// the file name of its program file, or its process name where the program
/// file cannot be read, is one of the program's file names. In the order of
/// `programs`, each once.
QStringList runningPrograms(const QList<Program>& programs, uint user, const QString& root = QStringLiteral("/proc"));

/// Whether another process of this user (not this one) runs the program file
/// `executable`, told by each process's "/proc/<pid>/exe".
bool runsElsewhere(const QString& executable);

} // namespace kelvast::platform::UserAccount
