#include "files/FileFingerprinter.h"
#include "files/LeftoverPartials.h"
#include "files/Posix.h"
#include "files/UncachedFile.h"
#include "files/VerifiedCopier.h"
#include "files/VerifiedCopyError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <optional>
#include <cstring>
#include <thread>
#include <variant>

#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace kelvast;
namespace faults = kelvast::posix::faults;

constexpr qint64 kCopyBlock = 8 * 1024 * 1024;

mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

struct VerifiedCopyTest : ::testing::Test {
    QTemporaryDir dir;
    faults::Scope faultScope;

    QString path(const QString& name) const { return dir.filePath(name); }

    static QByteArray content(qint64 size, unsigned seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        std::uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
        char* out = bytes.data();
        for (qint64 i = 0; i < size; i += 8) {
            state ^= state << 13; // xorshift: fast enough for tens of MiB under the sanitizers
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(out + i, &state, std::size_t(std::min<qint64>(8, size - i)));
        }
        return bytes;
    }
    QString makeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    static QByteArray readAll(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool exists(const QString& p)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(p).constData(), &info) == 0;
    }
    QStringList partials() const
    {
        QStringList found;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (p.endsWith(QStringLiteral(".brevlin-partial")))
                found << p;
        }
        return found;
    }
};

TEST_F(VerifiedCopyTest, CopiesFilesAroundTheBlockSize)
{
    unsigned seed = 1;
    for (const qint64 size : {qint64(0), qint64(1), qint64(1000), kCopyBlock, kCopyBlock + 1, 2 * kCopyBlock + 4099}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = content(size, seed++);
        const QString source = makeFile(QStringLiteral("src-%1.bin").arg(size), bytes);
        const QString target = path(QStringLiteral("out/sub/copy-%1.bin").arg(size));
        const Fingerprint fp = VerifiedCopier::copy(source, target);
        EXPECT_EQ(fp, Fingerprint(size, QuickXorHash::hash(bytes)));
        EXPECT_EQ(fp, FileFingerprinter::fingerprint(target));
        EXPECT_EQ(readAll(target), bytes);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644 & ~currentUmask());
    }
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, ExpectedFingerprintMustAgree)
{
    const QByteArray bytes = content(5000, 7);
    const QString source = makeFile(QStringLiteral("a.jpg"), bytes);
    const Fingerprint right(5000, QuickXorHash::hash(bytes));
    EXPECT_EQ(VerifiedCopier::copy(source, path(QStringLiteral("ok.jpg")), right), right);

    for (const Fingerprint& wrong : {Fingerprint(4999, right.digest), Fingerprint(5000, QString(40, QLatin1Char('0')))}) {
        try {
            VerifiedCopier::copy(source, path(QStringLiteral("bad.jpg")), wrong);
            FAIL() << "copy counted";
        } catch (const VerifiedCopyError& e) {
            EXPECT_EQ(e, VerifiedCopyError::verificationFailed(wrong, right));
            EXPECT_EQ(e.message(), QStringLiteral("Die Kopie war nicht identisch und wurde verworfen."));
        }
        EXPECT_FALSE(exists(path(QStringLiteral("bad.jpg"))));
    }
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, NeverTouchesWhatLiesAtTheTarget)
{
    const QString source = makeFile(QStringLiteral("src.mov"), content(3000, 3));
    const QString file = makeFile(QStringLiteral("file.mov"), "keep me");
    QDir().mkdir(path(QStringLiteral("folder.mov")));
    ASSERT_EQ(::symlink("file.mov", QFile::encodeName(path(QStringLiteral("link.mov"))).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(path(QStringLiteral("dangling.mov"))).constData()), 0);

    for (const char* name : {"file.mov", "folder.mov", "link.mov", "dangling.mov"}) {
        SCOPED_TRACE(name);
        const QString target = path(QString::fromUtf8(name));
        try {
            VerifiedCopier::copy(source, target);
            FAIL() << "copy counted";
        } catch (const VerifiedCopyError& e) {
            EXPECT_EQ(e, VerifiedCopyError::destinationExists(target));
            EXPECT_EQ(e.message(),
                      QStringLiteral("Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst."));
        }
    }
    EXPECT_EQ(readAll(file), QByteArray("keep me"));
    EXPECT_EQ(QFile::symLinkTarget(path(QStringLiteral("dangling.mov"))), path(QStringLiteral("nowhere")));
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, SourceMustBeARegularFile)
{
    const QString real = makeFile(QStringLiteral("real.jpg"), "data");
    ASSERT_EQ(::symlink("real.jpg", QFile::encodeName(path(QStringLiteral("link.jpg"))).constData()), 0);
    QDir().mkdir(path(QStringLiteral("folder")));
    const std::pair<const char*, int> cases[] = {
        {"link.jpg", posix::kNotRegularFile},
        {"folder", posix::kNotRegularFile},
        {"missing.jpg", ENOENT},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        try {
            VerifiedCopier::copy(path(QString::fromUtf8(name)), path(QStringLiteral("out.jpg")));
            FAIL() << "copy counted";
        } catch (const PosixError& e) {
            EXPECT_EQ(e.code(), code);
        }
        EXPECT_FALSE(exists(path(QStringLiteral("out.jpg"))));
    }
    EXPECT_EQ(partials(), QStringList());
}

