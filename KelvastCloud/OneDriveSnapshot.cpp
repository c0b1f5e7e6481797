#include "KelvastCloud/OneDriveSnapshot.h"

#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/OneDriveError.h"
#include "core/Unicode.h"
#include "files/StoredJSON.h"

#include <QStringBuilder>

#include <algorithm>
#include <thread>
#include <vector>

namespace kelvast {

namespace detail_OneDriveSnapshot {

bool requiredBool(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: ") + QLatin1String(key));
    return value.get<bool>();
}

/// The path of every folder that reaches the root, each built once from its
/// parent's; folders on a broken or cyclic chain have none. Filled in the
/// constructor and only read afterwards, so several threads may look up.
class FolderPaths {
public:
    explicit FolderPaths(const OneDriveSnapshot& snapshot) : m_snapshot(snapshot)
    {
        m_paths.insert(snapshot.rootID, QString());
        QStringList chain;
        QSet<QString> onChain;
        for (auto it = snapshot.nodes.cbegin(); it != snapshot.nodes.cend(); ++it)
            if (it->isFolder)
                resolve(it.key(), chain, onChain);
        m_unreachable.clear();
    }

    /// The folder's path ("" for the root); null when it does not reach the root.
    const QString* find(const QString& key) const
    {
        const auto found = m_paths.constFind(key);
        return found == m_paths.cend() ? nullptr : &*found;
    }

private:
    void resolve(const QString& key, QStringList& chain, QSet<QString>& onChain)
    {
        chain.clear();
        onChain.clear();
        QString current = key;
        for (;;) {
            if (const auto known = m_paths.constFind(current); known != m_paths.cend()) {
                descend(chain, *known);
                return;
            }
            const auto node = m_snapshot.nodes.constFind(current);
            // A key met twice on one walk closes a cycle: the walk would
            // only go round it until it outgrew the nodes.
            if (m_unreachable.contains(current) || node == m_snapshot.nodes.cend() || !node->isFolder
                || onChain.contains(current)) {
                m_unreachable.insert(current);
                for (const QString& collected : std::as_const(chain))
                    m_unreachable.insert(collected);
                return;
            }
            chain.append(current);
            onChain.insert(current);
            current = node->parent;
        }
    }

    void descend(const QStringList& chain, QString above)
    {
        for (qsizetype i = chain.size() - 1; i >= 0; --i) {
            const QString& name = m_snapshot.nodes.value(chain.at(i)).name;
            above = above.isEmpty() ? name : above + QLatin1Char('/') + name;
            m_paths.insert(chain.at(i), above);
        }
    }

