/*
 * Holds the planned adventures and writes them back after each change. The constructor picks the
 * source of the list, either the newer file alone or both files merged. Afterwards `plan`,
 * `remove` and `relocate` first change m_list and then call `edited`, so listeners that read the
 * list on listChanged find the new state.
 */
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/StoreDocuments.h"

#include <QFileInfo>

namespace quorvel {

using kelvast::PlannedAdventure;
using kelvast::PlannedAdventureList;

PlannedAdventureStore::PlannedAdventureStore()
{
    const PlannedAdventureList current =
        StoreDocuments::load<PlannedAdventureList>(file()).value_or(PlannedAdventureList{});
    const PlannedAdventureList older =
        StoreDocuments::load<PlannedAdventureList>(legacyFile()).value_or(PlannedAdventureList{});
    // The newer file, once it exists (readable or not), ends the take-over.
    const QFileInfo newer(file());
    // exists() follows a link and is false when the target is gone, so isSymLink() is asked too: a
    // dangling link still counts as the newer file. If that file cannot be loaded, the list starts
    // empty instead of bringing back older entries.
    m_list = newer.exists() || newer.isSymLink() ? current : current.merged(older);
}

QString PlannedAdventureStore::file()
{
    return StoreDocuments::path(PlannedAdventureList::fileName());
}

QString PlannedAdventureStore::legacyFile()
{
    return StoreDocuments::path(PlannedAdventureList::legacyFileName());
}

void PlannedAdventureStore::edited()
{
    emit listChanged();
    StoreDocuments::saveSoon(m_list, file());
}

kelvast::AdventurePlanner::Result PlannedAdventureStore::plan(const kelvast::AdventurePlan& plan,
                                                              const kelvast::NewAdventure& adventure,
                                                              const QString& library, const QDateTime& now)
{
    // An unplugged disk leaves its mount point behind: the folders would be
    // made on the disk above it.
    if (!LibraryStore::isPresent(library, LibraryStore::recordedVolume()))
        throw kelvast::AdventurePlannerError(kelvast::AdventurePlannerError::Case::libraryMissing);
    // Runs before the list is touched: if it throws, no record is added, and nothing is signalled
    // or saved.
    const kelvast::AdventurePlanner::Result result = kelvast::AdventurePlanner::execute(plan, library);
    m_list.upsert(PlannedAdventure{plan.folder, plan.title, now, adventure.start, adventure.end, adventure.team});
    edited();
    return result;
}

void PlannedAdventureStore::remove(const QString& folder)
{
    m_list.remove(folder);
    edited();
}

void PlannedAdventureStore::relocate(const kelvast::OrganizeRelocation& relocation)
{
    m_list.relocate(relocation);
    edited();
}

} // namespace quorvel
