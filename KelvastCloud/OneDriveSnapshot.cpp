#include "KelvastCloud/OneDriveSnapshot.h"

#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/OneDriveError.h"
#include "core/Unicode.h"
#include "files/StoredJSON.h"

#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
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

using NodeIterator = QHash<QString, OneDriveSnapshot::Node>::const_iterator;

/// How many files a share of the work holds.
constexpr qsizetype chunkSize = 1024;

/// The path of every folder that reaches the root, each built once from its
/// parent's; folders on a broken or cyclic chain have none. Filled in the
/// constructor and only read afterwards, so several threads may look up.
class FolderPaths {
public:
    /// Also counts the files and notes where each chunk of `chunkSize`
    /// files starts in the nodes' order.
    FolderPaths(const OneDriveSnapshot& snapshot, std::vector<NodeIterator>& chunkStarts, qsizetype& files)
        : m_snapshot(snapshot)
    {
        files = 0;
        m_paths.insert(snapshot.rootID, QString());
        QStringList chain;
        QSet<QString> onChain;
        for (auto it = snapshot.nodes.cbegin(); it != snapshot.nodes.cend(); ++it) {
            if (it->isFolder)
                resolve(it.key(), chain, onChain);
            else if (files++ % chunkSize == 0)
                chunkStarts.push_back(it);
        }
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
            // A copy of the key of its own: the keys then lie side by side
            // instead of one per page of the snapshot, and a million
            // lookups stay in the cache.
            m_paths.insert(QString(chain.at(i).constData(), chain.at(i).size()), above);
        }
    }

    const OneDriveSnapshot& m_snapshot;
    QHash<QString, QString> m_paths;
    QSet<QString> m_unreachable;
};

/// What one file node adds to the inventory.
struct DerivedFile {
    enum class Kind : std::uint8_t {
        /// No path: its folder does not reach the root, or its name makes none.
        none,
        withoutHash,
        /// Size and hash listed, but the hash does not decode.
        brokenHash,
        hashed,
    };
    Kind kind = Kind::none;
    RelativePath path;
    Fingerprint fingerprint;
    /// The item identifier, for a file with size and hash.
    QString itemID;
};

void derive(const FolderPaths& folders, NodeIterator file, DerivedFile& out)
{
    const OneDriveSnapshot::Node& node = file.value();
    out.kind = DerivedFile::Kind::none;
    const QString* parentPath = folders.find(node.parent);
    if (!parentPath)
        return;
    std::optional<RelativePath> path =
        RelativePath::make(parentPath->isEmpty() ? node.name : QString(*parentPath % QLatin1Char('/') % node.name));
    if (!path)
        return;
    out.path = std::move(*path);
    if (!node.size || !node.quickXorHash) {
        out.kind = DerivedFile::Kind::withoutHash;
        return;
    }
    out.itemID = node.graphID.value_or(file.key());
    if (std::optional<Fingerprint> fingerprint = Fingerprint::fromQuickXorBase64(*node.size, *node.quickXorHash)) {
        out.fingerprint = std::move(*fingerprint);
        out.kind = DerivedFile::Kind::hashed;
    } else {
        out.kind = DerivedFile::Kind::brokenHash;
    }
}

/// The file's item identifier, taken out of `file`: of two files on one
/// path the later one's counts, under the first one's letters (as insert()
/// keeps them).
void addItemID(DerivedFile& file, RemoteInventory& result)
{
    if (file.kind != DerivedFile::Kind::hashed && file.kind != DerivedFile::Kind::brokenHash)
        return;
    RelativePath path = file.path;
    result.itemIDs.emplace(std::move(path), std::move(file.itemID));
}

/// The file's entry, taken out of `file` (after addItemID()): of two files
/// on one path the later one counts, under the first one's letters.
void addEntry(DerivedFile& file, RemoteInventory& result)
{
    switch (file.kind) {
    case DerivedFile::Kind::none:
        break;
    case DerivedFile::Kind::withoutHash:
        result.withoutHash.append(std::move(file.path));
        break;
    case DerivedFile::Kind::brokenHash:
        result.inventory.remove(file.path);
        break;
    case DerivedFile::Kind::hashed:
        result.inventory.emplace(std::move(file.path), std::move(file.fingerprint));
        break;
    }
}

/// Whether a snapshot of `files` files is worth splitting over threads.
bool runsInParallel(qsizetype files)
{
    return files >= 65536 && std::thread::hardware_concurrency() > 1;
}

