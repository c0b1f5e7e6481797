#include "KelvastCloud/OrganizeCloudCheck.h"

#include "core/GermanFormat.h"
#include "core/Saturating.h"
#include "core/Unicode.h"
#include "sync/CloudUploadPlanner.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace kelvast::OrganizeCloudCheck {

namespace detail_OrganizeCloudCheck {

// Identities are computed once per path. Case folding and composition never
// make or remove a "/", and a "/" neither composes nor reorders with its
// neighbours, so the identity of an ancestor is the identity of the path cut
// at the same "/" and the identity of a name is its last component.

QString identityOf(const QString& text)
{
    return RelativePath::identity(text);
}

/// The text before the last "/"; absent at the top level.
std::optional<QString> parentText(const QString& text)
{
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    return text.left(slash);
}

/// The text after the last "/" (a view: only compared).
QStringView nameView(const QString& text)
{
    return QStringView(text).sliced(text.lastIndexOf(QLatin1Char('/')) + 1);
}

/// The text before the last "/" ("" at the top level), as a view.
QStringView folderView(const QString& text)
{
    return QStringView(text).first(std::max<qsizetype>(text.lastIndexOf(QLatin1Char('/')), 0));
}

/// The first `count` components of a "/"-separated text without empty
/// components (the whole text when it has no more).
QString firstComponents(const QString& text, qsizetype count)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < count; ++i) {
        at = text.indexOf(QLatin1Char('/'), at + 1);
        if (at < 0)
            return text;
    }
    return text.left(at);
}

qsizetype componentCount(const QString& text)
{
    return text.isEmpty() ? 0 : text.count(QLatin1Char('/')) + 1;
}

/// Inserts the identities of the ancestors of the path with identity `id`,
/// the parent first, stopping at the first one already present.
void insertAncestors(const QString& id, QSet<QString>& set)
{
    for (qsizetype slash = id.lastIndexOf(QLatin1Char('/')); slash > 0;
         slash = id.lastIndexOf(QLatin1Char('/'), slash - 1)) {
        // Most ancestors are known already: looked up through the path's
        // own letters, copied only when new.
        const QString ancestor = QString::fromRawData(id.constData(), slash);
        if (set.contains(ancestor))
            return;
        set.insert(QString(ancestor.constData(), slash));
    }
}

/// A component begins with ".": the text begins with "." or holds "/.".
bool isHiddenPath(const QString& text)
{
    return text.startsWith(QLatin1Char('.')) || text.contains(QLatin1String("/."));
}

bool plainLess(const QString& a, const QString& b)
{
    return unicode::compareCodePoints(a, b) < 0;
}

/// A path with its identity.
struct Keyed {
    RelativePath path;
    QString id;
    std::optional<Fingerprint> fingerprint;
};

/// The library ascending, and the mirror's files (ascending, with content)
/// followed by its files without a content hash (in listing order), all
/// with their identities, computed once for every step of the check.
struct Indexed {
    std::vector<Keyed> library;
    std::vector<Keyed> mirror;
    /// The hashed mirror files are mirror[0, hashed).
    size_t hashed = 0;
    QSet<Fingerprint> libraryContents;
};

bool isHiddenPath(const QString& text);

/// `mirror` and `unhashed` with their hidden paths left out.
Indexed indexed(const Listing& library, const Listing& mirror, const QList<RelativePath>& unhashed)
{
    Indexed result;
    result.library.reserve(size_t(library.size()));
    result.libraryContents.reserve(library.size());
    for (auto it = library.cbegin(); it != library.cend(); ++it) {
        result.library.push_back({it.key(), identityOf(it.key().string()), it.value()});
        result.libraryContents.insert(it.value());
    }
    std::sort(result.library.begin(), result.library.end(),
              [](const Keyed& a, const Keyed& b) { return a.path < b.path; });
    result.mirror.reserve(size_t(mirror.size() + unhashed.size()));
    for (auto it = mirror.cbegin(); it != mirror.cend(); ++it)
        if (!isHiddenPath(it.key().string()))
            result.mirror.push_back({it.key(), identityOf(it.key().string()), it.value()});
    std::sort(result.mirror.begin(), result.mirror.end(),
              [](const Keyed& a, const Keyed& b) { return a.path < b.path; });
    result.hashed = result.mirror.size();
    for (const RelativePath& path : unhashed)
        if (!isHiddenPath(path.string()))
            result.mirror.push_back({path, identityOf(path.string()), std::nullopt});
    return result;
}

