/*
 * Turns the addresses stored in assignments into people and German wording for a scope. The user's
 * own address is the base: it comes from the personal email or the team service, with "ich"
 * standing in when neither gives one, and the naming methods compare against it before they search
 * the project's members. Addresses are compared as exact strings, and one that matches nobody
 * still yields a name or a member instead of nothing.
 */
#include "Quorvel/Assignments/AssignmentService.h"

#include "Quorvel/Team/TeamService.h"
#include "team/TeamProjectState.h"

namespace quorvel {

QString AssignmentService::fallbackAddress()
{
    return QStringLiteral("ich");
}

QString AssignmentService::myAddress(const AssignmentScope& scope) const
{
    if (scope.isSolo()) {
        const std::optional<QString> email = personalEmail();
        return email ? email->toLower() : fallbackAddress();
    }
    // connection() gives nothing without a team service, so past this check teamService() can be
    // dereferenced; members() relies on the same.
    const std::optional<kelvast::team::TeamConnection> known = connection(scope);
    if (!known)
        return fallbackAddress();
    return teamService()->myEmail(*known).value_or(fallbackAddress());
}

QList<kelvast::team::TeamMember> AssignmentService::members(const AssignmentScope& scope) const
{
    const std::optional<kelvast::team::TeamConnection> known = connection(scope);
    if (!known)
        return {};
    const std::shared_ptr<const kelvast::team::TeamProjectState> state = teamService()->state(*known);
    if (!state || !state->project)
        return {};
    return state->project->members;
}

// The own address is tested before the members, so the user reads "Du" even where the project
// holds a display name. A member without one goes by the email, an unknown address by itself.
QString AssignmentService::personName(const std::optional<QString>& address, const AssignmentScope& scope) const
{
    if (!address)
        return scope.isSolo() ? QStringLiteral("Du") : QStringLiteral("Noch niemand");
    if (*address == myAddress(scope))
        return QStringLiteral("Du");
    for (const kelvast::team::TeamMember& member : members(scope))
        if (member.email == *address)
            return member.displayName.isEmpty() ? member.email : member.displayName;
    return *address;
}

QString AssignmentService::personObject(const std::optional<QString>& address, const AssignmentScope& scope) const
{
    if (!address)
        return scope.isSolo() ? QStringLiteral("dich") : QStringLiteral("niemanden");
    if (*address == myAddress(scope) || *address == fallbackAddress())
        return QStringLiteral("dich");
    return personName(address, scope);
}

std::optional<kelvast::team::TeamMember> AssignmentService::member(const std::optional<QString>& address,
                                                                   const AssignmentScope& scope) const
{
    using kelvast::team::MemberStatus;
    using kelvast::team::TeamMember;
    using kelvast::team::TeamRole;
    if (!address) {
        if (scope.isTeam())
            return std::nullopt;
        return TeamMember(TeamMember::normalized(myAddress(scope)), QStringLiteral("Du"), TeamRole::owner,
                          MemberStatus::joined);
    }
    for (const TeamMember& member : members(scope))
        if (member.email == *address)
            return member;
    // Nobody in the project has this address, for instance after a member was removed. A joined
    // editor is made up for it, so the caller still has someone to show; the name stays empty
    // unless it is the user.
    return TeamMember(TeamMember::normalized(*address), *address == myAddress(scope) ? QStringLiteral("Du") : QString(),
                      TeamRole::editor, MemberStatus::joined);
}

std::optional<QString> AssignmentService::assigneeLabel(const std::optional<QString>& assignee,
                                                        const AssignmentScope& scope) const
{
    if (scope.isSolo())
        return std::nullopt;
    if (!assignee)
        return QStringLiteral("noch für niemanden");
    return QStringLiteral("für ") + personObject(assignee, scope);
}

} // namespace quorvel
