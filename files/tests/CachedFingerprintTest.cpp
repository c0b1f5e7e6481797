// The content hash read through the page cache: the same fingerprint as the
// reading from the disk, the pages left to the cache for the reader that
// follows (the read never asks to drop them), and the same refusals.

#include "files/FileFingerprinter.h"

#include "core/PosixError.h"
#include "files/Posix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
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

/// The advice each read of `path` gives the kernel about its pages.
class AdviceRecorder {
public:
    explicit AdviceRecorder(const std::string& name)
    {
        posix::faults::add(posix::faults::observe(posix::faults::Call::fadvise,
                                                  [this](long advice) { m_advice.push_back(int(advice)); })
                               .always()
                               .onPath(name));
    }
    /// What was asked since the last call.
    std::vector<int> taken() { return std::exchange(m_advice, {}); }

private:
    posix::faults::Scope m_scope;
    std::vector<int> m_advice;
};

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
    using ::testing::Contains;
    using ::testing::ElementsAre;
    using ::testing::Not;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("export.jpg"));
    ASSERT_TRUE(writeSynced(path, patternOf(4 << 20)));
    AdviceRecorder advice("export.jpg");

    // Read through the cache: the pages are never dropped, so the reader
    // that follows (the upload) finds them.
    FileFingerprinter::cachedFingerprint(path);
    EXPECT_THAT(advice.taken(), ElementsAre(POSIX_FADV_SEQUENTIAL));

    // The reading for copies asks past the cache: what is cached goes before
    // and after, so the bytes come from the disk and nothing stays behind.
    FileFingerprinter::fingerprint(path);
    const std::vector<int> forCopies = advice.taken();
    ASSERT_GE(forCopies.size(), 2u);
    EXPECT_EQ(forCopies.front(), POSIX_FADV_DONTNEED);
    EXPECT_EQ(forCopies.back(), POSIX_FADV_DONTNEED);
    EXPECT_THAT(forCopies, Contains(POSIX_FADV_SEQUENTIAL));
    EXPECT_THAT(advice.taken(), Not(Contains(POSIX_FADV_DONTNEED))) << "nothing read since";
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