const QString& projekte()
{
    static const QString text = QStringLiteral("projekte");
    return text;
}

/// One group of cloud-only files (one per identity of its key).
struct Group {
    QString path;
    QString id;
    bool placeable = false;
    /// Indexes into Indexed::mirror.
    std::vector<size_t> files;
};

struct CloudOnlyResult {
    QList<CloudOnly> records;
    QList<CloudRelocation::Move> moves;
    /// The identities of the library's folders (all ancestors of its files).
    QSet<QString> libraryFolders;
    /// The files of the groups that lie at their place (Indexed::mirror).
    std::vector<size_t> placedFiles;
};

CloudOnlyResult cloudOnlyOf(const Indexed& input)
{
    CloudOnlyResult result;

    // Pass 1: the library.
    const QString noteId = identityOf(OrganizeCloudOnly::noteName());
    QSet<QString> libraryPaths;
    QSet<QString> noteFolders;
    QSet<QString> contentFolders;
    QSet<QString> libraryGroupIds;
    QStringList libraryGroups;
    libraryPaths.reserve(qsizetype(input.library.size()));
    QStringView lastFolder;
    bool haveFolder = false;
    for (const Keyed& file : input.library) {
        libraryPaths.insert(file.id);
        const bool isNote = nameView(file.id) == noteId;
        if (isNote)
            if (const auto parent = parentText(file.id))
                noteFolders.insert(*parent);
        insertAncestors(file.id, result.libraryFolders);
        if (!isNote)
            insertAncestors(file.id, contentFolders);
        // The group follows from the folders alone: read once per folder.
        const QStringView folder = folderView(file.path.string());
        if (haveFolder && folder == lastFolder)
            continue;
        lastFolder = folder;
        haveFolder = true;
        if (const auto group = OrganizeCloudOnly::group(file.path.string())) {
            const qsizetype before = libraryGroupIds.size();
            libraryGroupIds.insert(firstComponents(file.id, componentCount(*group)));
            if (libraryGroupIds.size() != before)
                libraryGroups.append(*group);
        }
    }
    std::stable_sort(libraryGroups.begin(), libraryGroups.end(), plainLess);

    // Pass 2: the mirror, and the groups of its cloud-only files.
    QSet<QString> mirrorFiles;
    QSet<QString> mirrorFolders;
    QHash<QString, qint64> mirrorGroupCount;
    QHash<QString, size_t> groupIndex;
    std::vector<Group> groups;
    mirrorFiles.reserve(qsizetype(input.mirror.size()));
    // The group of the folder before, kept while its files follow.
    haveFolder = false;
    std::optional<QString> folderGroup;
    QString folderGroupId;
    for (size_t i = 0; i < input.mirror.size(); ++i) {
        const Keyed& entry = input.mirror[i];
        mirrorFiles.insert(entry.id);
        insertAncestors(entry.id, mirrorFolders);
        if (const QStringView folder = folderView(entry.path.string()); !haveFolder || folder != lastFolder) {
            lastFolder = folder;
            haveFolder = true;
            folderGroup = OrganizeCloudOnly::group(entry.path.string());
            folderGroupId = folderGroup ? firstComponents(entry.id, componentCount(*folderGroup)) : QString();
        }
        if (folderGroup)
            ++mirrorGroupCount[folderGroupId];
        if ((entry.fingerprint && input.libraryContents.contains(*entry.fingerprint))
            || libraryPaths.contains(entry.id))
            continue;
        const QString key = folderGroup ? *folderGroup : firstComponents(entry.path.string(), 2);
        const QString keyId = folderGroup ? folderGroupId : firstComponents(entry.id, 2);
        auto found = groupIndex.constFind(keyId);
        if (found == groupIndex.cend()) {
            found = groupIndex.insert(keyId, groups.size());
            groups.push_back({key, keyId, folderGroup.has_value(), {}});
        }
        groups[*found].files.push_back(i);
    }

    // Pass 3: one record per group, ascending by its path.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return plainLess(a.path, b.path); });
    const OrganizeCloudOnly::LibraryGroups libraryIndex(libraryGroups);
    QSet<QString> claimed;
    for (const Group& group : groups) {
        CloudOnly record;
        record.path = group.path;
        record.files = qint64(group.files.size());
        QStringList paths;
        paths.reserve(qsizetype(group.files.size()));
        for (const size_t i : group.files) {
            const Keyed& entry = input.mirror[i];
            paths.append(entry.path.string());
            if (entry.fingerprint)
                record.bytes = saturatingAdd(record.bytes, entry.fingerprint->size);
        }
        if (group.placeable)
            record.place = OrganizeCloudOnly::place(group.path, paths, libraryIndex);
        if (record.place) {
            const QString& place = *record.place;
            const QString placeId = identityOf(place);
            record.inLibrary = contentFolders.contains(placeId);
            record.hasNote = noteFolders.contains(placeId);
            if (placeId == group.id) {
                record.state = CloudOnly::State::placed();
                result.placedFiles.insert(result.placedFiles.end(), group.files.begin(), group.files.end());
            } else if (placeId.startsWith(group.id + QLatin1Char('/'))
                       || group.id.startsWith(placeId + QLatin1Char('/'))) {
                record.state = CloudOnly::State::unplaced();
            } else {
                // The same spot below the place as below the group's folder.
                const qsizetype depth = componentCount(group.path);
                std::vector<std::pair<const Keyed*, QString>> targets;
                QStringList targetIds;
                qint64 taken = 0;
                for (const size_t i : group.files) {
                    const Keyed& entry = input.mirror[i];
                    const QString rest = entry.path.string().mid(firstComponents(entry.path.string(), depth).size());
                    const QString target = place + rest;
                    const QString targetId = identityOf(target);
                    bool isTaken = mirrorFiles.contains(targetId) || mirrorFolders.contains(targetId)
                        || libraryPaths.contains(targetId) || result.libraryFolders.contains(targetId)
                        || claimed.contains(targetId);
                    if (!isTaken)
                        if (const auto formed = RelativePath::make(target)) {
                            const QString formedId = identityOf(formed->string());
                            for (qsizetype slash = formedId.indexOf(QLatin1Char('/')); slash > 0 && !isTaken;
                                 slash = formedId.indexOf(QLatin1Char('/'), slash + 1)) {
                                const QString ancestor = formedId.left(slash);
                                isTaken = mirrorFiles.contains(ancestor) || libraryPaths.contains(ancestor);
                            }
                        }
                    if (isTaken)
                        ++taken;
                    targets.emplace_back(&entry, target);
                    targetIds.append(targetId);
                }
                if (taken > 0) {
                    record.state = CloudOnly::State::occupied(taken);
                } else {
                    record.state = CloudOnly::State::moves();
                    for (const QString& id : std::as_const(targetIds))
                        claimed.insert(id);
                    if (mirrorGroupCount.value(group.id) == qint64(group.files.size())) {
                        result.moves.append({group.path, place});
                    } else {
                        std::stable_sort(targets.begin(), targets.end(),
                                         [](const auto& a, const auto& b) { return a.first->path < b.first->path; });
                        for (const auto& [entry, target] : targets)
                            result.moves.append({entry->path.string(), target});
                    }
                }
            }
        }
        result.records.append(std::move(record));
    }
    return result;
}