    const OneDriveSnapshot& m_snapshot;
    QHash<QString, QString> m_paths;
    QSet<QString> m_unreachable;
};

/// A file node of the snapshot with what remoteInventory() derives from it.
struct FileEntry {
    const QString* key = nullptr;
    const OneDriveSnapshot::Node* node = nullptr;
    std::optional<RelativePath> path;
    std::optional<Fingerprint> fingerprint;
};

/// The path and fingerprint of each entry from `begin` to `end`.
void derive(const FolderPaths& folders, std::vector<FileEntry>::iterator begin, std::vector<FileEntry>::iterator end)
{
    for (auto entry = begin; entry != end; ++entry) {
        const OneDriveSnapshot::Node& node = *entry->node;
        const QString* parentPath = folders.find(node.parent);
        if (!parentPath)
            continue;
        entry->path =
            RelativePath::make(parentPath->isEmpty() ? node.name : QString(*parentPath % QLatin1Char('/') % node.name));
        if (entry->path && node.size && node.quickXorHash)
            entry->fingerprint = Fingerprint::fromQuickXorBase64(*node.size, *node.quickXorHash);
    }
}

/// Whether a snapshot of `files` files is worth splitting over threads.
bool runsInParallel(size_t files)
{
    return files >= 65536 && std::thread::hardware_concurrency() > 1;
}

/// derive() over all entries; a large snapshot is split over the cores:
/// building a million paths and digests is mostly allocation and first
/// touches of fresh memory, which threads do side by side.
void deriveAll(const FolderPaths& folders, std::vector<FileEntry>& entries)
{
    if (!runsInParallel(entries.size())) {
        derive(folders, entries.begin(), entries.end());
        return;
    }
    const size_t threads = std::min<size_t>(std::thread::hardware_concurrency(), 8);
    const size_t share = (entries.size() + threads - 1) / threads;
    const auto at = [&entries](size_t i) { return entries.begin() + std::ptrdiff_t(std::min(entries.size(), i)); };
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back([&folders, begin = at(t * share), end = at((t + 1) * share)] { derive(folders, begin, end); });
    derive(folders, at(0), at(share));
}

/// The files with a usable hash, and those without, in the nodes' order as
/// one pass would take them: of two files on one path the later one counts
/// (the table keeps the first one's letters).
void fillInventory(const std::vector<FileEntry>& entries, RemoteInventory& result)
{
    result.inventory.reserve(qsizetype(entries.size()));
    for (const FileEntry& entry : entries) {
        if (!entry.path)
            continue;
        if (entry.node->size && entry.node->quickXorHash) {
            if (entry.fingerprint)
                result.inventory.insert(*entry.path, *entry.fingerprint);
            else
                result.inventory.remove(*entry.path);
        } else {
            result.withoutHash.append(*entry.path);
        }
    }
}

/// The item identifier of every file with a hash, the same table the pass
/// in the nodes' order gives (value of the last file on a path, letters of
/// the first), filled from the end so that it does not meet fillInventory()
/// on the same entries while both run.
void fillItemIDs(const std::vector<FileEntry>& entries, RemoteInventory& result)
{
    result.itemIDs.reserve(qsizetype(entries.size()));
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (!entry->path || !entry->node->size || !entry->node->quickXorHash)
            continue;
        const auto later = result.itemIDs.find(*entry->path);
        if (later == result.itemIDs.end()) {
            result.itemIDs.insert(*entry->path, entry->node->graphID.value_or(*entry->key));
        } else if (later.key().string() != entry->path->string()) {
            const QString id = *later;
            result.itemIDs.erase(later);
            result.itemIDs.insert(*entry->path, id);
        }
    }
}

qsizetype fileCount(const OneDriveSnapshot& snapshot)
{
    const RemoteInventory inventory = snapshot.remoteInventory();
    return inventory.inventory.size() + inventory.withoutHash.size();
}

} // namespace detail_OneDriveSnapshot

OneDriveDeltaItem OneDriveDeltaItem::fromJson(const Json& json)
{
    json::requireObject(json);
    OneDriveDeltaItem item;
    item.id = graphjson::requiredText(json, "id");
    item.name = graphjson::optionalText(json, "name");
    item.size = graphjson::optionalInt64(json, "size");
    item.file = graphjson::optionalFileFacet(json, "file");
    item.folder = graphjson::optionalObject(json, "folder") != nullptr;
    item.root = graphjson::optionalObject(json, "root") != nullptr;
    item.deleted = graphjson::optionalObject(json, "deleted") != nullptr;
    if (const Json* parent = graphjson::optionalObject(json, "parentReference")) {
        item.hasParentReference = true;
        item.parentID = graphjson::optionalText(*parent, "id");
    }
    return item;
}

DeltaPage DeltaPage::fromJson(const Json& json)
{
    json::requireObject(json);
    DeltaPage page;
    for (const Json& element : graphjson::requiredArray(json, "value"))
        page.value.append(OneDriveDeltaItem::fromJson(element));
    page.nextLink = graphjson::optionalText(json, "@odata.nextLink");
    page.deltaLink = graphjson::optionalText(json, "@odata.deltaLink");
    return page;
}

