#include "KelvastCloud/OneDriveSnapshot.h"

#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/OneDriveError.h"
#include "core/Unicode.h"
#include "files/StoredJSON.h"

#include <QStringBuilder>

#include <algorithm>

namespace kelvast {

namespace detail_OneDriveSnapshot {

bool requiredBool(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: ") + QLatin1String(key));
    return value.get<bool>();
}

/// Folder paths of one derivation: each folder resolved once, broken and
/// cyclic chains remembered as unreachable.
class FolderPaths {
public:
    explicit FolderPaths(const OneDriveSnapshot& snapshot) : m_snapshot(snapshot)
    {
        m_paths.insert(snapshot.rootID, QString());
    }

    std::optional<QString> path(const QString& key)
    {
        QStringList chain;
        QSet<QString> onChain;
        QString current = key;
        for (;;) {
            if (const auto known = m_paths.constFind(current); known != m_paths.cend())
                return descend(chain, *known);
            const auto node = m_snapshot.nodes.constFind(current);
            // A key met twice on one walk closes a cycle: the walk would
            // only go round it until it outgrew the nodes.
            if (m_unreachable.contains(current) || node == m_snapshot.nodes.cend() || !node->isFolder
                || onChain.contains(current)) {
                m_unreachable.insert(current);
                for (const QString& collected : std::as_const(chain))
                    m_unreachable.insert(collected);
                return std::nullopt;
            }
            chain.append(current);
            onChain.insert(current);
            current = node->parent;
        }
    }

private:
    QString descend(const QStringList& chain, QString above)
    {
        for (qsizetype i = chain.size() - 1; i >= 0; --i) {
            const QString& name = m_snapshot.nodes.value(chain.at(i)).name;
            above = above.isEmpty() ? name : above + QLatin1Char('/') + name;
            m_paths.insert(chain.at(i), above);
        }
        return above;
    }

    const OneDriveSnapshot& m_snapshot;
    QHash<QString, QString> m_paths;
    QSet<QString> m_unreachable;
};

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
    detail_OneDriveSnapshot::FolderPaths folders(*this);
    RemoteInventory result;
    // Nearly every node is a file: room for all of them at once instead of
    // growing the tables a million times.
    result.inventory.reserve(nodes.size());
    result.itemIDs.reserve(nodes.size());
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        const Node& node = it.value();
        if (node.isFolder)
            continue;
        const std::optional<QString> parentPath = folders.path(node.parent);
        if (!parentPath)
            continue;
        const std::optional<RelativePath> path =
            RelativePath::make(parentPath->isEmpty() ? node.name : QString(*parentPath % QLatin1Char('/') % node.name));
        if (!path)
            continue;
        if (node.size && node.quickXorHash) {
            if (const auto fingerprint = Fingerprint::fromQuickXorBase64(*node.size, *node.quickXorHash))
                result.inventory.insert(*path, *fingerprint);
            else
                result.inventory.remove(*path);
            result.itemIDs.insert(*path, node.graphID.value_or(it.key()));
        } else {
            result.withoutHash.append(*path);
        }
    }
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
