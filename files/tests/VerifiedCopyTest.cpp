/*
 * Exercises the verified copy on real files in a temporary folder: a copy must give the expected
 * bytes and fingerprint, or throw and leave neither a target (except when the folder flush after
 * the rename fails) nor a partial. Most failures are staged by registering faults with the POSIX
 * layer, which fail, delay, shorten or corrupt a chosen system call, or run a callback on it. A
 * fault is picked by call and by a piece of the path, so "source.mp4" hits the reading side and
 * "brevlin-partial" both the writing and the read-back. Order matters: faults go in just before
 * the action under test, and the count of struck faults shows that they were reached. The fixture
 * supplies the folder, reproducible content and the search for leftovers; the tests at the end
 * start this same binary again as a child and kill it in mid-copy.
 */
#include "files/ContentComparer.h"
#include "files/FileFingerprinter.h"
#include "files/LeftoverPartials.h"
#include "files/Posix.h"
#include "files/StreamingCopy.h"
#include "files/UncachedFile.h"
#include "files/VerifiedCopier.h"
#include "files/VerifiedCopyError.h"
#include "files/VolumeCheck.h"
#include "platform/FileSystemFlush.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

// The kill test walks this null-terminated array to build the environment of the child it spawns.
extern char** environ;

using namespace kelvast;
namespace faults = kelvast::posix::faults;

// The tests derive their file sizes from this, and the faults that skip a number of calls rely on
// it matching the block length of the copy: 3 * kCopyBlock / 2 is 12 MiB, read as 8 + 4, and 5 *
// kCopyBlock / 2 is 20 MiB, read as 8 + 8 + 4.
constexpr qint64 kCopyBlock = 8 * 1024 * 1024;

// POSIX offers no call that just reads the mask, so it is replaced and put back at once. The mask
// belongs to the whole process: a file made by another thread between the two calls would get the
// mode for 022.
mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Each test gets a fresh folder and a fresh fault scope. Members are destroyed in reverse order,
// so the fault scope ends before the folder is deleted.
struct VerifiedCopyTest : ::testing::Test {
    QTemporaryDir dir;
    faults::Scope faultScope;

    QString path(const QString& name) const { return dir.filePath(name); }
    // The test's folder, chosen on the volume it lies on.
    ChosenFolder chosen() const { return {dir.path(), VolumeCheck::identityOf(dir.path()).value_or(QString())}; }

    // The same size and seed give the same bytes, and different seeds keep files of equal size
    // apart. The + 1 matters for seed 0: xorshift started at zero yields nothing but zeros.
    static QByteArray content(qint64 size, unsigned seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        std::uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
        char* out = bytes.data();
        for (qint64 i = 0; i < size; i += 8) {
            state ^= state << 13; // xorshift: fast enough for tens of MiB under the sanitizers
            state ^= state >> 7;
            state ^= state << 17;
            // The last step may be shorter than the 8-byte state: with size 4099 the loop ends at
            // i = 4096 and copies 3 bytes, so the buffer is not overrun.
            std::memcpy(out + i, &state, std::size_t(std::min<qint64>(8, size - i)));
        }
        return bytes;
    }
    // Makes missing parent folders and replaces the content of a file that is already there. The
    // check is an EXPECT because gtest's ASSERT macros return without a value and do not compile
    // in a function that returns one. The bytes are on their way to the kernel once f is destroyed
    // on return.
    QString makeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // A file that cannot be opened reads as empty, so comparing with empty content does not prove
    // that the file exists; tests that need this ask exists() or stat as well.
    static QByteArray readAll(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Uses lstat, which does not follow links, so a dangling link counts as something lying at the
    // name.
    static bool exists(const QString& p)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(p).constData(), &info) == 0;
    }
    // Searches the whole test folder, not just the target's, so a partial put elsewhere is found
    // too. Partial names begin with a dot, and without QDir::Hidden the iterator would pass over
    // them and every check for an empty list would succeed for nothing.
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
    // Covers the empty file, less than a block, exactly one block, one byte into a second block,
    // and 2 * 8388608 + 4099 = 16781315 bytes, which end in a short third block. The seed moves on
    // with each size.
    for (const qint64 size : {qint64(0), qint64(1), qint64(1000), kCopyBlock, kCopyBlock + 1, 2 * kCopyBlock + 4099}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = content(size, seed++);
        const QString source = makeFile(QStringLiteral("src-%1.bin").arg(size), bytes);
        // The folders out/sub do not exist on the first pass, so the copy has to create them; on
        // later passes it has to accept them as they are.
        const QString target = path(QStringLiteral("out/sub/copy-%1.bin").arg(size));
        const Fingerprint fp = VerifiedCopier::copy(source, target, chosen());
        EXPECT_EQ(fp, Fingerprint(size, QuickXorHash::hash(bytes)));
        // The fingerprint returned by the copy is held against two others: one computed from the
        // bytes in memory and one from reading the target again.
        EXPECT_EQ(fp, FileFingerprinter::fingerprint(target));
        EXPECT_EQ(readAll(target), bytes);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
        // A copy gets the mode an ordinary new file would get: with a umask of 027, 0644 & ~027 is
        // 0640. The stat before it also proves that the empty copy exists, which readAll could not
        // show.
        EXPECT_EQ(info.st_mode & 0777, 0644 & ~currentUmask());
    }
    EXPECT_EQ(partials(), QStringList());
}

