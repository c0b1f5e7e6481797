#include "Quorvel/AppModel/AppModel.h"

// What the sidebar reads and calls through its surface: the changes it
// follows, what the "Heute", "Ordnen" and assignments rows show, the
// comparison's line and the sheets its rows open.

#include "Quorvel/WorkCloud/WorkCloudService.h"

#include <algorithm>
#include <memory>

namespace quorvel {

void AppModel::connectSidebarChanges(QObject* context, std::function<void(SidebarChange)> changed)
{
    const auto tell = std::make_shared<std::function<void(SidebarChange)>>(std::move(changed));
    const auto on = [tell](SidebarChange change) { return [tell, change] { (*tell)(change); }; };
    // What decides the rows.
    connect(this, &AppModel::usageModeChanged, context, on(SidebarChange::structure));
    connect(this, &AppModel::workspaceChanged, context, on(SidebarChange::structure));
    connect(this, &AppModel::realmChanged, context, on(SidebarChange::structure));
    connect(this, &AppModel::libraryUpdated, context, on(SidebarChange::structure));
    connect(m_unsplash.get(), &UnsplashService::inUseChanged, context, on(SidebarChange::structure));
    connect(m_plannedAdventures.get(), &PlannedAdventureStore::listChanged, context, on(SidebarChange::structure));
    connect(m_team.get(), &quorvel::TeamService::changed, context, on(SidebarChange::structure));
    // The routing decides which side shows an adventure.
    connect(m_workCloud.get(), &WorkCloudService::routingChanged, context, on(SidebarChange::structure));
    // What one row shows.
    connect(m_protection.get(), &Protection::phaseChanged, context, on(SidebarChange::today));
    connect(m_nightUpload.get(), &NightUploadService::changed, context, on(SidebarChange::today));
    connect(m_cardRoad.get(), &CardRoad::sessionsChanged, context, on(SidebarChange::today));
    connect(m_releases.get(), &CardReleaseStore::bookChanged, context, on(SidebarChange::today));
    connect(m_organizeWatcher.get(), &OrganizeWatcher::openStepsChanged, context, on(SidebarChange::organize));
    // What the adventure rows show of their copies.
    connect(this, &AppModel::comparisonFinished, context, on(SidebarChange::tripValues));
    connect(m_protection.get(), &Protection::copiesChanged, context, on(SidebarChange::tripValues));
}

SidebarTodayRow AppModel::todayRow() const
{
    SidebarTodayRow row;
    if (m_protection->phase() == Protection::Phase::copying) {
        // A copy of the night run counts as the run does: the same figure as
        // its sheet, not the share of the pass that runs now.
        if (m_nightUpload->isRunning())
            row.copyShare = m_nightUpload->progress();
        else
            row.copyShare = double(m_protection->phaseDone()) / double(std::max<qint64>(m_protection->phaseTotal(), 1));
        return row;
    }
    const kelvast::CardReleaseBook& book = m_releases->book();
    const QList<CardSession*> sessions = m_cardRoad->cardSessions();
    row.unreleasedCard = std::any_of(sessions.cbegin(), sessions.cend(),
                                     [&book](const CardSession* session) { return !book.release(session->identity); });
    return row;
}

SidebarAssignments AppModel::assignmentCounts(const QDateTime& now) const
{
    const QList<AssignmentSummary> board = m_assignments->summaries(activeRealm() == kelvast::Realm::work, hasTeam());
    SidebarAssignments counts;
    counts.open = int(std::count_if(board.cbegin(), board.cend(), [](const AssignmentSummary& assignment) {
        return assignment.status != AssignmentStatus::posted;
    }));
    counts.overdue = std::any_of(board.cbegin(), board.cend(),
                                 [&now](const AssignmentSummary& assignment) { return assignment.isOverdue(now); });
    return counts;
}

std::optional<SidebarComparison> AppModel::comparison() const
{
    const std::optional<Protection::CompareProgress>& compare = m_protection->compare();
    if (!compare)
        return std::nullopt;
    const LibraryStore& library = *m_library;
    SidebarComparison shown;
    shown.isFirst = compare->isFirst;
    shown.line = compare->line([&library](const QString& folder) -> std::optional<QString> {
        if (const std::optional<kelvast::Trip> trip = library.trip(folder))
            return trip->title;
        return std::nullopt;
    });
    return shown;
}

bool AppModel::unsplashInUse() const
{
    return m_unsplash->inUse();
}

void AppModel::openUnsplashStudio()
{
    m_unsplash->openStudio();
}

void AppModel::openBrandsSheet()
{
    m_brands->setShowsSheet(true);
}

void AppModel::setAssignmentDraft(const AssignmentDraft& draft)
{
    m_assignments->setDraft(draft);
}

} // namespace quorvel
