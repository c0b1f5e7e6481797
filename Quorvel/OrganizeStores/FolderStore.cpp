#include "Quorvel/OrganizeStores/FolderStore.h"

#include "Quorvel/OrganizeStores/IdOrName.h"
#include "Quorvel/OrganizeStores/StoreDocuments.h"

#include <QSet>

namespace quorvel {

using kelvast::LogicalFolder;
using kelvast::LogicalFolderList;
using kelvast::RelativePath;

FolderStore::FolderStore()
{
    m_list = StoreDocuments::load<LogicalFolderList>(file()).value_or(LogicalFolderList{});
    if (const auto legacy = StoreDocuments::load<LogicalFolderList>(legacyFile())) {
        const QSet<QUuid> before = m_list.importedFolders;
        m_list.importLegacy(*legacy);
        if (m_list.importedFolders != before)
            StoreDocuments::saveSoon(m_list, file());
    }
    m_usage = m_list.usageCounts();
}

QString FolderStore::file()
{
    return StoreDocuments::path(LogicalFolderList::fileName());
}

QString FolderStore::legacyFile()
{
    return StoreDocuments::path(LogicalFolderList::legacyFileName());
}

std::optional<LogicalFolder> FolderStore::folder(const QString& idOrName) const
{
    return OrganizeLookup::byIdOrName(idOrName, m_list.folders);
}

QList<LogicalFolder> FolderStore::folders(const QString& containing) const
{
    const std::optional<RelativePath> path = RelativePath::make(containing);
    if (!path)
        return {};
    return m_list.foldersContaining(*path);
}

void FolderStore::recount()
{
    const QHash<RelativePath, int> counted = m_list.usageCounts();
    if (counted == m_usage)
        return;
    m_usage = counted;
    emit usageChanged();
}

void FolderStore::edited()
{
    emit listChanged();
    recount();
    StoreDocuments::saveSoon(m_list, file());
}

LogicalFolder FolderStore::create(const QString& name, const std::optional<QString>& adventureID)
{
    LogicalFolder made = m_list.create(name, adventureID);
    edited();
    return made;
}

void FolderStore::restore(const QList<RelativePath>& items, const QUuid& id)
{
    m_list.restore(items, id);
    edited();
}

void FolderStore::delete_(const QUuid& id)
{
    m_list.delete_(id);
    edited();
}

void FolderStore::rename(const QUuid& id, const QString& name)
{
    m_list.rename(id, name);
    edited();
}

void FolderStore::setAdventure(const QUuid& id, const std::optional<QString>& adventureID)
{
    m_list.setAdventure(id, adventureID);
    edited();
}

void FolderStore::relocate(const kelvast::OrganizeRelocation& relocation)
{
    m_list.relocate(relocation);
    edited();
}

int FolderStore::add(const QStringList& paths, const QUuid& id)
{
    const int added = m_list.add(StoreDocuments::libraryPaths(paths), id);
    emit listChanged();
    if (added > 0) {
        recount();
        StoreDocuments::saveSoon(m_list, file());
    }
    return added;
}

int FolderStore::remove(const QStringList& paths, const QUuid& id)
{
    const QList<RelativePath> valid = StoreDocuments::libraryPaths(paths);
    const int removed = m_list.remove(QSet<RelativePath>(valid.begin(), valid.end()), id);
    emit listChanged();
    if (removed > 0) {
        recount();
        StoreDocuments::saveSoon(m_list, file());
    }
    return removed;
}

void FolderStore::connectListChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &FolderStore::listChanged, context, std::move(changed));
}

} // namespace quorvel