// A copy of a recording carries the date it was made on, not the time of
// the copy: the source's modification time, to the nanosecond.
TEST_F(VerifiedCopyTest, TheCopyKeepsTheSourcesModificationTime)
{
    const QString source = makeFile(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), content(70000, 5));
    // utimensat takes the access time first and the modification time second. The two differ in
    // seconds and nanoseconds, so a copy that carried over the wrong one would be noticed.
    const struct timespec times[2] = {{1740787200, 123456789}, {1740830405, 987654321}}; // 1 March 2025
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
    const QString target = path(QStringLiteral("Bibliothek/2025/IMG_0001.JPG"));
    // Just the library folder is made here; the folder 2025 inside it is left to the copy.
    QDir().mkpath(path(QStringLiteral("Bibliothek")));
    VerifiedCopier::copy(source, target, chosen());
    struct stat copied {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &copied), 0);
    EXPECT_EQ(copied.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(copied.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(readAll(target), readAll(source));
}

TEST_F(VerifiedCopyTest, ExpectedFingerprintMustAgree)
{
    const QByteArray bytes = content(5000, 7);
    const QString source = makeFile(QStringLiteral("a.jpg"), bytes);
    const Fingerprint right(5000, QuickXorHash::hash(bytes));
    // The expected fingerprint is the optional last argument; when it agrees, the copy returns
    // that same value.
    EXPECT_EQ(VerifiedCopier::copy(source, path(QStringLiteral("ok.jpg")), chosen(), right), right);

    Fingerprint upper = right; // a digest that differs only in letter case is another digest
    upper.digest = right.digest.toUpper();
    // Guards the third case below: a digest without a single letter would be unchanged by toUpper,
    // and the "wrong" value would then be the right one.
    ASSERT_NE(upper.digest, right.digest);
    // One value is wrong in the size alone, one in the digest alone and one in letter case alone,
    // so each part of the comparison has to work by itself.
    for (const Fingerprint& wrong :
         {Fingerprint(4999, right.digest), Fingerprint(5000, QString(40, QLatin1Char('0'))), upper}) {
        try {
            VerifiedCopier::copy(source, path(QStringLiteral("bad.jpg")), chosen(), wrong);
            FAIL() << "copy counted";
        } catch (const VerifiedCopyError& e) {
            // Compares the whole error, which carries the expected fingerprint first and the
            // actual one second; swapped arguments would fail here.
            EXPECT_EQ(e, VerifiedCopyError::verificationFailed(wrong, right));
            EXPECT_EQ(e.message(), QStringLiteral("Die Kopie war nicht identisch und wurde verworfen."));
        }
        // All three passes use the same target name, so a rejected copy left behind would also
        // turn the next pass into a destinationExists error.
        EXPECT_FALSE(exists(path(QStringLiteral("bad.jpg"))));
    }
    EXPECT_EQ(partials(), QStringList());
}

// Four kinds of occupant must each block the copy: a file, a folder, a link to a file and a link
// to nothing.
TEST_F(VerifiedCopyTest, NeverTouchesWhatLiesAtTheTarget)
{
    const QString source = makeFile(QStringLiteral("src.mov"), content(3000, 3));
    const QString file = makeFile(QStringLiteral("file.mov"), "keep me");
    QDir().mkdir(path(QStringLiteral("folder.mov")));
    ASSERT_EQ(::symlink("file.mov", QFile::encodeName(path(QStringLiteral("link.mov"))).constData()), 0);
    // An existence test that follows links would report this name as free, since its target is
    // missing; the copy still has to refuse it.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(path(QStringLiteral("dangling.mov"))).constData()), 0);

    for (const char* name : {"file.mov", "folder.mov", "link.mov", "dangling.mov"}) {
        SCOPED_TRACE(name);
        const QString target = path(QString::fromUtf8(name));
        try {
            VerifiedCopier::copy(source, target, chosen());
            FAIL() << "copy counted";
        } catch (const VerifiedCopyError& e) {
            EXPECT_EQ(e, VerifiedCopyError::destinationExists(target));
            EXPECT_EQ(e.message(),
                      QStringLiteral("Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst."));
        }
    }
    EXPECT_EQ(readAll(file), QByteArray("keep me"));
    // The link stores the relative text "nowhere", but Qt returns the target as an absolute path,
    // hence the comparison with a path in the test folder.
    EXPECT_EQ(QFile::symLinkTarget(path(QStringLiteral("dangling.mov"))), path(QStringLiteral("nowhere")));
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, SourceMustBeARegularFile)
{
    const QString real = makeFile(QStringLiteral("real.jpg"), "data");
    ASSERT_EQ(::symlink("real.jpg", QFile::encodeName(path(QStringLiteral("link.jpg"))).constData()), 0);
    QDir().mkdir(path(QStringLiteral("folder")));
    // The link points to a perfectly regular file and is still refused with the same code as a
    // folder, so the source itself is judged and not what it leads to. A missing source keeps the
    // system's own ENOENT.
    const std::pair<const char*, int> cases[] = {
        {"link.jpg", posix::kNotRegularFile},
        {"folder", posix::kNotRegularFile},
        {"missing.jpg", ENOENT},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        try {
            VerifiedCopier::copy(path(QString::fromUtf8(name)), path(QStringLiteral("out.jpg")), chosen());
            FAIL() << "copy counted";
        } catch (const PosixError& e) {
            // Just PosixError is caught; an error of another type would leave the test body and be
            // reported by gtest as a failure.
            EXPECT_EQ(e.code(), code);
        }
        EXPECT_FALSE(exists(path(QStringLiteral("out.jpg"))));
    }
    EXPECT_EQ(partials(), QStringList());
}

// One fault through the POSIX layer, and how the copy must end.
struct CopyFaultCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as gtest demands.
    const char* name;
    faults::Fault fault;
    // The alternative decides which exception is expected: an int is the errno value of a
    // PosixError, a Kind belongs to a VerifiedCopyError. Throwing the other type fails the test
    // even if the copy was rightly refused.
    std::variant<int, VerifiedCopyError::Kind> error;
    // Rows that need a third block, to fail something on the second one while more follows, set 20
    // MiB; one row sets 4096 bytes for a file that fits into a single block.
    qint64 size = 3 * kCopyBlock / 2; // two blocks: the writer thread runs
};