// One fault through the POSIX layer, and how the copy must end.
struct CopyFaultCase {
    const char* name;
    faults::Fault fault;
    std::variant<int, VerifiedCopyError::Kind> error;
    qint64 size = 3 * kCopyBlock / 2; // two blocks: the writer thread runs
};

void PrintTo(const CopyFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

struct VerifiedCopyFaultTest : VerifiedCopyTest, ::testing::WithParamInterface<CopyFaultCase> {};

TEST_P(VerifiedCopyFaultTest, FailureLeavesNoFileAndNoPartial)
{
    const CopyFaultCase& c = GetParam();
    const QByteArray bytes = content(c.size, 11);
    const QString source = makeFile(QStringLiteral("source.mp4"), bytes);
    const QString target = path(QStringLiteral("new/clip.mp4"));
    faults::add(c.fault);
    try {
        VerifiedCopier::copy(source, target);
        FAIL() << "copy counted";
    } catch (const PosixError& e) {
        ASSERT_TRUE(std::holds_alternative<int>(c.error)) << e.code();
        EXPECT_EQ(e.code(), std::get<int>(c.error));
        EXPECT_FALSE(e.message().isEmpty());
    } catch (const VerifiedCopyError& e) {
        ASSERT_TRUE(std::holds_alternative<VerifiedCopyError::Kind>(c.error));
        EXPECT_EQ(e.kind(), std::get<VerifiedCopyError::Kind>(c.error));
        if (c.fault.effect == faults::Effect::swapBlocks) {
            // The QuickXorHash cannot see blocks swapped 160 bytes apart;
            // only the second hash caught it.
            EXPECT_EQ(e.expected(), e.actual());
        }
    }
    EXPECT_GT(faults::struck(), 0);
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(partials(), QStringList());
    EXPECT_EQ(readAll(source), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    FaultTable, VerifiedCopyFaultTest,
    ::testing::Values(
        CopyFaultCase{"SourceOpenRefused", faults::fail(faults::Call::open, EACCES).onPath("source.mp4"), EACCES},
        CopyFaultCase{"SourceStatFails", faults::fail(faults::Call::fstat, EIO).onPath("source.mp4"), EIO},
        CopyFaultCase{"SourceSecondReadFails", faults::fail(faults::Call::read, EIO).skipping(1).onPath("source.mp4"),
                      EIO},
        CopyFaultCase{"FolderCannotBeCreated", faults::fail(faults::Call::mkdir, EACCES), EACCES},
        CopyFaultCase{"PartialCannotBeCreated", faults::fail(faults::Call::open, EROFS).onPath("brevlin-partial"),
                      EROFS},
        CopyFaultCase{"DiskFullAtFirstWrite", faults::fail(faults::Call::write, ENOSPC).onPath("brevlin-partial"),
                      ENOSPC},
        CopyFaultCase{"DiskFullAtSecondBlock",
                      faults::fail(faults::Call::write, ENOSPC).skipping(1).onPath("brevlin-partial"), ENOSPC,
                      5 * kCopyBlock / 2},
        CopyFaultCase{"DiskFullInSmallFile", faults::fail(faults::Call::write, ENOSPC).onPath("brevlin-partial"),
                      ENOSPC, 4096},
        CopyFaultCase{"FlushFails", faults::fail(faults::Call::fsync, EIO).onPath("brevlin-partial"), EIO},
        CopyFaultCase{"ReadBackFails", faults::fail(faults::Call::read, EIO).onPath("brevlin-partial"), EIO},
        CopyFaultCase{"ReadBackChangedByte", faults::corruptRead(faults::Effect::flipByte).onPath("brevlin-partial"),
                      VerifiedCopyError::Kind::verificationFailed},
        CopyFaultCase{"ReadBackBlocksSwapped",
                      faults::corruptRead(faults::Effect::swapBlocks).onPath("brevlin-partial"),
                      VerifiedCopyError::Kind::verificationFailed},
        CopyFaultCase{"RenameFails", faults::fail(faults::Call::renameat2, EIO), EIO}),
    [](const ::testing::TestParamInfo<CopyFaultCase>& info) { return std::string(info.param.name); });

TEST_F(VerifiedCopyTest, CopyDoesNotCountWhenTheFolderCannotBeFlushed)
{
    const QString source = makeFile(QStringLiteral("s.jpg"), "abc");
    const QString target = path(QStringLiteral("new/t.jpg"));
    // The first fsync below "new" is the partial's, the second the folder's
    // after the rename.
    faults::add(faults::fail(faults::Call::fsync, EIO).skipping(1).onPath("/new"));
    try {
        VerifiedCopier::copy(source, target);
        FAIL() << "copy counted";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), EIO);
    }
    // The file had its name already; nothing at a target name is removed.
    EXPECT_EQ(readAll(target), QByteArray("abc"));
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, SurvivesInterruptionsShortTransfersAndFallbacks)
{
    const QByteArray bytes = content(3 * kCopyBlock / 2, 5);
    const QString source = makeFile(QStringLiteral("s.bin"), bytes);
    faults::add(faults::fail(faults::Call::read, EINTR).times(3));
    faults::add(faults::fail(faults::Call::write, EINTR).times(3));
    faults::add(faults::fail(faults::Call::fsync, EINTR).times(2));
    faults::add(faults::fail(faults::Call::open, EINTR).times(2));
    faults::add(faults::shortTransfer(faults::Call::read, 4093).times(5));
    faults::add(faults::shortTransfer(faults::Call::write, 777).times(5));
    faults::add(faults::fail(faults::Call::renameat2, EINVAL).always());
    faults::add(faults::fail(faults::Call::link, EPERM).always());
    const QString target = path(QStringLiteral("t.bin"));
    EXPECT_EQ(VerifiedCopier::copy(source, target), Fingerprint(bytes.size(), QuickXorHash::hash(bytes)));
    EXPECT_EQ(readAll(target), bytes);
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, TwoCopiesToOneTargetHaveExactlyOneWinner)
{
    const QByteArray first = content(300000, 21);
    const QByteArray second = content(300000, 22);
    const QString a = makeFile(QStringLiteral("a.raw"), first);
    const QString b = makeFile(QStringLiteral("b.raw"), second);
    const QString target = path(QStringLiteral("one.raw"));
    // Hold both copies before their flush, so both are past the first
    // existence test when they race for the name.
    faults::add(faults::delay(faults::Call::fsync, 150).times(2).onPath("brevlin-partial"));

    std::atomic<int> wins{0};
    std::atomic<int> refused{0};
    auto run = [&](const QString& source) {
        try {
            VerifiedCopier::copy(source, target);
            ++wins;
        } catch (const VerifiedCopyError& e) {
            if (e.kind() == VerifiedCopyError::Kind::destinationExists)
                ++refused;
        } catch (...) {
        }
    };
    {
        std::jthread one(run, a);
        std::jthread two(run, b);
    }
    EXPECT_EQ(wins.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    const QByteArray arrived = readAll(target);
    EXPECT_TRUE(arrived == first || arrived == second);
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, FileAppearingAtTheTargetDuringTheCopyIsLeftAlone)
{
    const QString source = makeFile(QStringLiteral("src.jpg"), content(20000, 4));
    const QString target = path(QStringLiteral("dst.jpg"));
    faults::add(faults::delay(faults::Call::fsync, 300).onPath("brevlin-partial"));
    std::jthread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        makeFile(QStringLiteral("dst.jpg"), "someone else");
    });
    EXPECT_THROW(
        {
            try {
                VerifiedCopier::copy(source, target);
            } catch (const VerifiedCopyError& e) {
                EXPECT_EQ(e.kind(), VerifiedCopyError::Kind::destinationExists);
                throw;
            }
        },
        VerifiedCopyError);
    other.join();
    EXPECT_EQ(readAll(target), QByteArray("someone else"));
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, PartialNamesAreHiddenUniqueAndShortEnough)
{
    const QRegularExpression shape(QStringLiteral(
        "^/x/y/\\.clip\\.mp4\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.brevlin-partial$"));
    const QString one = VerifiedCopier::partialURL(QStringLiteral("/x/y/clip.mp4"));
    EXPECT_TRUE(shape.match(one).hasMatch()) << one.toStdString();
    EXPECT_NE(one, VerifiedCopier::partialURL(QStringLiteral("/x/y/clip.mp4")));

    // A 250-byte name still gets a partial name the file system accepts.
    const QString longName = QString(123, QChar(0x00e4)) + QStringLiteral(".mp4"); // 250 bytes in UTF-8
    const QString partial = VerifiedCopier::partialURL(path(longName));
    EXPECT_LE(QFileInfo(partial).fileName().toUtf8().size(), 255);
    EXPECT_TRUE(LeftoverPartials::partialNamePattern().match(QFileInfo(partial).fileName()).hasMatch());
    const QString source = makeFile(QStringLiteral("s"), "abc");
    EXPECT_EQ(VerifiedCopier::copy(source, path(longName)).size, 3);
    EXPECT_EQ(readAll(path(longName)), QByteArray("abc"));
}

