#pragma once

// One place's files held compactly, for listings of a million files and
// more: the entries in path order, 44 bytes each with size and digest, the
// names as UTF-8 in one buffer and each run of entries in one folder
// sharing that folder's path (see docs/performance.md). It holds what a
// `Listing` holds, path → content, and the union planner plans over it
// directly.

#include "core/QuickXorHash.h"
#include "core/RelativePath.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvast {

class CompactListing {
public:
    class Builder;

    CompactListing() = default;

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    /// Entry `i`, counted in path order (scalar-value order of the composed
    /// paths, as RelativePath orders them).
    RelativePath path(qsizetype i) const;
    Fingerprint fingerprint(qsizetype i) const;
    /// The position of the builder call that added entry `i` (the first of
    /// them when a path was given twice).
    qsizetype insertionIndex(qsizetype i) const { return m_entries[size_t(i)].insertion; }

    /// The composed path in two pieces as UTF-8 (a lone surrogate of a
    /// QString in the three-byte form of its value): the folder, empty at
    /// the top level, and the last component. The byte order of the whole,
    /// folder + "/" + name, is scalar-value order.
    QByteArrayView folderUtf8(qsizetype i) const;
    QByteArrayView nameUtf8(qsizetype i) const;
    /// Entries with the same number lie in the same folder (one folder may
    /// have several numbers). 0 at the top level.
    std::uint32_t folderNumber(qsizetype i) const { return m_entries[size_t(i)].folder & folderMask; }
    /// The composed path, whole, appended to `out`.
    void appendComposedUtf8(qsizetype i, std::string& out) const;
    /// The path as it was given; differs from the composed one only for a
    /// decomposed spelling.
    void appendSpelledUtf8(qsizetype i, std::string& out) const;
    /// The given path is plain ASCII (and so also its composed form).
    bool isAscii(qsizetype i) const { return m_entries[size_t(i)].folder & asciiFlag; }
    /// The name of an unfinished copy (RelativePath::isPartialCopy()).
    bool isPartialCopy(qsizetype i) const { return m_entries[size_t(i)].folder & partialFlag; }
    qint64 fileSize(qsizetype i) const { return m_entries[size_t(i)].size; }
    /// The digest text appended to `out` as UTF-8, without building a QString.
    void appendDigest(qsizetype i, std::string& out) const;
    /// Equal for equal contents (size and digest).
    std::uint64_t contentHash(qsizetype i) const;
    /// Entry `i` here and entry `j` of `other` hold the same content.
    bool sameContent(qsizetype i, const CompactListing& other, qsizetype j) const;

    /// Paths that were given again after an earlier spelling of the same
    /// composed path, as given. Like `Listing::insert`, the earlier entry
    /// keeps its spelling and takes the later content; these are the
    /// spellings that were folded into it, so a caller can report them.
    const QStringList& repeatedPaths() const { return m_repeated; }

    /// The bytes a listing keeps for a text: UTF-8, with a lone surrogate in
    /// the three-byte form of its value.
    static QByteArray textBytes(QStringView text);

    /// Bytes in use by the entries, folders and names.
    std::size_t memoryBytes() const;

    /// The entries `keep` of `base` (positions in ascending order) and
    /// every entry of `added`, in path order, without converting or sorting
    /// the kept ones again: the listing a builder would make of the same
    /// files, except for the insertion indices (the kept entry `keep[j]`
    /// gets `keepInsertion[j]`, an added one with insertion index `i` gets
    /// `addedInsertion[i]`) and that one folder may have more numbers. The
    /// names of the entries not kept stay in the buffer until the listing
    /// is built anew. Absent when an added path is among the kept ones.
    static std::optional<CompactListing> merged(const CompactListing& base, const std::vector<std::uint32_t>& keep,
                                                const std::vector<std::uint32_t>& keepInsertion,
                                                const CompactListing& added,
                                                const std::vector<std::uint32_t>& addedInsertion);

    /// The listing as bytes to keep in a file, laid out anew as a builder
    /// lays it out (one folder number for each run of entries in a folder,
    /// no names of entries merged away); the insertion indices are not
    /// kept. In this machine's byte order: a file from another kind of
    /// machine reads as damaged.
    QByteArray encode() const;
    /// A listing from `encode()`'s bytes; absent when they are not such a
    /// listing (of another format, cut short, pointing outside itself, or
    /// out of path order). Its insertion indices are its positions. What it
    /// holds is not trusted beyond that: it may be of other files than the
    /// caller thinks, or damaged inside its names and digests, so its
    /// entries are used only where a `Finder` finds them for a caller's
    /// own path and fingerprint.
    static std::optional<CompactListing> decode(QByteArrayView bytes);
    /// The largest file `load` reads (1 GiB, about 15 million files).
    static constexpr qint64 maximumFileSize = qint64(1) << 30;
    /// `decode` of the file; absent when it is missing, unreadable, larger
    /// than `maximumFileSize` or damaged.
    static std::optional<CompactListing> load(const QString& file);
    /// Writes `encode()` to `file`, replacing it as a whole (nothing
    /// flushed: after a crash the file may be short, which `load` refuses).
    /// The folder must exist. False when it could not be written.
    bool save(const QString& file) const;