// gtest finds this overload through the argument's type and uses it to print the parameter;
// without it the output would show the struct as raw bytes.
void PrintTo(const CopyFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

struct VerifiedCopyFaultTest : VerifiedCopyTest, ::testing::WithParamInterface<CopyFaultCase> {};

// Runs once for each row of the table below. The row names the exception, while the end state is
// the same for all: the fault was met, no target, no partial, and a source with unchanged bytes.
TEST_P(VerifiedCopyFaultTest, FailureLeavesNoFileAndNoPartial)
{
    const CopyFaultCase& c = GetParam();
    const QByteArray bytes = content(c.size, 11);
    const QString source = makeFile(QStringLiteral("source.mp4"), bytes);
    // The folder "new" is missing on purpose: creating it is part of the copy, and the mkdir row
    // would otherwise have no call to strike.
    const QString target = path(QStringLiteral("new/clip.mp4"));
    faults::add(c.fault);
    try {
        VerifiedCopier::copy(source, target, chosen());
        FAIL() << "copy counted";
    } catch (const PosixError& e) {
        ASSERT_TRUE(std::holds_alternative<int>(c.error)) << e.code();
        EXPECT_EQ(e.code(), std::get<int>(c.error));
        // The text shown to the user must exist for every errno in the table, whatever its
        // wording.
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
    // Without this a row whose path or skip count matched no call could not be told from one that
    // was really tested.
    EXPECT_GT(faults::struck(), 0);
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(partials(), QStringList());
    EXPECT_EQ(readAll(source), bytes);
}

// skipping(n) lets n matching calls pass, so skipping(1) on read strikes the second block of the
// source. Partial writing and read-back share the path "brevlin-partial" and are told apart by the
// call: write, fsync and sync_file_range belong to the first, read to the second. The mkdir and
// renameat2 rows have no path and strike the first such call. Adding a system call to the copy can
// shift these counts.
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
        // The third sync_file_range is the wait for the first 8 MiB: its
        // error is the disk's answer, which the closing fsync no longer gives.
        CopyFaultCase{"WriteBackOfABlockFails",
                      faults::fail(faults::Call::syncFileRange, EIO).skipping(2).onPath("brevlin-partial"), EIO,
                      5 * kCopyBlock / 2},
        CopyFaultCase{"ReadBackFails", faults::fail(faults::Call::read, EIO).onPath("brevlin-partial"), EIO},
        CopyFaultCase{"ReadBackChangedByte", faults::corruptRead(faults::Effect::flipByte).onPath("brevlin-partial"),
                      VerifiedCopyError::Kind::verificationFailed},
        CopyFaultCase{"ReadBackBlocksSwapped",
                      faults::corruptRead(faults::Effect::swapBlocks).onPath("brevlin-partial"),
                      VerifiedCopyError::Kind::verificationFailed},
        CopyFaultCase{"RenameFails", faults::fail(faults::Call::renameat2, EIO), EIO}),
    [](const ::testing::TestParamInfo<CopyFaultCase>& info) { return std::string(info.param.name); });

// Another program writing to the source while it is copied: after the
// first 8 MiB block is read, before the rest.
struct SourceChange {
    // Used as the suffix of the test names, so it must be unique and free of spaces.
    const char* name;
    // Receives a descriptor open for writing and the source's state from before the copy, from
    // which the changes take their offsets and the times to restore. The caller closes the
    // descriptor.
    std::function<void(int fd, const struct stat& before)> change;
};

void PrintTo(const SourceChange& c, std::ostream* os)
{
    *os << c.name;
}

// Each change in the table runs through three tests: during a copy's reading, during a comparison,
// and during the read-back of a finished partial.
struct SourceChangeTest : VerifiedCopyTest, ::testing::WithParamInterface<SourceChange> {
    // Runs the change on the source (opened for writing) at its second read.
    void changeAtSecondRead(const QString& source)
    {
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(source).constData(), &before), 0);
        // Copied out of the parameter, and captured by value together with the path and the old
        // state, because the callback runs later, inside the copy, after this function has
        // returned.
        const auto change = GetParam().change;
        faults::add(faults::run(faults::Call::read,
                                [source, before, change] {
                                    // Opened without O_TRUNC, so the file keeps its content and
                                    // its inode, and the only differences are those the change
                                    // itself makes.
                                    const int fd = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_CLOEXEC);
                                    // A failing ASSERT inside a callback returns from the callback
                                    // alone; the copy goes on, but the failure is still recorded
                                    // for the test.
                                    ASSERT_GE(fd, 0);
                                    change(fd, before);
                                    ::close(fd);
                                })
                        .skipping(1)
                        .onPath("source.mp4"));
    }
};

// With a rewritten tail, the copy reads the old first 8 MiB and a new end. Such a mix can be
// written and read back without a single differing byte, so comparing hashes cannot expose it; the
// error has to come from noticing that the source itself changed.
TEST_P(SourceChangeTest, ACopyOfAChangingFileNeverCounts)
{
    const QByteArray bytes = content(3 * kCopyBlock / 2, 41);
    const QString source = makeFile(QStringLiteral("source.mp4"), bytes);
    const QString target = path(QStringLiteral("out/clip.mp4"));
    changeAtSecondRead(source);
    try {
        VerifiedCopier::copy(source, target, chosen());
        ADD_FAILURE() << "a torn copy counted as verified";
    } catch (const VerifiedCopyError& e) {
        EXPECT_EQ(e, VerifiedCopyError::sourceChanged(source));
        EXPECT_EQ(e.message(), QStringLiteral("Die Datei hat sich beim Kopieren verändert."));
    }
    // The change ran exactly once, so it was really made and the refusal was not caused by
    // something else.
    EXPECT_EQ(faults::struck(), 1);
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(partials(), QStringList());
}

// Neither answer would be right here: "identical" would speak of bytes that are gone, "different"
// of a mixture that was read halfway through. The comparison must therefore throw.
TEST_P(SourceChangeTest, AContentCheckOfAChangingFileNeverAnswers)
{
    const QByteArray bytes = content(3 * kCopyBlock / 2, 43);
    const QString source = makeFile(QStringLiteral("source.mp4"), bytes);
    // Same bytes and same size as the source, so the comparison cannot settle the matter by size
    // and has to read both files.
    const QString copy = makeFile(QStringLiteral("library.mp4"), bytes);
    changeAtSecondRead(source);
    try {
        const bool identical = ContentComparer::isIdentical(source, copy);
        ADD_FAILURE() << "answered " << identical << " for a file read while it changed";
    } catch (const VerifiedCopyError& e) {
        // Checks the kind alone, while the copy tests compare the whole error including the path.
        EXPECT_EQ(e.kind(), VerifiedCopyError::Kind::sourceChanged);
    }
    EXPECT_EQ(faults::struck(), 1);
}

