#pragma once

// Where an assignment lives and the records the assignment service hands out:
// an assignment or shot wish together with its scope, and the values a page
// fills in to open the new-assignment sheet pre-filled.

#include "tasks/Assignment.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/Briefing.h"
#include "tasks/Platform.h"
#include "tasks/ShotRequest.h"

#include "core/RelativePath.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

using AssignmentStatus = kelvast::tasks::AssignmentStatus;

/// The personal store of the current library, or the store of one team
/// project (the identifier of its team connection).
class AssignmentScope {
public:
    static AssignmentScope solo() { return AssignmentScope(); }
    static AssignmentScope team(const QUuid& connection) { return AssignmentScope(connection); }

    bool isSolo() const { return !m_team; }
    bool isTeam() const { return m_team; }
    /// The team connection's identifier; null for the personal scope.
    const QUuid& teamID() const { return m_id; }

    bool operator==(const AssignmentScope& other) const
    {
        return m_team == other.m_team && (!m_team || m_id == other.m_id);
    }

private:
    AssignmentScope() = default;
    explicit AssignmentScope(const QUuid& id) : m_team(true), m_id(id) {}

    bool m_team = false;
    QUuid m_id;
};

/// The personal scope mixes 0, a team scope 1 and then its identifier.
size_t qHash(const AssignmentScope& scope, size_t seed = 0) noexcept;

/// One assignment with its scope; its identity is the assignment's id.
struct AssignmentEntry {
    AssignmentScope scope = AssignmentScope::solo();
    kelvast::tasks::Assignment assignment;

    const QUuid& id() const { return assignment.id; }
    bool operator==(const AssignmentEntry&) const = default;
};

size_t qHash(const AssignmentEntry& entry, size_t seed = 0) noexcept;

/// One shot wish with its scope; its identity is the request's id.
struct ShotEntry {
    AssignmentScope scope = AssignmentScope::solo();
    kelvast::tasks::ShotRequest request;

    const QUuid& id() const { return request.id; }
    bool operator==(const ShotEntry&) const = default;
};

size_t qHash(const ShotEntry& entry, size_t seed = 0) noexcept;

/// The values the new-assignment sheet opens with.
struct AssignmentDraft {
    /// Fixed when the draft is made.
    QUuid id;
    QList<kelvast::RelativePath> material;
    std::optional<QString> adventureID;
    std::optional<QUuid> projectID;
    std::optional<QString> templateID;
    std::optional<kelvast::tasks::BriefingCover> cover;
    std::optional<kelvast::tasks::BriefingCrop> crop;
    std::optional<QString> safeZoneProfile;
    std::optional<kelvast::tasks::Platform> platform;
    std::optional<kelvast::tasks::AssignmentFormat> format;
    std::optional<QString> caption;

    bool hasCoverOrCrop() const { return cover.has_value() || crop.has_value(); }
};

/// What the window and the today page count of one assignment.
struct AssignmentSummary {
    AssignmentStatus status = AssignmentStatus::idea;
    /// The library paths of its material.
    QList<kelvast::RelativePath> material;
    std::optional<QDateTime> due = std::nullopt;
    bool archived = false;
    /// A team project's assignment (else the personal store's).
    bool team = false;
    QString title = {};
    /// When it is to be posted (counts as its date when it has no due date).
    std::optional<QDateTime> postAt = std::nullopt;
    bool operator==(const AssignmentSummary&) const = default;

    /// The assignment record's rule: due before `at`, not archived, and
    /// neither ready to post nor posted.
    bool isOverdue(const QDateTime& at) const;
    /// The summary of an entry.
    static AssignmentSummary of(const AssignmentEntry& entry);
};

} // namespace quorvel
