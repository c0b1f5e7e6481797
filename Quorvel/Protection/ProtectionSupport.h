#pragma once
// Work the protection controller hands to pool threads: the copy counts over
// all places (run on a worker, its result assigned on the GUI thread), the
// throttle of fingerprinting reports, the OneDrive inventory cut down to the
// library's folder, and the OneDrive diagnosis file; and what the parts of
// the controller share: the stored scopes and the pending count.

#include "KelvastCloud/RemoteInventory.h"
#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/QuickXorHash.h"
#include "core/RelativePath.h"
#include "core/Saturating.h"
#include "files/LibraryHasher.h"
#include "sync/CopyStatus.h"
#include "sync/DepartureCheck.h"
#include "sync/SyncScope.h"
#include "sync/UnionPlanner.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <optional>

namespace quorvel {

/// What one count is made from: copies of the controller's values at the
/// moment the count was asked for (shared, so taking them costs nothing).
struct CountInputs {
    QList<kelvast::LibraryFile> files;
    std::optional<kelvast::Listing> library;
    /// Count the places again; otherwise `copies` stays as it is and only the
    /// verdict and the departure figures follow the files.
    bool recount = false;
    std::optional<kelvast::Listing> backup;
    /// The OneDrive inventory; only while OneDrive is connected.
    std::optional<kelvast::Listing> drive;
    QList<kelvast::Listing> extra;

    /// The controller's current values, to tell what changed and to reuse a
    /// set whose inventory is still the one it was built from.
    std::optional<QSet<kelvast::Fingerprint>> backupContents;
    std::optional<kelvast::Listing> backupCounted;
    std::optional<QSet<kelvast::Fingerprint>> oneDriveContents;
    std::optional<kelvast::Listing> driveCounted;
    std::optional<QHash<kelvast::RelativePath, qint64>> copies;
    kelvast::CopyStatus status;
    std::optional<kelvast::DepartureCheck> departure;
};

/// The counts, with what differs from the inputs' current values.
struct Counts {
    bool recounted = false;
    std::optional<QSet<kelvast::Fingerprint>> backupContents;
    bool backupContentsChanged = false;
    /// The inventories the sets were built from.
    std::optional<kelvast::Listing> backupCounted;
    std::optional<kelvast::Listing> driveCounted;
    std::optional<QSet<kelvast::Fingerprint>> oneDriveContents;
    bool oneDriveContentsChanged = false;
    std::optional<QHash<kelvast::RelativePath, qint64>> copies;
    bool copiesChanged = false;
    kelvast::CopyStatus status;
    bool statusChanged = false;
    /// Single copies before the Mac leaves the desk, without a measured
    /// speed; absent while the inventory or the counts are absent.
    std::optional<kelvast::DepartureCheck> departure;
    bool departureChanged = false;
};

/// The copy counts, the verdict and the departure figures of `inputs`.
/// Runs on any thread; touches nothing but its arguments.
Counts countPlaces(const CountInputs& inputs);

/// The departure figures without a measured speed: the library inventory,
/// extended by a placeholder for every file added or changed since (it never
/// matches a copy), against the counts.
kelvast::DepartureCheck departureBasis(const QList<kelvast::LibraryFile>& files, const kelvast::Listing& inventory,
                                       const QHash<kelvast::RelativePath, qint64>& copies);

/// A fingerprinting report goes on to the GUI thread only while nothing had
/// to be read yet (it carries no rate), at every 25th file and at the last.
bool hashingReportPasses(const kelvast::LibraryHasher::Progress& progress);

/// The OneDrive diagnosis: how the library and the OneDrive folder differ,
/// in counts over everything and samples of at most 20 paths without hash,
/// 30 paths per kind and 3 OneDrive candidates per differing pair.
kelvast::Json oneDriveDiagnosis(const kelvast::Listing& local, const kelvast::Listing& remote,
                                const QList<kelvast::RelativePath>& withoutHash, const QString& remoteFolder);

/// Writes the diagnosis to "reports/onedrive.json" in `supportFolder`,
/// pretty-printed and atomically; every failure leaves the old file.
void writeOneDriveDiagnosis(const kelvast::Listing& local, const kelvast::RemoteInventory& remote,
                            const QString& remoteFolder, const QString& supportFolder);

/// How many transfers a plan gives and their bytes.
struct ProtectionPendingCount {
    qsizetype files = 0;
    qint64 bytes = 0;
};

/// The transfers of `plan` that `admits` (side, source) lets through, counted.
template <typename Admits> ProtectionPendingCount countTransfers(const kelvast::ListingPlan& plan, const Admits& admits)
{
    ProtectionPendingCount count;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        if (!admits(plan.from(i), plan.source(i)))
            continue;
        count.files += 1;
        count.bytes = kelvast::saturatingAdd(count.bytes, std::max<qint64>(plan.fingerprint(i).size, 0));
    }
    return count;
}

/// The scope stored under `key` in the standard user defaults, its folders
/// always upload-only; the whole library when nothing readable is stored.
kelvast::SyncScope loadScope(const QString& key);
/// Writes the folders of `scope` under `key`; the direction already stored stays.
void storeScope(const QString& key, const kelvast::SyncScope& scope);

} // namespace quorvel