/// The files of a large snapshot pass through a small ring of chunks, in
/// the nodes' order: worker threads build the paths and digests of a chunk
/// (mostly allocation and first touches of fresh memory, which threads do
/// side by side), one thread then adds its item identifiers and the calling
/// thread its entries, and the chunk goes back to the workers. The tables
/// thus fill while the paths are still being built, and the chunks stay in
/// the cache instead of a million derived files waiting in fresh memory.
class FilePipeline {
public:
    FilePipeline(const FolderPaths& folders, const std::vector<NodeIterator>& chunkStarts, qsizetype files)
        : m_folders(folders), m_chunkStarts(chunkStarts), m_files(files), m_chunks(qsizetype(chunkStarts.size()))
    {
        for (int s = 0; s < ringSize; ++s)
            m_slots[size_t(s)].files.resize(chunkSize);
    }

    void run(RemoteInventory& result)
    {
        const unsigned cores = std::thread::hardware_concurrency();
        const int workers = int(std::clamp<unsigned>(cores > 2 ? cores - 2 : 1, 1, 6));
        std::vector<std::jthread> threads;
        threads.reserve(size_t(workers) + 1);
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([this] { deriveChunks(); });
        threads.emplace_back(
            [this, &result] { consume(Step::derived, [&result](DerivedFile& file) { addItemID(file, result); }); });
        consume(Step::identified, [&result](DerivedFile& file) { addEntry(file, result); });
    }

private:
    static constexpr int ringSize = 32;

    /// Where a slot's current chunk stands. The chunk `use` times round the
    /// ring has the steps 3·use (free), 3·use + 1 and 3·use + 2.
    enum class Step { free = 0, derived = 1, identified = 2 };

    struct Slot {
        std::atomic<int> step{0};
        std::vector<DerivedFile> files;
    };

    static int stepOf(qsizetype chunk, Step step) { return int(chunk / ringSize) * 3 + int(step); }
    Slot& slotOf(qsizetype chunk) { return m_slots[size_t(chunk % ringSize)]; }

    static void await(const std::atomic<int>& step, int value)
    {
        for (int seen = step.load(std::memory_order_acquire); seen != value;
             seen = step.load(std::memory_order_acquire))
            step.wait(seen, std::memory_order_acquire);
    }

    static void advance(std::atomic<int>& step)
    {
        step.fetch_add(1, std::memory_order_release);
        step.notify_all();
    }

    qsizetype filesIn(qsizetype chunk) const { return std::min<qsizetype>(chunkSize, m_files - chunk * chunkSize); }

    void deriveChunks()
    {
        for (qsizetype chunk = m_next.fetch_add(1); chunk < m_chunks; chunk = m_next.fetch_add(1)) {
            Slot& slot = slotOf(chunk);
            await(slot.step, stepOf(chunk, Step::free));
            NodeIterator node = m_chunkStarts[size_t(chunk)];
            for (qsizetype i = 0, n = filesIn(chunk); i < n; ++node) {
                if (!node->isFolder)
                    derive(m_folders, node, slot.files[size_t(i++)]);
            }
            advance(slot.step);
        }
    }

    template <typename Add> void consume(Step after, const Add& add)
    {
        for (qsizetype chunk = 0; chunk < m_chunks; ++chunk) {
            Slot& slot = slotOf(chunk);
            await(slot.step, stepOf(chunk, after));
            for (qsizetype i = 0, n = filesIn(chunk); i < n; ++i)
                add(slot.files[size_t(i)]);
            advance(slot.step);
        }
    }

    const FolderPaths& m_folders;
    const std::vector<NodeIterator>& m_chunkStarts;
    const qsizetype m_files;
    const qsizetype m_chunks;
    std::atomic<qsizetype> m_next{0};
    std::array<Slot, ringSize> m_slots;
};

/// What normalizeKeys() mends in a node kept under `key`: the parent in
/// lower case, the identifier in Graph's letter case when absent.
void mendNode(const QString& key, OneDriveSnapshot::Node& node)
{
    if (!node.parent.isLower())
        node.parent = node.parent.toLower();
    if (!node.graphID)
        node.graphID = key;
}

/// The nodes under lower-case keys, each mended.
QHash<QString, OneDriveSnapshot::Node> rekeyed(QHash<QString, OneDriveSnapshot::Node>& nodes)
{
    QHash<QString, OneDriveSnapshot::Node> normalized;
    normalized.reserve(nodes.size());
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        OneDriveSnapshot::Node node = std::move(it.value());
        mendNode(it.key(), node);
        normalized.insert(it.key().toLower(), std::move(node));
    }
    return normalized;
}

/// QString::isLower() of the key's text, without the conversion for ASCII.
bool isLowerKey(const std::string& utf8, const QString& key)
{
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return key.isLower();
        if (c >= 'A' && c <= 'Z')
            return false;
    }
    return true;
}