/// A planned move of one file's content: the mirror entry to the library file.
struct FileMove {
    size_t mirror;
    size_t library;
};

struct Placement {
    qint64 misplaced = 0;
    qint64 blocked = 0;
    qint64 elsewhere = 0;
    qint64 elsewhereBytes = 0;
    /// By the mirror entry's path.
    QHash<RelativePath, FileMove> moves;
};

Placement placeFiles(const Indexed& input, const QSet<Fingerprint>& driveContents)
{
    Placement result;
    QHash<QString, Fingerprint> byIdentity;
    // The mirror files of one content, ascending: the first of them, and
    // for each file the next one (npos at the end).
    constexpr size_t npos = size_t(-1);
    QHash<Fingerprint, size_t> byContent;
    std::vector<size_t> nextOfContent(input.hashed, npos);
    QSet<QString> mirrorFolders;
    byIdentity.reserve(qsizetype(input.hashed));
    byContent.reserve(qsizetype(input.hashed));
    for (size_t i = 0; i < input.hashed; ++i) {
        const Keyed& entry = input.mirror[i];
        // Ascending order: of several paths of one identity the first stays.
        if (!byIdentity.contains(entry.id))
            byIdentity.insert(entry.id, *entry.fingerprint);
        insertAncestors(entry.id, mirrorFolders);
    }
    for (size_t i = input.hashed; i-- > 0;) {
        size_t& first = byContent[*input.mirror[i].fingerprint]; // index + 1; 0 for none yet
        nextOfContent[i] = first != 0 ? first - 1 : npos;
        first = i + 1;
    }
    // The mirror's content at each library file's own path, looked up once.
    std::vector<const Fingerprint*> atSamePath(input.library.size(), nullptr);
    QSet<Fingerprint> inPlace;
    for (size_t l = 0; l < input.library.size(); ++l) {
        const Keyed& file = input.library[l];
        if (const auto found = byIdentity.constFind(file.id); found != byIdentity.cend()) {
            atSamePath[l] = &*found;
            if (*found == *file.fingerprint)
                inPlace.insert(*file.fingerprint);
        }
    }

    std::vector<bool> claimed(input.hashed, false);
    QHash<Fingerprint, qint64> blockedCounts;
    QSet<Fingerprint> moved;
    for (size_t l = 0; l < input.library.size(); ++l) {
        const Keyed& file = input.library[l];
        const Fingerprint& fingerprint = *file.fingerprint;
        if (fingerprint.size <= 0 || file.path.isPartialCopy())
            continue;
        const Fingerprint* same = atSamePath[l];
        if ((same && *same == fingerprint) || inPlace.contains(fingerprint))
            continue;
        if (const auto copies = byContent.constFind(fingerprint); copies != byContent.cend()) {
            if (same || mirrorFolders.contains(file.id)) {
                ++blockedCounts[fingerprint];
                continue;
            }
            const QStringView name = nameView(file.id);
            std::optional<size_t> chosen;
            for (size_t i = *copies - 1; i != npos; i = nextOfContent[i]) {
                if (claimed[i])
                    continue;
                if (!chosen)
                    chosen = i;
                if (nameView(input.mirror[i].id) == name) {
                    chosen = i;
                    break;
                }
            }
            if (!chosen)
                continue;
            claimed[*chosen] = true;
            result.moves.insert(input.mirror[*chosen].path, {*chosen, l});
            moved.insert(fingerprint);
        } else if (driveContents.contains(fingerprint)) {
            ++result.elsewhere;
            result.elsewhereBytes = saturatingAdd(result.elsewhereBytes, fingerprint.size);
        }
    }
    for (auto it = blockedCounts.cbegin(); it != blockedCounts.cend(); ++it)
        if (!moved.contains(it.key()))
            result.blocked += it.value();
    result.misplaced = qint64(result.moves.size()) + result.blocked;
    return result;
}