TEST_F(VerifiedCopyTest, UncachedFileCreatesOnlyNewFilesAndLeavesNothingCached)
{
    makeFile(QStringLiteral("taken"), "x");
    try {
        UncachedFile taken(path(QStringLiteral("taken")));
        FAIL() << "opened a taken name";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), EEXIST);
    }
    EXPECT_EQ(readAll(path(QStringLiteral("taken"))), QByteArray("x"));

    const QByteArray bytes = content(3 * kCopyBlock, 9);
    {
        UncachedFile file(path(QStringLiteral("fresh")));
        EXPECT_TRUE(file.isOpen());
        file.write(bytes.left(100));
        file.write(bytes.constData() + 100, std::size_t(bytes.size() - 100));
        file.write(QByteArray());
        EXPECT_EQ(file.syncToMedium(), DiskSync::Level::fullSync);
        file.close();
        EXPECT_FALSE(file.isOpen());
        file.close();
    }
    EXPECT_EQ(readAll(path(QStringLiteral("fresh"))).size(), bytes.size());

    struct statfs fs {};
    ASSERT_EQ(::statfs(QFile::encodeName(dir.path()).constData(), &fs), 0);
    if (fs.f_type == 0x01021994 /* tmpfs keeps every page in memory */)
        GTEST_SKIP() << "tmpfs";
    // After the flush no page of the file stays in the cache, so a read-back
    // must come from the disk. (readAll above read it in again: flush anew.)
    {
        const int fd = ::open(QFile::encodeName(path(QStringLiteral("fresh"))).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        posix::dropCache(fd);
        void* map = ::mmap(nullptr, std::size_t(bytes.size()), PROT_READ, MAP_SHARED, fd, 0);
        ASSERT_NE(map, MAP_FAILED);
        std::vector<unsigned char> resident(std::size_t((bytes.size() + 4095) / 4096));
        ASSERT_EQ(::mincore(map, std::size_t(bytes.size()), resident.data()), 0);
        EXPECT_EQ(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }), 0);
        ::munmap(map, std::size_t(bytes.size()));
        ::close(fd);
    }
}