OneDriveSnapshot OneDriveSnapshot::fromJson(const Json& json)
{
    using namespace detail_OneDriveSnapshot;
    json::requireObject(json);
    OneDriveSnapshot snapshot;
    const std::optional<qint64> format = json::wholeNumber(json::required(json, "format"));
    if (!format)
        throw DecodingError(QStringLiteral("Format erwartet"));
    snapshot.format = int(std::clamp<qint64>(*format, -1, 1 << 30));
    snapshot.driveID = graphjson::requiredText(json, "driveID");
    snapshot.deltaLink = graphjson::requiredText(json, "deltaLink");
    snapshot.rootID = graphjson::requiredText(json, "rootID");
    const Json& nodes = json::required(json, "nodes");
    json::requireObject(nodes);
    snapshot.nodes.reserve(qsizetype(nodes.size()));
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        const Json& value = it.value();
        json::requireObject(value);
        Node node;
        node.name = graphjson::requiredText(value, "name");
        node.parent = graphjson::requiredText(value, "parent");
        node.isFolder = requiredBool(value, "isFolder");
        node.size = graphjson::optionalInt64(value, "size");
        node.quickXorHash = graphjson::optionalText(value, "quickXorHash");
        node.graphID = graphjson::optionalText(value, "graphID");
        snapshot.nodes.insert(QString::fromStdString(it.key()), std::move(node));
    }
    snapshot.skippedFolders = json::required(json, "skippedFolders").get<QStringList>();
    snapshot.listedAt = json::decodeSeconds2001(json::required(json, "listedAt"));
    snapshot.caughtUpAt = json::decodeSeconds2001(json::required(json, "caughtUpAt"));
    return snapshot;
}

Json OneDriveSnapshot::toJson() const
{
    Json nodesJson = Json::object();
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        Json node = Json::object();
        node["name"] = it->name;
        node["parent"] = it->parent;
        node["isFolder"] = it->isFolder;
        if (it->size)
            node["size"] = *it->size;
        if (it->quickXorHash)
            node["quickXorHash"] = *it->quickXorHash;
        if (it->graphID)
            node["graphID"] = *it->graphID;
        nodesJson[it.key().toStdString()] = std::move(node);
    }
    Json result = Json::object();
    result["format"] = format;
    result["driveID"] = driveID;
    result["deltaLink"] = deltaLink;
    result["rootID"] = rootID;
    result["nodes"] = std::move(nodesJson);
    result["skippedFolders"] = skippedFolders;
    result["listedAt"] = json::secondsSince2001(listedAt);
    result["caughtUpAt"] = json::secondsSince2001(caughtUpAt);
    return result;
}

std::optional<OneDriveSnapshot> OneDriveSnapshot::load(const QString& file)
{
    const auto outcome =
        StoredJSON::read<OneDriveSnapshot>(file, QDateTime::currentDateTimeUtc(), [](const QByteArray& bytes) {
            const Json json = json::parse(bytes);
            // The header first: a file of another format is no snapshot.
            json::requireObject(json);
            if (json::wholeNumber(json::required(json, "format")) != std::optional<qint64>(currentFormat))
                throw DecodingError(QStringLiteral("Anderes Format des Laufwerksbestands"));
            // Normalised while the nodes are this snapshot's alone: later
            // the outcome shares them, and a change would copy them all.
            OneDriveSnapshot snapshot = fromJson(json);
            snapshot.normalizeKeys();
            return snapshot;
        });
    return outcome.value();
}

bool OneDriveSnapshot::save(const QString& file, const std::function<bool()>& mayWrite) const
{
    if (mayWrite && !mayWrite())
        return false;
    StoredJSON::write(json::compact(toJson()), file);
    return true;
}

