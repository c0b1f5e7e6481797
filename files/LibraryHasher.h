#pragma once

// Fingerprints every file of a library listing: files whose size and date
// still match the fingerprint cache come from it without being opened, the
// rest are read by up to `workers` threads. Progress is reported after
// every file, the cache is handed out at checkpoints, and the run stops
// early when asked.
//
// Checkpoints get a snapshot of the cache outside the run's lock, one at a
// time, and not more often than `checkpointSpacing`: saving the whole cache
// every few hundred reads would rewrite a large library's cache file over
// and over (quadratic work) while the workers wait.

#include "core/LibraryFile.h"
#include "core/QuickXorHash.h"
#include "core/RelativePath.h"
#include "files/FingerprintCache.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace kelvast {

namespace LibraryHasher {

inline constexpr int defaultWorkers = 3;
/// The least time between two checkpoints of one run.
inline constexpr std::chrono::milliseconds defaultCheckpointSpacing{20000};

struct Progress {
    qint64 done = 0;
    qint64 total = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    qint64 readBytesDone = 0;
    qint64 readBytesTotal = 0;
    /// The adventure folder of the file a worker finished last.
    std::optional<QString> folder;

    bool operator==(const Progress&) const = default;
    /// done / total; 1 when there are no files.
    double fraction() const { return total == 0 ? 1.0 : double(done) / double(total); }
};

using Result = QHash<RelativePath, Fingerprint>;

/// The state the workers of one run share, guarded by one lock.
struct ReadState {
    FingerprintCache cache;
    Result result;
    Progress progress;
    qint64 next = 0;
    qint64 reads = 0;
    bool cancelled = false;
};

/// "2024/Island trip" for "2024/Island trip/raw/a.dng", "Island trip" for
/// "Island trip/a.dng", absent for a file at the top.
std::optional<QString> adventureFolder(const RelativePath& path);

/// Fingerprints `files` below `root`. `cache` is bound to the root's volume
/// and updated in place (also when the run is cancelled). Returns absent
/// when cancelled. Files that cannot be read are left out of the result.
std::optional<Result> inventory(const QString& root, const std::vector<LibraryFile>& files, FingerprintCache& cache,
                                int workers, int checkpointEvery,
                                const std::function<void(const FingerprintCache&)>& checkpoint,
                                const std::function<void(const Progress&)>& report,
                                const std::function<bool()>& isCancelled,
                                std::chrono::milliseconds checkpointSpacing = defaultCheckpointSpacing);

/// The same with three workers and a progress of (done, bytesDone).
std::optional<Result> inventory(const QString& root, const std::vector<LibraryFile>& files, FingerprintCache& cache,
                                int checkpointEvery, const std::function<void(const FingerprintCache&)>& checkpoint,
                                const std::function<void(qint64 done, qint64 bytesDone)>& progress,
                                const std::function<bool()>& isCancelled);

} // namespace LibraryHasher

} // namespace kelvast
