#pragma once

// The names of the phone's inbox files in the library's ".kelvast" folder
// (ratings, shot wishes, workbench changes): one rule for naming a file
// after the sending device and its time, one check of a name before a file
// is written under it, and one choice of the names a reader takes from an
// inbox folder and in which order.

#include "files/SafeReader.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvast::InboxNames {

/// The device name with every character (as a user counts them) whose first
/// scalar is neither a Unicode letter nor a number replaced by "-" (runs are
/// kept, nothing trimmed), then "-", the UTC time as "yyyyMMddTHHmmssZ" and
/// ".json". "Studio iPhone" at 09:30 UTC on 1 March 2026 gives
/// "Studio-iPhone-20260301T093000Z.json".
QString fileName(const QString& device, const QDateTime& at);

/// Whether a file may be written under `name` in an inbox folder: it ends in
/// ".json" (lower case) with at least one character before, holds no "/"
/// and does not begin with ".".
bool isAllowed(const QString& name);

/// The names a reader takes from an inbox folder: those ending in ".json"
/// that do not begin with ".", in plain string order (code points).
QStringList readable(QStringList names);

/// An inbox folder opened for reading and the names a reader takes from it.
struct Opened {
    SafeReader folder;
    QStringList names;
};
/// The inbox folder `relative` below `library`, opened through the safe
/// reader, with its `readable` names; none when it cannot be opened or
/// listed (no inbox is an empty inbox).
std::optional<Opened> open(const QString& library, const QString& relative);

/// The most threads `readEach` reads on, the caller's own among them.
inline constexpr unsigned maxReaders = 8;

/// Reads the files `inbox.names[first]` to `inbox.names[last - 1]` through
/// the safe reader, each of at most `cap` bytes, and hands each file that
/// reads to `take(index, bytes)`; a name that is refused or cannot be read
/// is handed nothing. Many small files cost mostly the decoding that
/// `take` does, so a longer run of names is shared out over a few threads
/// (one per core, at most `maxReaders`, the calling thread among them):
/// `take` is called once per file read, on the thread that read it, at the
/// same time for different indices, and must not throw. It returns when
/// every file has been handed over.
void readEach(const Opened& inbox, qsizetype first, qsizetype last, qint64 cap,
              const std::function<void(qsizetype index, const QByteArray& bytes)>& take);

} // namespace kelvast::InboxNames
