#pragma once

// Runs a list of verified copies, a few at the same time, reports progress
// after each ended copy, stops starting new ones on request, and returns one
// report of what arrived, what failed and why, and what never started.

#include "core/QuickXorHash.h"
#include "files/VolumeCheck.h"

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

/// How many copies the application runs at once, from a card, to a backup
/// disk and into the library alike: every caller of `run` passes it, and
/// the benchmark measures it.
inline constexpr int copiesAtOnce = 2;

/// Runs the jobs in list order, at most `concurrency` at once (below 1
/// counts as 1), on a fixed set of that many worker threads, in groups of
/// copies that share their flushes. Each copy of a group is written to its
/// partial file (`VerifiedCopier::writeUnflushed`); then one flush of each
/// file system puts the data of all of them on the medium; then each is
/// read back from the disk, compared and named
/// (`VerifiedCopier::nameAfterFlush`); then one flush of each file system
/// (or, where that does not cover files, of each folder) puts their names
/// on the medium. Only then do the group's copies count, in `progress` and
/// in the report: a copy counts once its data and its name are on the
/// medium and its read-back matched. A failed flush fails every copy of
/// the group it was to cover. The first group holds one copy per worker,
/// each later one up to twice as many (at most 256), closing early once
/// its copies have been starting for a second.
/// The jobs into one chosen folder share one guard of it (checked once,
/// then held). `progress` is called once per ended copy and `isCancelled`
/// before each start, both on the calling thread. Once a chosen folder is
/// found off its volume, no further copy starts: the copies in flight end
/// with the same sentence, and the rest are `notStarted`. Returns when every
/// started copy has ended; never throws: a failed copy is a `CopyFailure` in
/// the report.
/// `starting`, when given, is called on the worker as each copy starts,
/// before it opens anything: a test holds a copy there to change the disks
/// under a copy that is under way.
BatchCopyReport run(const QList<CopyJob>& jobs, int concurrency,
                    const std::function<void(const BatchProgress&)>& progress, const std::function<bool()>& isCancelled,
                    const std::function<void(const CopyJob&)>& starting = nullptr);

/// The German reason of a copy failure: the sentence of the error.
QString reasonText(const std::exception_ptr& error);

} // namespace BatchCopier

} // namespace kelvast
