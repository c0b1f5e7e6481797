#pragma once

// The one German answer to "is every file of the library kept twice?": a
// short title, an optional detail sentence and a safe flag, so every place
// that reports the backup state says the same words.

#include "sync/CopyStatus.h"

#include <QString>

#include <optional>

namespace kelvast {

struct StatusSentence {
    QString title;
    std::optional<QString> detail;
    bool isSafe = false;

    /// The title, and the detail after one space when there is one.
    QString spoken() const;

    /// `driveName` is the drive that holds the library (the caller's own
    /// fallback is "der SSD").
    static StatusSentence make(const CopyStatus& status, bool hasSecondPlace, const QString& driveName);

    bool operator==(const StatusSentence&) const = default;
};

size_t qHash(const StatusSentence& sentence, size_t seed = 0);

} // namespace kelvast
