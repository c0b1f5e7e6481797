#include "library/LogicalFolder.h"

#include "core/Unicode.h"
#include "library/LibraryDocument.h"

#include <QDir>

namespace kelvast {

namespace detail_LogicalFolder {

QList<RelativePath> collapsed(const QList<RelativePath>& paths)
{
    QList<RelativePath> result;
    QSet<QString> seen;
    for (const RelativePath& path : paths)
        if (!seen.contains(path.string())) {
            seen.insert(path.string());
            result.push_back(path);
        }
    return result;
}

} // namespace detail_LogicalFolder

std::optional<QString> cleanedName(const QString& name)
{
    const QString text = unicode::trimmed(name);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

RelativePath ResolvedReference::path() const
{
    if (const auto* file = std::get_if<LibraryFile>(&value))
        return file->path;
    return std::get<RelativePath>(value);
}

std::optional<LibraryFile> ResolvedReference::file() const
{
    if (const auto* file = std::get_if<LibraryFile>(&value))
        return *file;
    return std::nullopt;
}

LogicalFolder::LogicalFolder(QUuid id_, QString name_, std::optional<QString> adventureID_,
                             std::optional<QUuid> parentID_, const QList<RelativePath>& items_)
    : id(id_), name(std::move(name_)), adventureID(std::move(adventureID_)), parentID(parentID_)
{
    add(items_);
}

// Paths compare by their exact text here: two spellings that differ in
// letter case or composition are two items.
int LogicalFolder::add(const QList<RelativePath>& paths)
{
    QSet<QString> held;
    for (const RelativePath& item : items)
        held.insert(item.string());
    int added = 0;
    for (const RelativePath& path : paths) {
        if (held.contains(path.string()))
            continue;
        held.insert(path.string());
        items.push_back(path);
        ++added;
    }
    return added;
}

int LogicalFolder::remove(const QSet<RelativePath>& paths)
{
    QSet<QString> texts;
    for (const RelativePath& path : paths)
        texts.insert(path.string());
    const qsizetype before = items.size();
    items.removeIf([&texts](const RelativePath& item) { return texts.contains(item.string()); });
    return int(before - items.size());
}

void LogicalFolder::move(const QList<RelativePath>& paths, const std::optional<RelativePath>& target)
{
    QSet<QString> moving;
    for (const RelativePath& path : paths)
        moving.insert(path.string());
    QList<RelativePath> block;
    QList<RelativePath> rest;
    for (const RelativePath& item : items)
        (moving.contains(item.string()) ? block : rest).push_back(item);
    if (block.isEmpty())
        return;
    qsizetype index = rest.size();
    if (target) {
        for (qsizetype i = 0; i < rest.size(); ++i)
            if (rest[i].string() == target->string()) {
                index = i;
                break;
            }
    }
    QList<RelativePath> result = rest.first(index);
    result.append(block);
    result.append(rest.sliced(index));
    items = result;
}

void LogicalFolder::restore(const QList<RelativePath>& paths)
{
    items = detail_LogicalFolder::collapsed(paths);
}

QList<ResolvedReference> LogicalFolder::resolve(const QList<LibraryFile>& files) const
{
    // The library is large and a collection small: one pass over the files
    // looks each up among the collection's texts; the first file of a text wins.
    QHash<QString, qsizetype> found;
    found.reserve(items.size());
    for (const RelativePath& item : items)
        found.insert(item.string(), -1);
    qsizetype open = found.size();
    for (qsizetype i = 0; i < files.size() && open > 0; ++i) {
        const auto it = found.find(files[i].path.string());
        if (it != found.end() && *it < 0) {
            *it = i;
            --open;
        }
    }
    QList<ResolvedReference> result;
    result.reserve(items.size());
    for (const RelativePath& item : items) {
        const qsizetype at = found.value(item.string(), -1);
        result.push_back(at < 0 ? ResolvedReference::missing(item) : ResolvedReference::found(files[at]));
    }
    return result;
}

QList<ResolvedReference> LogicalFolder::resolve(const QHash<RelativePath, LibraryFile>& files) const
{
    QList<ResolvedReference> result;
    for (const RelativePath& item : items) {
        auto it = files.constFind(item);
        const bool exact = it != files.constEnd() && it->path.string() == item.string();
        result.push_back(exact ? ResolvedReference::found(*it) : ResolvedReference::missing(item));
    }
    return result;
}

Json LogicalFolder::toJson() const
{
    Json j = Json::object();
    j["id"] = LibraryDocument::uuidText(id);
    j["name"] = name;
    if (adventureID)
        j["adventureID"] = *adventureID;
    if (parentID)
        j["parentID"] = LibraryDocument::uuidText(*parentID);
    Json list = Json::array();
    for (const RelativePath& item : items)
        list.push_back(item.string());
    j["items"] = list;
    return j;
}

LogicalFolder LogicalFolder::fromJson(const Json& value)
{
    const Json& o = LibraryDocument::object(value);
    LogicalFolder folder;
    folder.id = LibraryDocument::decodeUuid(json::required(o, "id"));
    folder.name = LibraryDocument::optionalText(o, "name").value_or(QString());
    folder.adventureID = LibraryDocument::optionalText(o, "adventureID");
    if (const Json* parent = json::optionalMember(o, "parentID"))
        folder.parentID = LibraryDocument::decodeUuid(*parent);
    const auto items = LibraryDocument::lossyList<RelativePath>(o, "items", [](const Json& element) {
        const std::optional<RelativePath> path = RelativePath::make(element.get<QString>());
        if (!path)
            throw DecodingError(QStringLiteral("Kein gültiger Pfad"));
        return *path;
    });
    folder.items = detail_LogicalFolder::collapsed(items.values);
    return folder;
}

LogicalFolderList::LogicalFolderList(QList<LogicalFolder> folders_) : folders(std::move(folders_))
{}

const LogicalFolder* LogicalFolderList::folder(const QUuid& id) const
{
    for (const LogicalFolder& f : folders)
        if (f.id == id)
            return &f;
    return nullptr;
}

LogicalFolder* LogicalFolderList::find(const QUuid& id)
{
    for (LogicalFolder& f : folders)
        if (f.id == id)
            return &f;
    return nullptr;
}

LogicalFolder LogicalFolderList::create(const QString& name, const std::optional<QString>& adventureID)
{
    LogicalFolder folder(QUuid::createUuid(), cleanedName(name).value_or(defaultName()), adventureID, std::nullopt, {});
    folders.push_back(folder);
    return folder;
}

void LogicalFolderList::rename(const QUuid& id, const QString& name)
{
    const std::optional<QString> cleaned = cleanedName(name);
    if (!cleaned)
        return;
    if (LogicalFolder* f = find(id))
        f->name = *cleaned;
}

void LogicalFolderList::setAdventure(const QUuid& id, const std::optional<QString>& adventureID)
{
    if (LogicalFolder* f = find(id))
        f->adventureID = adventureID;
}

void LogicalFolderList::delete_(const QUuid& id)
{
    folders.removeIf([&id](const LogicalFolder& f) { return f.id == id; });
}

int LogicalFolderList::add(const QList<RelativePath>& paths, const QUuid& id)
{
    LogicalFolder* f = find(id);
    return f ? f->add(paths) : 0;
}

int LogicalFolderList::remove(const QSet<RelativePath>& paths, const QUuid& id)
{
    LogicalFolder* f = find(id);
    return f ? f->remove(paths) : 0;
}

void LogicalFolderList::move(const QList<RelativePath>& paths, const std::optional<RelativePath>& target,
                             const QUuid& id)
{
    if (LogicalFolder* f = find(id))
        f->move(paths, target);
}

void LogicalFolderList::restore(const QList<RelativePath>& paths, const QUuid& id)
{
    if (LogicalFolder* f = find(id))
        f->restore(paths);
}

int LogicalFolderList::usage(const RelativePath& path) const
{
    int count = 0;
    for (const LogicalFolder& f : folders)
        for (const RelativePath& item : f.items)
            if (item.string() == path.string()) {
                ++count;
                break;
            }
    return count;
}

QHash<RelativePath, int> LogicalFolderList::usageCounts() const
{
    // Keyed by exact text; RelativePath itself compares composed forms.
    QHash<QString, std::pair<RelativePath, int>> byText;
    for (const LogicalFolder& f : folders)
        for (const RelativePath& item : f.items) {
            auto it = byText.find(item.string());
            if (it == byText.end())
                byText.insert(item.string(), {item, 1});
            else
                ++it->second;
        }
    QHash<RelativePath, int> result;
    for (const auto& [path, count] : byText)
        result[path] += count;
    return result;
}

QList<LogicalFolder> LogicalFolderList::foldersContaining(const RelativePath& containing) const
{
    QList<LogicalFolder> result;
    for (const LogicalFolder& f : folders)
        for (const RelativePath& item : f.items)
            if (item.string() == containing.string()) {
                result.push_back(f);
                break;
            }
    return result;
}

int LogicalFolderList::importLegacy(const LogicalFolderList& legacy)
{
    QHash<QUuid, const LogicalFolder*> index;
    for (const LogicalFolder& f : legacy.folders)
        if (!index.contains(f.id))
            index.insert(f.id, &f);
    int added = 0;
    for (const LogicalFolder& f : legacy.folders) {
        if (importedFolders.contains(f.id))
            continue;
        importedFolders.insert(f.id);
        if (folder(f.id))
            continue;
        QStringList names{f.name};
        QSet<QUuid> seen{f.id};
        const LogicalFolder* current = &f;
        while (current->parentID) {
            auto parent = index.constFind(*current->parentID);
            if (parent == index.constEnd())
                break;
            if (seen.contains((*parent)->id))
                break;
            seen.insert((*parent)->id);
            names.prepend((*parent)->name);
            current = *parent;
        }
        folders.push_back(LogicalFolder(f.id, names.join(QStringLiteral(" / ")), f.adventureID, std::nullopt, f.items));
        ++added;
    }
    return added;
}

void LogicalFolderList::relocate(const OrganizeRelocation& relocation)
{
    for (LogicalFolder& f : folders) {
        f.adventureID = relocation.adventure(f.adventureID, f.items);
        f.restore(relocation.paths(f.items));
    }
}

Json LogicalFolderList::toJson() const
{
    Json j = Json::object();
    j["schemaVersion"] = schemaVersion;
    Json list = Json::array();
    for (const LogicalFolder& f : folders)
        list.push_back(f.toJson());
    j["folders"] = list;
    QStringList ids;
    for (const QUuid& id : importedFolders)
        ids.push_back(LibraryDocument::uuidText(id));
    ids.sort(); // stable bytes for an unchanged set
    j["importedFolders"] = ids;
    return j;
}

LogicalFolderList LogicalFolderList::fromJson(const Json& value)
{
    const Json& o = LibraryDocument::object(value);
    LogicalFolderList list;
    list.schemaVersion = LibraryDocument::optionalInteger(o, "schemaVersion").value_or(1);
    list.folders = LibraryDocument::lossyList<LogicalFolder>(o, "folders", &LogicalFolder::fromJson).values;
    try {
        if (const Json* imported = json::optionalMember(o, "importedFolders")) {
            if (!imported->is_array())
                throw DecodingError();
            for (const Json& id : *imported)
                list.importedFolders.insert(LibraryDocument::decodeUuid(id));
        }
    } catch (const std::exception&) {
        list.importedFolders.clear();
    }
    return list;
}

LogicalFolderList LogicalFolderList::load(const QString& supportFolder, const QDateTime& now, bool* changed)
{
    const QDir dir(supportFolder);
    LogicalFolderList list = LibraryDocument::load<LogicalFolderList>(dir.filePath(fileName()), now, &fromJson)
                                 .value_or(LogicalFolderList{});
    bool merged = false;
    if (const auto legacy = LibraryDocument::load<LogicalFolderList>(dir.filePath(legacyFileName()), now, &fromJson)) {
        const QSet<QUuid> before = list.importedFolders;
        list.importLegacy(*legacy);
        merged = list.importedFolders != before;
    }
    if (changed)
        *changed = merged;
    return list;
}

void LogicalFolderList::save(const QString& supportFolder) const
{
    LibraryDocument::save(toJson(), QDir(supportFolder).filePath(fileName()));
}

} // namespace kelvast
