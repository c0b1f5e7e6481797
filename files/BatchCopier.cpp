#include "files/BatchCopier.h"

#include "files/Posix.h"
#include "files/VerifiedCopier.h"
#include "files/VerifiedCopyError.h"
#include "platform/FileSystemFlush.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

namespace kelvast::BatchCopier {

namespace detail_batchcopier {

using Outcome = std::variant<Fingerprint, CopyFailure>;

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

// A group closes once it holds this many copies, or once its copies have
// been starting for this long; the first group holds one copy per worker,
// each later one twice as many as the one before. The flushes of a group
// are shared by all of its copies, and its copies count only after them.
constexpr int kGroupMostFiles = 256;
constexpr std::chrono::milliseconds kGroupWriting{1000};

// One copy of a group, through its steps.
struct Member {
    Member(int at, std::shared_ptr<const VolumeCheck::Guard> held) : position(at), guard(std::move(held)) {}

    int position = 0;
    /// Absent when the chosen folder refused the copy before it started.
    std::shared_ptr<const VolumeCheck::Guard> guard;
    std::optional<VerifiedCopier::Written> written;
    std::optional<VerifiedCopier::Unflushed> named;
    /// Why the copy failed (when it is neither written nor named).
    QString failure;

    void fail(const std::exception_ptr& error, std::atomic<bool>& volumeMissing)
    {
        if (isVolumeMissing(error))
            volumeMissing = true;
        written.reset();
        named.reset();
        failure = reasonText(error);
    }
};

// Runs the steps of a group's copies on the pool, at most `limit` at once.
class Steps {
public:
    Steps(Pool& pool, int limit) : m_pool(pool), m_limit(limit) {}
    ~Steps() { waitAll(); }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    // Returns once fewer than `limit` steps run.
    void makeRoom()
    {
        std::unique_lock guard(m_lock);
        m_ended.wait(guard, [this] { return m_running < m_limit; });
    }

    void start(std::function<void()> step)
    {
        makeRoom();
        if (m_pool.isEmpty()) {
            step(); // no thread to be had: on this thread instead
            return;
        }
        {
            std::lock_guard guard(m_lock);
            m_running += 1;
        }
        m_pool.add([this, step = std::move(step)] {
            step();
            std::lock_guard guard(m_lock);
            m_running -= 1;
            m_ended.notify_all();
        });
    }

