/*
 * Keeps the project list in memory and passes each change on to it, then emits `listChanged`
 * before the save is queued, so listeners read the new state without waiting for the disk. The
 * changing methods differ in when they save: `move`, `add` and `remove` look at the result first,
 * the others save regardless. `setList` stands apart, as it compares before it tells and leaves
 * the file alone. The lookups by id or text read the same list and change nothing.
 */
#include "Quorvel/ProjectStore/ProjectStore.h"

#include "Quorvel/OrganizeStores/IdOrName.h"
#include "Quorvel/OrganizeStores/StoreDocuments.h"
#include "core/Json.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QDateTime>

namespace quorvel {

using kelvast::CampaignProject;
using kelvast::CampaignProjectList;
using kelvast::RelativePath;

ProjectStore::ProjectStore()
{
    m_list = StoreDocuments::load<CampaignProjectList>(file()).value_or(CampaignProjectList{});
}

namespace detail_projectstore {

const QString includesSubprojectsKey = QStringLiteral("projectIncludesSubprojects");
// Must stay below the key: within one source file such constants are initialised from top to
// bottom, and above it the registration would read a string not yet constructed.
const kelvast::platform::DefaultsKeys::Registration registration({includesSubprojectsKey});

} // namespace detail_projectstore

bool ProjectStore::includesSubprojects()
{
    return kelvast::platform::Defaults::standard().boolean(detail_projectstore::includesSubprojectsKey).value_or(true);
}

void ProjectStore::setIncludesSubprojects(bool includes)
{
    kelvast::platform::Defaults::standard().setBool(detail_projectstore::includesSubprojectsKey, includes);
}

QString ProjectStore::file()
{
    return StoreDocuments::path(CampaignProjectList::fileName());
}

void ProjectStore::connectListChanges(QObject* context, std::function<void()> changed)
{
    // With `context` as the receiver, Qt drops the connection when that object is destroyed, so
    // the callback can't run on a view that is gone.
    connect(this, &ProjectStore::listChanged, context, std::move(changed));
}

void ProjectStore::setList(const CampaignProjectList& list)
{
    if (list == m_list)
        return;
    m_list = list;
    emit listChanged();
}

void ProjectStore::save()
{
    StoreDocuments::saveSoon(m_list, file());
}

std::optional<CampaignProject> ProjectStore::project(const QString& idOrName) const
{
    // A live project below a deleted parent is still found by its id.
    if (const std::optional<QUuid> id = OrganizeLookup::uuidOf(idOrName))
        if (std::optional<CampaignProject> found = m_list.project(*id))
            return found;
    // The outline holds the live projects in the order the user sees them.
    QList<CampaignProject> outlined;
    for (const auto& [project, depth] : m_list.outline())
        outlined.append(project);
    // A text that reads as a UUID but matched no project above still gets here, so it is tried
    // against the names too.
    return OrganizeLookup::byIdOrName(idOrName, outlined);
}

QString ProjectStore::breadcrumb(const QUuid& id) const
{
    const QList<CampaignProject> chain = m_list.path(id);
    // Without this test the join below would return an empty text for such a project.
    if (chain.isEmpty())
        return QStringLiteral("Gelöschtes Projekt");
    QStringList names;
    for (const CampaignProject& project : chain)
        names.append(project.name);
    return names.join(QStringLiteral(" › "));
}

std::optional<CampaignProject> ProjectStore::create(const QString& name, const std::optional<QUuid>& parent)
{
    std::optional<CampaignProject> made = m_list.create(name, parent, QDateTime::currentDateTimeUtc());
    emit listChanged();
    save();
    return made;
}

void ProjectStore::rename(const QUuid& id, const QString& name)
{
    m_list.rename(id, name);
    emit listChanged();
    save();
}

bool ProjectStore::move(const QUuid& id, const std::optional<QUuid>& parent)
{
    const bool moved = m_list.move(id, parent);
    emit listChanged();
    if (moved)
        save();
    return moved;
}

QList<QUuid> ProjectStore::delete_(const QUuid& id)
{
    // The returned ids have the form `restore` takes, so a caller can bring back what this call
    // marked and nothing else.
    QList<QUuid> deleted = m_list.delete_(id, QDateTime::currentDateTimeUtc());
    emit listChanged();
    save();
    return deleted;
}

void ProjectStore::restore(const QList<QUuid>& ids)
{
    m_list.restore(ids);
    emit listChanged();
    save();
}

int ProjectStore::add(const QStringList& paths, const QUuid& id)
{
    // Dropped texts don't count, so the result can be smaller than the number of paths given.
    const int added = m_list.add(StoreDocuments::libraryPaths(paths), id);
    emit listChanged();
    if (added > 0)
        save();
    return added;
}

int ProjectStore::remove(const QStringList& paths, const QUuid& id)
{
    // Held in a variable because both iterators for the set must come from the same list.
    const QList<RelativePath> valid = StoreDocuments::libraryPaths(paths);
    const int removed = m_list.remove(QSet<RelativePath>(valid.begin(), valid.end()), id);
    emit listChanged();
    if (removed > 0)
        save();
    return removed;
}

void ProjectStore::restoreItems(const QList<RelativePath>& items, const QUuid& id)
{
    m_list.restoreItems(items, id);
    emit listChanged();
    save();
}

void ProjectStore::relocate(const kelvast::OrganizeRelocation& relocation)
{
    m_list.relocate(relocation);
    emit listChanged();
    save();
}

QStringList projectIDStrings(const QSet<QUuid>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const QUuid& id : ids)
        texts.append(kelvast::json::uuidText(id));
    return texts;
}

} // namespace quorvel
