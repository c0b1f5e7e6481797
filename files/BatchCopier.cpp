#include "files/BatchCopier.h"

#include "files/Posix.h"
#include "files/VerifiedCopier.h"
#include "files/VerifiedCopyError.h"

#include <map>
#include <mutex>
#include <semaphore>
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
    std::vector<std::jthread> workers;
    workers.reserve(std::size_t(jobs.size()));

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

    int firstNotStarted = total;
    for (int i = 0; i < total; ++i) {
        if (inFlight == limit) {
            ended.acquire();
            reportEnded();
            inFlight = limit - 1;
        }
        if (isCancelled && isCancelled()) {
            firstNotStarted = i;
            break;
        }
        inFlight += 1;
        workers.emplace_back([&outcomes, &ended, job = jobs[i], i] {
            Outcome outcome;
            try {
                outcome = VerifiedCopier::copy(job.source, job.destination, job.expected);
            } catch (...) {
                outcome = CopyFailure{job, reasonText(std::current_exception())};
            }
            {
                std::lock_guard guard(outcomes.lock);
                outcomes.results.insert_or_assign(i, std::move(outcome));
                outcomes.completed.push_back(i);
            }
            ended.release();
        });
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