/// Reads a stored snapshot straight from its bytes. The nodes are decoded
/// as the parser meets them, instead of the whole document being built
/// first and then converted: for a large drive the document is most of the
/// work and of the memory. Everything outside "nodes" is collected as a
/// document and decoded as fromJson() does. A member named twice counts
/// with its last value, as in a parsed document; what a parsed document
/// refuses is refused here too. The snapshot comes out as normalizeKeys()
/// leaves it, each node mended while it is at hand.
class StoredSnapshotReader {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    static OneDriveSnapshot read(const QByteArray& bytes)
    {
        StoredSnapshotReader reader;
        if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader))
            throw DecodingError(QStringLiteral("Kein JSON"));
        return reader.finish();
    }

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(number_integer_t value) { return scalar(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return scalar(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return scalar(Json(value)); }
    bool binary(binary_t&) { return false; }

    bool string(string_t& value)
    {
        if (m_skipping > 0)
            return true;
        if (m_inNode) {
            if (m_field < fieldCount) {
                m_fields[m_field].kind = Field::Kind::text;
                m_fields[m_field].text = QString::fromUtf8(value.data(), qsizetype(value.size()));
            }
            return true;
        }
        return scalar(Json(value));
    }

    bool start_object(std::size_t)
    {
        if (m_skipping > 0 || m_inNode) {
            openSkipped();
            return true;
        }
        if (m_inNodes) {
            m_inNode = true;
            for (Field& field : m_fields)
                field = Field();
            m_field = fieldCount;
            return true;
        }
        if (m_stack.size() == 1 && m_nodesPending) {
            // The nodes object: a placeholder in the document, the nodes here.
            m_nodesPending = false;
            m_inNodes = true;
            m_nodesIsObject = true;
            place(Json(nullptr));
            return true;
        }
        m_stack.push_back(place(Json::object()));
        return true;
    }

    bool end_object()
    {
        if (m_skipping > 0) {
            --m_skipping;
            return true;
        }
        if (m_inNode) {
            m_inNode = false;
            addNode();
            return true;
        }
        if (m_inNodes) {
            m_inNodes = false;
            return true;
        }
        m_stack.pop_back();
        return true;
    }

    bool start_array(std::size_t)
    {
        if (m_skipping > 0 || m_inNode) {
            openSkipped();
            return true;
        }
        if (m_inNodes) {
            // A node that is no object.
            m_invalid.insert(m_nodeKey);
            openSkipped();
            return true;
        }
        m_nodesPending = false;
        m_stack.push_back(place(Json::array()));
        return true;
    }

    bool end_array()
    {
        if (m_skipping > 0) {
            --m_skipping;
            return true;
        }
        m_stack.pop_back();
        return true;
    }

    bool key(string_t& key)
    {
        if (m_skipping > 0)
            return true;
        if (m_inNode) {
            m_field = fieldOf(key);
            return true;
        }
        if (m_inNodes) {
            m_nodeKey = QString::fromUtf8(key.data(), qsizetype(key.size()));
            m_nodeKeyLower = isLowerKey(key, m_nodeKey);
            return true;
        }
        m_key = key;
        if (m_stack.size() == 1 && key == "nodes") {
            // A later "nodes" replaces an earlier one.
            m_nodesPending = true;
            m_nodesIsObject = false;
            m_nodes.clear();
            m_invalid.clear();
            m_keysLower = true;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    /// A member of a node as last given.
    struct Field {
        enum class Kind : std::uint8_t { absent, null, text, other };
        Kind kind = Kind::absent;
        QString text;
        /// The value of a member that is no text.
        Json value;
    };
    enum FieldName : std::uint8_t { name, parent, isFolder, size, quickXorHash, graphID, fieldCount };

    static std::uint8_t fieldOf(const string_t& key)
    {
        static constexpr std::array<std::string_view, fieldCount> names{"name", "parent",       "isFolder",
                                                                        "size", "quickXorHash", "graphID"};
        for (std::uint8_t i = 0; i < fieldCount; ++i)
            if (key == names[i])
                return i;
        return fieldCount;
    }

    void openSkipped()
    {
        if (m_inNode && m_skipping == 0 && m_field < fieldCount)
            m_fields[m_field] = Field{Field::Kind::other, {}, {}};
        ++m_skipping;
    }

    bool scalar(Json value)
    {
        if (m_skipping > 0)
            return true;
        if (m_inNode) {
            if (m_field < fieldCount) {
                Field& field = m_fields[m_field];
                field.kind = value.is_null() ? Field::Kind::null : Field::Kind::other;
                field.value = std::move(value);
            }
            return true;
        }
        if (m_inNodes) {
            m_invalid.insert(m_nodeKey);
            return true;
        }
        m_nodesPending = false;
        place(std::move(value));
        return true;
    }

    /// Puts a value where the document expects the next one.
    Json* place(Json value)
    {
        if (m_stack.empty()) {
            m_document = std::move(value);
            return &m_document;
        }
        Json& container = *m_stack.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        Json& member = container[m_key];
        member = std::move(value);
        return &member;
    }

    /// The text of a member fromJson() requires as text; throws otherwise.
    static QString requiredText(Field& field)
    {
        if (field.kind != Field::Kind::text)
            throw DecodingError(QStringLiteral("Text erwartet"));
        return std::move(field.text);
    }

    static std::optional<QString> optionalText(Field& field)
    {
        if (field.kind == Field::Kind::absent || field.kind == Field::Kind::null)
            return std::nullopt;
        return requiredText(field);
    }

    void addNode()
    {
        try {
            OneDriveSnapshot::Node node;
            node.name = requiredText(m_fields[name]);
            node.parent = requiredText(m_fields[parent]);
            const Field& folder = m_fields[isFolder];
            if (folder.kind != Field::Kind::other || !folder.value.is_boolean())
                throw DecodingError(QStringLiteral("Wahrheitswert erwartet"));
            node.isFolder = folder.value.get<bool>();
            const Field& bytes = m_fields[size];
            if (bytes.kind == Field::Kind::text)
                throw DecodingError(QStringLiteral("Ganze Zahl erwartet"));
            if (bytes.kind == Field::Kind::other)
                node.size = json::decodeInt64(bytes.value);
            node.quickXorHash = optionalText(m_fields[quickXorHash]);
            node.graphID = optionalText(m_fields[graphID]);
            mendNode(m_nodeKey, node);
            m_invalid.remove(m_nodeKey);
            m_nodes.insert(m_nodeKey, std::move(node));
            m_keysLower = m_keysLower && m_nodeKeyLower;
        } catch (const DecodingError&) {
            // Refused only if no later node of the same key replaces it.
            m_invalid.insert(m_nodeKey);
        }
    }

    OneDriveSnapshot finish()
    {
        const Json& json = m_document;
        json::requireObject(json);
        if (json::wholeNumber(json::required(json, "format")) != std::optional<qint64>(currentFormat))
            throw DecodingError(QStringLiteral("Anderes Format des Laufwerksbestands"));
        json::required(json, "nodes");
        if (!m_nodesIsObject || !m_invalid.isEmpty())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        OneDriveSnapshot snapshot;
        snapshot.format = currentFormat;
        snapshot.driveID = graphjson::requiredText(json, "driveID");
        snapshot.deltaLink = graphjson::requiredText(json, "deltaLink");
        snapshot.rootID = graphjson::requiredText(json, "rootID").toLower();
        snapshot.nodes = m_keysLower ? std::move(m_nodes) : rekeyed(m_nodes);
        snapshot.skippedFolders = json::required(json, "skippedFolders").get<QStringList>();
        snapshot.listedAt = json::decodeSeconds2001(json::required(json, "listedAt"));
        snapshot.caughtUpAt = json::decodeSeconds2001(json::required(json, "caughtUpAt"));
        return snapshot;
    }

    static constexpr int currentFormat = OneDriveSnapshot::currentFormat;

    Json m_document;
    /// The open containers of the document, innermost last.
    std::vector<Json*> m_stack;
    std::string m_key;
    /// The top-level key just read is "nodes" and its value has not begun.
    bool m_nodesPending = false;
    bool m_nodesIsObject = false;
    bool m_inNodes = false;
    bool m_inNode = false;
    /// How many containers deep the reader is in a value it passes over.
    int m_skipping = 0;
    QString m_nodeKey;
    bool m_nodeKeyLower = true;
    /// Whether every key so far is in lower case.
    bool m_keysLower = true;
    std::uint8_t m_field = fieldCount;
    std::array<Field, fieldCount> m_fields;
    QHash<QString, OneDriveSnapshot::Node> m_nodes;
    /// Keys whose last node does not decode.
    QSet<QString> m_invalid;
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
            // A file of another format is no snapshot. The keys come out
            // normalised, while the nodes are this snapshot's alone: later
            // the outcome shares them, and a change would copy them all.
            return detail_OneDriveSnapshot::StoredSnapshotReader::read(bytes);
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
        for (auto it = nodes.begin(); it != nodes.end(); ++it)
            detail_OneDriveSnapshot::mendNode(it.key(), it.value());
        return;
    }
    nodes = detail_OneDriveSnapshot::rekeyed(nodes);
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
    std::vector<NodeIterator> chunkStarts;
    qsizetype files = 0;
    const FolderPaths folders(*this, chunkStarts, files);

    RemoteInventory result;
    result.inventory.reserve(files);
    result.itemIDs.reserve(files);
    if (runsInParallel(files)) {
        FilePipeline(folders, chunkStarts, files).run(result);
    } else {
        DerivedFile derived;
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
            if (it->isFolder)
                continue;
            derive(folders, it, derived);
            addItemID(derived, result);
            addEntry(derived, result);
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
