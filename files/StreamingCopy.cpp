#include "files/StreamingCopy.h"

#include "files/AlignedBuffer.h"
#include "files/Posix.h"
#include "files/ReadOnlyFile.h"
#include "files/UncachedFile.h"
#include "files/VerifiedCopyError.h"

#include <QFile>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stop_token>
#include <thread>

namespace kelvast::StreamingCopy {

namespace detail_streamingcopy {

// The first failure of a copy's writes, shared by the reading thread and
// the writer.
class WriteFailure {
public:
    void store(int error)
    {
        std::lock_guard guard(m_lock);
        if (!m_stored)
            m_stored = error;
    }
    int stored()
    {
        std::lock_guard guard(m_lock);
        return m_stored;
    }

private:
    std::mutex m_lock;
    int m_stored = 0;
};

// The serial write queue of one copy: at most one write job queued or
// running, done by one thread beside the reading thread.
class WriteQueue {
public:
    WriteQueue(UncachedFile& file, WriteFailure& failure, const Feed& feed)
        : m_file(file), m_failure(failure), m_feed(feed)
    {}
    ~WriteQueue()
    {
        wait();
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_wake.notify_all();
        }
    }
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    bool started() const { return m_thread.joinable(); }

    // Queues the write of `size` bytes at `data`; the buffer stays untouched
    // by the caller until `wait()` has returned.
    void enqueue(const unsigned char* data, std::size_t size)
    {
        if (!m_thread.joinable())
            m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
        std::lock_guard guard(m_lock);
        m_data = data;
        m_size = size;
        m_busy = true;
        m_wake.notify_all();
    }

    // Hands the block to the feed and writes it, on the calling thread (no
    // writer needed for a single block).
    void writeHere(const unsigned char* data, std::size_t size)
    {
        if (m_feed)
            m_feed(data, size);
        if (const int error = m_file.tryWrite(data, size))
            m_failure.store(error);
    }

    // Returns once the queued write has ended.
    void wait()
    {
        std::unique_lock guard(m_lock);
        m_done.wait(guard, [this] { return !m_busy; });
    }

private:
    void run(std::stop_token stop)
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_wake.wait(guard, stop, [this] { return m_busy; });
            if (!m_busy)
                return; // stop requested and nothing queued
            const unsigned char* data = m_data;
            const std::size_t size = m_size;
            guard.unlock();
            writeHere(data, size);
            guard.lock();
            m_busy = false;
            m_done.notify_all();
        }
    }

    UncachedFile& m_file;
    WriteFailure& m_failure;
    const Feed& m_feed;
    std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::condition_variable m_done;
    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_busy = false;
    std::jthread m_thread; // last: stopped and joined before the rest goes
};

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            posix::close(fd);
    }
};

using Side = DriveError::Side;

} // namespace detail_streamingcopy

