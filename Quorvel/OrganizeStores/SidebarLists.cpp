/*
 * Gives the sidebar one surface over the library, folder, collection, protection, rating and
 * assignment stores. Queries read the stores at the moment of the call, and edits go straight to
 * the store that owns the data. This code emits no signal of its own: after an edit, a view hears
 * of the change through the store signals that `connectListChanges` ties to its callback.
 */
#include "Quorvel/OrganizeStores/SidebarLists.h"

#include "Quorvel/OrganizeStores/AdventurePlans.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/DroppedLibraryPaths.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Ratings/Ratings.h"

#include <QHash>
#include <QSet>

namespace quorvel {

SidebarLists::SidebarLists(Sources sources) : m_sources(sources)
{}

kelvast::ArrangedLibrary SidebarLists::arrangedAdventures() const
{
    return m_sources.library.arrangement().apply(m_sources.library.trips());
}

const kelvast::TripArrangement& SidebarLists::arrangement() const
{
    return m_sources.library.arrangement();
}

std::optional<kelvast::Trip> SidebarLists::adventure(const QString& folder) const
{
    return m_sources.library.trip(folder);
}

std::optional<QString> SidebarLists::coverPath(const kelvast::Trip& trip) const
{
    const LibraryStore& library = m_sources.library;
    // The cover lookup belongs to ArrangedLibrary, so a throwaway one is filled with the covers
    // alone. This spares arranging all trips for a single cover.
    const kelvast::ArrangedLibrary covers{{}, {}, library.arrangement().covers, {}};
    // Needs both a library folder and a cover, else there is no path. Root "/L" and cover
    // "a/b.jpg" give "/L/a/b.jpg".
    if (const std::optional<QString> root = library.folder())
        if (const std::optional<kelvast::LibraryFile> cover = covers.cover(trip))
            return *root + QLatin1Char('/') + cover->path.string();
    return std::nullopt;
}

QList<kelvast::PlannedAdventure> SidebarLists::plannedAdventuresWithoutContent() const
{
    // The qualification is needed: the plain name would find this member, which takes no
    // arguments, and hide the free function.
    return quorvel::plannedAdventuresWithoutContent(m_sources.library, m_sources.plannedAdventures);
}

std::optional<qint64> SidebarLists::singleCopyCount(const kelvast::Trip& trip) const
{
    const auto& copies = m_sources.protection.copies();
    // No copy counts yet is a different answer from 0, which says that no file of the trip has
    // fewer than two copies.
    if (!copies)
        return std::nullopt;
    qint64 count = 0;
    // A file missing from the counts reads as 0 copies and is included. Files with 0, 1 and 2
    // copies give a count of 2.
    for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *files)
            if (copies->value(file.path, 0) < 2)
                ++count;
    return count;
}

kelvast::StageSummary SidebarLists::stageSummary(const kelvast::Trip& trip) const
{
    const qint64 files = qint64(trip.photos.size()) + qint64(trip.videos.size());
    const std::optional<QHash<kelvast::RelativePath, qint64>>& copies = m_sources.protection.copies();
    // Stays empty while the copy counts are unknown, so the summary can tell that from none
    // secured. The loop dereferences it only under the same `copies` condition.
    std::optional<qint64> secured;
    if (copies)
        secured = 0;
    qint64 rated = 0;
    for (const QList<kelvast::LibraryFile>* list : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *list) {
            // The complement of the test in `singleCopyCount`: with the same counts, secured files
            // and single copies add up to all files of the trip.
            if (copies && copies->value(file.path, 0) > 1)
                ++*secured;
            // Ratings are looked up by path text, while the copy counts are keyed by the
            // RelativePath itself.
            if (m_sources.ratings.effective(file.path.string()))
                ++rated;
        }
    QList<kelvast::StageSummary::Post> posts;
    // One post for each assignment entry found under the trip's folder; without entries the
    // summary gets an empty list.
    for (const AssignmentEntry& entry : m_sources.assignments.entries(trip.folder))
        posts.append(entry.assignment.stageProgress());
    return kelvast::StageSummary::of(files, secured, rated, posts);
}

const kelvast::LogicalFolderList& SidebarLists::manualCollections() const
{
    return m_sources.folders.list();
}

QStringList SidebarLists::droppedPaths(const QStringList& texts) const
{
    return droppedLibraryPaths(texts, m_sources.library);
}

void SidebarLists::setGroupCollapsed(bool collapsed, const QString& groupID)
{
    m_sources.library.setCollapsed(collapsed, groupID);
}

void SidebarLists::setGroupSort(kelvast::TripSort sort, const QString& groupID)
{
    m_sources.library.setSort(sort, groupID);
}

void SidebarLists::moveAdventure(const QString& folder, const QString& groupID)
{
    m_sources.library.move(folder, groupID);
}

void SidebarLists::removeManualCollection(const QUuid& id)
{
    m_sources.folders.delete_(id);
}

void SidebarLists::readCollectionFacts()
{
    const LibraryStore& library = m_sources.library;
    m_sources.collections.readPixelSizes(library.folder(), library.files(), library.generation(), false);
    m_sources.collections.readDurations(library.folder(), library.files(), library.generation(), false);
}

void SidebarLists::connectListChanges(QObject* context, Change which, std::function<void()> changed)
{
    LibraryStore* library = &m_sources.library;
    switch (which) {
    // Each connection holds its own copy of `changed`, so an action that fires several of these
    // signals runs it once per signal. Ratings, copy counts and assignments, which `stageSummary`
    // also reads, are not reported here.
    case Change::lists:
        connect(library, &LibraryStore::tripsChanged, context, changed);
        connect(library, &LibraryStore::arrangementChanged, context, changed);
        connect(library, &LibraryStore::folderChanged, context, changed);
        connect(&m_sources.folders, &FolderStore::listChanged, context, changed);
        break;
    case Change::generation:
        connect(library, &LibraryStore::generationChanged, context, changed);
        break;
    }
}

} // namespace quorvel
