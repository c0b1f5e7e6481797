#pragma once

// Runs a list of verified copies, a few at the same time, reports progress
// after each ended copy, stops starting new ones on request, and returns one
// report of what arrived, what failed and why, and what never started.

#include "core/QuickXorHash.h"
#include "files/VolumeCheck.h"
#include "platform/VolumeIdentity.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kelvast {

struct CopyJob {
    QString source;
    QString destination;
    /// The byte count the caller expects; used for progress only.
    qint64 size = 0;
    std::optional<Fingerprint> expected;
    /// The chosen folder the destination lies below (the library, a backup
    /// folder, the import target) with the volume it must still lie on; the
    /// caller takes it when the job list is made.
    ChosenFolder target;
    bool operator==(const CopyJob&) const = default;
};

struct CopyFailure {
    CopyJob job;
    /// German text for the user.
    QString reason;
    bool operator==(const CopyFailure&) const = default;
};

struct BatchProgress {
    int doneFiles = 0;
    int totalFiles = 0;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
    bool operator==(const BatchProgress&) const = default;
};

struct BatchCopyReport {
    QList<CopyJob> copied;
    QList<CopyFailure> failed;
    QList<CopyJob> notStarted;
    /// Destination → fingerprint of the copy that arrived there.
    QHash<QString, Fingerprint> verified;
    bool operator==(const BatchCopyReport&) const = default;
};

namespace BatchCopier {

/// Runs the jobs in list order, at most `concurrency` at once (below 1
/// counts as 1), on a fixed set of that many worker threads. Each job is a
/// verified copy (`VerifiedCopier::copyUnflushed`) that ends only once a
/// flush of its folder that began after its name appeared has succeeded;
/// one flush serves every copy named in that folder before it began, so
/// copies that end together share it. A copy counts (in `progress` and in
/// the report) only once its data and its name are on the medium; a failed
/// flush fails the copy.
/// The jobs into one chosen folder share one guard of it (checked once,
/// then held). `progress` is called once per ended copy and `isCancelled`
/// before each start, both on the calling thread. Once a chosen folder is
/// found off its volume, no further copy starts: the copies in flight end
/// with the same sentence, and the rest are `notStarted`. Returns when every
/// started copy has ended; never throws: a failed copy is a `CopyFailure` in
/// the report.
BatchCopyReport run(const QList<CopyJob>& jobs, int concurrency,
                    const std::function<void(const BatchProgress&)>& progress,
                    const std::function<bool()>& isCancelled);

/// How many copies to run at once from the disk of `source` to the disk of
/// `destination` (docs/performance.md, "Verified copy"): one when either is
/// a spinning disk, two when either is a removable medium (a card reader),
/// four between other disks and where nothing is known.
int concurrencyFor(const QString& source, const QString& destination);
int concurrencyFor(const std::optional<platform::DiskTraits>& source,
                   const std::optional<platform::DiskTraits>& destination);

/// The German reason of a copy failure: the sentence of the error.
QString reasonText(const std::exception_ptr& error);

} // namespace BatchCopier

} // namespace kelvast
