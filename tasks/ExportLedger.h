#pragma once

// Every finished export the export watch has seen, so that the post plan can
// offer the exports no post uses yet. Stored as "exporte.json" in the
// application's support folder.

#include "tasks/PostPage.h"

#include "core/Json.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <iterator>
#include <optional>
#include <utility>

namespace kelvast::tasks {

class Assignment;

struct ExportLedger {
    /// One export as first seen.
    struct Entry {
        ExportRef ref;
        QDateTime firstSeen;
        /// The library original it was made from.
        std::optional<RelativePath> original;
        std::optional<QString> adventureID;
        std::optional<qint64> pixelWidth;
        std::optional<qint64> pixelHeight;
        std::optional<QDateTime> captureDate;
        std::optional<qint64> rating;
        /// A video's length in seconds.
        std::optional<double> duration;

        bool operator==(const Entry&) const = default;
    };

    /// Entries read in place: a shared copy of a ledger's entry list (taken
    /// without copying a record) and the positions chosen from it, in order.
    /// Later changes to the ledger do not reach it; while it lives, the first
    /// such change copies the ledger's list once.
    class EntryView {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Entry;
            using difference_type = qsizetype;
            using pointer = const Entry*;
            using reference = const Entry&;

            const_iterator() = default;
            const_iterator(const EntryView* view, qsizetype index) : m_view(view), m_index(index) {}
            const Entry& operator*() const { return (*m_view)[m_index]; }
            const Entry* operator->() const { return &(*m_view)[m_index]; }
            const_iterator& operator++()
            {
                ++m_index;
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator before = *this;
                ++m_index;
                return before;
            }
            bool operator==(const const_iterator&) const = default;

        private:
            const EntryView* m_view = nullptr;
            qsizetype m_index = 0;
        };

        EntryView() = default;
        EntryView(QList<Entry> entries, QList<qsizetype> positions)
            : m_entries(std::move(entries)), m_positions(std::move(positions))
        {}

        qsizetype size() const { return m_positions.size(); }
        bool isEmpty() const { return m_positions.isEmpty(); }
        const Entry& operator[](qsizetype i) const { return m_entries[m_positions[i]]; }
        const Entry& at(qsizetype i) const { return (*this)[i]; }
        const Entry& first() const { return (*this)[0]; }
        const Entry& last() const { return (*this)[size() - 1]; }
        const_iterator begin() const { return const_iterator(this, 0); }
        const_iterator end() const { return const_iterator(this, size()); }

        /// The entries copied out, for callers that keep or change them.
        QList<Entry> toList() const;
        operator QList<Entry>() const { return toList(); }

    private:
        QList<Entry> m_entries;
        QList<qsizetype> m_positions;
    };

    /// In the order recorded.
    QList<Entry> entries;
    /// Content hashes the user chose never to post.
    QSet<QString> neverPost;
    /// Only exports first seen at or after this moment are offered; absent
    /// until posting starts.
    std::optional<QDateTime> postingSince;

    bool operator==(const ExportLedger&) const = default;

    /// The identifier of a watched export folder, used as `ExportRef::root`:
    /// the first 12 lower-case hex digits of the SHA-256 of the folder's
    /// cleaned absolute path, without a trailing "/" ("/" stays "/").
    static QString rootID(const QString& folder);

    /// Adds an export unless its content was seen before (the first sighting
    /// wins); an entry at the same root and path is replaced (removed, the
    /// new one appended).
    void record(const Entry& entry);

    /// The entries since `postingSince` that are neither marked never to
    /// post nor on a page of an assignment that is not deleted: those of an
    /// adventure first, by adventure in plain text order, then those without;
    /// each group oldest first, ties in ledger order. Empty without
    /// `postingSince`. The entries are read in place, not copied.
    EntryView unplanned(const QList<Assignment>& assignments) const;
    /// The same over the contents `addUsedContent` collected, for a caller
    /// whose assignments are not in one list.
    EntryView unplannedExcept(const QSet<QString>& used) const;
    /// Adds the contents on the pages of `assignment` unless it is deleted.
    static void addUsedContent(const Assignment& assignment, QSet<QString>& used);
};

size_t qHash(const ExportLedger::Entry& entry, size_t seed = 0) noexcept;
size_t qHash(const ExportLedger& ledger, size_t seed = 0) noexcept;

/// {"entries", "neverPost", "postingSince"?} and {"ref", "firstSeen",
/// "original"?, "adventureID"?, "pixelWidth"?, "pixelHeight"?,
/// "captureDate"?, "rating"?, "duration"?}; dates as seconds since
/// 2001-01-01. Read strictly: a missing required key or a present value of
/// the wrong type fails the whole ledger with DecodingError.
void to_json(Json& j, const ExportLedger::Entry& entry);
void from_json(const Json& j, ExportLedger::Entry& entry);
void to_json(Json& j, const ExportLedger& ledger);
void from_json(const Json& j, ExportLedger& ledger);

} // namespace kelvast::tasks