struct OldFolders {
    QList<OldFolder> records;
    /// The identities of the roots, and their paths ascending.
    QSet<QString> rootIds;
    QStringList roots;
    /// For each mirror entry, the identity of its root; empty without one.
    std::vector<QString> rootOf;
};

OldFolders oldFolders(const Indexed& input, const CloudOnlyResult& cloudOnly)
{
    // The library's folders, and the places of the groups that lie at their
    // place with every folder of their files: a group that lies where it
    // belongs is in the library's order down to its day folders, which the
    // library cannot have (its files are only in OneDrive).
    QSet<QString> known = cloudOnly.libraryFolders;
    for (const CloudOnly& record : cloudOnly.records)
        if (record.state.kind == CloudOnly::State::Kind::placed && record.place)
            if (const auto formed = RelativePath::make(*record.place)) {
                const QString id = identityOf(formed->string());
                const qsizetype before = known.size();
                known.insert(id);
                if (known.size() != before)
                    insertAncestors(id, known);
            }
    for (const size_t i : cloudOnly.placedFiles)
        insertAncestors(input.mirror[i].id, known);

    OldFolders result;
    result.rootOf.resize(input.mirror.size());
    QHash<QString, qsizetype> byRoot;
    for (size_t i = 0; i < input.mirror.size(); ++i) {
        const Keyed& entry = input.mirror[i];
        // The top-most ancestor the library does not know.
        qsizetype components = 0;
        for (qsizetype slash = entry.id.indexOf(QLatin1Char('/')); slash > 0;
             slash = entry.id.indexOf(QLatin1Char('/'), slash + 1)) {
            ++components;
            QString ancestor = entry.id.left(slash);
            if (known.contains(ancestor))
                continue;
            auto found = byRoot.constFind(ancestor);
            if (found == byRoot.cend()) {
                found = byRoot.insert(ancestor, result.records.size());
                result.records.append({firstComponents(entry.path.string(), components), 0, 0, 0});
            }
            OldFolder& record = result.records[*found];
            ++record.files;
            if (entry.fingerprint) {
                record.bytes = saturatingAdd(record.bytes, entry.fingerprint->size);
                if (input.libraryContents.contains(*entry.fingerprint))
                    ++record.inLibrary;
            }
            result.rootOf[i] = std::move(ancestor);
            break;
        }
    }
    std::stable_sort(result.records.begin(), result.records.end(),
                     [](const OldFolder& a, const OldFolder& b) { return plainLess(a.path, b.path); });
    for (const OldFolder& record : std::as_const(result.records))
        result.roots.append(record.path);
    for (auto it = byRoot.cbegin(); it != byRoot.cend(); ++it)
        result.rootIds.insert(it.key());
    return result;
}

