#pragma once

// The text on the application's launcher icon: how many cards and reviews wait.

#include <QString>

#include <optional>

namespace kelvast {

struct DockBadge {
    /// The sum of both counts (negatives count as 0); absent for 0, "99+"
    /// above 99, otherwise the number in plain digits.
    static std::optional<QString> label(qint64 cardsWaiting, qint64 reviewsWaiting);
};

} // namespace kelvast