// The same change after the source's last read, while the copy is read
// back from the disk: the bytes proved are no longer the source's.
TEST_P(SourceChangeTest, ASourceChangedDuringTheReadBackNeverCounts)
{
    const QByteArray bytes = content(3 * kCopyBlock / 2, 47);
    const QString source = makeFile(QStringLiteral("source.mp4"), bytes);
    const QString target = path(QStringLiteral("out/clip.mp4"));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(source).constData(), &before), 0);
    const auto change = GetParam().change;
    // No call is skipped: the first read of the partial is already the start of the read-back, at
    // which point the source has been read to its end.
    faults::add(faults::run(faults::Call::read, [source, before, change] {
                    const int fd = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_CLOEXEC);
                    ASSERT_GE(fd, 0);
                    change(fd, before);
                    ::close(fd);
                }).onPath("brevlin-partial"));
    try {
        VerifiedCopier::copy(source, target, chosen());
        ADD_FAILURE() << "a copy of a source changed before its commit counted as verified";
    } catch (const VerifiedCopyError& e) {
        EXPECT_EQ(e, VerifiedCopyError::sourceChanged(source));
        EXPECT_EQ(e.message(), QStringLiteral("Die Datei hat sich beim Kopieren verändert."));
    }
    EXPECT_EQ(faults::struck(), 1);
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(partials(), QStringList());
}

// A source that is gone by the time its copy gets its name (moved away, or
// its disk went) is not a file that changed: the copy fails as a missing
// file, and nothing is left at the target.
TEST_F(VerifiedCopyTest, ASourceGoneBeforeTheCommitIsMissingNotChanged)
{
    const QByteArray bytes = content(3 * kCopyBlock / 2, 53);
    const QString source = makeFile(QStringLiteral("source.mp4"), bytes);
    const QString target = path(QStringLiteral("out/clip.mp4"));
    // The source disappears at the first read of the partial, when its bytes are complete in the
    // copy. The read-back itself could still succeed, so it is the later look at the source that
    // must fail.
    faults::add(faults::run(faults::Call::read, [source] {
                    ASSERT_EQ(::unlink(QFile::encodeName(source).constData()), 0);
                }).onPath("brevlin-partial"));
    try {
        VerifiedCopier::copy(source, target, chosen());
        ADD_FAILURE() << "a copy of a source that is gone counted as verified";
    } catch (const VerifiedCopyError& e) {
        // Caught separately so that a wrong "changed" verdict shows up with its own message
        // instead of as an unexpected exception.
        ADD_FAILURE() << e.message().toStdString();
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_EQ(e.message(), QStringLiteral("Die Datei oder der Ordner ist nicht vorhanden."));
    }
    EXPECT_EQ(faults::struck(), 1);
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(partials(), QStringList());
}

// The source is 12 MiB, and each change lies beyond the 8 MiB already read. The rewritten tails
// start at 12582912 - 4096 = 12578816, "Grown" appends at the old end, and "Shortened" cuts to
// 8388608 + 100 bytes, which leaves the second read 100 bytes instead of 4 MiB.
INSTANTIATE_TEST_SUITE_P(
    Changes, SourceChangeTest,
    ::testing::Values(
        SourceChange{"TailRewritten",
                     [](int fd, const struct stat& before) {
                         const QByteArray tail(4096, 'x');
                         ASSERT_EQ(::pwrite(fd, tail.constData(), 4096, before.st_size - 4096), 4096);
                     }},
        // Size and modification time as before: only the status change
        // time tells.
        SourceChange{"TailRewrittenSizeAndTimeKept",
                     [](int fd, const struct stat& before) {
                         const QByteArray tail(4096, 'y');
                         ASSERT_EQ(::pwrite(fd, tail.constData(), 4096, before.st_size - 4096), 4096);
                         // Order as futimens wants it: access time, then modification time.
                         // Restoring them is itself a change of the inode, so the kernel moves the
                         // status change time on, and that one cannot be set by a program.
                         const struct timespec times[2] = {before.st_atim, before.st_mtim};
                         ASSERT_EQ(::futimens(fd, times), 0);
                         struct stat now {};
                         ASSERT_EQ(::fstat(fd, &now), 0);
                         // Proves that the disguise worked. If size or modification time still
                         // differed, the copy could notice the change by those and the case would
                         // no longer test the status change time.
                         ASSERT_EQ(now.st_size, before.st_size);
                         ASSERT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec);
                         ASSERT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
                     }},
        SourceChange{"Grown",
                     [](int fd, const struct stat& before) {
                         const QByteArray more(4096, 'z');
                         // Writing at the old size extends the file by 4096 bytes and leaves every
                         // byte that was there before as it was.
                         ASSERT_EQ(::pwrite(fd, more.constData(), 4096, before.st_size), 4096);
                     }},
        SourceChange{"Shortened", [](int fd, const struct stat&) { ASSERT_EQ(::ftruncate(fd, kCopyBlock + 100), 0); }}),
    [](const ::testing::TestParamInfo<SourceChange>& info) { return std::string(info.param.name); });