/// The mirror's folders below the old folder roots, keyed by identity, with
/// the folder each would move to as a whole.
class FolderTree {
public:
    FolderTree(const Indexed& input, const Placement& placement, const std::vector<QString>& rootOf)
        : m_input(input), m_placement(placement)
    {
        for (size_t i = 0; i < input.mirror.size(); ++i) {
            if (rootOf[i].isEmpty())
                continue;
            const Keyed& entry = input.mirror[i];
            const auto parentId = parentText(entry.id);
            if (!parentId)
                continue;
            bool existed = false;
            nodeFor(*parentId, entry.path.string(), existed).files.push_back(i);
            QString child = *parentId;
            while (!existed) {
                const auto up = parentText(child);
                if (!up)
                    break;
                nodeFor(*up, entry.path.string(), existed).subfolders.append(child);
                child = *up;
            }
        }
        for (Node& node : m_nodes) {
            std::stable_sort(node.subfolders.begin(), node.subfolders.end(),
                             [this](const QString& a, const QString& b) {
                                 return plainLess(m_nodes.constFind(a)->path, m_nodes.constFind(b)->path);
                             });
            node.subfolders.erase(std::unique(node.subfolders.begin(), node.subfolders.end()), node.subfolders.end());
            std::stable_sort(node.files.begin(), node.files.end(),
                             [this](size_t a, size_t b) { return m_input.mirror[a].path < m_input.mirror[b].path; });
        }
    }

    /// The moves that bring the folder (by identity) into the library's order.
    void moves(const QString& folder, QList<CloudRelocation::Move>& out)
    {
        const auto node = m_nodes.constFind(folder);
        if (node == m_nodes.cend())
            return;
        if (const auto target = targetOf(folder);
            target && target->id != folder && !folder.startsWith(target->id + QLatin1Char('/'))) {
            out.append({node->path, target->path});
            return;
        }
        for (const QString& subfolder : node->subfolders)
            moves(subfolder, out);
        for (const size_t i : node->files)
            if (const auto move = m_placement.moves.constFind(m_input.mirror[i].path); move != m_placement.moves.cend())
                out.append({m_input.mirror[i].path.string(), m_input.library[move->library].path.string()});
    }

private:
    struct Node {
        /// As written by the first path that made it.
        QString path;
        std::vector<size_t> files;
        QStringList subfolders;
    };
    struct Target {
        QString path;
        QString id;
    };

    /// The node of the folder with identity `id`; made from the file path
    /// `through` (a path below the folder) when it is new.
    Node& nodeFor(const QString& id, const QString& through, bool& existed)
    {
        auto it = m_nodes.find(id);
        existed = it != m_nodes.end();
        if (!existed)
            it = m_nodes.insert(id, {firstComponents(through, componentCount(id)), {}, {}});
        return *it;
    }

    std::optional<Target> targetOf(const QString& folder)
    {
        if (const auto memo = m_targets.constFind(folder); memo != m_targets.cend())
            return *memo;
        const std::optional<Target> target = judge(folder);
        m_targets.insert(folder, target);
        return target;
    }

