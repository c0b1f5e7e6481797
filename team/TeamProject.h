#pragma once

// The shared record of a team project ("project.json" in its metadata
// folder): identity, name, adventure and the member list with roles.

#include "team/TeamCodec.h"

#include "core/Json.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace kelvast::team {

enum class TeamRole { owner, editor };
inline constexpr std::array<TeamRole, 2> allTeamRoles{TeamRole::owner, TeamRole::editor};

struct TeamRolePermissions {
    bool invites = false;
    bool approves = false;
    bool publishes = false;
    bool operator==(const TeamRolePermissions&) const = default;
};

QString toString(TeamRole role);
std::optional<TeamRole> teamRoleFromString(const QString& text);
/// "Inhaber", "Bearbeitung".
QString label(TeamRole role);
QString sentence(TeamRole role);
TeamRolePermissions permissions(TeamRole role);

enum class MemberStatus { invited, joined };
QString toString(MemberStatus status);
std::optional<MemberStatus> memberStatusFromString(const QString& text);
/// "eingeladen", "dabei".
QString label(MemberStatus status);

enum class TeamPlatform { instagram, tiktok };
inline constexpr std::array<TeamPlatform, 2> allTeamPlatforms{TeamPlatform::instagram, TeamPlatform::tiktok};
QString toString(TeamPlatform platform);
std::optional<TeamPlatform> teamPlatformFromString(const QString& text);
/// "Instagram", "TikTok".
QString label(TeamPlatform platform);

struct TeamMember {
    /// Always normalised (see `normalized`).
    QString email;
    QString displayName;
    TeamRole role = TeamRole::editor;
    MemberStatus status = MemberStatus::joined;

    TeamMember() = default;
    TeamMember(const QString& email, const QString& displayName, TeamRole role, MemberStatus status);

    /// White space and line breaks trimmed at both ends, then lower-cased
    /// without a locale.
    static QString normalized(const QString& email);

    /// The display name, or the address when it is empty.
    QString name() const;
    bool isInvited() const { return status == MemberStatus::invited; }
    /// Up to two upper-case letters for an avatar; "?" when nothing is known.
    QString initials() const;

    bool operator==(const TeamMember&) const = default;
};

struct TeamProject {
    static constexpr qint64 currentSchema = 1;

    qint64 schemaVersion = currentSchema;
    QUuid id;
    QString name;
    std::optional<QString> adventureID;
    QList<TeamMember> members;

    TeamProject() = default;
    TeamProject(const QUuid& id, const QString& name, const std::optional<QString>& adventureID,
                const QList<TeamMember>& members);

    bool isSolo() const { return members.size() < 2; }
    const TeamMember* member(const QString& email) const;
    bool mayJoin(const QString& email) const { return member(email) != nullptr; }
    bool mayInvite(const std::optional<QString>& email) const;
    QList<TeamMember> pendingInvites() const;
    void upsert(const TeamMember& member);
    void invite(const QString& email, const QString& name, TeamRole role);
    /// True when an invited member became a joined one.
    bool join(const QString& email, const QString& name);

    bool operator==(const TeamProject&) const = default;

    /// Reads a project file; throws DecodingError when `id` is missing or a
    /// field has the wrong type. A member list that cannot be read, or a
    /// member's unknown role or status, counts as a lossy read.
    static TolerantRead<TeamProject> read(const Json& json);
};

size_t qHash(const TeamMember& member, size_t seed = 0) noexcept;
size_t qHash(const TeamProject& project, size_t seed = 0) noexcept;

void to_json(Json& json, const TeamMember& member);
void to_json(Json& json, const TeamProject& project);
void from_json(const Json& json, TeamProject& project);

} // namespace kelvast::team
