#include "files/BatchCopier.h"

#include "files/Posix.h"
#include "files/VerifiedCopier.h"
#include "files/VerifiedCopyError.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stop_token>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

namespace kelvast::BatchCopier {

namespace detail_batchcopier {

using Outcome = std::variant<Fingerprint, CopyFailure>;

// Shared by the coordinating thread and the workers.
struct Outcomes {
    std::mutex lock;
    std::map<int, Outcome> results;
    std::vector<int> completed; // positions in the order their copies ended
};

// A fixed set of worker threads that run the copies handed to them, one
// at a time each, in the order they were handed over.
class Pool {
public:
    explicit Pool(int size)
    {
        for (int i = 0; i < size; ++i) {
            try {
                m_threads.emplace_back([this](std::stop_token stop) { work(stop); });
            } catch (const std::system_error&) {
                break; // fewer threads to be had: the ones started do the work
            }
        }
    }
    ~Pool()
    {
        for (std::jthread& thread : m_threads)
            thread.request_stop();
        m_wake.notify_all();
        m_threads.clear(); // joins
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    bool isEmpty() const { return m_threads.empty(); }

    void add(std::function<void()> task)
    {
        {
            std::lock_guard guard(m_lock);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

private:
    void work(std::stop_token stop)
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock guard(m_lock);
                if (!m_wake.wait(guard, stop, [this] { return !m_tasks.empty(); }))
                    return; // stop requested and nothing queued
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::jthread> m_threads; // last: stopped and joined first
};

// The flushes of the folders that the batch's copies get their names in,
// shared by the workers (a group commit): a copy counts only after a flush
// of its folder that began once its name was there, and one flush serves
// every copy named in that folder before it began. Copies that end close
// together (several workers, one folder) so share one flush.
class FolderFlushes {
public:
    // Returns once the folder of `copy` has been flushed after its name
    // appeared; throws what the flush threw (each copy that waited for a
    // failed flush tries its own).
    void afterNaming(const VerifiedCopier::Unflushed& copy, const QString& path)
    {
        struct stat info {};
        if (posix::fstat(copy.folder(), &info) != 0) {
            VerifiedCopier::flushFolder(copy.folder(), path); // not to be told apart: on its own
            return;
        }
        std::unique_lock guard(m_lock);
        Folder& folder = m_folders[{info.st_dev, info.st_ino}];
        const std::uint64_t mine = ++folder.named;
        while (folder.flushed < mine) {
            if (folder.flushing) {
                m_changed.wait(guard);
                continue;
            }
            folder.flushing = true;
            const std::uint64_t covered = folder.named;
            guard.unlock();
            std::exception_ptr failed;
            try {
                VerifiedCopier::flushFolder(copy.folder(), path);
            } catch (...) {
                failed = std::current_exception();
            }
            guard.lock();
            folder.flushing = false;
            if (!failed)
                folder.flushed = std::max(folder.flushed, covered);
            m_changed.notify_all();
            if (failed)
                std::rethrow_exception(failed);
        }
    }

private:
    struct Folder {
        std::uint64_t named = 0; // names made in it so far
        std::uint64_t flushed = 0; // names a finished flush covers
        bool flushing = false;
    };
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::pair<dev_t, ino_t>, Folder> m_folders;
};

// The guard of each chosen folder of the batch, made when its first job
// starts; a folder that could not be checked keeps its error.
struct Guards {
    std::map<std::pair<QString, QString>, std::shared_ptr<const VolumeCheck::Guard>> held;
    std::map<std::pair<QString, QString>, std::exception_ptr> refused;

    // The guard for `folder`, or the error that refused it.
    std::variant<std::shared_ptr<const VolumeCheck::Guard>, std::exception_ptr> of(const ChosenFolder& folder)
    {
        const std::pair key{folder.path, folder.volume};
        if (const auto found = held.find(key); found != held.end())
            return found->second;
        if (const auto found = refused.find(key); found != refused.end())
            return found->second;
        try {
            auto guard = std::make_shared<const VolumeCheck::Guard>(folder);
            held.emplace(key, guard);
            return guard;
        } catch (...) {
            refused.emplace(key, std::current_exception());
            return std::current_exception();
        }
    }
};

bool isVolumeMissing(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VolumeMissingError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace detail_batchcopier

int concurrencyFor(const std::optional<platform::DiskTraits>& source,
                   const std::optional<platform::DiskTraits>& destination)
{
    const auto any = [&](bool platform::DiskTraits::*trait) {
        return (source && (*source).*trait) || (destination && (*destination).*trait);
    };
    if (any(&platform::DiskTraits::rotational))
        return 1;
    if (any(&platform::DiskTraits::removable))
        return 2;
    return 4;
}

int concurrencyFor(const QString& source, const QString& destination)
{
    const auto traitsOf = [](const QString& path) -> std::optional<platform::DiskTraits> {
        const auto volume = platform::volumeOf(path);
        return volume ? platform::diskTraitsOf(*volume) : std::nullopt;
    };
    return concurrencyFor(traitsOf(source), traitsOf(destination));
}

QString reasonText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KelvastError& e) {
        return e.message(); // VerifiedCopyError, PosixError, …
    } catch (const std::bad_alloc&) {
        return posix::germanText(ENOMEM);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return posix::germanText(EIO);
    }
}

BatchCopyReport run(const QList<CopyJob>& jobs, int concurrency,
                    const std::function<void(const BatchProgress&)>& progress, const std::function<bool()>& isCancelled)
{
    using namespace detail_batchcopier;
    qint64 totalBytes = 0;
    for (const CopyJob& job : jobs)
        totalBytes += job.size;
    const int limit = concurrency < 1 ? 1 : concurrency;
    const int total = int(jobs.size());

    Outcomes outcomes;
    std::counting_semaphore<> ended(0);
    int inFlight = 0;
    int doneFiles = 0;
    qint64 doneBytes = 0;
    FolderFlushes flushes;

    // Reports the copies that ended since the last call, before the next
    // copy starts.
    auto reportEnded = [&] {
        std::vector<int> taken;
        {
            std::lock_guard guard(outcomes.lock);
            taken.swap(outcomes.completed);
        }
        for (const int p : taken) {
            doneFiles += 1;
            doneBytes += jobs[p].size;
            if (progress)
                progress(BatchProgress{doneFiles, total, doneBytes, totalBytes});
        }
    };

    Guards guards;
    std::atomic<bool> volumeMissing{false};
    int firstNotStarted = total;
    {
        Pool pool(std::min(limit, total));
        for (int i = 0; i < total; ++i) {
            if (inFlight == limit) {
                ended.acquire();
                reportEnded();
                inFlight = limit - 1;
            }
            if ((isCancelled && isCancelled()) || volumeMissing.load()) {
                firstNotStarted = i;
                break;
            }
            const auto chosen = guards.of(jobs[i].target);
            if (const auto* refused = std::get_if<std::exception_ptr>(&chosen)) {
                // The chosen folder is gone (or cannot be opened): this copy
                // fails without touching anything.
                {
                    std::lock_guard lock(outcomes.lock);
                    outcomes.results.insert_or_assign(i, CopyFailure{jobs[i], reasonText(*refused)});
                    outcomes.completed.push_back(i);
                }
                reportEnded();
                if (isVolumeMissing(*refused)) {
                    volumeMissing = true;
                    firstNotStarted = i + 1;
                    break;
                }
                continue;
            }
            inFlight += 1;
            auto work = [&outcomes, &ended, &volumeMissing, &flushes, &jobs, i,
                         held = std::get<std::shared_ptr<const VolumeCheck::Guard>>(chosen)] {
                const CopyJob& job = jobs[i];
                Outcome outcome;
                try {
                    const VerifiedCopier::Unflushed named =
                        VerifiedCopier::copyUnflushed(job.source, job.destination, *held, job.expected);
                    flushes.afterNaming(named, job.destination);
                    outcome = named.fingerprint();
                } catch (...) {
                    const std::exception_ptr error = std::current_exception();
                    if (isVolumeMissing(error))
                        volumeMissing = true;
                    outcome = CopyFailure{job, reasonText(error)};
                }
                {
                    std::lock_guard lock(outcomes.lock);
                    outcomes.results.insert_or_assign(i, std::move(outcome));
                    outcomes.completed.push_back(i);
                }
                ended.release();
            };
            if (pool.isEmpty())
                work(); // no thread to be had: copy on this thread instead
            else
                pool.add(std::move(work));
        }
        while (inFlight > 0) {
            ended.acquire();
            reportEnded();
            inFlight -= 1;
        }
    } // every task has ended; the workers are joined

    std::map<int, Outcome> results;
    {
        std::lock_guard guard(outcomes.lock);
        results.swap(outcomes.results);
    }
    BatchCopyReport batch;
    for (const auto& [position, outcome] : results) {
        const CopyJob& job = jobs[position];
        if (const auto* fingerprint = std::get_if<Fingerprint>(&outcome)) {
            batch.copied.append(job);
            batch.verified.insert(job.destination, *fingerprint);
        } else {
            batch.failed.append(std::get<CopyFailure>(outcome));
        }
    }
    for (int i = firstNotStarted; i < total; ++i)
        batch.notStarted.append(jobs[i]);
    return batch;
}

} // namespace kelvast::BatchCopier