    class Finder;

private:
    // The high bits of Entry::folder.
    enum Flag : std::uint32_t {
        asciiFlag = 1u << 28,
        partialFlag = 1u << 29,
        // Two 32-bit lengths stand just before the name bytes: of the whole
        // given spelling that follows the name (0: the composed path) and
        // of the digest text after that.
        extraFlag = 1u << 30,
        textDigestFlag = 1u << 31,
    };
    static constexpr std::uint32_t folderMask = (1u << 28) - 1;
    static constexpr int nameLengthShift = 40;

    // 44 bytes an entry, beside its name bytes.
    struct __attribute__((packed, aligned(4))) Entry {
        std::uint64_t name = 0; // offset (low 40 bits) and length of the name bytes in m_bytes
        std::int64_t size = 0;
        std::uint32_t folder = 0; // folder record + 1 (0: top level), and the flags
        std::uint32_t insertion = 0;
        std::uint8_t digest[20] = {}; // a 40-digit lowercase hexadecimal digest as bytes
    };
    static_assert(sizeof(Entry) == 44);

    struct Folder {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
    };

    struct Extra {
        std::uint32_t spelledLength = 0;
        std::uint32_t digestLength = 0;
    };

    static std::uint64_t nameOffset(const Entry& e) { return e.name & ((std::uint64_t(1) << nameLengthShift) - 1); }
    static std::uint32_t nameLength(const Entry& e) { return std::uint32_t(e.name >> nameLengthShift); }
    Extra extraOf(const Entry& e) const;
    QByteArrayView digestText(const Entry& e) const;

    std::vector<Entry> m_entries;
    std::vector<Folder> m_folders;
    std::vector<char> m_bytes;
    QStringList m_repeated;
};

/// Finds in a listing the entry a builder would make of one file: the same
/// composed path, split the same into folder and name, the same spelling,
/// flags, size and digest. Built once over the listing (a table of 8 bytes
/// for each entry at most half full); the listing must outlive it.
class CompactListing::Finder {
public:
    explicit Finder(const CompactListing& listing);
    /// The position of the entry, or -1 when none is exactly that file.
    qsizetype find(const RelativePath& path, const Fingerprint& fingerprint);
    /// One file to find.
    struct File {
        const RelativePath* path = nullptr;
        const Fingerprint* fingerprint = nullptr;
    };
    /// The same for many files: `found[i]` for `files[i]`. The texts, table
    /// slots and entries of the files some way ahead are asked for while
    /// one is compared, as the look-ups of a large listing wait on memory.
    void find(const File* files, std::size_t count, qsizetype* found);

private:
    struct Looked {
        std::uint64_t hash = 0;
        std::uint64_t slot = 0;
        qsizetype candidate = -1;
    };
    bool isPlainAscii(qsizetype k) const;
    qsizetype probe(Looked& looked) const;
    bool sameSpelling(qsizetype k, const RelativePath& path);
    bool samePlainFile(qsizetype k, const RelativePath& path, const Fingerprint& fingerprint) const;
    bool sameFile(qsizetype k, const RelativePath& path, const Fingerprint& fingerprint);

    const CompactListing& m_listing;
    std::vector<std::uint64_t> m_slots; // entry + 1 (low half) and the path hash's high half; 0: free
    std::uint64_t m_mask = 0;
    std::string m_composed;
    std::string m_spelled;
    std::string m_digest;
};

class CompactListing::Builder {
public:
    /// Room for `entries` entries of about `pathBytes` path bytes in all.
    void reserve(qsizetype entries, qsizetype pathBytes);

    /// Adds a file by UTF-8 path text, normalised as RelativePath::make()
    /// does, and its digest text, stored lowercase as Fingerprint does.
    /// False, and nothing added, when the path does not normalise or
    /// either text is not valid UTF-8.
    bool add(QByteArrayView utf8Path, qint64 size, QByteArrayView digest);
    /// Adds a file of a `Listing`.
    void add(const RelativePath& path, const Fingerprint& fingerprint);

    qsizetype size() const { return qsizetype(m_pending.size()); }

    /// The listing in path order; the builder is empty afterwards. A path
    /// given twice (by its composed form) is one entry, as in a `Listing`:
    /// see repeatedPaths().
    CompactListing build();

private:
    struct Digest {
        std::uint8_t bytes[20] = {};
        bool isText = false;
        QByteArrayView text;
    };

    // An entry before sorting: its whole composed path at `offset`, after
    // the extra lengths when flagged, then the spelling and digest text.
    struct Pending {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t flags = 0;
        std::int64_t size = 0;
        std::uint8_t digest[20] = {};
    };

    void append(QByteArrayView composed, QByteArrayView spelled, bool ascii, qint64 size, const Digest& digest);
    void appendPath(const RelativePath& path, qint64 size, const Digest& digest);
    Extra extraOf(const Pending& p) const;

    std::vector<Pending> m_pending;
    std::vector<char> m_bytes;
    // Room for the texts of one `Listing` entry being added.
    std::string m_composed;
    std::string m_spelled;
    std::string m_digest;
};

} // namespace kelvast
