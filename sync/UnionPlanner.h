#pragma once

// Compares two places that hold the library's recordings (the library itself,
// `local`, and a backup disk or cloud mirror, `remote`) by content and plans
// the copies after which each side holds every content of the other. Nothing
// is ever planned to be deleted, moved or overwritten: a file whose path is
// taken on the other side travels under a conflict name
// "<stem> (<first 8 digest digits>).<ext>" (then "-2", "-3", … inside the
// parentheses).

#include "core/QuickXorHash.h"
#include "core/RelativePath.h"
#include "sync/CompactListing.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTypeInfo>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvast {

namespace detail_UnionPlanner {
struct Planned;
}

/// One place's files: path relative to the compared root → content.
using Listing = QHash<RelativePath, Fingerprint>;

/// A `Listing` with its compact form, made once where the listing is made
/// (on the pool thread that hashed or read it), so that every plan over it
/// starts from the compact form instead of compacting the listing again.
/// Both stay as made; the compact form numbers each entry by where its path
/// and fingerprint lie in the held listing (`place`), its position in the
/// listing's iteration order. Copies share both.
class PreparedListing {
public:
    /// No files.
    PreparedListing();
    /// Compacts `listing` (about a second for a million files a side; see
    /// docs/performance.md).
    explicit PreparedListing(Listing listing);
    /// The prepared form of `listing`, the next state of the place
    /// `previous` was prepared for: the entries whose path (as spelled) and
    /// content are unchanged keep their compact form, and only the others
    /// are compacted and merged in; the two listings are walked side by
    /// side in their iteration orders (see docs/performance.md). The same
    /// listing as `PreparedListing(listing)` gives, entry for entry; made
    /// anew once many entries changed since it was last made whole, or when
    /// the two orders part throughout (a listing rehashed to another size).
    static PreparedListing updated(const PreparedListing& previous, Listing listing);
    /// The prepared form of `listing` from a compact form kept from an
    /// earlier run (`CompactListing::load`), which may be of other files or
    /// damaged: each entry of the listing is looked up in it by its path,
    /// and only an entry that is exactly the one `PreparedListing(listing)`
    /// would make keeps its compact form; the others are compacted and
    /// merged in. The same listing as `PreparedListing(listing)` gives,
    /// entry for entry; made whole when more than a quarter differs.
    /// `unchanged`, when given, tells whether the kept form holds exactly
    /// the listing's files (so that it need not be kept again).
    static PreparedListing restored(const CompactListing& kept, Listing listing, bool* unchanged = nullptr);

    /// Both share one compact form (one was prepared from the other with
    /// nothing changed, or is a copy of it).
    bool sharesCompactForm(const PreparedListing& other) const { return m_compact == other.m_compact; }

    const Listing& listing() const { return m_listing; }
    const CompactListing& compact() const { return *m_compact; }
    qsizetype size() const { return m_listing.size(); }

    /// Where the path and fingerprint of the compact entry with insertion
    /// index `i` lie in `listing()`.
    using Place = CompactListing::Finder::File;
    const Place& place(qsizetype i) const { return (*m_places)[size_t(i)]; }

private:
    Listing m_listing;
    std::shared_ptr<const CompactListing> m_compact;
    std::shared_ptr<const std::vector<Place>> m_places;
    /// Entries merged in or dropped since the compact form was last made whole.
    qsizetype m_changedSinceWhole = 0;
};

enum class Side {
    /// The library on this computer.
    local,
    /// The other place (backup disk, cloud mirror folder).
    remote,
};

/// "local" or "remote".
QString toString(Side side);

/// One copy to make.
struct Transfer {
    enum class Reason {
        /// The destination path was free.
        missing,
        /// The path was taken by other content; the copy gets a new name.
        conflict,
    };

    /// The side the file is read from: `local` copies or uploads to the
    /// other place, `remote` copies back into the library.
    Side from = Side::local;
    /// The file's path on the `from` side.
    RelativePath source;
    /// The path it gets on the other side.
    RelativePath destination;
    /// What the finished copy is verified against.
    Fingerprint fingerprint;
    Reason reason = Reason::missing;

