#pragma once

// One line of a team record's log: who did what when.

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kelvast::team {

class TeamJsonWriter;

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
void writeJson(TeamJsonWriter& writer, const TeamActivity& activity);
void to_json(Json& json, const TeamActivity& activity);
void from_json(const Json& json, TeamActivity& activity);
/// A whole log (a JSON array of entries); throws DecodingError when it is no
/// array or any entry is unreadable. Entries by the same `who` share one text.
QList<TeamActivity> readActivityLog(const Json& json);

} // namespace kelvast::team

Q_DECLARE_TYPEINFO(kelvast::team::TeamActivity, Q_RELOCATABLE_TYPE);
