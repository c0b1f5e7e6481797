#pragma once

// Turning the post plans of earlier versions into assignments, each exactly
// once: which plans still need it, the assignment made from a plan, and the
// marker that records the plans already turned. The assignment service runs
// it and stores the marker.

#include "tasks/Assignment.h"

#include "workflow/PostPlan.h"

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace kelvast::tasks::PostPlanMigration {

/// The record of the plans already migrated.
struct Marker {
    QSet<QUuid> migrated;

    bool operator==(const Marker&) const = default;

    /// {"migrated": [UUID, …]}, ids upper-case.
    Json toJson() const;
    /// Any object reads: a missing or damaged "migrated" gives an empty
    /// marker, ids are read in either case. Throws DecodingError for a
    /// value that is no object.
    static Marker read(const Json& value);
};

/// The assignment status of an older plan's status.
AssignmentStatus assignmentStatus(PostStatus status);

/// The plans, in order, whose id is neither migrated nor an assignment's.
QList<PostPlan> pending(const QList<PostPlan>& plans, const QSet<QUuid>& migrated, const QSet<QUuid>& existing);

/// The assignment of a plan, keeping its id: title, format, status, times,
/// caption, the valid library paths of its adventure and items, and the
/// exports that lie below the export folder, relative to it.
Assignment assignment(const PostPlan& plan, const std::optional<QString>& exportFolder, const QDateTime& at);

} // namespace kelvast::tasks::PostPlanMigration
