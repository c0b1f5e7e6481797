/*
 * Keeps campaign projects as one flat list, nested only through parentID, and converts that list
 * to and from JSON. Queries scan the list, skip deleted projects and hand out copies, so outlines,
 * paths and descendants are worked out anew on each call. Most edits reach their project in place
 * through live(), while deletion and its undo walk the stored list directly. Item lists grow only
 * through add(), which compares paths by their text, so a project holds no path twice.
 */
#include "library/CampaignProject.h"

#include "core/Unicode.h"
#include "library/LibraryDocument.h"
#include "library/LogicalFolder.h"

#include <QDir>

#include <algorithm>

namespace kelvast {

CampaignProject::CampaignProject(QUuid id_, QString name_, std::optional<QUuid> parentID_,
                                 const QList<RelativePath>& items_, std::optional<QDateTime> created_)
    : id(id_), name(std::move(name_)), parentID(parentID_), created(std::move(created_))
{
    // Goes through add() so that repeats in the given list are dropped here too.
    add(items_);
}

int CampaignProject::add(const QList<RelativePath>& paths)
{
    // The set of texts makes each lookup cheap and also catches repeats within `paths`: with [a]
    // held, adding [b, a, b] appends b once and returns 1. Order of arrival is kept.
    QSet<QString> held;
    for (const RelativePath& p : m_items)
        held.insert(p.string());
    int added = 0;
    for (const RelativePath& p : paths)
        if (!held.contains(p.string())) {
            held.insert(p.string());
            m_items.push_back(p);
            ++added;
        }
    return added;
}

// Matches by path text, as add() does, and returns how many items went; paths the project does not
// hold count for nothing.
int CampaignProject::remove(const QSet<RelativePath>& paths)
{
    QSet<QString> texts;
    for (const RelativePath& p : paths)
        texts.insert(p.string());
    const qsizetype before = m_items.size();
    m_items.removeIf([&texts](const RelativePath& p) { return texts.contains(p.string()); });
    return int(before - m_items.size());
}

void CampaignProject::replaceItems(const QList<RelativePath>& paths)
{
    m_items.clear();
    add(paths);
}

Json CampaignProject::toJson() const
{
    Json j{{"id", LibraryDocument::uuidText(id)}, {"name", name}};
    Json list = Json::array();
    for (const RelativePath& p : m_items)
        list.push_back(p.string());
    j["items"] = list;
    // Optional members are written only when set; fromJson() reads an absent key back as an empty
    // optional.
    if (parentID)
        j["parentID"] = LibraryDocument::uuidText(*parentID);
    if (created)
        j["created"] = LibraryDocument::encodeDate(*created);
    if (deletedAt)
        j["deletedAt"] = LibraryDocument::encodeDate(*deletedAt);
    return j;
}

CampaignProject CampaignProject::fromJson(const Json& value)
{
    const Json& o = LibraryDocument::object(value);
    CampaignProject p;
    // The id is required because parentID links refer to it; a missing name merely becomes an
    // empty string.
    p.id = LibraryDocument::decodeUuid(json::required(o, "id"));
    p.name = LibraryDocument::optionalText(o, "name").value_or(QString());
    if (const Json* parent = json::optionalMember(o, "parentID"))
        p.parentID = LibraryDocument::decodeUuid(*parent);
    if (const Json* c = json::optionalMember(o, "created"))
        p.created = LibraryDocument::decodeDate(*c);
    if (const Json* d = json::optionalMember(o, "deletedAt"))
        p.deletedAt = LibraryDocument::decodeDate(*d);
    const auto items = LibraryDocument::lossyList<RelativePath>(o, "items", [](const Json& e) {
        const std::optional<RelativePath> path = RelativePath::make(e.get<QString>());
        if (!path)
            throw DecodingError(QStringLiteral("Kein gültiger Pfad"));
        return *path;
    });
    // Filling through add() removes repeats that the stored list may contain.
    p.add(items.values);
    return p;
}

// Returns a pointer into m_projects, or null for an unknown or deleted id. Use it at once:
// appending to the list may move the elements and leave the pointer dangling.
CampaignProject* CampaignProjectList::live(const QUuid& id)
{
    for (CampaignProject& p : m_projects)
        if (p.id == id && !p.isDeleted())
            return &p;
    return nullptr;
}

std::optional<CampaignProject> CampaignProjectList::project(const QUuid& id) const
{
    for (const CampaignProject& p : m_projects)
        if (p.id == id && !p.isDeleted())
            return p;
    return std::nullopt;
}

// Without a parent this gives the top level. The stable sort keeps projects with equal names in
// their stored order.
QList<CampaignProject> CampaignProjectList::children(const std::optional<QUuid>& parent) const
{
    QList<CampaignProject> result;
    for (const CampaignProject& p : m_projects)
        if (!p.isDeleted() && p.parentID == parent)
            result.push_back(p);
    std::stable_sort(result.begin(), result.end(), [](const CampaignProject& a, const CampaignProject& b) {
        return unicode::compareFinderOrder(a.name, b.name) < 0;
    });
    return result;
}

// Depth first, each project directly followed by its own subtree. `visited` is shared by the whole
// recursion, so a parent loop in loaded data ends instead of recursing forever.
void CampaignProjectList::walk(const std::optional<QUuid>& parent, int depth, QSet<QUuid>& visited,
                               QList<std::pair<CampaignProject, int>>& result) const
{
    for (const CampaignProject& child : children(parent)) {
        if (visited.contains(child.id))
            continue;
        visited.insert(child.id);
        result.push_back({child, depth});
        walk(child.id, depth + 1, visited, result);
    }
}

QList<std::pair<CampaignProject, int>> CampaignProjectList::outline() const
{
    QList<std::pair<CampaignProject, int>> result;
    QSet<QUuid> visited;
    walk(std::nullopt, 0, visited, result);
    return result;
}

// Climbs from the project to its root, prepending, so the root comes first and the project last.
// The climb ends early at a deleted or unknown parent, and `met` ends it at a loop.
QList<CampaignProject> CampaignProjectList::path(const QUuid& id) const
{
    QList<CampaignProject> result;
    std::optional<CampaignProject> current = project(id);
    QSet<QUuid> met;
    while (current) {
        if (met.contains(current->id))
            break;
        met.insert(current->id);
        result.prepend(*current);
        if (!current->parentID)
            break;
        current = project(*current->parentID);
    }
    return result;
}

// Breadth first, unlike walk(): with A and B below the project and A1 below A, the result is A, B,
// A1. The start id is marked as visited at once, so the project never counts as its own
// descendant, even in a loop.
QList<CampaignProject> CampaignProjectList::descendants(const QUuid& id) const
{
    QList<CampaignProject> result;
    QList<QUuid> queue{id};
    QSet<QUuid> visited{id};
    while (!queue.isEmpty()) {
        const QUuid next = queue.takeFirst();
        for (const CampaignProject& child : children(next))
            if (!visited.contains(child.id)) {
                visited.insert(child.id);
                result.push_back(child);
                queue.push_back(child.id);
            }
    }
    return result;
}

QSet<QUuid> CampaignProjectList::descendantIDs(const QUuid& id) const
{
    QSet<QUuid> ids;
    for (const CampaignProject& p : descendants(id))
        ids.insert(p.id);
    return ids;
}

QList<RelativePath> CampaignProjectList::items(const QUuid& id, bool includingSubprojects) const
{
    const std::optional<CampaignProject> self = project(id);
    if (!self)
        return {};
    if (!includingSubprojects)
        return self->items();
    // walk() supplies the order of the outline, descendantIDs() the membership. The filter matters
    // in a loop: if A and B are each other's parent, walking from A yields B and then A, and A
    // must not be added again as its own subproject.
    QList<std::pair<CampaignProject, int>> below;
    QSet<QUuid> visited;
    walk(id, 0, visited, below);
    const QSet<QUuid> inside = descendantIDs(id);
    // A throwaway project serves as the collector, so add() drops items shared between subprojects
    // and the first occurrence sets the position.
    CampaignProject all(self->id, QString(), std::nullopt, self->items(), std::nullopt);
    for (const auto& [p, depth] : below)
        if (inside.contains(p.id))
            all.add(p.items());
    return all.items();
}

// Builds on outline(), so the result has outline order and leaves out projects that cannot be
// reached from the top level.
QList<CampaignProject> CampaignProjectList::projects(const RelativePath& containing) const
{
    QList<CampaignProject> result;
    for (const auto& [p, depth] : outline())
        for (const RelativePath& item : p.items())
            if (item.string() == containing.string()) {
                result.push_back(p);
                break;
            }
    return result;
}

std::optional<CampaignProject> CampaignProjectList::create(const QString& name, const std::optional<QUuid>& parent,
                                                           const QDateTime& at)
{
    // A new project may only hang below a live one; a deleted or unknown parent yields nothing and
    // leaves the list unchanged.
    if (parent && !project(*parent))
        return std::nullopt;
    CampaignProject p(QUuid::createUuid(), cleanedName(name).value_or(defaultName()), parent, {}, at);
    m_projects.push_back(p);
    return p;
}

CampaignProject CampaignProjectList::create(const QString& name, const QDateTime& at)
{
    // Dereferencing is sound because only a given parent can make the other overload return
    // nothing.
    return *create(name, std::nullopt, at);
}

void CampaignProjectList::rename(const QUuid& id, const QString& name)
{
    const std::optional<QString> cleaned = cleanedName(name);
    if (!cleaned)
        return;
    if (CampaignProject* p = live(id))
        p->name = *cleaned;
}

bool CampaignProjectList::move(const QUuid& id, const std::optional<QUuid>& parent)
{
    if (!project(id))
        return false;
    // Moving a project below itself or one of its descendants would cut the whole branch off from
    // the top level as a loop. No parent at all is allowed and moves it to the top.
    if (parent && (*parent == id || !project(*parent) || descendantIDs(id).contains(*parent)))
        return false;
    live(id)->parentID = parent;
    return true;
}

QList<QUuid> CampaignProjectList::delete_(const QUuid& id, const QDateTime& at)
{
    if (!project(id))
        return {};
    // The ids are collected before anything is marked, because descendants() does not see deleted
    // projects. For the same reason, subprojects deleted earlier are not in the returned list:
    // they keep their older time, and restoring this list does not revive them.
    QList<QUuid> ids{id};
    for (const CampaignProject& p : descendants(id))
        ids.push_back(p.id);
    for (const QUuid& target : ids)
        for (CampaignProject& p : m_projects)
            if (p.id == target) {
                p.deletedAt = at;
                break;
            }
    return ids;
}

// Searches m_projects directly, since live() would not find the deleted projects this is meant
// for. Unknown ids are ignored.
void CampaignProjectList::restore(const QList<QUuid>& ids)
{
    for (const QUuid& target : ids)
        for (CampaignProject& p : m_projects)
            if (p.id == target) {
                p.deletedAt.reset();
                break;
            }
}

int CampaignProjectList::add(const QList<RelativePath>& paths, const QUuid& id)
{
    CampaignProject* p = live(id);
    return p ? p->add(paths) : 0;
}

int CampaignProjectList::remove(const QSet<RelativePath>& paths, const QUuid& id)
{
    CampaignProject* p = live(id);
    return p ? p->remove(paths) : 0;
}

void CampaignProjectList::restoreItems(const QList<RelativePath>& paths, const QUuid& id)
{
    if (CampaignProject* p = live(id))
        p->replaceItems(paths);
}

void CampaignProjectList::relocate(const OrganizeRelocation& relocation)
{
    if (relocation.moves.isEmpty())
        return;
    // replaceItems() removes repeats, so two items moved onto one path become one.
    for (CampaignProject& p : m_projects)
        p.replaceItems(relocation.paths(p.items()));
}

Json CampaignProjectList::toJson() const
{
    Json list = Json::array();
    for (const CampaignProject& p : m_projects)
        list.push_back(p.toJson());
    return Json{{"schemaVersion", schemaVersion}, {"projects", list}};
}

CampaignProjectList CampaignProjectList::fromJson(const Json& value)
{
    const Json& o = LibraryDocument::object(value);
    CampaignProjectList list(
        LibraryDocument::lossyList<CampaignProject>(o, "projects", &CampaignProject::fromJson).values);
    // A document without a version counts as version 1.
    list.schemaVersion = LibraryDocument::optionalInteger(o, "schemaVersion").value_or(1);
    return list;
}

CampaignProjectList CampaignProjectList::load(const QString& supportFolder, const QDateTime& now)
{
    return LibraryDocument::load<CampaignProjectList>(QDir(supportFolder).filePath(fileName()), now, &fromJson)
        .value_or(CampaignProjectList{});
}

void CampaignProjectList::save(const QString& supportFolder) const
{
    LibraryDocument::save(toJson(), QDir(supportFolder).filePath(fileName()));
}

} // namespace kelvast
