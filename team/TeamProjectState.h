#pragma once

// What the team service last read of one connected project: the project
// record (members and roles) and its posts.

#include "team/TeamPost.h"
#include "team/TeamProject.h"

#include <QList>

#include <optional>

namespace kelvast::team {

struct TeamProjectState {
    /// None until the project file has been read.
    std::optional<TeamProject> project;
    QList<TeamPost> posts;

    bool operator==(const TeamProjectState&) const = default;
};

} // namespace kelvast::team
