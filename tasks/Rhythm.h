#pragma once

// The posting rhythm of a brand: how its goals per week are named.

#include "tasks/AssignmentFormat.h"

#include <QString>

#include <optional>

namespace kelvast::tasks {

struct Rhythm {
    /// The noun of a format ("Reel", "Fotos"), or of all posts together
    /// ("Post") without a format: the singular for a count of exactly 1,
    /// the plural otherwise (0 and negative counts included).
    static QString noun(const std::optional<AssignmentFormat>& format, qint64 count);
};

} // namespace kelvast::tasks
