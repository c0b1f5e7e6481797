#include "team/TeamProject.h"

#include "core/KelvastError.h"
#include "core/Unicode.h"

#include <QHashFunctions>

namespace kelvast::team {

QString toString(TeamRole role)
{
    return role == TeamRole::owner ? QStringLiteral("owner") : QStringLiteral("editor");
}

std::optional<TeamRole> teamRoleFromString(const QString& text)
{
    for (TeamRole role : allTeamRoles)
        if (toString(role) == text)
            return role;
    return std::nullopt;
}

QString label(TeamRole role)
{
    return role == TeamRole::owner ? QStringLiteral("Inhaber") : QStringLiteral("Bearbeitung");
}

QString sentence(TeamRole role)
{
    return role == TeamRole::owner ? QStringLiteral("Lädt ein, plant, nimmt ab und postet.")
                                   : QStringLiteral("Holt Material, bearbeitet und postet.");
}

TeamRolePermissions permissions(TeamRole role)
{
    if (role == TeamRole::owner)
        return {true, true, true};
    return {false, false, true};
}

QString toString(MemberStatus status)
{
    return status == MemberStatus::invited ? QStringLiteral("invited") : QStringLiteral("joined");
}

std::optional<MemberStatus> memberStatusFromString(const QString& text)
{
    for (MemberStatus status : {MemberStatus::invited, MemberStatus::joined})
        if (toString(status) == text)
            return status;
    return std::nullopt;
}

QString label(MemberStatus status)
{
    return status == MemberStatus::invited ? QStringLiteral("eingeladen") : QStringLiteral("dabei");
}

QString toString(TeamPlatform platform)
{
    return platform == TeamPlatform::instagram ? QStringLiteral("instagram") : QStringLiteral("tiktok");
}

std::optional<TeamPlatform> teamPlatformFromString(const QString& text)
{
    for (TeamPlatform platform : allTeamPlatforms)
        if (toString(platform) == text)
            return platform;
    return std::nullopt;
}

QString label(TeamPlatform platform)
{
    return platform == TeamPlatform::instagram ? QStringLiteral("Instagram") : QStringLiteral("TikTok");
}

TeamMember::TeamMember(const QString& email, const QString& displayName, TeamRole role, MemberStatus status)
    : email(normalized(email)), displayName(displayName), role(role), status(status)
{}

QString TeamMember::normalized(const QString& email)
{
    return unicode::lowercase(unicode::trimmed(email));
}

QString TeamMember::name() const
{
    return displayName.isEmpty() ? email : displayName;
}

QString TeamMember::initials() const
{
    QStringList pieces;
    QString current;
    for (const QString& character : unicode::graphemes(displayName)) {
        const auto scalars = character.toUcs4();
        if (scalars.size() == 1 && unicode::isWhitespace(scalars.front())) {
            if (!current.isEmpty())
                pieces << current;
            current.clear();
        } else {
            current += character;
        }
    }
    if (!current.isEmpty())
        pieces << current;
    QString result;
    for (qsizetype i = 0; i < pieces.size() && i < 2; ++i)
        result += unicode::uppercase(unicode::graphemes(pieces.at(i)).constFirst());
    if (!result.isEmpty())
        return result;
    if (!email.isEmpty())
        return unicode::uppercase(unicode::graphemes(email).constFirst());
    return QStringLiteral("?");
}

TeamProject::TeamProject(const QUuid& id, const QString& name, const std::optional<QString>& adventureID,
                         const QList<TeamMember>& members)
    : id(id), name(name), adventureID(adventureID), members(members)
{}

const TeamMember* TeamProject::member(const QString& email) const
{
    const QString wanted = TeamMember::normalized(email);
    for (const TeamMember& candidate : members)
        if (candidate.email == wanted)
            return &candidate;
    return nullptr;
}

bool TeamProject::mayInvite(const std::optional<QString>& email) const
{
    if (!email)
        return false;
    const TeamMember* found = member(*email);
    return found && found->status == MemberStatus::joined && found->role == TeamRole::owner;
}

QList<TeamMember> TeamProject::pendingInvites() const
{
    QList<TeamMember> result;
    for (const TeamMember& candidate : members)
        if (candidate.isInvited())
            result << candidate;
    return result;
}

void TeamProject::upsert(const TeamMember& member)
{
    for (TeamMember& existing : members) {
        if (existing.email == member.email) {
            existing = member;
            return;
        }
    }
    members << member;
}

void TeamProject::invite(const QString& email, const QString& name, TeamRole role)
{
    const QString address = TeamMember::normalized(email);
    for (TeamMember& existing : members) {
        if (existing.email == address) {
            existing.role = role;
            if (!name.isEmpty())
                existing.displayName = name;
            return;
        }
    }
    members << TeamMember(address, name, role, MemberStatus::invited);
}

bool TeamProject::join(const QString& email, const QString& name)
{
    const QString address = TeamMember::normalized(email);
    for (TeamMember& existing : members) {
        if (existing.email == address) {
            const bool wasInvited = existing.isInvited();
            existing.status = MemberStatus::joined;
            if (!name.isEmpty())
                existing.displayName = name;
            return wasInvited;
        }
    }
    members << TeamMember(address, name, TeamRole::editor, MemberStatus::joined);
    return false;
}

size_t qHash(const TeamMember& member, size_t seed) noexcept
{
    return qHashMulti(seed, member.email, member.displayName, int(member.role), int(member.status));
}

size_t qHash(const TeamProject& project, size_t seed) noexcept
{
    seed = qHashMulti(seed, project.schemaVersion, project.id, project.name, project.adventureID.has_value(),
                      project.adventureID.value_or(QString()));
    for (const TeamMember& member : project.members)
        seed = qHash(member, seed);
    return seed;
}

void to_json(Json& json, const TeamMember& member)
{
    json = Json::object();
    json["email"] = member.email;
    json["displayName"] = member.displayName;
    json["role"] = toString(member.role);
    json["status"] = toString(member.status);
}

void to_json(Json& json, const TeamProject& project)
{
    json = Json::object();
    json["schemaVersion"] = project.schemaVersion;
    json["id"] = json::uuidText(project.id);
    json["name"] = project.name;
    if (project.adventureID)
        json["adventureID"] = *project.adventureID;
    Json members = Json::array();
    for (const TeamMember& member : project.members)
        members.push_back(member);
    json["members"] = std::move(members);
}

namespace detail_team_project {

/// One member; throws when `email` is missing or a value has the wrong type.
TeamMember readMember(const Json& json, bool& lossy)
{
    json::requireObject(json);
    TeamMember member;
    member.email = TeamMember::normalized(json::required(json, "email").get<QString>());
    if (const Json* name = json::optionalMember(json, "displayName"))
        member.displayName = name->get<QString>();
    if (const Json* role = json::optionalMember(json, "role")) {
        const auto known = role->is_string() ? teamRoleFromString(role->get<QString>()) : std::nullopt;
        member.role = known.value_or(TeamRole::editor);
        lossy = lossy || !known;
    }
    if (const Json* status = json::optionalMember(json, "status")) {
        const auto known = status->is_string() ? memberStatusFromString(status->get<QString>()) : std::nullopt;
        member.status = known.value_or(MemberStatus::joined);
        lossy = lossy || !known;
    }
    return member;
}

} // namespace detail_team_project

TolerantRead<TeamProject> TeamProject::read(const Json& json)
{
    json::requireObject(json);
    TolerantRead<TeamProject> result;
    TeamProject& project = result.value;
    if (const Json* version = json::optionalMember(json, "schemaVersion"))
        project.schemaVersion = json::decodeInt64(*version);
    project.id = json::decodeUuid(json::required(json, "id"));
    if (const Json* name = json::optionalMember(json, "name"))
        project.name = name->get<QString>();
    if (const Json* adventure = json::optionalMember(json, "adventureID"))
        project.adventureID = adventure->get<QString>();
    if (const Json* members = json::optionalMember(json, "members")) {
        bool lossyMembers = false;
        try {
            if (!members->is_array())
                throw DecodingError(QStringLiteral("Liste erwartet: members"));
            for (const Json& member : *members)
                project.members << detail_team_project::readMember(member, lossyMembers);
            result.lossy = lossyMembers;
        } catch (const std::exception&) {
            project.members.clear();
            result.lossy = true;
        }
    }
    return result;
}

void from_json(const Json& json, TeamProject& project)
{
    project = TeamProject::read(json).value;
}

} // namespace kelvast::team