    std::optional<Target> judge(const QString& folder)
    {
        const auto node = m_nodes.constFind(folder);
        if (node == m_nodes.cend() || (node->files.empty() && node->subfolders.isEmpty()))
            return std::nullopt;
        std::optional<Target> candidate;
        for (const size_t i : node->files) {
            const auto move = m_placement.moves.constFind(m_input.mirror[i].path);
            if (move == m_placement.moves.cend())
                return std::nullopt;
            const Keyed& to = m_input.library[move->library];
            const auto parentId = parentText(to.id);
            if (!parentId || nameView(to.id) != nameView(m_input.mirror[i].id))
                return std::nullopt;
            if (!candidate)
                candidate = Target{*parentText(to.path.string()), *parentId};
            else if (candidate->id != *parentId)
                return std::nullopt;
        }
        // The subfolders' nodes exist (a node lists only nodes it made).
        const QStringList subfolders = node->subfolders;
        for (const QString& subfolder : subfolders) {
            const auto target = targetOf(subfolder);
            if (!target || nameView(target->id) != nameView(subfolder))
                return std::nullopt;
            const auto parentId = parentText(target->id);
            if (!parentId)
                return std::nullopt;
            if (!candidate)
                candidate = Target{*parentText(target->path), *parentId};
            else if (candidate->id != *parentId)
                return std::nullopt;
        }
        return candidate;
    }

    const Indexed& m_input;
    const Placement& m_placement;
    QHash<QString, Node> m_nodes;
    QHash<QString, std::optional<Target>> m_targets;
};

/// The folder moves for the old folders, then the file moves outside them.
QList<CloudRelocation::Move> moveList(const Indexed& input, const Placement& placement, const OldFolders& old)
{
    QList<CloudRelocation::Move> result;
    FolderTree tree(input, placement, old.rootOf);
    for (const QString& root : old.roots)
        tree.moves(identityOf(root), result);
    std::vector<const FileMove*> files;
    files.reserve(size_t(placement.moves.size()));
    for (const FileMove& move : placement.moves)
        if (old.rootOf[move.mirror].isEmpty())
            files.push_back(&move);
    std::sort(files.begin(), files.end(), [&input](const FileMove* a, const FileMove* b) {
        return input.mirror[a->mirror].path < input.mirror[b->mirror].path;
    });
    for (const FileMove* move : files)
        result.append({input.mirror[move->mirror].path.string(), input.library[move->library].path.string()});
    return result;
}

/// "1 <one>" or "<n> <many>", the number in German form.
QString counted(qint64 n, const char* one, const char* many)
{
    if (n == 1)
        return QStringLiteral("1 ") + QString::fromUtf8(one);
    return GermanFormat::number(n) + QLatin1Char(' ') + QString::fromUtf8(many);
}

} // namespace detail_OrganizeCloudCheck

// MARK: - Cloud-only groups

QString CloudOnly::status() const
{
    std::optional<QString> suffix;
    if (hasNote)
        suffix = QStringLiteral("Ordner mit Notiz angelegt");
    else if (!inLibrary)
        suffix = QStringLiteral("Ordnen legt den Ordner mit Notiz an");
    const QString where = place.value_or(QString());
    switch (state.kind) {
    case State::Kind::placed:
        if (!suffix)
            return QStringLiteral("Ordner in der Bibliothek, diese Dateien nur in OneDrive");
        return QStringLiteral("liegt nur in OneDrive, ") + *suffix;
    case State::Kind::moves:
        return QStringLiteral("zieht in OneDrive nach ") + where + QStringLiteral(", ")
            + suffix.value_or(QStringLiteral("zum Ordner in der Bibliothek"));
    case State::Kind::occupied:
        return QStringLiteral("bleibt, wo es ist: In ") + where + QStringLiteral(" liegt schon ")
            + detail_OrganizeCloudCheck::counted(state.taken, "Datei", "Dateien")
            + QStringLiteral(" mit demselben Namen");
    case State::Kind::unplaced:
        break;
    }
    return QStringLiteral("liegt nur in OneDrive, ohne Platz in der Ordnung");
}

bool CloudOnly::needsNote() const
{
    return (state.kind == State::Kind::placed || state.kind == State::Kind::moves) && !inLibrary && !hasNote;
}