// Run only inside the child process started by the test below: copies as
// told by the environment, held in its writes long enough to be killed.
TEST(VerifiedCopyChildProcess, CopiesWhenAsked)
{
    const QByteArray from = qgetenv("KELVAST_COPY_CHILD_FROM");
    const QByteArray to = qgetenv("KELVAST_COPY_CHILD_TO");
    if (from.isEmpty() || to.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledCopyLeavesOnlyAPartialThatTheSweepRemovesWhenOld";
    posix::faults::add(faults::delay(faults::Call::write, 60000).always().onPath("brevlin-partial"));
    VerifiedCopier::copy(QString::fromLocal8Bit(from), QString::fromLocal8Bit(to));
}

TEST_F(VerifiedCopyTest, KilledCopyLeavesOnlyAPartialThatTheSweepRemovesWhenOld)
{
    const QString source = makeFile(QStringLiteral("card/C0001.MP4"), content(2 * kCopyBlock, 31));
    const QString target = path(QStringLiteral("library/C0001.MP4"));
    QDir().mkpath(path(QStringLiteral("library")));

    const QByteArray fromEnv = "KELVAST_COPY_CHILD_FROM=" + QFile::encodeName(source);
    const QByteArray toEnv = "KELVAST_COPY_CHILD_TO=" + QFile::encodeName(target);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(fromEnv.constData()));
    env.push_back(const_cast<char*>(toEnv.constData()));
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=VerifiedCopyChildProcess.CopiesWhenAsked";
    char* argv[] = {self, filter, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);

    // Wait until the child's partial file exists, then kill it hard.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (partials().isEmpty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_FALSE(exists(target));
    const QStringList left = partials();
    ASSERT_EQ(left.size(), 1);

    // The sweep leaves a fresh leftover alone and removes it once it is a day old.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(LeftoverPartials::find(path(QStringLiteral("library")), 86400, now), QStringList());
    const QStringList old = LeftoverPartials::find(path(QStringLiteral("library")), 86400, now.addSecs(86401));
    EXPECT_EQ(old, left);
    EXPECT_EQ(LeftoverPartials::remove(old).files, 1);
    EXPECT_EQ(partials(), QStringList());
    EXPECT_FALSE(exists(target));
}
