#include "KelvastCloud/OrganizeCloudCheck.h"

#include "core/AsciiFold.h"
#include "core/GermanFormat.h"
#include "core/Saturating.h"
#include "core/Unicode.h"
#include "sync/CloudUploadPlanner.h"
#include "sync/CompactListing.h"
#include "sync/SlotTable.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelvast::OrganizeCloudCheck {

namespace detail_OrganizeCloudCheck {

// Paths are compared by identity: full case folding, then composition. The
// key kept for a path is its own text when it is plain ASCII (for which
// folding is exactly A–Z → a–z and composition changes nothing) and its
// identity otherwise. Hashing and comparing keys lower A–Z on the fly, which
// leaves an identity unchanged, so keys of both kinds meet correctly and
// ASCII paths, by far the most common, are never copied: on a library of
// hundreds of thousands of files the copies and their fresh memory cost more
// than the comparisons. Folding and composition never make or remove a "/",
// and a "/" neither composes nor reorders with its neighbours, so the key of
// an ancestor is the key of the path cut at the same "/" and the key of a
// name is its last component.

constexpr std::uint32_t npos = 0xFFFFFFFFu;

size_t keyHash(QStringView key, size_t seed)
{
    return asciifold::hash(key.utf16(), key.size(), seed);
}

/// Two keys (or pieces of keys cut at a "/") name the same path.
bool sameKey(QStringView a, QStringView b)
{
    return asciifold::equal(a.utf16(), a.size(), b.utf16(), b.size());
}

/// The key `key` begins with the folder key `folder` and a "/".
bool isBelowKey(QStringView key, QStringView folder)
{
    return key.size() > folder.size() && key[folder.size()] == u'/' && sameKey(key.first(folder.size()), folder);
}

/// A path's key as a hash key.
struct Key {
    QString text;
    friend bool operator==(const Key& a, const Key& b) { return sameKey(a.text, b.text); }
};

size_t qHash(const Key& key, size_t seed = 0)
{
    return keyHash(key.text, seed);
}

using KeySet = QSet<Key>;

/// A key to look up through the letters of `text` without copying them
/// (only while `text` lives).
Key borrowed(const QString& text, qsizetype length)
{
    return Key{QString::fromRawData(text.constData(), length)};
}

/// The identity itself, for texts compared with fixed names.
QString identityOf(const QString& text)
{
    return RelativePath::identity(text);
}

/// The key of a path text: the text itself when plain ASCII.
QString keyOf(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return RelativePath::identity(text);
    return text;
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

/// Inserts the keys of the ancestors of the path with key `key`, the parent
/// first, stopping at the first one already present.
void insertAncestors(const QString& key, KeySet& set)
{
    for (qsizetype slash = key.lastIndexOf(QLatin1Char('/')); slash > 0;
         slash = key.lastIndexOf(QLatin1Char('/'), slash - 1)) {
        // Most ancestors are known already: looked up through the path's
        // own letters, copied only when new.
        if (set.contains(borrowed(key, slash)))
            return;
        set.insert(Key{QString(key.constData(), slash)});
    }
}

/// The folders above paths given in path order: a run of paths in one
/// folder asks the set once.
struct Ancestors {
    KeySet set;
    /// The key folder run of the path added last.
    std::uint32_t last = 0;
    bool any = false;

    /// The ancestors of the path with key `key` in key folder run `run`.
    void addAbove(const QString& key, std::uint32_t run)
    {
        if (any && run == last)
            return;
        last = run;
        any = true;
        insertAncestors(key, set);
    }
    bool contains(const Key& key) const { return set.contains(key); }
};

/// A component begins with ".": the text begins with "." or holds "/.".
bool isHiddenPath(const QString& text)
{
    return text.startsWith(QLatin1Char('.')) || text.contains(QLatin1String("/."));
}

bool plainLess(const QString& a, const QString& b)
{
    return unicode::compareCodePoints(a, b) < 0;
}

/// Numbers for the distinct values among a known count of them, in the
/// planner's slot table (8-byte slots, at most 70 % full). For the check's
/// few hundred thousand paths and contents this stays a small array that is
/// probed in place, where a hash of nodes would copy every key. The caller
/// keeps what a number stands for and tells whether a number's value is the
/// one looked for.
class Numbering {
public:
    explicit Numbering(size_t values) { reset(values); }

    /// Empty, with room for `values` distinct values.
    void reset(size_t values)
    {
        m_slots.reset(values);
        m_count = 0;
    }

    /// The number of the value with hash `hash` that `same(number)` accepts;
    /// a new number (the count before) when none does.
    template <typename Same> std::uint32_t number(std::uint64_t hash, Same&& same)
    {
        const std::uint32_t h = fold(hash);
        openaddressing::Slot& slot = m_slots[m_slots.find(h, same)];
        if (slot.index == 0)
            slot = openaddressing::Slot{h, ++m_count};
        return slot.index - 1;
    }

    /// The number of the value, or npos when it has none.
    template <typename Same> std::uint32_t lookUp(std::uint64_t hash, Same&& same) const
    {
        return m_slots[m_slots.find(fold(hash), same)].index - 1; // npos for an empty slot
    }

    std::uint32_t count() const { return m_count; }

private:
    static std::uint32_t fold(std::uint64_t hash) { return std::uint32_t(hash ^ (hash >> 32)); }

    openaddressing::SlotTable m_slots;
    std::uint32_t m_count = 0;
};

/// A path of the library or the mirror, read in place from its listing,
/// with its key and the numbers of its key and its content.
struct Keyed {
    const RelativePath* path = nullptr;
    QString id;
    /// Absent for a file without a content hash.
    const Fingerprint* fingerprint = nullptr;
    /// Its key's number in Indexed::files.
    std::uint32_t file = npos;
    /// Its content's number in Indexed::contents; npos without a hash.
    std::uint32_t content = npos;
    /// Its entry in the compact listing it was read from (hashed files).
    std::uint32_t compact = npos;
    /// Neighbours in one list with the same number have the same folder in
    /// their keys, and in their paths as written: the passes over all files
    /// look at a folder once, without reading every path again.
    std::uint32_t keyFolderRun = 0;
    std::uint32_t folderRun = 0;
    /// An unfinished copy.
    bool partial = false;
    /// The note file of a folder whose files stay only in OneDrive.
    bool note = false;
};

/// The library ascending, and the mirror's files (ascending, with content)
/// followed by its files without a content hash (in listing order), all
/// with their keys, computed once for every step of the check; every key
/// and every content numbered once.
struct Indexed {
    std::vector<Keyed> library;
    std::vector<Keyed> mirror;
    /// The hashed mirror files are mirror[0, hashed).
    size_t hashed = 0;

    /// The file keys of both sides, numbered; `fileKeys` holds each number's key.
    Numbering files{0};
    std::vector<const QString*> fileKeys;
    /// By key number: the first library file of the key (npos for none),
    /// the first hashed mirror file (npos for none), and whether any mirror
    /// file has the key.
    std::vector<std::uint32_t> libraryOf;
    std::vector<std::uint32_t> hashedMirrorOf;
    std::vector<bool> inMirror;

    /// By content number: whether the library holds it, and its first
    /// mirror file (npos for none); by hashed mirror file, the next mirror
    /// file of its content (npos at the end).
    std::vector<bool> inLibrary;
    std::vector<std::uint32_t> firstMirrorOf;
    std::vector<std::uint32_t> nextOfContent;

    /// The number of a key; npos when no file of either side has it.
    std::uint32_t fileNumber(const QString& key) const
    {
        return files.lookUp(keyHash(key, 0), [&](std::uint32_t n) { return sameKey(*fileKeys[n], key); });
    }
    bool libraryHasFile(std::uint32_t file) const { return file != npos && libraryOf[file] != npos; }
    bool mirrorHasFile(std::uint32_t file) const { return file != npos && inMirror[file]; }
};

/// Numbers the runs of neighbours with one folder (in their keys, and in
/// their paths as written) and marks unfinished copies and notes, while
/// each path is read anyway.
class FolderRuns {
public:
    void mark(Keyed& entry)
    {
        static const QString noteKey = identityOf(OrganizeCloudOnly::noteName());
        const QString& path = entry.path->string();
        const qsizetype pathSlash = path.lastIndexOf(QLatin1Char('/'));
        // An ASCII key is the path's own text.
        const qsizetype keySlash = entry.id.constData() == path.constData() && entry.id.size() == path.size()
            ? pathSlash
            : entry.id.lastIndexOf(QLatin1Char('/'));
        const QStringView pathFolder = QStringView(path).first(std::max<qsizetype>(pathSlash, 0));
        const QStringView keyFolder = QStringView(entry.id).first(std::max<qsizetype>(keySlash, 0));
        if (!m_any || pathFolder != m_pathFolder)
            ++m_pathRun;
        if (!m_any || keyFolder != m_keyFolder)
            ++m_keyRun;
        m_any = true;
        m_pathFolder = pathFolder;
        m_keyFolder = keyFolder;
        entry.folderRun = m_pathRun;
        entry.keyFolderRun = m_keyRun;
        entry.partial = entry.path->isPartialCopy();
        entry.note = sameKey(QStringView(entry.id).sliced(keySlash + 1), noteKey);
    }

private:
    std::uint32_t m_keyRun = 0;
    std::uint32_t m_pathRun = 0;
    /// Views into the entry marked before (its texts stay where they are).
    QStringView m_keyFolder;
    QStringView m_pathFolder;
    bool m_any = false;
};

/// A listing in the union planner's compact form, which holds its entries
/// in path order, beside the listing's own paths and contents in the order
/// they were added: the planner's order serves the check too, so the check
/// sorts nothing itself.
struct Compacted {
    explicit Compacted(const Listing& listing)
    {
        paths.reserve(size_t(listing.size()));
        fingerprints.reserve(size_t(listing.size()));
        for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
            paths.push_back(&it.key());
            fingerprints.push_back(&it.value());
        }
        build();
    }

    /// The files of `drive` below the folder given by its lowered pieces
    /// (not none), with paths relative to it, read without a listing of
    /// them. When two drive paths narrow to one path, the compact listing
    /// repeats it (see repeats()) and does not choose between them the way
    /// `kelvast::within` does: the caller narrows with that then.
    Compacted(const Listing& drive, const QStringList& folder)
    {
        owned.reserve(size_t(drive.size()));
        fingerprints.reserve(size_t(drive.size()));
        for (auto it = drive.cbegin(); it != drive.cend(); ++it)
            if (auto path = below(it.key(), folder)) {
                owned.push_back(std::move(*path));
                fingerprints.push_back(&it.value());
            }
        paths.reserve(owned.size());
        for (const RelativePath& path : owned)
            paths.push_back(&path);
        build();
    }

    bool repeats() const { return !compact.repeatedPaths().isEmpty(); }

    /// Entry `i` in path order, as the listing holds it.
    const RelativePath& path(qsizetype i) const { return *paths[size_t(compact.insertionIndex(i))]; }
    const Fingerprint& fingerprint(qsizetype i) const { return *fingerprints[size_t(compact.insertionIndex(i))]; }

    /// The files in the order they were read, in compact form.
    void build()
    {
        CompactListing::Builder builder;
        builder.reserve(qsizetype(paths.size()), qsizetype(paths.size()) * 48);
        for (size_t k = 0; k < paths.size(); ++k)
            builder.add(*paths[k], *fingerprints[k]);
        compact = builder.build();
    }

    CompactListing compact;
    /// The narrowed paths, when read from a drive.
    std::vector<RelativePath> owned;
    std::vector<const RelativePath*> paths;
    std::vector<const Fingerprint*> fingerprints;
};

/// `mirror` and `unhashed` with their hidden paths left out.
Indexed indexed(const Compacted& library, const Compacted& mirror, const QList<RelativePath>& unhashed)
{
    Indexed result;
    // Each file is read in one step while its path is at hand: its key, its
    // folder runs, and its numbers. The lists never grow past their room,
    // so the numbering may point at their keys.
    const size_t libraryFiles = size_t(library.compact.size());
    const size_t mirrorFiles = size_t(mirror.compact.size() + unhashed.size());
    result.library.reserve(libraryFiles);
    result.mirror.reserve(mirrorFiles);
    const size_t entries = libraryFiles + mirrorFiles;
    result.files.reset(entries);
    result.fileKeys.reserve(entries);
    result.libraryOf.reserve(entries);
    result.hashedMirrorOf.reserve(entries);
    result.inMirror.reserve(entries);
    const auto numberFile = [&result](const QString& key) {
        const std::uint32_t number =
            result.files.number(keyHash(key, 0), [&](std::uint32_t n) { return sameKey(*result.fileKeys[n], key); });
        if (number == result.fileKeys.size()) {
            result.fileKeys.push_back(&key);
            result.libraryOf.push_back(npos);
            result.hashedMirrorOf.push_back(npos);
            result.inMirror.push_back(false);
        }
        return number;
    };
    // Contents are compared in the compact listings, where size and digest
    // lie in the entry itself.
    const size_t hashedEntries = libraryFiles + size_t(mirror.compact.size());
    Numbering contents(hashedEntries);
    std::vector<std::pair<const CompactListing*, qsizetype>> contentOwners;
    contentOwners.reserve(hashedEntries);
    result.inLibrary.reserve(hashedEntries);
    result.firstMirrorOf.reserve(hashedEntries);
    const auto numberContent = [&](const CompactListing& listing, qsizetype i) {
        const std::uint32_t number = contents.number(listing.contentHash(i), [&](std::uint32_t n) {
            return listing.sameContent(i, *contentOwners[n].first, contentOwners[n].second);
        });
        if (number == contentOwners.size()) {
            contentOwners.emplace_back(&listing, i);
            result.inLibrary.push_back(false);
            result.firstMirrorOf.push_back(npos);
        }
        return number;
    };

    FolderRuns libraryRuns;
    for (qsizetype i = 0; i < library.compact.size(); ++i) {
        const RelativePath& path = library.path(i);
        Keyed& file = result.library.emplace_back(
            Keyed{&path, keyOf(path.string()), &library.fingerprint(i), npos, npos, std::uint32_t(i)});
        libraryRuns.mark(file);
        file.file = numberFile(file.id);
        if (result.libraryOf[file.file] == npos)
            result.libraryOf[file.file] = std::uint32_t(result.library.size() - 1);
        file.content = numberContent(library.compact, i);
        result.inLibrary[file.content] = true;
    }
    FolderRuns mirrorRuns;
    for (qsizetype i = 0; i < mirror.compact.size(); ++i) {
        const RelativePath& path = mirror.path(i);
        if (isHiddenPath(path.string()))
            continue;
        Keyed& entry = result.mirror.emplace_back(
            Keyed{&path, keyOf(path.string()), &mirror.fingerprint(i), npos, npos, std::uint32_t(i)});
        mirrorRuns.mark(entry);
        entry.file = numberFile(entry.id);
        result.inMirror[entry.file] = true;
        // Ascending order: of several paths of one key the first stays.
        if (result.hashedMirrorOf[entry.file] == npos)
            result.hashedMirrorOf[entry.file] = std::uint32_t(result.mirror.size() - 1);
        entry.content = numberContent(mirror.compact, i);
    }
    result.hashed = result.mirror.size();
    for (const RelativePath& path : unhashed) {
        if (isHiddenPath(path.string()))
            continue;
        Keyed& entry = result.mirror.emplace_back(Keyed{&path, keyOf(path.string()), nullptr});
        mirrorRuns.mark(entry);
        entry.file = numberFile(entry.id);
        result.inMirror[entry.file] = true;
    }
    // The mirror files of one content, ascending.
    result.nextOfContent.assign(result.hashed, npos);
    for (size_t i = result.hashed; i-- > 0;) {
        std::uint32_t& first = result.firstMirrorOf[result.mirror[i].content];
        result.nextOfContent[i] = first;
        first = std::uint32_t(i);
    }
    return result;
}

const QString& projekte()
{
    static const QString text = QStringLiteral("projekte");
    return text;
}

/// One group of cloud-only files (one per key of its folder).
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
    /// The keys of the library's folders (all ancestors of its files).
    KeySet libraryFolders;
    /// The files of the groups that lie at their place (Indexed::mirror).
    std::vector<size_t> placedFiles;
};

