#include "files/LibraryHasher.h"

#include "core/Saturating.h"

#include "core/Unicode.h"
#include "files/FileFingerprinter.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

namespace kelvast::LibraryHasher {

namespace detail_libraryhasher {

struct Todo {
    const LibraryFile* file;
    QString folder; // adventure folder, empty when absent (never empty otherwise)
};

} // namespace detail_libraryhasher

std::optional<QString> adventureFolder(const RelativePath& path)
{
    const QStringList pieces = path.string().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    if (pieces.size() == 2)
        return pieces.front();
    return pieces[0] + QLatin1Char('/') + pieces[1];
}

std::optional<Result> inventory(const QString& root, const std::vector<LibraryFile>& files, FingerprintCache& cache,
                                int workers, int checkpointEvery,
                                const std::function<void(const FingerprintCache&)>& checkpoint,
                                const std::function<void(const Progress&)>& report,
                                const std::function<bool()>& isCancelled, std::chrono::milliseconds checkpointSpacing)
{
    using namespace detail_libraryhasher;
    using Clock = std::chrono::steady_clock;
    const auto cancelled = [&] { return isCancelled && isCancelled(); };

    cache.bind(VolumeIdentity::identifier(root));

    Result result;
    Progress progress;
    progress.total = qint64(files.size());
    std::vector<Todo> todo;
    qint64 hits = 0;
    for (const LibraryFile& file : files) {
        progress.bytesTotal = saturatingAdd(progress.bytesTotal, file.size);
        if (auto hit = cache.cached(file.path, file.size, file.modified)) {
            result.insert(file.path, *hit);
            ++hits;
            ++progress.done;
            progress.bytesDone = saturatingAdd(progress.bytesDone, file.size);
        } else {
            todo.push_back({&file, adventureFolder(file.path).value_or(QString())});
            progress.readBytesTotal = saturatingAdd(progress.readBytesTotal, file.size);
        }
    }
    if (cancelled())
        return std::nullopt;
    if (hits > 0 && report)
        report(progress);
    if (todo.empty())
        return result;

    // Newest adventure folders first (by text, descending), then by path.
    std::stable_sort(todo.begin(), todo.end(), [](const Todo& a, const Todo& b) {
        const int byFolder = unicode::compareCodePoints(a.folder, b.folder);
        if (byFolder != 0)
            return byFolder > 0;
        return unicode::compareCodePoints(a.file->path.string(), b.file->path.string()) < 0;
    });

    ReadState state{std::move(cache), std::move(result), progress, 0, 0, false};
    std::mutex lock;
    const qint64 every = std::max(1, checkpointEvery);
    Clock::time_point lastCheckpoint = Clock::now();
    std::atomic<bool> checkpointRunning{false};
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');

    auto work = [&] {
        for (;;) {
            const Todo* item = nullptr;
            {
                const std::lock_guard guard(lock);
                if (!state.cancelled) {
                    if (cancelled())
                        state.cancelled = true;
                    else if (state.next < qint64(todo.size()))
                        item = &todo[size_t(state.next++)];
                }
            }
            if (!item)
                return;
            const LibraryFile& file = *item->file;
            std::optional<Fingerprint> measured;
            try {
                // The path is normal (no "..", no leading "/").
                measured = FileFingerprinter::fingerprint(base + file.path.string());
            } catch (...) {
            }
            std::optional<FingerprintCache> snapshot;
            {
                const std::lock_guard guard(lock);
                if (measured) {
                    state.result.insert(file.path, *measured);
                    state.cache.entries.insert(
                        file.path.string(),
                        {measured->size, FingerprintCache::seconds(file.modified), measured->digest});
                }
                ++state.reads;
                ++state.progress.done;
                state.progress.bytesDone = saturatingAdd(state.progress.bytesDone, file.size);
                state.progress.readBytesDone = saturatingAdd(state.progress.readBytesDone, file.size);
                // Found once for the order already: not split again here,
                // under the lock every worker waits for.
                if (item->folder.isEmpty())
                    state.progress.folder.reset();
                else
                    state.progress.folder = item->folder;
                if (report) {
                    try {
                        report(state.progress);
                    } catch (...) {
                    }
                }
                if (checkpoint && state.reads % every == 0 && !checkpointRunning.load()) {
                    const auto now = Clock::now();
                    if (now - lastCheckpoint >= checkpointSpacing) {
                        lastCheckpoint = now;
                        checkpointRunning = true;
                        snapshot = state.cache; // shares the data until the next change
                    }
                }
            }
            if (snapshot) {
                try {
                    checkpoint(*snapshot);
                } catch (...) {
                }
                checkpointRunning = false;
            }
        }
    };

    const size_t count = std::max<size_t>(1, std::min<size_t>(todo.size(), size_t(std::max(workers, 1))));
    {
        std::vector<std::jthread> threads;
        threads.reserve(count - 1);
        for (size_t i = 1; i < count; ++i)
            threads.emplace_back(work);
        work(); // the calling thread is one of the workers
    }

    const std::lock_guard guard(lock);
    cache = std::move(state.cache);
    if (state.cancelled)
        return std::nullopt;
    return std::move(state.result);
}

std::optional<Result> inventory(const QString& root, const std::vector<LibraryFile>& files, FingerprintCache& cache,
                                int checkpointEvery, const std::function<void(const FingerprintCache&)>& checkpoint,
                                const std::function<void(qint64 done, qint64 bytesDone)>& progress,
                                const std::function<bool()>& isCancelled)
{
    std::function<void(const Progress&)> report;
    if (progress)
        report = [&](const Progress& p) { progress(p.done, p.bytesDone); };
    return inventory(root, files, cache, defaultWorkers, checkpointEvery, checkpoint, report, isCancelled);
}

} // namespace kelvast::LibraryHasher
