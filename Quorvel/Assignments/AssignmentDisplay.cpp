/*
 * Answers what the assignment views show by reading the assignment service, the library and the
 * window's selection on each call, without caching or changing anything. Stored paths are relative
 * to the library and turn into files only through its current folder, so the cover and material
 * look-ups come back empty while no folder is set. The next step is decided in two stages: plain
 * facts are gathered for the user's address in the entry's scope, then handed with the status to
 * the shared rule.
 */
#include "Quorvel/Assignments/AssignmentDisplay.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/WindowState/WindowState.h"
#include "core/MediaKind.h"

#include <algorithm>

namespace quorvel {

AssignmentDisplay::AssignmentDisplay(Sources sources, QObject* parent) : QObject(parent), m_sources(sources)
{}

std::optional<QString> AssignmentDisplay::coverURL(const kelvast::tasks::Assignment& assignment) const
{
    const std::optional<QString> libraryFolder = m_sources.library.folder();
    if (!libraryFolder)
        return std::nullopt;
    // A cover that is set settles the answer: when its path yields no file, the result is none and
    // the first material file is not tried instead.
    if (assignment.briefing.cover)
        return assignment.briefing.cover->path.url(*libraryFolder);
    if (!assignment.material.isEmpty())
        return assignment.material.first().url(*libraryFolder);
    return std::nullopt;
}

QString AssignmentDisplay::adventureTitle(const QString& adventureID) const
{
    for (const kelvast::Trip& trip : m_sources.library.trips())
        if (trip.folder == adventureID)
            return trip.title;
    return adventureID;
}

QString AssignmentDisplay::personName(const std::optional<QString>& address) const
{
    const AssignmentService& assignments = m_sources.assignments;
    if (!address)
        return assignments.teamActive() ? QStringLiteral("Noch niemand") : QStringLiteral("Ich");
    QList<AssignmentScope> scopes{AssignmentScope::solo()};
    scopes.append(assignments.teamScopes());
    for (const AssignmentScope& scope : std::as_const(scopes)) {
        QString name = *address;
        // The user's own address is checked before the member list, so the user reads as "Du" even
        // where the team knows a display name.
        if (*address == assignments.myAddress(scope)) {
            name = QStringLiteral("Du");
        } else {
            for (const kelvast::team::TeamMember& member : assignments.members(scope))
                if (member.email == *address) {
                    name = member.displayName.isEmpty() ? member.email : member.displayName;
                    break;
                }
        }
        // The name still equals the address when the scope does not know it, but also when the
        // member has no display name. In both cases the search goes on, so a later scope can still
        // supply a real name.
        if (name != *address)
            return name;
    }
    return *address;
}

QList<MediaItem> AssignmentDisplay::materialItems(const AssignmentEntry& entry) const
{
    const std::optional<QString> libraryFolder = m_sources.library.folder();
    if (!libraryFolder)
        return {};
    QList<MediaItem> items;
    for (const kelvast::RelativePath& path : entry.assignment.material) {
        const std::optional<QString> file = path.url(*libraryFolder);
        if (!file)
            continue;
        const std::optional<QString> extension = path.fileExtension();
        // A file without an extension counts as no video.
        const bool isVideo =
            extension && kelvast::mediakind::fromFileExtension(*extension) == kelvast::MediaKind::video;
        items.append(MediaItem(path.string(), *file, path.name(), isVideo, std::nullopt, false, path.string()));
    }
    return items;
}

kelvast::tasks::AssignmentDocument::NextActionFacts
AssignmentDisplay::nextActionFacts(const AssignmentEntry& entry) const
{
    namespace document = kelvast::tasks::AssignmentDocument;
    const kelvast::tasks::Assignment& assignment = entry.assignment;
    // The address belongs to the entry's own scope; both the acceptance and the assignee fact
    // below are judged against it.
    const QString me = m_sources.assignments.myAddress(entry.scope);
    document::NextActionFacts facts;
    facts.team = !entry.scope.isSolo();
    facts.hasMaterial = !assignment.material.isEmpty();
    facts.hasExports = !assignment.exports.isEmpty();
    facts.hasVersions = !assignment.versions.isEmpty();
    facts.hasApprovedVersion = assignment.approvedVersion().has_value();
    facts.isDelivery = assignment.format == kelvast::tasks::AssignmentFormat::delivery;
    facts.needsAcceptance = assignment.needsAcceptance(me);
    facts.isAssignee = document::isAssignee(assignment, me);
    facts.postedByBackend = document::postedByBackend(assignment);
    return facts;
}

std::optional<kelvast::tasks::AssignmentDocument::NextAction>
AssignmentDisplay::nextAction(const AssignmentEntry& entry) const
{
    return kelvast::tasks::AssignmentDocument::nextAction(entry.assignment.status, nextActionFacts(entry));
}

std::optional<QString> AssignmentDisplay::adventureID(const QList<kelvast::RelativePath>& paths) const
{
    for (const kelvast::Trip& trip : m_sources.library.trips()) {
        if (trip.folder.isEmpty())
            continue;
        // The slash keeps folders with the same beginning apart: "Alps 2/a.jpg" starts with "Alps"
        // but not with "Alps/".
        const QString prefix = trip.folder + QLatin1Char('/');
        // With no paths the test holds trivially, so the first trip with a non-empty folder is
        // returned.
        const bool holdsAll = std::all_of(paths.cbegin(), paths.cend(), [&prefix](const kelvast::RelativePath& path) {
            return path.string().startsWith(prefix);
        });
        if (holdsAll)
            return trip.folder;
    }
    return std::nullopt;
}

std::optional<QString> AssignmentDisplay::currentAdventurePath() const
{
    const std::optional<SidebarSelection>& current = m_sources.window.currentSelection();
    if (!current || !SidebarSelection::carriesFolder(current->which))
        return std::nullopt;
    if (!m_sources.library.trip(current->folder))
        return std::nullopt;
    return current->folder;
}

} // namespace quorvel