CloudOnlyResult cloudOnlyOf(const Indexed& input)
{
    CloudOnlyResult result;

    // Pass 1: the library.
    KeySet noteFolders;
    Ancestors libraryFolders;
    Ancestors contentFolders;
    KeySet libraryGroupIds;
    QStringList libraryGroups;
    std::uint32_t lastFolder = 0;
    bool haveFolder = false;
    for (const Keyed& file : input.library) {
        const bool isNote = file.note;
        if (isNote)
            if (const auto parent = parentText(file.id))
                noteFolders.insert(Key{*parent});
        libraryFolders.addAbove(file.id, file.keyFolderRun);
        if (!isNote)
            contentFolders.addAbove(file.id, file.keyFolderRun);
        // The group follows from the folders alone: read once per folder.
        if (haveFolder && file.folderRun == lastFolder)
            continue;
        lastFolder = file.folderRun;
        haveFolder = true;
        if (const auto group = OrganizeCloudOnly::group(file.path->string())) {
            const qsizetype before = libraryGroupIds.size();
            libraryGroupIds.insert(Key{firstComponents(file.id, componentCount(*group))});
            if (libraryGroupIds.size() != before)
                libraryGroups.append(*group);
        }
    }
    result.libraryFolders = std::move(libraryFolders.set);
    std::stable_sort(libraryGroups.begin(), libraryGroups.end(), plainLess);

    // Pass 2: the mirror, and the groups of its cloud-only files.
    Ancestors mirrorFolders;
    QHash<Key, qint64> mirrorGroupCount;
    QHash<Key, size_t> groupIndex;
    std::vector<Group> groups;
    // The group of the folder before, kept while its files follow.
    haveFolder = false;
    std::optional<QString> folderGroup;
    QString folderGroupId;
    qint64* folderGroupCount = nullptr;
    for (size_t i = 0; i < input.mirror.size(); ++i) {
        const Keyed& entry = input.mirror[i];
        mirrorFolders.addAbove(entry.id, entry.keyFolderRun);
        if (!haveFolder || entry.folderRun != lastFolder) {
            lastFolder = entry.folderRun;
            haveFolder = true;
            folderGroup = OrganizeCloudOnly::group(entry.path->string());
            folderGroupId = folderGroup ? firstComponents(entry.id, componentCount(*folderGroup)) : QString();
            folderGroupCount = folderGroup ? &mirrorGroupCount[Key{folderGroupId}] : nullptr;
        }
        if (folderGroupCount)
            ++*folderGroupCount;
        if ((entry.fingerprint && input.inLibrary[entry.content]) || input.libraryOf[entry.file] != npos)
            continue;
        const QString key = folderGroup ? *folderGroup : firstComponents(entry.path->string(), 2);
        const QString keyId = folderGroup ? folderGroupId : firstComponents(entry.id, 2);
        auto found = groupIndex.constFind(Key{keyId});
        if (found == groupIndex.cend()) {
            found = groupIndex.insert(Key{keyId}, groups.size());
            groups.push_back({key, keyId, folderGroup.has_value(), {}});
        }
        groups[*found].files.push_back(i);
    }

    // Pass 3: one record per group, ascending by its path.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return plainLess(a.path, b.path); });
    const OrganizeCloudOnly::LibraryGroups libraryIndex(libraryGroups);
    KeySet claimed;
    const auto isFileAnywhere = [&input](const QString& key) {
        const std::uint32_t file = input.fileNumber(key);
        return input.mirrorHasFile(file) || input.libraryHasFile(file);
    };
    for (const Group& group : groups) {
        CloudOnly record;
        record.path = group.path;
        record.files = qint64(group.files.size());
        QStringList paths;
        paths.reserve(qsizetype(group.files.size()));
        for (const size_t i : group.files) {
            const Keyed& entry = input.mirror[i];
            paths.append(entry.path->string());
            if (entry.fingerprint)
                record.bytes = saturatingAdd(record.bytes, entry.fingerprint->size);
        }
        if (group.placeable)
            record.place = OrganizeCloudOnly::place(group.path, paths, libraryIndex);
        if (record.place) {
            const QString& place = *record.place;
            const QString placeId = keyOf(place);
            record.inLibrary = contentFolders.contains(Key{placeId});
            record.hasNote = noteFolders.contains(Key{placeId});
            if (sameKey(placeId, group.id)) {
                record.state = CloudOnly::State::placed();
                result.placedFiles.insert(result.placedFiles.end(), group.files.begin(), group.files.end());
            } else if (isBelowKey(placeId, group.id) || isBelowKey(group.id, placeId)) {
                record.state = CloudOnly::State::unplaced();
            } else {
                // The same spot below the place as below the group's folder.
                const qsizetype depth = componentCount(group.path);
                std::vector<std::pair<const Keyed*, QString>> targets;
                QStringList targetIds;
                qint64 taken = 0;
                for (const size_t i : group.files) {
                    const Keyed& entry = input.mirror[i];
                    const QString& path = entry.path->string();
                    const QString rest = path.mid(firstComponents(path, depth).size());
                    const QString target = place + rest;
                    const QString targetId = keyOf(target);
                    bool isTaken = isFileAnywhere(targetId) || mirrorFolders.contains(Key{targetId})
                        || result.libraryFolders.contains(Key{targetId}) || claimed.contains(Key{targetId});
                    if (!isTaken)
                        if (const auto formed = RelativePath::make(target)) {
                            const QString formedId = keyOf(formed->string());
                            for (qsizetype slash = formedId.indexOf(QLatin1Char('/')); slash > 0 && !isTaken;
                                 slash = formedId.indexOf(QLatin1Char('/'), slash + 1))
                                isTaken = isFileAnywhere(formedId.left(slash));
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
                        claimed.insert(Key{id});
                    if (mirrorGroupCount.value(Key{group.id}) == qint64(group.files.size())) {
                        result.moves.append({group.path, place});
                    } else {
                        std::stable_sort(targets.begin(), targets.end(),
                                         [](const auto& a, const auto& b) { return *a.first->path < *b.first->path; });
                        for (const auto& [entry, target] : targets)
                            result.moves.append({entry->path->string(), target});
                    }
                }
            }
        }
        result.records.append(std::move(record));
    }
    return result;
}

struct Placement {
    qint64 misplaced = 0;
    qint64 blocked = 0;
    qint64 elsewhere = 0;
    qint64 elsewhereBytes = 0;
    /// For each hashed mirror file, the library file its content moves to
    /// (npos for none).
    std::vector<std::uint32_t> moveOf;
    bool moves(size_t mirror) const { return mirror < moveOf.size() && moveOf[mirror] != npos; }
};

/// `onDrive` holds at least the library's contents that no hashed mirror
/// file holds, where the drive has them.
Placement placeFiles(const Indexed& input, const QSet<Fingerprint>& onDrive)
{
    Placement result;
    result.moveOf.assign(input.hashed, npos);
    Ancestors mirrorFolders;
    for (size_t i = 0; i < input.hashed; ++i)
        mirrorFolders.addAbove(input.mirror[i].id, input.mirror[i].keyFolderRun);
    // The contents that some library file finds at its own path.
    std::vector<bool> inPlace(input.inLibrary.size(), false);
    for (const Keyed& file : input.library)
        if (const std::uint32_t same = input.hashedMirrorOf[file.file];
            same != npos && input.mirror[same].content == file.content)
            inPlace[file.content] = true;

    std::vector<bool> claimed(input.hashed, false);
    QHash<std::uint32_t, qint64> blockedCounts;
    std::vector<bool> moved(input.inLibrary.size(), false);
    qint64 moves = 0;
    for (size_t l = 0; l < input.library.size(); ++l) {
        const Keyed& file = input.library[l];
        const Fingerprint& fingerprint = *file.fingerprint;
        if (fingerprint.size <= 0 || file.partial)
            continue;
        const std::uint32_t same = input.hashedMirrorOf[file.file];
        if (inPlace[file.content])
            continue; // also when the file's own path holds its content
        if (const std::uint32_t first = input.firstMirrorOf[file.content]; first != npos) {
            if (same != npos || mirrorFolders.contains(Key{file.id})) {
                ++blockedCounts[file.content];
                continue;
            }
            const QStringView name = nameView(file.id);
            std::uint32_t chosen = npos;
            for (std::uint32_t i = first; i != npos; i = input.nextOfContent[i]) {
                if (claimed[i])
                    continue;
                if (chosen == npos)
                    chosen = i;
                if (sameKey(nameView(input.mirror[i].id), name)) {
                    chosen = i;
                    break;
                }
            }
            if (chosen == npos)
                continue;
            claimed[chosen] = true;
            result.moveOf[chosen] = std::uint32_t(l);
            ++moves;
            moved[file.content] = true;
        } else if (onDrive.contains(fingerprint)) {
            ++result.elsewhere;
            result.elsewhereBytes = saturatingAdd(result.elsewhereBytes, fingerprint.size);
        }
    }
    for (auto it = blockedCounts.cbegin(); it != blockedCounts.cend(); ++it)
        if (!moved[it.key()])
            result.blocked += it.value();
    result.misplaced = moves + result.blocked;
    return result;
}

struct OldFolders {
    QList<OldFolder> records;
    /// The roots' paths, ascending.
    QStringList roots;
    /// For each mirror entry, the number of its root in the order found;
    /// npos without one.
    std::vector<std::uint32_t> rootOf;
};

OldFolders oldFolders(const Indexed& input, const CloudOnlyResult& cloudOnly)
{
    // The library's folders, and the places of the groups that lie at their
    // place with every folder of their files: a group that lies where it
    // belongs is in the library's order down to its day folders, which the
    // library cannot have (its files are only in OneDrive).
    KeySet known = cloudOnly.libraryFolders;
    for (const CloudOnly& record : cloudOnly.records)
        if (record.state.kind == CloudOnly::State::Kind::placed && record.place)
            if (const auto formed = RelativePath::make(*record.place)) {
                const QString id = keyOf(formed->string());
                const qsizetype before = known.size();
                known.insert(Key{id});
                if (known.size() != before)
                    insertAncestors(id, known);
            }
    for (const size_t i : cloudOnly.placedFiles)
        insertAncestors(input.mirror[i].id, known);

    OldFolders result;
    result.rootOf.assign(input.mirror.size(), npos);
    QHash<Key, std::uint32_t> byRoot;
    // The root follows from the folders alone: found once per folder.
    std::uint32_t lastFolder = 0;
    bool haveFolder = false;
    std::uint32_t folderRoot = npos;
    for (size_t i = 0; i < input.mirror.size(); ++i) {
        const Keyed& entry = input.mirror[i];
        if (!haveFolder || entry.keyFolderRun != lastFolder) {
            lastFolder = entry.keyFolderRun;
            haveFolder = true;
            folderRoot = npos;
            // The top-most ancestor the library does not know.
            qsizetype components = 0;
            for (qsizetype slash = entry.id.indexOf(QLatin1Char('/')); slash > 0;
                 slash = entry.id.indexOf(QLatin1Char('/'), slash + 1)) {
                ++components;
                if (known.contains(borrowed(entry.id, slash)))
                    continue;
                auto found = byRoot.constFind(borrowed(entry.id, slash));
                if (found == byRoot.cend()) {
                    found = byRoot.insert(Key{entry.id.left(slash)}, std::uint32_t(result.records.size()));
                    result.records.append({firstComponents(entry.path->string(), components), 0, 0, 0});
                }
                folderRoot = *found;
                break;
            }
        }
        if (folderRoot == npos)
            continue;
        OldFolder& record = result.records[folderRoot];
        ++record.files;
        if (entry.fingerprint) {
            record.bytes = saturatingAdd(record.bytes, entry.fingerprint->size);
            if (input.inLibrary[entry.content])
                ++record.inLibrary;
        }
        result.rootOf[i] = folderRoot;
    }
    std::stable_sort(result.records.begin(), result.records.end(),
                     [](const OldFolder& a, const OldFolder& b) { return plainLess(a.path, b.path); });
    for (const OldFolder& record : std::as_const(result.records))
        result.roots.append(record.path);
    return result;
}

/// The mirror's folders below the old folder roots, by key, with the folder
/// each would move to as a whole.
class FolderTree {
public:
    FolderTree(const Indexed& input, const Placement& placement, const std::vector<std::uint32_t>& rootOf)
        : m_input(input), m_placement(placement)
    {
        for (size_t i = 0; i < input.mirror.size(); ++i) {
            if (rootOf[i] == npos)
                continue;
            const Keyed& entry = input.mirror[i];
            const auto parentId = parentText(entry.id);
            if (!parentId)
                continue;
            bool existed = false;
            nodeFor(*parentId, entry.path->string(), existed).files.push_back(i);
            QString child = *parentId;
            while (!existed) {
                const auto up = parentText(child);
                if (!up)
                    break;
                nodeFor(*up, entry.path->string(), existed).subfolders.append(child);
                child = *up;
            }
        }
        for (Node& node : m_nodes) {
            std::stable_sort(node.subfolders.begin(), node.subfolders.end(),
                             [this](const QString& a, const QString& b) {
                                 return plainLess(m_nodes.constFind(Key{a})->path, m_nodes.constFind(Key{b})->path);
                             });
            node.subfolders.erase(std::unique(node.subfolders.begin(), node.subfolders.end(), sameKey),
                                  node.subfolders.end());
        }
    }

    /// The moves that bring the folder (by key) into the library's order.
    void moves(const QString& folder, QList<CloudRelocation::Move>& out)
    {
        const auto node = m_nodes.constFind(Key{folder});
        if (node == m_nodes.cend())
            return;
        if (const auto target = targetOf(folder);
            target && !sameKey(target->id, folder) && !isBelowKey(folder, target->id)) {
            out.append({node->path, target->path});
            return;
        }
        for (const QString& subfolder : node->subfolders)
            moves(subfolder, out);
        for (const size_t i : node->files)
            if (m_placement.moves(i))
                out.append({m_input.mirror[i].path->string(), m_input.library[m_placement.moveOf[i]].path->string()});
    }

private:
    struct Node {
        /// As written by the first path that made it.
        QString path;
        /// Indexes into Indexed::mirror, ascending.
        std::vector<size_t> files;
        QStringList subfolders;
    };
    struct Target {
        QString path;
        QString id;
    };

    /// The node of the folder with key `id`; made from the file path
    /// `through` (a path below the folder) when it is new.
    Node& nodeFor(const QString& id, const QString& through, bool& existed)
    {
        auto it = m_nodes.find(Key{id});
        existed = it != m_nodes.end();
        if (!existed)
            it = m_nodes.insert(Key{id}, {firstComponents(through, componentCount(id)), {}, {}});
        return *it;
    }

    std::optional<Target> targetOf(const QString& folder)
    {
        if (const auto memo = m_targets.constFind(Key{folder}); memo != m_targets.cend())
            return *memo;
        const std::optional<Target> target = judge(folder);
        m_targets.insert(Key{folder}, target);
        return target;
    }

    std::optional<Target> judge(const QString& folder)
    {
        const auto node = m_nodes.constFind(Key{folder});
        if (node == m_nodes.cend() || (node->files.empty() && node->subfolders.isEmpty()))
            return std::nullopt;
        std::optional<Target> candidate;
        for (const size_t i : node->files) {
            if (!m_placement.moves(i))
                return std::nullopt;
            const Keyed& to = m_input.library[m_placement.moveOf[i]];
            const auto parentId = parentText(to.id);
            if (!parentId || !sameKey(nameView(to.id), nameView(m_input.mirror[i].id)))
                return std::nullopt;
            if (!candidate)
                candidate = Target{*parentText(to.path->string()), *parentId};
            else if (!sameKey(candidate->id, *parentId))
                return std::nullopt;
        }
        // The subfolders' nodes exist (a node lists only nodes it made).
        const QStringList subfolders = node->subfolders;
        for (const QString& subfolder : subfolders) {
            const auto target = targetOf(subfolder);
            if (!target || !sameKey(nameView(target->id), nameView(subfolder)))
                return std::nullopt;
            const auto parentId = parentText(target->id);
            if (!parentId)
                return std::nullopt;
            if (!candidate)
                candidate = Target{*parentText(target->path), *parentId};
            else if (!sameKey(candidate->id, *parentId))
                return std::nullopt;
        }
        return candidate;
    }

    const Indexed& m_input;
    const Placement& m_placement;
    QHash<Key, Node> m_nodes;
    QHash<Key, std::optional<Target>> m_targets;
};

/// The folder moves for the old folders, then the file moves outside them.
QList<CloudRelocation::Move> moveList(const Indexed& input, const Placement& placement, const OldFolders& old)
{
    QList<CloudRelocation::Move> result;
    FolderTree tree(input, placement, old.rootOf);
    for (const QString& root : old.roots)
        tree.moves(keyOf(root), result);
    // The hashed mirror files are in path order.
    for (size_t i = 0; i < input.hashed; ++i)
        if (placement.moves(i) && old.rootOf[i] == npos)
            result.append({input.mirror[i].path->string(), input.library[placement.moveOf[i]].path->string()});
    return result;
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
            + GermanFormat::counted(state.taken, QStringLiteral("Datei"), QStringLiteral("Dateien"))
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
    using namespace detail_OrganizeCloudCheck;
    auto result = cloudOnlyOf(indexed(Compacted(library), Compacted(mirror), unhashed));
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
    if (pendingMoves >= 1)
        return QStringLiteral("OneDrive zieht noch ")
            + GermanFormat::counted(pendingMoves, QStringLiteral("Umzug"), QStringLiteral("Umzüge"))
            + QStringLiteral(" nach.");
    if (isOutdated)
        return QStringLiteral("OneDrive ist umgezogen. Neu vergleichen, dann steht hier der Stand.");
    if (free && *free < uploadBytes)
        return QStringLiteral("In OneDrive fehlen ") + GermanFormat::bytes(uploadBytes - *free)
            + QStringLiteral(" Platz.");
    if (!moves.isEmpty())
        return QStringLiteral("Erst ordnen: ")
            + GermanFormat::counted(moves.size(), QStringLiteral("Schritt"), QStringLiteral("Schritte"))
            + QStringLiteral(" offen.");
    if (!oldFolders.isEmpty())
        return QStringLiteral("Hochladen geht an den richtigen Platz. ")
            + GermanFormat::counted(oldFolders.size(), QStringLiteral("Ordner liegt"), QStringLiteral("Ordner liegen"))
            + QStringLiteral(" in OneDrive noch in alter Ordnung.");
    if (misplaced == 0) {
        if (uploadBytes <= 0)
            return QStringLiteral("OneDrive hat die gleiche Ordnung wie die Bibliothek.");
        return QStringLiteral("OneDrive hat die gleiche Ordnung. Noch ") + GermanFormat::bytes(uploadBytes)
            + QStringLiteral(" hochzuladen.");
    }
    return QStringLiteral("Hochladen geht an den richtigen Platz. ")
        + GermanFormat::counted(blocked, QStringLiteral("Datei liegt"), QStringLiteral("Dateien liegen"))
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

    // The union plan is made over the same compact listings whose order the
    // check reads.
    const Compacted libraryCompact(library);
    std::optional<Compacted> narrowed;
    if (mirrorPieces.isEmpty()) {
        narrowed.emplace(drive.inventory);
    } else {
        narrowed.emplace(drive.inventory, mirrorPieces);
        if (narrowed->repeats()) {
            view.inventory = kelvast::within(drive.inventory, mirror);
            narrowed.emplace(view.inventory);
        }
    }
    const Compacted& mirrorCompact = *narrowed;
    const Indexed input = indexed(libraryCompact, mirrorCompact, view.withoutHash);
    std::optional<CompactPlan> unionPlan;
    if (!plan)
        unionPlan = UnionPlanner::planCompact(libraryCompact.compact, mirrorCompact.compact);

    // Whether content lies anywhere in the drive is asked only of the
    // planned uploads and of library contents the mirror lacks: the drive
    // is read once for those (sizes first), not held whole in a set.
    QSet<Fingerprint> asked;
    if (unionPlan)
        for (qsizetype i = 0; i < unionPlan->uploadCount(); ++i)
            asked.insert(libraryCompact.fingerprint(unionPlan->sourceEntry(i)));
    for (const Keyed& file : input.library)
        if (input.firstMirrorOf[file.content] == npos)
            asked.insert(*file.fingerprint);
    QSet<qint64> askedSizes;
    for (const Fingerprint& fingerprint : std::as_const(asked))
        askedSizes.insert(fingerprint.size);
    QSet<Fingerprint> onDrive;
    if (!asked.isEmpty())
        for (const Fingerprint& fingerprint : drive.inventory)
            if (askedSizes.contains(fingerprint.size) && asked.contains(fingerprint))
                onDrive.insert(fingerprint);

    const bool mayHoldBack = summary.pendingMoves > 0;
    QHash<QString, qsizetype> folderIndex;
    const auto upload = [&](const RelativePath& destination, const Fingerprint& fingerprint) {
        const QString label = uploadFolder(destination.string());
        auto found = folderIndex.constFind(label);
        if (found == folderIndex.cend()) {
            found = folderIndex.insert(label, summary.uploads.size());
            summary.uploads.append({label, 0, 0});
        }
        Folder& folder = summary.uploads[*found];
        ++folder.files;
        folder.bytes = saturatingAdd(folder.bytes, fingerprint.size);
        ++summary.uploadFiles;
        summary.uploadBytes = saturatingAdd(summary.uploadBytes, fingerprint.size);
        if (mayHoldBack && relocations.holdsBack(destination.string()))
            ++summary.heldBack;
    };
    if (unionPlan) {
        // Uploads of content that lies anywhere in the drive are left out.
        for (qsizetype i = 0; i < unionPlan->uploadCount(); ++i) {
            const qsizetype entry = unionPlan->sourceEntry(i);
            const Fingerprint& fingerprint = libraryCompact.fingerprint(entry);
            if (onDrive.contains(fingerprint))
                continue;
            const std::optional<RelativePath> renamed = unionPlan->conflictDestination(i);
            upload(renamed ? *renamed : libraryCompact.path(entry), fingerprint);
        }
    } else {
        for (const Transfer& transfer : plan->transfers)
            if (transfer.from == Side::local)
                upload(transfer.destination, transfer.fingerprint);
    }
    std::stable_sort(summary.uploads.begin(), summary.uploads.end(), [](const Folder& a, const Folder& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : plainLess(a.path, b.path);
    });

    const Placement placement = placeFiles(input, onDrive);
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
