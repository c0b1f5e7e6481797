#pragma once

// Size and content modification time of one file from a single stat, for
// callers that keep a book of files they have already looked at.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kelvast::StatStamp {

struct Stamp {
    /// Bytes; 0 when the size could not be read.
    qint64 size = 0;
    /// Seconds since 1970 with the nanoseconds the file system keeps;
    /// absent when the time could not be read.
    std::optional<double> modified;

    bool operator==(const Stamp&) const = default;
};

/// One `stat` of the path (links followed). A failed call gives size 0 and
/// no time.
Stamp read(const QString& path);

} // namespace kelvast::StatStamp
