#pragma once

// What the team service last learned of one connected project: the project
// record (members and roles), its posts with this computer's own changes
// applied, the post files that could not be read, the sentence of the last
// failed refresh and when the last one succeeded. The empty state stands
// for a connection that was not loaded yet.

#include "team/TeamPost.h"
#include "team/TeamProject.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::team {

struct TeamProjectState {
    /// None until the project file has been read.
    std::optional<TeamProject> project;
    /// In the order the repository lists them.
    QList<TeamPost> posts;
    /// Names of the post files that were unreadable at the last refresh.
    QStringList problems;
    /// The German sentence of the last failed refresh; cleared by the next
    /// successful one.
    std::optional<QString> lastError;
    /// When the last successful refresh ended.
    std::optional<QDateTime> refreshed;

    bool operator==(const TeamProjectState&) const = default;
};

} // namespace kelvast::team