qint64 copy(const Request& request, struct stat* source)
{
    using namespace detail_streamingcopy;
    auto sourceFailed = [&](int error) {
        if (request.sourceFailed)
            request.sourceFailed(error);
        DriveError::raiseFor(error, Side::reading, request.from);
    };
    auto copyFailed = [&](int error) { DriveError::raiseFor(error, Side::writing, request.path); };

    const QByteArray from = QFile::encodeName(request.from);
    struct stat info {};
    if (posix::lstat(from.constData(), &info) != 0)
        sourceFailed(errno);
    if (!S_ISREG(info.st_mode))
        posix::throwError(posix::kNotRegularFile);

    Descriptor in;
    in.fd = posix::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in.fd < 0)
        sourceFailed(errno == ELOOP ? posix::kNotRegularFile : errno);
    if (posix::fstat(in.fd, &info) != 0)
        sourceFailed(errno);
    if (!S_ISREG(info.st_mode))
        posix::throwError(posix::kNotRegularFile);
    posix::fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    UncachedFile out = [&] {
        try {
            return UncachedFile(request.folder, request.name, request.path);
        } catch (const DriveError&) {
            throw;
        } catch (const PosixError& e) {
            DriveError::raiseFor(e.code(), Side::writing, request.path);
        }
    }();
    AlignedBuffer buffers[2];
    qint64 count = 0;
    WriteFailure failure;
    // The feed (the hashes) and the write of a block run on the writer while
    // the next block is read: the disk reads on while the block is hashed.
    WriteQueue queue(out, failure, request.feed); // declared after the buffers: ends before them

    int current = 0;
    for (;;) {
        AlignedBuffer& buffer = buffers[current];
        const ssize_t n = posix::readFull(in.fd, buffer.data(), buffer.size());
        if (n < 0) {
            const int error = errno;
            queue.wait();
            sourceFailed(error);
        }
        if (n == 0)
            break;
        count += n;
        const bool full = std::size_t(n) == buffer.size();
        queue.wait();
        if (const int error = failure.stored())
            copyFailed(error);
        if (!full && !queue.started())
            queue.writeHere(buffer.data(), std::size_t(n)); // the only block
        else
            queue.enqueue(buffer.data(), std::size_t(n));
        current = 1 - current;
        if (!full)
            break;
    }
    // After the last read: a source written to meanwhile (even with its size
    // and modification time put back) gave a mix of old and new bytes.
    struct stat after {};
    if (posix::fstat(in.fd, &after) != 0) {
        const int error = errno;
        queue.wait();
        sourceFailed(error);
    }
    if (!posix::unchangedSince(info, after)) {
        queue.wait();
        throw VerifiedCopyError::sourceChanged(request.from);
    }
    queue.wait();
    if (const int error = failure.stored())
        copyFailed(error);
    if (request.keepAttributes && posix::fchmod(out.descriptor(), info.st_mode & 07777) != 0)
        copyFailed(errno);
    if (request.keepAttributes || request.keepTimes) {
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (posix::futimens(out.descriptor(), times) != 0)
            copyFailed(errno);
    }
    try {
        if (request.flushToMedium)
            out.syncToMedium();
        else
            out.checkHandedOver();
    } catch (const DriveError&) {
        throw;
    } catch (const PosixError& e) {
        DriveError::raiseFor(e.code(), Side::writing, request.path);
    }
    out.close();
    if (source)
        *source = info;
    return count;
}

void ensureUnchanged(const QString& from, const struct stat& read)
{
    const QByteArray name = QFile::encodeName(from);
    struct stat now {};
    if (posix::lstat(name.constData(), &now) != 0) {
        // Gone (moved away, or its disk with it): PosixError(ENOENT), not a
        // change of the file; the caller that knows the disks names the one
        // that went.
        DriveError::raiseFor(errno, DriveError::Side::reading, from);
    }
    if (!posix::unchangedSince(read, now))
        throw VerifiedCopyError::sourceChanged(from);
}

qint64 readFromDisk(const QString& path, const Feed& feed)
{
    // Opened without waiting for a writer: a pipe or a device is no file to
    // read to its end (a FIFO would hang the thread, /dev/zero never ends).
    const ReadOnlyFile file(path);
    const int fd = file.descriptor();
    struct stat info {};
    if (posix::fstat(fd, &info) != 0)
        posix::throwError(errno);
    // Read past the cache: drop whatever of the file is cached (the result
    // does not matter; a file system without a cache has nothing to drop).
    posix::dropCache(fd);
    posix::fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    struct DropAfter {
        int fd;
        ~DropAfter() { posix::dropCache(fd); }
    } dropAfter{fd};

    // Two blocks: while one is handed to the feed (hashed), the next is read
    // on a thread of its own, so the disk reads on meanwhile.
    AlignedBuffer buffers[2];
    struct Read {
        ssize_t count = 0;
        int error = 0;
    };
    const auto readInto = [fd](AlignedBuffer& buffer) {
        Read read;
        read.count = posix::readFull(fd, buffer.data(), buffer.size());
        read.error = read.count < 0 ? errno : 0;
        return read;
    };
    Read read = readInto(buffers[0]);
    int current = 0;
    qint64 count = 0;
    for (;;) {
        if (read.count < 0)
            posix::throwError(read.error);
        AlignedBuffer& buffer = buffers[current];
        const bool full = std::size_t(read.count) == buffer.size();
        // Waited for on the way out of the block, a feed that throws included.
        std::future<Read> next;
        if (full)
            next = std::async(std::launch::async, readInto, std::ref(buffers[1 - current]));
        if (read.count > 0) {
            if (feed)
                feed(buffer.data(), std::size_t(read.count));
            count += read.count;
        }
        if (!full)
            break;
        read = next.get();
        current = 1 - current;
    }
    // A file written to while it was read gives neither its old nor its new
    // digest: it counts as changed, never as identical or different.
    struct stat after {};
    if (posix::fstat(fd, &after) != 0)
        posix::throwError(errno);
    if (!posix::unchangedSince(info, after))
        throw VerifiedCopyError::sourceChanged(path);
    return count;
}

} // namespace kelvast::StreamingCopy
