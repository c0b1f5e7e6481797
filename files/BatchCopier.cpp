#include "files/BatchCopier.h"

#include "files/Posix.h"
#include "files/VerifiedCopier.h"
#include "files/VerifiedCopyError.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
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
                    const std::function<void(const BatchProgress&)>& progress,
                    const std::function<bool()>& isCancelled)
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
    // The worker of each running copy, by position. A worker is joined as
    // soon as its end is reported, so a long list never piles up finished
    // threads (each keeps its stack until joined).
    std::map<int, std::jthread> workers;

    auto reportEnded = [&] {
        std::vector<int> taken;
        {
            std::lock_guard guard(outcomes.lock);
            taken.swap(outcomes.completed);
        }
        for (const int p : taken) {
            workers.erase(p); // it has signalled; joining waits only for its last instructions
            doneFiles += 1;
            doneBytes += jobs[p].size;
            if (progress)
                progress(BatchProgress{doneFiles, total, doneBytes, totalBytes});
        }
    };

    Guards guards;
    std::atomic<bool> volumeMissing{false};
    int firstNotStarted = total;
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
        auto work = [&outcomes, &ended, &volumeMissing, job = jobs[i], i,
                     held = std::get<std::shared_ptr<const VolumeCheck::Guard>>(chosen)] {
            Outcome outcome;
            try {
                outcome = VerifiedCopier::copy(job.source, job.destination, *held, job.expected);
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
        try {
            workers.emplace(i, std::jthread(work));
        } catch (const std::system_error&) {
            work(); // no thread to be had: copy on this thread instead
        }
    }
    while (inFlight > 0) {
        ended.acquire();
        reportEnded();
        inFlight -= 1;
    }
    workers.clear(); // every worker has signalled; join them

    BatchCopyReport report;
    std::map<int, Outcome> results;
    {
        std::lock_guard guard(outcomes.lock);
        results.swap(outcomes.results);
    }
    for (const auto& [position, outcome] : results) {
        const CopyJob& job = jobs[position];
        if (const auto* fingerprint = std::get_if<Fingerprint>(&outcome)) {
            report.copied.append(job);
            report.verified.insert(job.destination, *fingerprint);
        } else {
            report.failed.append(std::get<CopyFailure>(outcome));
        }
    }
    for (int i = firstNotStarted; i < total; ++i)
        report.notStarted.append(jobs[i]);
    return report;
}

} // namespace kelvast::BatchCopier