std::pair<QList<CloudOnly>, QList<CloudRelocation::Move>> cloudOnlyGroups(const Listing& library, const Listing& mirror,
                                                                          const QList<RelativePath>& unhashed)
{
    auto result = detail_OrganizeCloudCheck::cloudOnlyOf(detail_OrganizeCloudCheck::indexed(library, mirror, unhashed));
    return {std::move(result.records), std::move(result.moves)};
}

// MARK: - Summary

std::optional<bool> Summary::fits() const
{
    if (!free)
        return std::nullopt;
    return *free >= uploadBytes;
}

bool Summary::trashHelps() const
{
    if (!free || *free >= uploadBytes)
        return false;
    return saturatingAdd(*free, trash) >= uploadBytes;
}

bool Summary::isSameStructure() const
{
    return oldFolders.isEmpty() && misplaced == 0 && pendingMoves == 0 && !isOutdated;
}

qint64 Summary::openSteps() const
{
    return saturatingAdd(qint64(moves.size()), pendingMoves);
}

Readiness Summary::readiness() const
{
    using Kind = Readiness::Kind;
    if (pendingMoves > 0)
        return {Kind::waitsForMoves, pendingMoves};
    if (isOutdated)
        return {Kind::outdated, 0};
    if (free && *free < uploadBytes)
        return {Kind::noSpace, uploadBytes - *free};
    if (!moves.isEmpty())
        return {Kind::movesFirst, qint64(moves.size())};
    if (!oldFolders.isEmpty() || misplaced != 0)
        return {Kind::leftovers, 0};
    return {Kind::ready, 0};
}

QString Summary::preflight() const
{
    using detail_OrganizeCloudCheck::counted;
    if (pendingMoves >= 1)
        return QStringLiteral("OneDrive zieht noch ") + counted(pendingMoves, "Umzug", "Umzüge")
            + QStringLiteral(" nach.");
    if (isOutdated)
        return QStringLiteral("OneDrive ist umgezogen. Neu vergleichen, dann steht hier der Stand.");
    if (free && *free < uploadBytes)
        return QStringLiteral("In OneDrive fehlen ") + GermanFormat::bytes(uploadBytes - *free)
            + QStringLiteral(" Platz.");
    if (!moves.isEmpty())
        return QStringLiteral("Erst ordnen: ") + counted(moves.size(), "Schritt", "Schritte")
            + QStringLiteral(" offen.");
    if (!oldFolders.isEmpty())
        return QStringLiteral("Hochladen geht an den richtigen Platz. ")
            + counted(oldFolders.size(), "Ordner liegt", "Ordner liegen")
            + QStringLiteral(" in OneDrive noch in alter Ordnung.");
    if (misplaced == 0) {
        if (uploadBytes <= 0)
            return QStringLiteral("OneDrive hat die gleiche Ordnung wie die Bibliothek.");
        return QStringLiteral("OneDrive hat die gleiche Ordnung. Noch ") + GermanFormat::bytes(uploadBytes)
            + QStringLiteral(" hochzuladen.");
    }
    return QStringLiteral("Hochladen geht an den richtigen Platz. ") + counted(blocked, "Datei liegt", "Dateien liegen")
        + QStringLiteral(" in OneDrive an anderem Platz.");
}

QList<OrganizeCloudOnly::Note> Summary::notes() const
{
    QList<OrganizeCloudOnly::Note> result;
    if (isOutdated)
        return result;
    QHash<QString, qsizetype> byPlace;
    for (const CloudOnly& record : cloudOnly) {
        if (!record.needsNote() || !record.place)
            continue;
        std::optional<QString> from;
        if (record.state.kind == CloudOnly::State::Kind::moves)
            from = mirror + QLatin1Char('/') + record.path;
        const QString id = detail_OrganizeCloudCheck::identityOf(*record.place);
        if (const auto found = byPlace.constFind(id); found != byPlace.cend()) {
            OrganizeCloudOnly::Note& note = result[*found];
            note.files = saturatingAdd(note.files, record.files);
            note.bytes = saturatingAdd(note.bytes, record.bytes);
            if (!note.from)
                note.from = from;
            continue;
        }
        byPlace.insert(id, result.size());
        result.append({*record.place, mirror + QLatin1Char('/') + *record.place, from, record.files, record.bytes});
    }
    return result;
}

// MARK: - The check

