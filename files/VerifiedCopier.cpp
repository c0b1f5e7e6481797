#include "files/VerifiedCopier.h"

#include "files/AlignedBuffer.h"
#include "files/FileFingerprinter.h"
#include "files/Posix.h"
#include "files/UncachedFile.h"
#include "files/VerifiedCopyError.h"

#include <QFile>
#include <QUuid>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <thread>

#include <xxhash.h>

namespace kelvast::VerifiedCopier {

namespace detail_verifiedcopier {

constexpr qsizetype kNameMaxBytes = 255;
// "." + name + "." + 36 UUID characters + ".brevlin-partial"
constexpr qsizetype kPartialOverhead = 1 + 1 + 36 + 16;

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
    WriteQueue(UncachedFile& file, WriteFailure& failure) : m_file(file), m_failure(failure) {}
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

    // Writes on the calling thread (no writer needed for a single block).
    void writeHere(const unsigned char* data, std::size_t size)
    {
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

// Copies the source into the new partial file, hashing what it reads.
FileFingerprinter::Reading copyAndHash(const QString& from, const QString& partial)
{
    const QByteArray source = QFile::encodeName(from);
    struct stat info {};
    if (posix::lstat(source.constData(), &info) != 0)
        posix::throwError(errno);
    if (!S_ISREG(info.st_mode))
        posix::throwError(posix::kNotRegularFile);

    Descriptor in;
    in.fd = posix::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in.fd < 0)
        posix::throwError(errno == ELOOP ? posix::kNotRegularFile : errno);
    if (posix::fstat(in.fd, &info) != 0)
        posix::throwError(errno);
    if (!S_ISREG(info.st_mode))
        posix::throwError(posix::kNotRegularFile);
    posix::fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    UncachedFile out(partial);
    AlignedBuffer buffers[2];
    QuickXorHash hash;
    XXH3_state_t* strong = XXH3_createState();
    if (!strong)
        throw std::bad_alloc();
    struct StrongGuard {
        XXH3_state_t* state;
        ~StrongGuard() { XXH3_freeState(state); }
    } strongGuard{strong};
    XXH3_128bits_reset(strong);
    qint64 count = 0;
    WriteFailure failure;
    WriteQueue queue(out, failure); // declared after the buffers: ends before them

    int current = 0;
    for (;;) {
        AlignedBuffer& buffer = buffers[current];
        const ssize_t n = posix::readFull(in.fd, buffer.data(), buffer.size());
        if (n < 0) {
            const int error = errno;
            queue.wait();
            posix::throwError(error);
        }
        if (n == 0)
            break;
        hash.update(buffer.data(), std::size_t(n));
        XXH3_128bits_update(strong, buffer.data(), std::size_t(n));
        count += n;
        const bool full = std::size_t(n) == buffer.size();
        queue.wait();
        if (const int error = failure.stored())
            posix::throwError(error);
        if (!full && !queue.started())
            queue.writeHere(buffer.data(), std::size_t(n)); // the only block
        else
            queue.enqueue(buffer.data(), std::size_t(n));
        current = 1 - current;
        if (!full)
            break;
    }
    queue.wait();
    if (const int error = failure.stored())
        posix::throwError(error);
    out.syncToMedium();
    out.close();

    FileFingerprinter::Reading reading;
    reading.fingerprint = Fingerprint(count, hash.finalize());
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(strong));
    std::memcpy(reading.strongHash.data(), canonical.digest, 16);
    return reading;
}

bool agree(const Fingerprint& a, const Fingerprint& b)
{
    return a.size == b.size && a.digest == b.digest;
}

} // namespace detail_verifiedcopier

QString partialURL(const QString& target)
{
    using namespace detail_verifiedcopier;
    QString folder;
    QString name = target;
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        folder = target.left(slash + 1);
        name = target.mid(slash + 1);
    }
    // Shorten a long name by whole characters until the partial name fits.
    while (name.toUtf8().size() + kPartialOverhead > kNameMaxBytes && !name.isEmpty()) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return folder + QLatin1Char('.') + name + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".brevlin-partial");
}

void commit(const QString& partial, const QString& target)
{
    const QByteArray from = QFile::encodeName(partial);
    const QByteArray to = QFile::encodeName(target);
    const int error = posix::commitNoReplace(from.constData(), to.constData());
    if (error == EEXIST)
        throw VerifiedCopyError::destinationExists(target);
    if (error != 0)
        posix::throwError(error);
}

Fingerprint copy(const QString& from, const QString& to, const std::optional<Fingerprint>& expected)
{
    using namespace detail_verifiedcopier;
    const QByteArray destination = QFile::encodeName(to);
    struct stat info {};
    if (posix::stat(destination.constData(), &info) == 0)
        throw VerifiedCopyError::destinationExists(to);
    if (const int error = posix::makeFolders(posix::parentOf(destination.toStdString())))
        posix::throwError(error);

    const QString partial = partialURL(to);
    try {
        const FileFingerprinter::Reading copied = copyAndHash(from, partial);
        if (expected && !agree(*expected, copied.fingerprint))
            throw VerifiedCopyError::verificationFailed(*expected, copied.fingerprint);
        const FileFingerprinter::Reading back = FileFingerprinter::readBack(partial);
        if (!agree(copied.fingerprint, back.fingerprint) || copied.strongHash != back.strongHash)
            throw VerifiedCopyError::verificationFailed(copied.fingerprint, back.fingerprint);
        commit(partial, to);
        return copied.fingerprint;
    } catch (...) {
        posix::unlink(QFile::encodeName(partial).constData());
        throw;
    }
}

} // namespace kelvast::VerifiedCopier
