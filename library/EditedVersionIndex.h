#pragma once

// Edited versions and exports next to camera originals: each file's verdict,
// the original an edited version was made from, the queries the viewer,
// assignments and collections ask, and the ledger ("fassungen") that keeps
// the costly per-file evidence between scans.

#include "core/EditSignals.h"
#include "core/EditVerdict.h"
#include "core/Json.h"
#include "core/PerceptualHash.h"
#include "core/RelativePath.h"
#include "core/VersionMatcher.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace kelvast {

struct EditedVersion {
    RelativePath path;
    EditVerdict verdict;
    std::optional<RelativePath> original;
    std::optional<MatchConfidence> confidence;

    bool operator==(const EditedVersion&) const = default;
    bool isEdited() const { return verdict.isEdited(); }
    std::optional<EditingTool> tool() const { return verdict.isEdited() ? verdict.tool : std::nullopt; }

    Json toJson() const;
    static EditedVersion fromJson(const Json& value);
};

class EditedVersionIndex {
public:
    EditedVersionIndex() = default;
    /// The first record of a path counts.
    explicit EditedVersionIndex(QList<EditedVersion> records);
    static const EditedVersionIndex& empty();

    /// Every record by its path (made on each call: the index keeps the
    /// records of plain files apart, by their verdict alone).
    QHash<RelativePath, EditedVersion> records() const;
    const QHash<RelativePath, QList<EditedVersion>>& byOriginal() const { return m_byOriginal; }

    bool isEmpty() const { return m_records.isEmpty() && m_plain.isEmpty(); }
    std::optional<EditedVersion> record(const RelativePath& path) const;
    bool isEdited(const RelativePath& path) const;
    QSet<RelativePath> editedPaths() const;
    QList<RelativePath> originalsWithVersions() const;
    QList<EditedVersion> unmatched() const;
    QList<EditedVersion> versions(const RelativePath& path) const;
    QHash<RelativePath, QList<EditedVersion>> versions(const QList<RelativePath>& paths) const;
    std::optional<RelativePath> original(const RelativePath& path) const;
    QList<RelativePath> family(const RelativePath& path) const;

    /// "", "1 Fassung", "1.234 Fassungen".
    static QString versionsLabel(qint64 count);

    bool operator==(const EditedVersionIndex&) const = default;

private:
    /// A file's record when it tells more than a verdict: an edited version,
    /// or a file with an original or a match confidence.
    QHash<RelativePath, EditedVersion> m_records;
    /// The verdict of every other file (an original or unclear, nothing
    /// more): most of a library, kept without a whole record each.
    QHash<RelativePath, EditVerdict::Kind> m_plain;
    QHash<RelativePath, QList<EditedVersion>> m_byOriginal;
};

namespace EditedVersionBuilder {

struct Input {
    RelativePath path;
    EditSignals signals_;
    std::optional<PerceptualHash> hash;
    bool operator==(const Input&) const = default;
};

/// One record per input, in input order: verdicts decided, edited versions
/// paired with the given originals and the unedited inputs.
QList<EditedVersion> records(const QList<Input>& inputs, const QList<OriginalCandidate>& originals);

} // namespace EditedVersionBuilder

struct EditedLedger {
    static QString kind() { return QStringLiteral("fassungen"); }

    struct Entry {
        qint64 size = 0;
        std::optional<double> modified; ///< seconds since 1970
        EditSignals signals_;
        std::optional<PerceptualHash> hash;
        bool operator==(const Entry&) const = default;
    };

    QHash<QString, Entry> entries;

    bool operator==(const EditedLedger&) const = default;

    qsizetype count() const { return entries.size(); }
    /// The cached entry while size and modification time are unchanged;
    /// valid until the entries change.
    const Entry* entry(const RelativePath& path, qint64 size, const std::optional<QDateTime>& modified) const;
    void set(const EditSignals& clues, const std::optional<PerceptualHash>& hash, const RelativePath& path, qint64 size,
             const std::optional<QDateTime>& modified);
    void prune(const QSet<RelativePath>& keep);

    /// Compact JSON; dates inside the signals as seconds since 2001,
    /// "modified" as seconds since 1970.
    QByteArray encode() const;
    /// The same bytes made piece by piece, each piece handed to `write` as
    /// soon as it holds `pieceBytes` or more (and the rest at the end), so
    /// that the text of a large library is never held whole. Stops and
    /// answers false once `write` does.
    bool encode(const std::function<bool(const char* data, std::size_t size)>& write,
                std::size_t pieceBytes = std::size_t(1) << 20) const;
    /// Strict: a missing "entries" or any incomplete entry fails (DecodingError).
    static EditedLedger decode(const QByteArray& bytes);
    /// The same, a compact ledger read in up to `pieces` runs of entries at
    /// once (one thread each); the answer does not depend on `pieces`.
    static EditedLedger decode(const QByteArray& bytes, int pieces);
};

} // namespace kelvast

// Every member is a plain value or one of Qt's implicitly shared types (or an
// optional of one), none points into the entry itself: the ledger's table
// grows by copying its entries' bytes instead of moving each field.
Q_DECLARE_TYPEINFO(kelvast::EditedLedger::Entry, Q_RELOCATABLE_TYPE);