// A disk error says on which side of the copy it happened, by the drive's
// name (here the tmpfs mounted at /dev/shm: "shm").
TEST(VerifiedCopyDriveTest, ADiskErrorNamesTheDriveThatFailed)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/kelvast-drive-XXXXXX"));
    // The expected sentences contain "shm", so the test is skipped where the folder cannot be made
    // or the drive goes by another name.
    if (!shm.isValid() || DriveError::driveNameOf(shm.path()) != QStringLiteral("shm"))
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    // This test has no fixture, so it holds its own scope for the faults.
    faults::Scope scope;
    const QString source = shm.filePath(QStringLiteral("card.mp4"));
    {
        // The braces destroy the QFile, and with it flush and close the source, before the first
        // copy reads it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3 * kCopyBlock / 2, 'c'));
    }
    const ChosenFolder chosen{shm.path(), VolumeCheck::identityOf(shm.path()).value_or(QString())};
    const QString reading = QStringLiteral("Beim Lesen von „shm“ ist ein Fehler des Datenträgers aufgetreten.");
    const QString writing = QStringLiteral("Beim Schreiben auf „shm“ ist ein Fehler des Datenträgers aufgetreten.");
    // Source and target lie on the same drive, so the name is the same in each row and the
    // sentence has to show the side. The side is that of the file, not of the call: a failed
    // read-back reads the partial, yet is reported as an error in writing to the target's drive.
    const struct {
        const char* name;
        faults::Fault fault;
        QString sentence;
    } cases[] = {
        {"source read", faults::fail(faults::Call::read, EIO).skipping(1).onPath("card.mp4"), reading},
        {"source open", faults::fail(faults::Call::open, EIO).onPath("card.mp4"), reading},
        {"copy write", faults::fail(faults::Call::write, EIO).onPath("brevlin-partial"), writing},
        {"copy flush", faults::fail(faults::Call::fsync, EIO).onPath("brevlin-partial"), writing},
        {"read-back", faults::fail(faults::Call::read, EIO).onPath("brevlin-partial"), writing},
        {"commit", faults::fail(faults::Call::renameat2, EIO), writing},
        {"disk full", faults::fail(faults::Call::write, ENOSPC).onPath("brevlin-partial"),
         QStringLiteral("Auf „shm“ ist kein Platz mehr frei.")},
        {"source refused", faults::fail(faults::Call::open, EACCES).onPath("card.mp4"),
         QStringLiteral("Quorvel darf „shm“ nicht lesen.")},
        {"copy refused", faults::fail(faults::Call::open, EACCES).onPath("brevlin-partial"),
         QStringLiteral("Quorvel darf nicht auf „shm“ schreiben.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts with its own fault alone, so one that was not used up cannot strike in
        // the next.
        faults::clear();
        faults::add(c.fault);
        try {
            VerifiedCopier::copy(source, shm.filePath(QStringLiteral("library/clip.mp4")), chosen);
            ADD_FAILURE() << "copy counted";
        } catch (const PosixError& e) {
            EXPECT_EQ(e.message(), c.sentence);
        }
        // The target name is the same in each pass; a file left by one row would make the
        // following rows fail for another reason.
        EXPECT_FALSE(QFileInfo::exists(shm.filePath(QStringLiteral("library/clip.mp4"))));
    }
}

// On the system's own disk a refused access names the folder instead.
TEST(VerifiedCopyDriveTest, ARefusedAccessOnTheSystemDiskNamesTheFolder)
{
    const struct {
        DriveError::Side side;
        const char* sentence;
    } cases[] = {
        {DriveError::Side::reading, "Quorvel darf den Ordner „Urlaub 2026“ nicht lesen."},
        {DriveError::Side::writing, "Quorvel darf nicht in den Ordner „Urlaub 2026“ schreiben."},
    };
    for (const auto& c : cases) {
        try {
            // Called directly with a path the test does not create. The sentence takes the name of
            // the folder holding the file, "Urlaub 2026", and the error code stays the one passed
            // in.
            DriveError::raiseFor(EACCES, c.side, QStringLiteral("/Urlaub 2026/clip.mp4"));
        } catch (const PosixError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.sentence));
            EXPECT_EQ(e.code(), EACCES);
        }
    }
}

// Opening a pipe for reading normally blocks until somebody opens it for writing, so a fingerprint
// that opens first and asks later could hang for good.
TEST_F(VerifiedCopyTest, FingerprintOfAPipeOrDeviceFailsInsteadOfHanging)
{
    const QString pipe = path(QStringLiteral("pipe.mov"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // Should the open wait for a writer, one comes and goes, so the test
    // ends either way.
    std::atomic<bool> done{false};
    // Gives a blocked reader its writer. With O_NONBLOCK, opening a pipe for writing fails as long
    // as nobody reads, so the loop tries again every 50 ms; the first success releases the reader.
    // After 5 seconds, or once done is set, it gives up.
    std::jthread writer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
        }
    });
    try {
        FileFingerprinter::fingerprint(pipe);
        ADD_FAILURE() << "a pipe was fingerprinted";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), posix::kNotRegularFile);
    }
    // Ends the helper's loop at its next look. The jthread is joined when it goes out of scope,
    // before the done flag and the path it refers to, since both were declared earlier.
    done = true;

    // A link to an endless device reads no byte of it.
    const QString zero = path(QStringLiteral("zero.mov"));
    // Reading /dev/zero has no end, so a fingerprint that followed the link and started to read
    // would not return.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    EXPECT_THROW(FileFingerprinter::fingerprint(zero), PosixError);
}

