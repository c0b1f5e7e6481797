// What the assignment service reaches through its weak reference to the
// application model.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/MediaKind.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/Team/TeamService.h"

#include <algorithm>

namespace quorvel {

void AssignmentService::attach(AppModel* model)
{
    m_model = model;
}

AppModel* AssignmentService::model() const
{
    return m_model.data();
}

quorvel::TeamService* AssignmentService::teamService() const
{
    return m_model ? &m_model->team() : nullptr;
}

std::optional<QString> AssignmentService::personalEmail() const
{
    if (!m_model)
        return std::nullopt;
    const std::optional<kelvast::OneDriveAccount>& account = m_model->oneDrive().account();
    if (!account)
        return std::nullopt;
    return account->email;
}

std::optional<QString> AssignmentService::exportFolder() const
{
    if (!m_model)
        return std::nullopt;
    return m_model->workflow().exportFolder();
}

std::optional<kelvast::Trip> AssignmentService::libraryTrip(const QString& folder) const
{
    if (!m_model)
        return std::nullopt;
    return m_model->library().trip(folder);
}

std::optional<kelvast::RatingMerge::Effective> AssignmentService::effectiveRating(const QString& path) const
{
    if (!m_model)
        return std::nullopt;
    return m_model->ratings().effective(path);
}

std::optional<QList<kelvast::PostPlan>> AssignmentService::legacyPostPlans() const
{
    if (!m_model)
        return std::nullopt;
    return m_model->workflow().legacy().posts;
}

std::optional<QString> AppModel::coverURL(const kelvast::tasks::Assignment& assignment) const
{
    const std::optional<QString> libraryFolder = m_library->folder();
    if (!libraryFolder)
        return std::nullopt;
    if (assignment.briefing.cover)
        return assignment.briefing.cover->path.url(*libraryFolder);
    if (!assignment.material.isEmpty())
        return assignment.material.first().url(*libraryFolder);
    return std::nullopt;
}

QString AppModel::adventureTitle(const QString& adventureID) const
{
    return tripTitle(adventureID).value_or(adventureID);
}

QString AppModel::personName(const std::optional<QString>& address) const
{
    if (!address)
        return m_assignments->teamActive() ? QStringLiteral("Noch niemand") : QStringLiteral("Ich");
    QList<AssignmentScope> scopes{AssignmentScope::solo()};
    scopes.append(m_assignments->teamScopes());
    for (const AssignmentScope& scope : std::as_const(scopes)) {
        QString name = *address;
        if (*address == m_assignments->myAddress(scope)) {
            name = QStringLiteral("Du");
        } else {
            for (const kelvast::team::TeamMember& member : m_assignments->members(scope))
                if (member.email == *address) {
                    name = member.displayName.isEmpty() ? member.email : member.displayName;
                    break;
                }
        }
        if (name != *address)
            return name;
    }
    return *address;
}

QList<MediaItem> AppModel::materialItems(const AssignmentEntry& entry) const
{
    const std::optional<QString> libraryFolder = m_library->folder();
    if (!libraryFolder)
        return {};
    QList<MediaItem> items;
    for (const kelvast::RelativePath& path : entry.assignment.material) {
        const std::optional<QString> file = path.url(*libraryFolder);
        if (!file)
            continue;
        const std::optional<QString> extension = path.fileExtension();
        const bool isVideo =
            extension && kelvast::mediakind::fromFileExtension(*extension) == kelvast::MediaKind::video;
        items.append(MediaItem(path.string(), *file, path.name(), isVideo, std::nullopt, false, path.string()));
    }
    return items;
}

} // namespace quorvel

namespace quorvel {

kelvast::tasks::AssignmentDocument::NextActionFacts AppModel::nextActionFacts(const AssignmentEntry& entry) const
{
    namespace document = kelvast::tasks::AssignmentDocument;
    const kelvast::tasks::Assignment& assignment = entry.assignment;
    const QString me = m_assignments->myAddress(entry.scope);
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

std::optional<kelvast::tasks::AssignmentDocument::NextAction> AppModel::nextAction(const AssignmentEntry& entry) const
{
    return kelvast::tasks::AssignmentDocument::nextAction(entry.assignment.status, nextActionFacts(entry));
}

// ---- the adventure of a set of recordings -----------------------------------------

std::optional<QString> AppModel::adventureID(const QList<kelvast::RelativePath>& paths) const
{
    for (const kelvast::Trip& trip : m_library->trips()) {
        if (trip.folder.isEmpty())
            continue;
        const QString prefix = trip.folder + QLatin1Char('/');
        const bool holdsAll = std::all_of(paths.cbegin(), paths.cend(), [&prefix](const kelvast::RelativePath& path) {
            return path.string().startsWith(prefix);
        });
        if (holdsAll)
            return trip.folder;
    }
    return std::nullopt;
}

} // namespace quorvel