void OneDriveSnapshot::normalizeKeys()
{
    rootID = rootID.toLower();
    // A stored snapshot has lower-case keys already: then the nodes are
    // mended where they stand instead of being hashed anew.
    bool keysLower = true;
    for (auto it = nodes.cbegin(); keysLower && it != nodes.cend(); ++it)
        keysLower = it.key().isLower();
    if (keysLower) {
        for (auto it = nodes.begin(); it != nodes.end(); ++it) {
            Node& node = it.value();
            if (!node.parent.isLower())
                node.parent = node.parent.toLower();
            if (!node.graphID)
                node.graphID = it.key();
        }
        return;
    }
    QHash<QString, Node> normalized;
    normalized.reserve(nodes.size());
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        Node node = std::move(it.value());
        node.parent = node.parent.toLower();
        if (!node.graphID)
            node.graphID = it.key();
        normalized.insert(it.key().toLower(), std::move(node));
    }
    nodes = std::move(normalized);
}

int OneDriveSnapshot::apply(const QList<OneDriveDeltaItem>& items)
{
    int changes = 0;
    for (const OneDriveDeltaItem& item : items) {
        const QString key = item.id.toLower();
        if (key == rootID)
            continue;
        if (item.root)
            throw OneDriveError::invalidResponse();
        ++changes;
        if (!item.deleted && item.name && item.parentID && (item.file || item.folder)) {
            Node node;
            node.name = *item.name;
            node.parent = item.parentID->toLower();
            node.isFolder = item.folder;
            node.size = item.size;
            if (item.file && item.file->hashes)
                node.quickXorHash = item.file->hashes->quickXorHash;
            node.graphID = item.id;
            nodes.insert(key, std::move(node));
        } else {
            nodes.remove(key);
        }
    }
    return changes;
}

RemoteInventory OneDriveSnapshot::remoteInventory() const
{
    using namespace detail_OneDriveSnapshot;
    const FolderPaths folders(*this);
    std::vector<FileEntry> entries;
    entries.reserve(size_t(nodes.size()));
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
        if (!it->isFolder)
            entries.push_back({&it.key(), &it.value(), std::nullopt, std::nullopt});
    deriveAll(folders, entries);

    // The two tables are independent: a large snapshot fills them side by side.
    RemoteInventory result;
    if (runsInParallel(entries.size())) {
        std::jthread ids([&entries, &result] { fillItemIDs(entries, result); });
        fillInventory(entries, result);
    } else {
        fillItemIDs(entries, result);
        fillInventory(entries, result);
    }
    entries = {};
    std::sort(result.withoutHash.begin(), result.withoutHash.end());
    result.skippedFolders = skippedFolders;
    std::sort(result.skippedFolders.begin(), result.skippedFolders.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return result;
}

bool OneDriveSnapshot::isPlausible(const OneDriveSnapshot& after, const QSet<QString>& deleted, int tolerance) const
{
    const qsizetype before = detail_OneDriveSnapshot::fileCount(*this);
    const qsizetype now = detail_OneDriveSnapshot::fileCount(after);
    // Whether a key or any key above it is deleted, found once per key: the
    // walk up stops at a known key, a deleted one, a key without a node, or
    // a key met before on the same walk (a cycle holds nothing new).
    QHash<QString, bool> below;
    QStringList chain;
    QSet<QString> onChain;
    const auto affected = [&](const QString& start) {
        chain.clear();
        onChain.clear();
        QString current = start;
        bool hit = false;
        for (;;) {
            if (const auto known = below.constFind(current); known != below.cend()) {
                hit = *known;
                break;
            }
            if (deleted.contains(current)) {
                hit = true;
                break;
            }
            const auto node = nodes.constFind(current);
            if (node == nodes.cend() || onChain.contains(current))
                break;
            chain.append(current);
            onChain.insert(current);
            current = node->parent;
        }
        for (const QString& key : std::as_const(chain))
            below.insert(key, hit);
        return hit;
    };
    qsizetype count = 0;
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
        if (!it->isFolder && (deleted.contains(it.key()) || affected(it->parent)))
            ++count;
    return now >= before - count - tolerance;
}

} // namespace kelvast
