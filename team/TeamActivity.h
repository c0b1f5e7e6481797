#pragma once

// One line of a team record's log: who did what when.

#include "core/Json.h"

#include <QDateTime>
#include <QString>

namespace kelvast::team {

struct TeamActivity {
    /// The acting member's normalised address, or the name of a publishing run.
    QString who;
    QDateTime at;
    /// A German sentence.
    QString what;

    bool operator==(const TeamActivity& other) const = default;
};

size_t qHash(const TeamActivity& activity, size_t seed = 0) noexcept;

/// All three keys are required; a missing or bad value throws DecodingError.
void to_json(Json& json, const TeamActivity& activity);
void from_json(const Json& json, TeamActivity& activity);

} // namespace kelvast::team