    // Returns once every started step has ended.
    void waitAll()
    {
        std::unique_lock guard(m_lock);
        m_ended.wait(guard, [this] { return m_running == 0; });
    }

private:
    Pool& m_pool;
    const int m_limit;
    std::mutex m_lock;
    std::condition_variable m_ended;
    int m_running = 0;
};

// The German reason of a failed flush through `fd`, for the copy at `path`.
QString flushFailure(int error, const QString& path)
{
    try {
        DriveError::raiseFor(error, DriveError::Side::writing, path);
    } catch (...) {
        return reasonText(std::current_exception());
    }
    return posix::germanText(error);
}

// The members whose folder descriptors lie on one file system (or, with
// `byFolder`, in one folder), each set in the order of the group.
std::map<std::pair<dev_t, ino_t>, std::vector<Member*>> bySystem(const std::vector<Member*>& members, bool byFolder,
                                                                 const std::function<int(const Member&)>& folderOf)
{
    std::map<std::pair<dev_t, ino_t>, std::vector<Member*>> sets;
    ino_t alone = 0; // a folder that cannot be looked at is a set of its own
    for (Member* member : members) {
        struct stat info {};
        std::pair<dev_t, ino_t> key;
        if (posix::fstat(folderOf(*member), &info) == 0)
            key = {info.st_dev, byFolder ? info.st_ino : 0};
        else
            key = {dev_t(-1), ++alone};
        sets[key].push_back(member);
    }
    return sets;
}

// Puts the data of the group's written partials on the medium: one flush
// of each file system that holds some (through the folder opened first,
// before any of them was written, so it reports every failed write of
// theirs). A failed flush fails every copy on that file system; their
// partials go.
void flushData(std::vector<Member>& group)
{
    std::vector<Member*> waiting;
    for (Member& member : group)
        if (member.written && member.written->awaitsFlush())
            waiting.push_back(&member);
    const auto sets = bySystem(waiting, false, [](const Member& m) { return m.written->folder(); });
    for (const auto& [key, members] : sets) {
        const Member* first = *std::min_element(members.begin(), members.end(), [](const Member* a, const Member* b) {
            return a->written->openedAt() < b->written->openedAt();
        });
        if (posix::syncfs(first->written->folder()) == 0)
            continue;
        const int error = errno;
        for (Member* member : members) {
            member->written.reset();
            member->failure = flushFailure(error, member->guard->folder().path);
        }
    }
}

// Puts the names of the group's copies on the medium: one flush of each
// file system whose flush covers its folders, else one flush of each
// folder. A failed flush fails every copy it was to cover.
void flushNames(std::vector<Member>& group)
{
    std::vector<Member*> whole;
    std::vector<Member*> folders;
    for (Member& member : group)
        if (member.named)
            (posix::syncfsCoversFiles(member.named->folder()) ? whole : folders).push_back(&member);
    const auto folderOf = [](const Member& m) { return m.named->folder(); };
    const auto flush = [](const auto& sets, const auto& call) {
        for (const auto& [key, members] : sets) {
            if (call(members.front()->named->folder()) == 0)
                continue;
            const int error = errno;
            for (Member* member : members) {
                member->named.reset();
                member->failure = flushFailure(error, member->guard->folder().path);
            }
        }
    };
    flush(bySystem(whole, false, folderOf), [](int fd) { return posix::syncfs(fd); });
    flush(bySystem(folders, true, folderOf), [](int fd) { return posix::fsyncFolderAt(fd); });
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
                    const std::function<void(const BatchProgress&)>& progress, const std::function<bool()>& isCancelled,
                    const std::function<void(const CopyJob&)>& starting)
{
    using namespace detail_batchcopier;
    qint64 totalBytes = 0;
    for (const CopyJob& job : jobs)
        totalBytes += job.size;
    const int limit = concurrency < 1 ? 1 : concurrency;
    const int total = int(jobs.size());

    std::map<int, Outcome> results;
    int doneFiles = 0;
    qint64 doneBytes = 0;
    Guards guards;
    std::atomic<bool> volumeMissing{false};
    int firstNotStarted = total;
    bool stopped = false;
    {
        Pool pool(std::min(limit, total));
        Steps steps(pool, limit);
        int next = 0;
        int groupFiles = limit; // the first group ends soon; later ones grow
        while (next < total && !stopped) {
            // Write: the group's copies start one after the other, at most
            // `limit` at once, until the group is full or has written long
            // enough.
            std::vector<Member> group;
            group.reserve(std::size_t(groupFiles)); // the tasks hold on to their members
            const auto began = std::chrono::steady_clock::now();
            while (next < total && int(group.size()) < groupFiles
                   && (group.empty() || std::chrono::steady_clock::now() - began < kGroupWriting)) {
                steps.makeRoom();
                if ((isCancelled && isCancelled()) || volumeMissing.load()) {
                    firstNotStarted = next;
                    stopped = true;
                    break;
                }
                const int i = next++;
                const auto chosen = guards.of(jobs[i].target);
                if (const auto* refused = std::get_if<std::exception_ptr>(&chosen)) {
                    // The chosen folder is gone (or cannot be opened): this
                    // copy fails without touching anything.
                    group.emplace_back(i, nullptr);
                    group.back().failure = reasonText(*refused);
                    if (isVolumeMissing(*refused)) {
                        volumeMissing = true;
                        firstNotStarted = next;
                        stopped = true;
                        break;
                    }
                    continue;
                }
                group.emplace_back(i, std::get<std::shared_ptr<const VolumeCheck::Guard>>(chosen));
                Member& member = group.back();
                steps.start([&member, &jobs, &volumeMissing, &starting] {
                    const CopyJob& job = jobs[member.position];
                    if (starting)
                        starting(job);
                    try {
                        member.written =
                            VerifiedCopier::writeUnflushed(job.source, job.destination, *member.guard, job.expected);
                    } catch (...) {
                        member.fail(std::current_exception(), volumeMissing);
                    }
                });
            }
            steps.waitAll();
            // The data of every partial on the medium, one flush of each
            // file system for all of them, before any is read back.
            flushData(group);
            for (Member& member : group) {
                if (member.written)
                    steps.start([&member, &volumeMissing] {
                        try {
                            member.named = VerifiedCopier::nameAfterFlush(std::move(*member.written), *member.guard);
                        } catch (...) {
                            member.fail(std::current_exception(), volumeMissing);
                        }
                        member.written.reset();
                    });
            }
            steps.waitAll();
            // Their names on the medium before any of them counts.
            flushNames(group);
            for (Member& member : group) {
                Outcome outcome;
                if (member.named)
                    outcome = member.named->fingerprint();
                else
                    outcome = CopyFailure{jobs[member.position], member.failure};
                results.insert_or_assign(member.position, std::move(outcome));
                doneFiles += 1;
                doneBytes += jobs[member.position].size;
                if (progress)
                    progress(BatchProgress{doneFiles, total, doneBytes, totalBytes});
            }
            groupFiles = std::min(groupFiles * 2, kGroupMostFiles);
        }
    } // every task has ended; the workers are joined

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