    bool operator==(const Transfer&) const = default;
};

size_t qHash(const Transfer& transfer, size_t seed = 0);
QString toString(Transfer::Reason reason);

struct SyncPlan {
    /// In planning order.
    QList<Transfer> transfers;

    /// Transfers from `local`.
    qsizetype uploadCount() const;
    /// Transfers from `remote`.
    qsizetype downloadCount() const;
    /// The transfers for which `keep` holds, order unchanged.
    SyncPlan filtered(const std::function<bool(const Transfer&)>& keep) const;
    /// Without the uploads whose content is in `contents` (for example
    /// anywhere on the cloud drive); transfers from `remote` always stay.
    SyncPlan skippingUploads(const QSet<Fingerprint>& contents) const;

    bool operator==(const SyncPlan&) const = default;
};

/// A plan over two compact listings: the transfers of `SyncPlan`, each held
/// as the number of its entry in the listing it is read from (8 bytes a
/// transfer; a conflict name is kept beside). Both listings must outlive it.
class CompactPlan {
public:
    qsizetype size() const { return qsizetype(m_steps.size()); }
    bool isEmpty() const { return m_steps.empty(); }
    /// Transfers from `local` come first.
    qsizetype uploadCount() const { return m_uploads; }
    qsizetype downloadCount() const { return size() - m_uploads; }

    Side from(qsizetype i) const { return i < m_uploads ? Side::local : Side::remote; }
    /// The listing of `from(i)`.
    const CompactListing& sourceListing(qsizetype i) const { return i < m_uploads ? *m_local : *m_remote; }
    /// The entry of sourceListing(i) that travels.
    qsizetype sourceEntry(qsizetype i) const { return m_steps[size_t(i)].entry; }
    Transfer::Reason reason(qsizetype i) const
    {
        return m_steps[size_t(i)].destination == noDestination ? Transfer::Reason::missing : Transfer::Reason::conflict;
    }
    /// The new path of a conflict transfer; absent for `missing`, which
    /// keeps the source path.
    std::optional<RelativePath> conflictDestination(qsizetype i) const;

    /// Transfer `i` in full.
    Transfer transfer(qsizetype i) const;
    SyncPlan toSyncPlan() const;

    /// One transfer as the plan keeps it.
    struct Step {
        std::uint32_t entry;
        std::uint32_t destination; // index of its conflict name, or noDestination
    };
    static constexpr std::uint32_t noDestination = 0xFFFFFFFFu;

private:
    friend struct UnionPlanner;

    const CompactListing* m_local = nullptr;
    const CompactListing* m_remote = nullptr;
    std::vector<Step> m_steps;
    qsizetype m_uploads = 0;
    QList<RelativePath> m_destinations;
};

/// A plan over two `Listing`s, each transfer held as where its path and
/// fingerprint lie in the listing it is read from (20 bytes a transfer; a
/// conflict name is kept beside). The plan shares both listings, so they
/// stay as planned whatever becomes of the caller's copies; a transfer's
/// texts are the listing's own, shared, when it is asked for.
class ListingPlan {
public:
    qsizetype size() const { return qsizetype(m_steps.size()); }
    bool isEmpty() const { return m_steps.empty(); }
    /// Transfers from `local` come first.
    qsizetype uploadCount() const { return m_uploads; }
    qsizetype downloadCount() const { return size() - m_uploads; }

    Side from(qsizetype i) const { return i < m_uploads ? Side::local : Side::remote; }
    const RelativePath& source(qsizetype i) const { return *m_steps[size_t(i)].source; }
    const Fingerprint& fingerprint(qsizetype i) const { return *m_steps[size_t(i)].fingerprint; }
    Transfer::Reason reason(qsizetype i) const
    {
        return m_destination[size_t(i)] == CompactPlan::noDestination ? Transfer::Reason::missing
                                                                      : Transfer::Reason::conflict;
    }
    /// The path on the other side: the source path, or its conflict name.
    const RelativePath& destination(qsizetype i) const
    {
        const std::uint32_t d = m_destination[size_t(i)];
        return d == CompactPlan::noDestination ? source(i) : m_destinations[d];
    }

