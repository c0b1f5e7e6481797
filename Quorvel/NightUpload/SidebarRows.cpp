/*
 * Answers the sidebar's questions by asking the services at the moment of the call. Nothing is
 * cached here: the object holds only references to its sources, so an answer is a snapshot and a
 * view has to ask again after a change. The project list is the one source whose changes are
 * passed on from here. The opening calls hand straight over to the service that owns the sheet or
 * draft.
 */
#include "Quorvel/NightUpload/SidebarRows.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/NightUpload/NightUploadService.h"
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"
#include "Quorvel/ProjectStore/ProjectStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"

#include <algorithm>

namespace quorvel {

SidebarRows::SidebarRows(Sources sources) : m_sources(sources)
{}

SidebarTodayRow SidebarRows::todayRow() const
{
    SidebarTodayRow row;
    const Protection& protection = m_sources.protection;
    // At most one of the two fields is filled: during a copy the cards are not asked and
    // `unreleasedCard` stays false. Outside a night run, 30 of 120 gives 0.25; a total of 0 is
    // raised to 1, so the division holds and 0 of 0 gives 0.
    if (protection.phase() == Protection::Phase::copying) {
        // A copy of the night run counts as the run does: the same figure as
        // its sheet, not the share of the pass that runs now.
        if (m_sources.nightUpload.isRunning())
            row.copyShare = m_sources.nightUpload.progress();
        else
            row.copyShare = double(protection.phaseDone()) / double(std::max<qint64>(protection.phaseTotal(), 1));
        return row;
    }
    row.unreleasedCard = m_sources.cards.hasUnreleasedCard();
    return row;
}

std::optional<SidebarComparison> SidebarRows::comparison() const
{
    const std::optional<Protection::CompareProgress>& compare = m_sources.protection.compare();
    if (!compare)
        return std::nullopt;
    const LibraryStore& library = m_sources.library;
    SidebarComparison shown;
    shown.isFirst = compare->isFirst;
    // A folder the library does not know yields no title, which leaves the wording for it to
    // `line`.
    shown.line = compare->line([&library](const QString& folder) -> std::optional<QString> {
        if (const std::optional<kelvast::Trip> trip = library.trip(folder))
            return trip->title;
        return std::nullopt;
    });
    return shown;
}

int SidebarRows::openOrganizeSteps() const
{
    return m_sources.organizeWatcher.openSteps();
}

SidebarAssignments SidebarRows::assignmentCounts(const QDateTime& now, kelvast::Realm realm, bool team) const
{
    const QList<AssignmentSummary> board = m_sources.assignments.summaries(realm == kelvast::Realm::work, team);
    SidebarAssignments counts;
    // With five assignments of which two are posted, `open` is 3; an empty board gives 0 and not
    // overdue.
    counts.open = int(std::count_if(board.cbegin(), board.cend(), [](const AssignmentSummary& assignment) {
        return assignment.status != AssignmentStatus::posted;
    }));
    counts.overdue = std::any_of(board.cbegin(), board.cend(),
                                 [&now](const AssignmentSummary& assignment) { return assignment.isOverdue(now); });
    return counts;
}

kelvast::RealmSet SidebarRows::realmsOfAdventure(const QString& folder) const
{
    kelvast::RealmSet realms = m_sources.workCloud.routing().realmsOfAdventure(folder);
    // A linked team project adds work even where the routing does not name it; if it is already in
    // the set, nothing changes.
    if (m_sources.team.connection(folder))
        realms.insert(kelvast::Realm::work);
    return realms;
}

const kelvast::CampaignProjectList& SidebarRows::projectList() const
{
    return m_sources.projects.list();
}

void SidebarRows::connectProjectChanges(QObject* context, std::function<void()> changed)
{
    // Qt drops the connection when `context` is destroyed. Each call adds another connection, so
    // calling twice runs the handler twice per change.
    connect(&m_sources.projects, &ProjectStore::listChanged, context, std::move(changed));
}

bool SidebarRows::unsplashInUse() const
{
    return m_sources.unsplash.inUse();
}

void SidebarRows::openUnsplashStudio()
{
    m_sources.unsplash.openStudio();
}

void SidebarRows::openBrandsSheet()
{
    m_sources.brands.setShowsSheet(true);
}

void SidebarRows::setAssignmentDraft(const AssignmentDraft& draft)
{
    m_sources.assignments.setDraft(draft);
}

} // namespace quorvel