// An error from the copy does not always mean that the target is missing. Once the rename has
// happened, the file is complete under its name and just the flush of its folder failed, so the
// caller gets the error and the file stays.
TEST_F(VerifiedCopyTest, CopyDoesNotCountWhenTheFolderCannotBeFlushed)
{
    const QString source = makeFile(QStringLiteral("s.jpg"), "abc");
    const QString target = path(QStringLiteral("new/t.jpg"));
    // The first fsync below "new" is the partial's, the second the folder's
    // after the rename.
    faults::add(faults::fail(faults::Call::fsync, EIO).skipping(1).onPath("/new"));
    try {
        VerifiedCopier::copy(source, target, chosen());
        FAIL() << "copy counted";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), EIO);
    }
    // The file had its name already; nothing at a target name is removed.
    EXPECT_EQ(readAll(target), QByteArray("abc"));
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, AnUnflushedCopyHasItsNameAndLeavesTheFolderFlushToTheCaller)
{
    const QString source = makeFile(QStringLiteral("s.jpg"), "abcdef");
    QDir().mkpath(path(QStringLiteral("new")));
    const QString target = path(QStringLiteral("new/t.jpg"));
    std::atomic<int> folderFlushes{0};
    // Tells the two kinds of fsync apart. The first callback sets the mark when a partial is
    // flushed; the second runs on any fsync, takes the mark back and counts only if it was not
    // set. A partial's flush thus adds 0, a folder's adds 1. The mark is per thread, so a flush on
    // another thread cannot use it up.
    static thread_local bool fileFlush = false;
    faults::add(faults::run(faults::Call::fsync, [] { fileFlush = true; }).always().onPath("brevlin-partial"));
    faults::add(faults::run(faults::Call::fsync, [&] {
                    if (!std::exchange(fileFlush, false))
                        ++folderFlushes;
                }).always());
    const VolumeCheck::Guard guard(chosen());
    // Takes a guard for the chosen folder instead of the folder itself.
    VerifiedCopier::Unflushed copied = VerifiedCopier::copyUnflushed(source, target, guard);
    EXPECT_EQ(copied.fingerprint(), FileFingerprinter::fingerprint(source));
    EXPECT_EQ(readAll(target), QByteArray("abcdef"));
    EXPECT_EQ(partials(), QStringList());
    // The copy already has its name here, but the folder entry has not been flushed yet; that is
    // the caller's part, done below with flushFolder.
    EXPECT_EQ(folderFlushes.load(), 0);
    // The descriptor is the folder the name was made in.
    struct stat open {};
    struct stat folder {};
    ASSERT_EQ(::fstat(copied.folder(), &open), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("new"))).constData(), &folder), 0);
    // The path is looked up anew and compared by inode number, which is enough because both lie on
    // one file system.
    EXPECT_EQ(open.st_ino, folder.st_ino);
    VerifiedCopier::flushFolder(copied.folder(), target);
    EXPECT_EQ(folderFlushes.load(), 1);
    // Moved, the descriptor goes with it.
    VerifiedCopier::Unflushed moved = std::move(copied);
    // Read after the move on purpose: the emptied object must hold -1, so that the two objects do
    // not both own, and close, one descriptor.
    EXPECT_EQ(copied.folder(), -1);
    EXPECT_GE(moved.folder(), 0);
}

// Follows the copy in three steps: write the partial, flush the file system, then read back and
// name. The counters on the partial show in which step each access happens. A read-back before the
// flush would prove nothing about what is on the disk.
TEST_F(VerifiedCopyTest, AWrittenCopyWaitsForTheFlushOfItsFileSystemBeforeItsReadBack)
{
    const QString source = makeFile(QStringLiteral("s.jpg"), content(300000, 3));
    QDir().mkpath(path(QStringLiteral("new")));
    const VolumeCheck::Guard guard(chosen());
    std::atomic<int> fileFlushes{0};
    std::atomic<int> readBacks{0};
    faults::add(faults::run(faults::Call::fsync, [&] { ++fileFlushes; }).always().onPath("brevlin-partial"));
    faults::add(faults::run(faults::Call::read, [&] { ++readBacks; }).always().onPath("brevlin-partial"));
    {
        // Written, neither flushed nor read back nor named; let go, it
        // leaves nothing.
        VerifiedCopier::Written written =
            VerifiedCopier::writeUnflushed(source, path(QStringLiteral("new/a.jpg")), guard);
        // As long as the Written object lives, its partial exists and the target name is still
        // free; the checks after the block show that destroying it removes the partial.
        EXPECT_EQ(partials().size(), 1);
        EXPECT_FALSE(exists(path(QStringLiteral("new/a.jpg"))));
    }
    EXPECT_EQ(partials(), QStringList());
    EXPECT_FALSE(exists(path(QStringLiteral("new/a.jpg"))));

    VerifiedCopier::Written written = VerifiedCopier::writeUnflushed(source, path(QStringLiteral("new/b.jpg")), guard);
    // This test's folder lies on a file system whose flush covers files
    // (else the copy flushed its own file).
    EXPECT_EQ(written.awaitsFlush(), posix::syncfsCoversFiles(written.folder()));
    EXPECT_EQ(fileFlushes.load(), written.awaitsFlush() ? 0 : 1);
    // Nothing has been read from a partial so far, neither from the dropped copy nor from this
    // one.
    EXPECT_EQ(readBacks.load(), 0);
    // Has to come between the two calls: naming the copy assumes that its bytes have reached the
    // disk.
    ASSERT_EQ(posix::syncfs(written.folder()), 0);
    // The Written object is handed over by move, so it is used up by this call and its result is
    // the named copy.
    const VerifiedCopier::Unflushed named = VerifiedCopier::nameAfterFlush(std::move(written), guard);
    EXPECT_GT(readBacks.load(), 0);
    EXPECT_EQ(named.fingerprint(), FileFingerprinter::fingerprint(source));
    EXPECT_EQ(readAll(path(QStringLiteral("new/b.jpg"))), readAll(source));
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, AWrittenCopyWhosePartialWentFailsAndLeavesNothing)
{
    const QString source = makeFile(QStringLiteral("s.jpg"), "abcdef");
    const VolumeCheck::Guard guard(chosen());
    VerifiedCopier::Written written = VerifiedCopier::writeUnflushed(source, path(QStringLiteral("new/t.jpg")), guard);
    // The partial goes while the copy waits for its flush (as the way out
    // of the program removes it): the read-back fails, nothing is named.
    ASSERT_EQ(partials().size(), 1);
    // Removes the partial by name, behind the back of the Written object that still refers to it.
    QFile::remove(partials().first());
    // Accepts any KelvastError, since the point is that the copy fails and not with which error.
    EXPECT_THROW(VerifiedCopier::nameAfterFlush(std::move(written), guard), KelvastError);
    EXPECT_FALSE(exists(path(QStringLiteral("new/t.jpg"))));
    EXPECT_EQ(partials(), QStringList());
}

