#pragma once

// How long the keyboard hints stay visible: for the first few sessions.

#include <QtGlobal>

namespace kelvast::KeyHint {

/// Number of sessions during which the hints are shown.
inline constexpr qint64 visibleSessions = 3;

/// True for fewer than `visibleSessions` sessions so far (any negative count
/// included), false from then on.
constexpr bool isVisible(qint64 afterSessions)
{
    return afterSessions < visibleSessions;
}

} // namespace kelvast::KeyHint