QString uploadFolder(const QString& destination)
{
    QStringList folders = destination.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!folders.isEmpty())
        folders.removeLast();
    if (folders.isEmpty())
        return QString();
    const qsizetype keep =
        detail_OrganizeCloudCheck::identityOf(folders.first()) == detail_OrganizeCloudCheck::projekte() ? 3 : 2;
    return folders.first(std::min(keep, folders.size())).join(QLatin1Char('/'));
}

bool isHidden(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(parts.cbegin(), parts.cend(),
                       [](const QString& part) { return part.startsWith(QLatin1Char('.')); });
}

Summary check(const Listing& library, const RemoteInventory& drive, const QString& mirror,
              const std::optional<SyncPlan>& plan, const CloudRelocationQueue& relocations,
              const std::optional<DriveQuota>& quota, const std::optional<QDateTime>& listedAt)
{
    using namespace detail_OrganizeCloudCheck;
    Summary summary;
    summary.mirror = mirror;
    summary.skippedFolders = drive.skippedFolders;

    // The mirror's files; their item identifiers play no part here.
    RemoteInventory view;
    view.inventory = kelvast::within(drive.inventory, mirror);
    const QStringList mirrorPieces = loweredPieces(mirror);
    for (const RelativePath& path : drive.withoutHash)
        if (const auto inner = below(path, mirrorPieces))
            view.withoutHash.append(*inner);
    for (const RelativePath& path : view.withoutHash)
        if (!isHiddenPath(path.string()))
            ++summary.unchecked;

    summary.pendingMoves = relocations.openMoves();
    for (const CloudRelocation& job : relocations.pending())
        if (job.problem) {
            summary.relocationProblem = job.problem;
            break;
        }
    if (listedAt)
        summary.isOutdated =
            std::any_of(relocations.jobs.cbegin(), relocations.jobs.cend(),
                        [&](const CloudRelocation& job) { return job.report && job.date() >= *listedAt; });

    if (quota) {
        summary.free = std::max<qint64>(0, saturatingSub(quota->total, quota->used));
        summary.trash = quota->deleted;
    }

    QSet<Fingerprint> driveContents;
    driveContents.reserve(drive.inventory.size());
    for (const Fingerprint& fingerprint : drive.inventory)
        driveContents.insert(fingerprint);

    const SyncPlan uploads = plan ? *plan : UnionPlanner::plan(library, view.inventory).skippingUploads(driveContents);
    const bool mayHoldBack = summary.pendingMoves > 0;
    QHash<QString, qsizetype> folderIndex;
    for (const Transfer& transfer : uploads.transfers) {
        if (transfer.from != Side::local)
            continue;
        const QString label = uploadFolder(transfer.destination.string());
        auto found = folderIndex.constFind(label);
        if (found == folderIndex.cend()) {
            found = folderIndex.insert(label, summary.uploads.size());
            summary.uploads.append({label, 0, 0});
        }
        Folder& folder = summary.uploads[*found];
        ++folder.files;
        folder.bytes = saturatingAdd(folder.bytes, transfer.fingerprint.size);
        ++summary.uploadFiles;
        summary.uploadBytes = saturatingAdd(summary.uploadBytes, transfer.fingerprint.size);
        if (mayHoldBack && relocations.holdsBack(transfer.destination.string()))
            ++summary.heldBack;
    }
    std::stable_sort(summary.uploads.begin(), summary.uploads.end(), [](const Folder& a, const Folder& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : plainLess(a.path, b.path);
    });

    const Indexed input = indexed(library, view.inventory, view.withoutHash);

    const Placement placement = placeFiles(input, driveContents);
    summary.misplaced = placement.misplaced;
    summary.blocked = placement.blocked;
    summary.elsewhere = placement.elsewhere;
    summary.elsewhereBytes = placement.elsewhereBytes;

    const CloudOnlyResult cloudOnly = cloudOnlyOf(input);
    summary.cloudOnly = cloudOnly.records;

    const OldFolders old = oldFolders(input, cloudOnly);
    summary.oldFolders = old.records;

    if (summary.pendingMoves == 0 && !summary.isOutdated) {
        summary.moves = moveList(input, placement, old);
        summary.moves.append(cloudOnly.moves);
    }
    return summary;
}

} // namespace kelvast::OrganizeCloudCheck