// None of these conditions is a reason to give up: interrupted calls must be repeated, and short
// transfers continued where they stopped. The odd lengths 4093 and 777 put the following calls at
// offsets that are no multiple of a page or sector; losing or repeating a piece would change the
// fingerprint.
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
    // EINVAL is what renameat2 gives on file systems that do not know its flags, EPERM what link
    // gives where hard links are not supported. With both refused for good, the copy must still
    // find a way to give the file its name.
    faults::add(faults::fail(faults::Call::renameat2, EINVAL).always());
    faults::add(faults::fail(faults::Call::link, EPERM).always());
    const QString target = path(QStringLiteral("t.bin"));
    EXPECT_EQ(VerifiedCopier::copy(source, target, chosen()), Fingerprint(bytes.size(), QuickXorHash::hash(bytes)));
    EXPECT_EQ(readAll(target), bytes);
    EXPECT_EQ(partials(), QStringList());
}

// The disk reads on while a block is hashed: the next block of the source
// (of a copy) and of the file read back is read while the feed still holds
// the one before. A feed that waits for the next read to begin would wait
// forever if the reading stood still meanwhile.
TEST_F(VerifiedCopyTest, TheNextBlockIsReadWhileTheFeedHoldsTheOneBefore)
{
    const QByteArray bytes = content(2 * kCopyBlock + 4099, 53);
    const QString source = makeFile(QStringLiteral("clip.mp4"), bytes);
    // The same feed is used for two readers: once for a copy, and once for reading a file back
    // without copying it.
    for (const bool copying : {true, false}) {
        SCOPED_TRACE(copying ? "the copy" : "the read from the disk");
        faults::clear();
        std::atomic<bool> secondRead{false};
        // Fires when the second read of the source begins. The copy is called copy.mp4, so calls
        // on it do not match "clip.mp4" and cannot set the flag.
        faults::add(
            faults::run(faults::Call::read, [&secondRead] { secondRead = true; }).skipping(1).onPath("clip.mp4"));
        std::atomic<int> blocks{0};
        bool overlapped = false;
        QuickXorHash hash;
        // Holds on to the first block until the second read has begun. If reading waited for the
        // feed, each would wait for the other; the limit of 60 seconds turns that standstill into
        // a failed check. Later blocks are hashed at once.
        const StreamingCopy::Feed feed = [&](const unsigned char* data, std::size_t size) {
            if (blocks++ == 0) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!secondRead && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                overlapped = secondRead;
            }
            hash.update(data, size);
        };
        if (copying) {
            // The request names the target by an open folder and a name within it; the descriptor
            // is the test's own and is closed after the copy.
            const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(folder, 0);
            StreamingCopy::Request request;
            request.from = source;
            request.folder = folder;
            request.name = QStringLiteral("copy.mp4");
            request.path = path(QStringLiteral("copy.mp4"));
            request.feed = feed;
            EXPECT_EQ(StreamingCopy::copy(request), bytes.size());
            ::close(folder);
            EXPECT_EQ(readAll(path(QStringLiteral("copy.mp4"))), bytes);
        } else {
            EXPECT_EQ(StreamingCopy::readFromDisk(source, feed), bytes.size());
        }
        EXPECT_TRUE(overlapped);
        // 16781315 bytes arrive as 8388608, 8388608 and 4099, with no extra call for the end of
        // the file.
        EXPECT_EQ(blocks.load(), 3);
        // Every block in its order.
        EXPECT_EQ(hash.finalize(), QuickXorHash::hash(bytes));
    }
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
    // Nothing may escape from here, because an exception leaving a thread ends the whole process.
    // Any other error is swallowed and shows up below, as wins and refusals then no longer come to
    // one each.
    auto run = [&](const QString& source) {
        try {
            VerifiedCopier::copy(source, target, chosen());
            ++wins;
        } catch (const VerifiedCopyError& e) {
            if (e.kind() == VerifiedCopyError::Kind::destinationExists)
                ++refused;
        } catch (...) {
        }
    };
    {
        // Both threads are joined at the closing brace, so the counters and the target are final
        // when they are checked.
        std::jthread one(run, a);
        std::jthread two(run, b);
    }
    EXPECT_EQ(wins.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    const QByteArray arrived = readAll(target);
    // Either file may win, but the target must be one of them entirely, not a mixture of the two.
    EXPECT_TRUE(arrived == first || arrived == second);
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, FileAppearingAtTheTargetDuringTheCopyIsLeftAlone)
{
    const QString source = makeFile(QStringLiteral("src.jpg"), content(20000, 4));
    const QString target = path(QStringLiteral("dst.jpg"));
    // Another program writes the name while the copy flushes its partial.
    faults::add(faults::run(faults::Call::fsync, [&] {
                    // Runs inside the copy's own flush, when the first look at the target has
                    // already found it free. Only a final step that refuses to replace an existing
                    // name can save this file.
                    makeFile(QStringLiteral("dst.jpg"), "someone else");
                }).onPath("brevlin-partial"));
    // The inner handler checks the kind and throws on, so that EXPECT_THROW still sees the
    // exception; a copy that returned normally would fail there.
    EXPECT_THROW(
        {
            try {
                VerifiedCopier::copy(source, target, chosen());
            } catch (const VerifiedCopyError& e) {
                EXPECT_EQ(e.kind(), VerifiedCopyError::Kind::destinationExists);
                throw;
            }
        },
        VerifiedCopyError);
    EXPECT_EQ(faults::struck(), 1);
    EXPECT_EQ(readAll(target), QByteArray("someone else"));
    EXPECT_EQ(partials(), QStringList());
}

