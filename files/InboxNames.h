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

} // namespace kelvast::InboxNames
