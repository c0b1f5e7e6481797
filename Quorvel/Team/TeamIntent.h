#pragma once

// How the user wants their team work to begin, as the onboarding asks it:
// create a team, join one, or decide later.

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace quorvel {

enum class TeamIntent { create, join, later };

/// "create", "join" or "later".
inline QString toString(TeamIntent intent)
{
    switch (intent) {
    case TeamIntent::create:
        return QStringLiteral("create");
    case TeamIntent::join:
        return QStringLiteral("join");
    case TeamIntent::later:
        return QStringLiteral("later");
    }
    return QString();
}

namespace teamIntent {
/// In this order: create, join, later.
inline constexpr std::array<TeamIntent, 3> allCases{TeamIntent::create, TeamIntent::join, TeamIntent::later};
/// "create", "join", "later"; none for any other text.
inline std::optional<TeamIntent> fromString(const QString& text)
{
    for (const TeamIntent intent : allCases)
        if (toString(intent) == text)
            return intent;
    return std::nullopt;
}
} // namespace teamIntent

/// The hash of the raw text.
inline size_t qHash(TeamIntent intent, size_t seed = 0) noexcept
{
    return ::qHash(toString(intent), seed);
}

} // namespace quorvel