TEST_F(VerifiedCopyTest, PartialNamesAreHiddenUniqueAndShortEnough)
{
    // A leading dot hides the file, the random part in UUID form keeps names apart, and the folder
    // is the target's own, so that giving the final name is a rename within one folder.
    const QRegularExpression shape(QStringLiteral(
        "^/x/y/\\.clip\\.mp4\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.brevlin-partial$"));
    const QString one = VerifiedCopier::partialURL(QStringLiteral("/x/y/clip.mp4"));
    EXPECT_TRUE(shape.match(one).hasMatch()) << one.toStdString();
    EXPECT_NE(one, VerifiedCopier::partialURL(QStringLiteral("/x/y/clip.mp4")));

    // A 250-byte name still gets a partial name the file system accepts.
    const QString longName = QString(123, QChar(0x00e4)) + QStringLiteral(".mp4"); // 250 bytes in UTF-8
    // Put together like the short name above, this would take 1 + 250 + 1 + 36 + 16 = 304 bytes,
    // so part of the original name has to give way.
    const QString partial = VerifiedCopier::partialURL(path(longName));
    // Counted in UTF-8 bytes, because Linux limits a name to 255 bytes, not characters; each of
    // the 123 umlauts takes two.
    EXPECT_LE(QFileInfo(partial).fileName().toUtf8().size(), 255);
    // A shortened name must still fit the pattern for leftovers, or a partial of a long-named file
    // could not be recognised after a crash.
    EXPECT_TRUE(LeftoverPartials::partialNamePattern().match(QFileInfo(partial).fileName()).hasMatch());
    const QString source = makeFile(QStringLiteral("s"), "abc");
    EXPECT_EQ(VerifiedCopier::copy(source, path(longName), chosen()).size, 3);
    EXPECT_EQ(readAll(path(longName)), QByteArray("abc"));
}

TEST_F(VerifiedCopyTest, UncachedFileCreatesOnlyNewFilesAndLeavesNothingCached)
{
    makeFile(QStringLiteral("taken"), "x");
    try {
        // The constructor must refuse a name that is taken, rather than open or truncate the file;
        // the content is checked after that.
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
        // The pieces are 100 bytes, then the remaining 25165724, then none at all, so neither an
        // uneven start nor an empty write may upset the file.
        file.write(bytes.left(100));
        file.write(bytes.constData() + 100, std::size_t(bytes.size() - 100));
        file.write(QByteArray());
        EXPECT_EQ(file.syncToMedium(), DiskSync::Level::fullSync);
        file.close();
        EXPECT_FALSE(file.isOpen());
        // Closing a second time must do nothing.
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
        // Without this the pages that readAll brought in a moment ago would still be resident and
        // the count below could not be zero.
        posix::dropCache(fd);
        // Mapping a file reads none of it; pages would come in on access, and the mapping is not
        // accessed here. It merely gives mincore a range to report on.
        void* map = ::mmap(nullptr, std::size_t(bytes.size()), PROT_READ, MAP_SHARED, fd, 0);
        ASSERT_NE(map, MAP_FAILED);
        // mincore writes one byte for each page, and its lowest bit says whether the page is in
        // memory. For 24 MiB that makes (25165824 + 4095) / 4096 = 6144 entries, rounded up for
        // sizes that end within a page.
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
    // In an ordinary run of the suite the two variables are not set, and the test steps aside.
    if (from.isEmpty() || to.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledCopyLeavesOnlyAPartialThatTheSweepRemovesWhenOld";
    // Applies to each write to the partial, so the file exists early but the copy stays unfinished
    // for as long as the parent needs to find and kill it.
    posix::faults::add(faults::delay(faults::Call::write, 60000).always().onPath("brevlin-partial"));
    // The target's folder serves as the chosen folder; the parent creates it before the start, so
    // that its volume can be identified.
    const QString library = QFileInfo(QString::fromLocal8Bit(to)).absolutePath();
    VerifiedCopier::copy(QString::fromLocal8Bit(from), QString::fromLocal8Bit(to),
                         ChosenFolder{library, VolumeCheck::identityOf(library).value_or(QString())});
}

// A copy killed with SIGKILL cannot clean up after itself, since that signal can be neither caught
// nor ignored. What it leaves must be recognisable as a partial, must not carry the target's name,
// and must be removable later by age.
TEST_F(VerifiedCopyTest, KilledCopyLeavesOnlyAPartialThatTheSweepRemovesWhenOld)
{
    const QString source = makeFile(QStringLiteral("card/C0001.MP4"), content(2 * kCopyBlock, 31));
    const QString target = path(QStringLiteral("library/C0001.MP4"));
    QDir().mkpath(path(QStringLiteral("library")));

    // Named variables, because the environment below stores pointers into these two arrays and
    // they must live until the child has been started.
    const QByteArray fromEnv = "KELVAST_COPY_CHILD_FROM=" + QFile::encodeName(source);
    const QByteArray toEnv = "KELVAST_COPY_CHILD_TO=" + QFile::encodeName(target);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        // The child runs its one test whatever shard this process is.
        if (std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0 && std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) != 0)
            env.push_back(*e);
    }
    env.push_back(const_cast<char*>(fromEnv.constData()));
    env.push_back(const_cast<char*>(toEnv.constData()));
    // posix_spawn finds the end of the list by this null pointer.
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    // Must repeat the child test's suite and name exactly; after a rename the filter would match
    // nothing and no partial would ever appear.
    char filter[] = "--gtest_filter=VerifiedCopyChildProcess.CopiesWhenAsked";
    char* argv[] = {self, filter, nullptr};
    pid_t child = 0;
    // Returns the error number directly instead of setting errno, so 0 is success. The path leads
    // to this very test binary.
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);

    // Wait until the child's partial file exists, then kill it hard.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits for the partial rather than a fixed time; if the child does not get that far, the loop
    // ends after 60 seconds and the checks below fail.
    while (partials().isEmpty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Shows that the child was ended by a signal. Had it skipped its test or finished the copy, it
    // would have exited normally and the rest would prove nothing about a kill.
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_FALSE(exists(target));
    const QStringList left = partials();
    ASSERT_EQ(left.size(), 1);

    // The sweep leaves a fresh leftover alone and removes it once it is a day old.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The current time is passed in, so age can be tested without waiting: the leftover is seconds
    // old here, far below the limit of 86400.
    EXPECT_EQ(LeftoverPartials::find(path(QStringLiteral("library")), 86400, now), QStringList());
    // With the clock moved on by 86401 seconds, the same file is at least one second past the
    // limit.
    const QStringList old = LeftoverPartials::find(path(QStringLiteral("library")), 86400, now.addSecs(86401));
    EXPECT_EQ(old, left);
    // Removes just the paths it is given and reports how many files went; the list must be the one
    // partial found before.
    EXPECT_EQ(LeftoverPartials::remove(old).files, 1);
    EXPECT_EQ(partials(), QStringList());
    EXPECT_FALSE(exists(target));
}
