// The content hash read through the page cache: the same fingerprint as the
// reading from the disk, the pages left in the cache for the reader that
// follows, and the same refusals.

#include "files/FileFingerprinter.h"

#include "core/PosixError.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace detail_cachedfingerprinttest {

using namespace kelvast;

QByteArray patternOf(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (qint64 i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    return bytes;
}

bool writeSynced(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

/// How many of the file's pages are in the page cache; -1 when unknown.
long residentPages(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat info {};
    long resident = -1;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        void* map = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> flags(std::size_t((info.st_size + page - 1) / page));
            if (::mincore(map, std::size_t(info.st_size), flags.data()) == 0) {
                resident = 0;
                for (const unsigned char flag : flags)
                    resident += flag & 1;
            }
            ::munmap(map, std::size_t(info.st_size));
        }
    }
    ::close(fd);
    return resident;
}

void dropPages(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

} // namespace detail_cachedfingerprinttest

TEST(CachedFingerprint, AgreesWithTheDiskReadingAcrossBlockBorders)
{
    using namespace detail_cachedfingerprinttest;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Empty, short, exactly one read block, and one byte past several.
    for (const qint64 size : {qint64(0), qint64(161), qint64(8 << 20), qint64((16 << 20) + 1)}) {
        SCOPED_TRACE(size);
        const QString path = dir.filePath(QStringLiteral("bild-%1.jpg").arg(size));
        const QByteArray bytes = patternOf(size);
        ASSERT_TRUE(writeSynced(path, bytes));
        const Fingerprint cached = FileFingerprinter::cachedFingerprint(path);
        EXPECT_EQ(cached, FileFingerprinter::fingerprint(path));
        EXPECT_EQ(cached, Fingerprint(size, QuickXorHash::hash(bytes)));
    }
}

TEST(CachedFingerprint, LeavesThePagesInTheCache)
{
    using namespace detail_cachedfingerprinttest;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("export.jpg"));
    ASSERT_TRUE(writeSynced(path, patternOf(4 << 20)));
    dropPages(path);
    const long before = residentPages(path);
    if (before != 0)
        GTEST_SKIP() << "this file system keeps the pages whatever is asked (tmpfs)";

    FileFingerprinter::cachedFingerprint(path);
    const long pages = (4 << 20) / ::sysconf(_SC_PAGESIZE);
    EXPECT_EQ(residentPages(path), pages);

    // The reading for copies leaves nothing behind.
    FileFingerprinter::fingerprint(path);
    EXPECT_EQ(residentPages(path), 0);
}

TEST(CachedFingerprint, RefusesWhatIsNoRegularFile)
{
    using namespace detail_cachedfingerprinttest;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

    const struct {
        QString path;
        int code;
    } cases[] = {
        {fifo, posix::kNotRegularFile},
        {dir.path(), posix::kNotRegularFile},
        {dir.filePath(QStringLiteral("fehlt.jpg")), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            FileFingerprinter::cachedFingerprint(c.path);
            ADD_FAILURE() << "no error";
        } catch (const PosixError& error) {
            EXPECT_EQ(error.code(), c.code);
        }
    }
}