    /// Transfer `i` in full.
    Transfer transfer(qsizetype i) const;
    SyncPlan toSyncPlan() const;

    /// The transfers `i` for which `keep(i)` holds, order unchanged, over
    /// the same listings.
    ListingPlan filtered(const std::function<bool(qsizetype)>& keep) const&;
    /// The same, narrowing this plan in place instead of filling a second
    /// table of steps. `keep(i)` is asked in ascending order, before any
    /// step at `i` or later has moved, so it may read this plan's transfer `i`.
    ListingPlan filtered(const std::function<bool(qsizetype)>& keep) &&;
    /// Without the uploads whose content is in `contents` (for example
    /// anywhere on the cloud drive); transfers from `remote` always stay.
    ListingPlan skippingUploads(const QSet<Fingerprint>& contents) const&;
    /// The same, narrowing this plan in place.
    ListingPlan skippingUploads(const QSet<Fingerprint>& contents) &&;

    /// A plan of exactly these transfers, each read from a listing of its
    /// own side that holds its source; the transfers from `local` are moved
    /// before the others (each side's order kept), as a planned one has them.
    static ListingPlan of(const SyncPlan& plan);

    /// The same transfers in the same order.
    bool operator==(const ListingPlan& other) const;

private:
    friend struct UnionPlanner;

    struct Step {
        const RelativePath* source;
        const Fingerprint* fingerprint;
    };

    Listing m_local;
    Listing m_remote;
    std::vector<Step> m_steps;
    std::vector<std::uint32_t> m_destination; // index of each step's conflict name, or noDestination
    qsizetype m_uploads = 0;
    QList<RelativePath> m_destinations;
};

struct UnionPlanner {
    /// Every transfer from `local` to `remote` (in ascending order of the
    /// local paths), then every transfer from `remote` to `local`. Both steps
    /// see the listings as given.
    static SyncPlan plan(const Listing& local, const Listing& remote);
    /// The same plan with its transfers made only when asked for: planned
    /// over compact forms of both listings, which are let go before it is
    /// returned (see docs/performance.md).
    static ListingPlan planListings(const Listing& local, const Listing& remote);
    /// The same plan over the compact forms the listings carry already; the
    /// plan shares the listings, not their compact forms.
    static ListingPlan planListings(const PreparedListing& local, const PreparedListing& remote);
    /// The same plan over compact listings, for listings of millions of
    /// files (see docs/performance.md).
    static CompactPlan planCompact(const CompactListing& local, const CompactListing& remote);

    /// The transfers that bring every content of `source` that `destination`
    /// lacks to `destination`, all with `from`, in ascending path order
    /// (plain text order of the composed paths; a surrogate outside a pair,
    /// which no name read from a disk holds, counts as its own code point).
    ///
    /// Skipped: empty files, unfinished copies (".brevlin-partial"), content
    /// that lies anywhere on the destination (an unfinished copy there does
    /// not count: it is removed as a leftover), and every path after the
    /// first of one content. Names compare case-insensitively and by composed
    /// form. A file never lands on a path that the destination, or an
    /// earlier transfer, uses for a file or a folder, and never below a path
    /// that is a file there: a folder whose name is a file on the
    /// destination gets a conflict name of its own.
    static QList<Transfer> oneWay(Side from, const Listing& source, const Listing& destination);

private:
    static ListingPlan listingPlanOf(const Listing& local, const Listing& remote, detail_UnionPlanner::Planned planned);
};

} // namespace kelvast

// Texts and numbers only: a plan's list may move its transfers in memory.
Q_DECLARE_TYPEINFO(kelvast::Transfer, Q_RELOCATABLE_TYPE);
