#include "files/Posix.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kelvast;
namespace faults = kelvast::posix::faults;

struct PosixLayerTest : ::testing::Test {
    QTemporaryDir dir;
    faults::Scope faultScope;

    std::string path(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }

    static void writeText(const std::string& p, const std::string& text)
    {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    static std::string readText(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& p)
    {
        struct stat info {};
        return ::lstat(p.c_str(), &info) == 0;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const QString& n : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            out.push_back(n.toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PosixLayerTest, InterruptedAndShortReadsAreCompleted)
{
    const std::string p = path("data.bin");
    std::string content(100000, 'x');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    writeText(p, content);

    faults::add(faults::fail(faults::Call::read, EINTR).times(3));
    faults::add(faults::shortTransfer(faults::Call::read, 17).times(5));
    const int fd = posix::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string back(content.size() + 10, '\0');
    EXPECT_EQ(posix::readFull(fd, back.data(), back.size()), ssize_t(content.size()));
    back.resize(content.size());
    EXPECT_EQ(back, content);
    EXPECT_EQ(faults::struck(), 8);
    posix::close(fd);
}

TEST_F(PosixLayerTest, InterruptedAndShortWritesAreCompleted)
{
    const std::string p = path("out.bin");
    const std::string content(5000, 'k');
    faults::add(faults::fail(faults::Call::write, EINTR).times(2));
    faults::add(faults::shortTransfer(faults::Call::write, 100).times(4));
    const int fd = posix::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::writeAll(fd, content.data(), content.size()), ssize_t(content.size()));
    EXPECT_EQ(posix::pwriteAll(fd, "AB", 2, 10), 2);
    posix::close(fd);
    std::string expected = content;
    expected[10] = 'A';
    expected[11] = 'B';
    EXPECT_EQ(readText(p), expected);
}

TEST_F(PosixLayerTest, FaultStrikesTheNthMatchingCallOnlyOnThatPath)
{
    const std::string a = path("a.bin");
    const std::string b = path("b.bin");
    writeText(a, std::string(64, 'a'));
    writeText(b, std::string(64, 'b'));
    // EIO on the third read of b.bin; a.bin is never touched by it.
    faults::add(faults::fail(faults::Call::read, EIO).skipping(2).onPath("b.bin"));
    const int fa = posix::open(a.c_str(), O_RDONLY);
    const int fb = posix::open(b.c_str(), O_RDONLY);
    char buffer[8];
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(posix::read(fa, buffer, 8), 8);
    EXPECT_EQ(posix::read(fb, buffer, 8), 8);
    EXPECT_EQ(posix::read(fb, buffer, 8), 8);
    errno = 0;
    EXPECT_EQ(posix::read(fb, buffer, 8), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(posix::read(fb, buffer, 8), 8); // the fault struck once
    posix::close(fa);
    posix::close(fb);
}

TEST_F(PosixLayerTest, CorruptingReadsChangeWhatArrives)
{
    const std::string p = path("c.bin");
    std::string content(400, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i);
    writeText(p, content);
    faults::add(faults::corruptRead(faults::Effect::swapBlocks));
    const int fd = posix::open(p.c_str(), O_RDONLY);
    std::string back(400, '\0');
    ASSERT_EQ(posix::readFull(fd, back.data(), back.size()), 400);
    posix::close(fd);
    EXPECT_EQ(back.substr(0, 160), content.substr(160, 160));
    EXPECT_EQ(back.substr(160, 160), content.substr(0, 160));
    EXPECT_EQ(back.substr(320), content.substr(320));
}

TEST_F(PosixLayerTest, OtherDeviceIsReportedOnlyForItsPathAndOnlyWhenTheCallSucceeds)
{
    const std::string near = path("hier.bin");
    const std::string far = path("platte/weit.bin");
    writeText(near, "a");
    ASSERT_EQ(::mkdir(path("platte").c_str(), 0755), 0);
    writeText(far, "b");
    struct stat real {};
    ASSERT_EQ(::stat(near.c_str(), &real), 0);
    ASSERT_NE(real.st_dev, faults::kOtherDevice);

    faults::add(faults::otherDevice(faults::Call::stat).onPath("platte").always());
    faults::add(faults::otherDevice(faults::Call::fstat, 42).onPath("weit").always());
    faults::add(faults::otherDevice(faults::Call::statx).onPath("platte").always());

    struct stat info {};
    ASSERT_EQ(posix::stat(far.c_str(), &info), 0);
    EXPECT_EQ(info.st_dev, faults::kOtherDevice);
    ASSERT_EQ(posix::lstat(path("platte").c_str(), &info), 0);
    EXPECT_EQ(info.st_dev, faults::kOtherDevice);
    ASSERT_EQ(posix::stat(near.c_str(), &info), 0);
    EXPECT_EQ(info.st_dev, real.st_dev);
    // The rest of the answer is the file's own.
    ASSERT_EQ(posix::lstat(far.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 1);
    EXPECT_TRUE(S_ISREG(info.st_mode));

    const int fd = posix::open(far.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(posix::fstat(fd, &info), 0);
    EXPECT_EQ(info.st_dev, dev_t(42));
    posix::close(fd);

    struct statx extended {};
    ASSERT_EQ(posix::statx(AT_FDCWD, far.c_str(), 0, STATX_BASIC_STATS, &extended), 0);
    EXPECT_EQ(::makedev(extended.stx_dev_major, extended.stx_dev_minor), faults::kOtherDevice);

    // A call that fails stays failed: nothing is made up for a missing file.
    EXPECT_EQ(posix::stat(path("platte/fehlt").c_str(), &info), -1);
    EXPECT_EQ(errno, ENOENT);
}

struct CommitCase {
    const char* name;
    std::vector<faults::Fault> faults;
};

void PrintTo(const CommitCase& c, std::ostream* os)
{
    *os << c.name;
}

struct PosixCommitTest : PosixLayerTest, ::testing::WithParamInterface<CommitCase> {};

TEST_P(PosixCommitTest, CommitsAndNeverReplaces)
{
    for (const faults::Fault& f : GetParam().faults)
        faults::add(f);
    const std::string partial = path(".clip.mp4.X.brevlin-partial");
    const std::string target = path("clip.mp4");
    writeText(partial, "new content");
    ASSERT_EQ(posix::commitNoReplace(partial.c_str(), target.c_str()), 0);
    EXPECT_EQ(readText(target), "new content");
    EXPECT_FALSE(exists(partial));
    EXPECT_EQ(faults::struck() > 0, !GetParam().faults.empty()); // the fallback really ran

    // A second commit onto the same name is refused and changes nothing.
    const std::string partial2 = path(".clip.mp4.Y.brevlin-partial");
    writeText(partial2, "other");
    EXPECT_EQ(posix::commitNoReplace(partial2.c_str(), target.c_str()), EEXIST);
    EXPECT_EQ(readText(target), "new content");
    EXPECT_EQ(readText(partial2), "other");

    // A dangling symbolic link at the target is a taken name too.
    const std::string dangling = path("gone.mp4");
    ASSERT_EQ(::symlink("nowhere", dangling.c_str()), 0);
    EXPECT_EQ(posix::commitNoReplace(partial2.c_str(), dangling.c_str()), EEXIST);
    char buffer[32] = {};
    EXPECT_EQ(::readlink(dangling.c_str(), buffer, sizeof buffer), 7);
}

INSTANTIATE_TEST_SUITE_P(Fallbacks, PosixCommitTest,
                         ::testing::Values(CommitCase{"ExclusiveRename", {}},
                                           CommitCase{"LinkWhereRenameRefusesTheFlag",
                                                      {faults::fail(faults::Call::renameat2, EINVAL).always()}},
                                           CommitCase{"PlaceholderWhereHardLinksAreRefused",
                                                      {faults::fail(faults::Call::renameat2, EINVAL).always(),
                                                       faults::fail(faults::Call::link, EPERM).always()}},
                                           CommitCase{"PlaceholderAfterNoSysAndNotSupported",
                                                      {faults::fail(faults::Call::renameat2, ENOSYS).always(),
                                                       faults::fail(faults::Call::link, ENOTSUP).always()}}),
                         [](const ::testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

TEST_F(PosixLayerTest, PlaceholderIsRemovedWhenItsRenameFails)
{
    faults::add(faults::fail(faults::Call::renameat2, EINVAL).always());
    faults::add(faults::fail(faults::Call::link, EPERM).always());
    faults::add(faults::fail(faults::Call::rename, EIO));
    const std::string partial = path(".a.jpg.Z.brevlin-partial");
    const std::string target = path("a.jpg");
    writeText(partial, "bytes");
    EXPECT_EQ(posix::commitNoReplace(partial.c_str(), target.c_str()), EIO);
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(readText(partial), "bytes");
}

TEST_F(PosixLayerTest, OtherRenameErrorsArePassedOn)
{
    faults::add(faults::fail(faults::Call::renameat2, EROFS));
    const std::string partial = path(".b.jpg.Z.brevlin-partial");
    writeText(partial, "bytes");
    EXPECT_EQ(posix::commitNoReplace(partial.c_str(), path("b.jpg").c_str()), EROFS);
    EXPECT_FALSE(exists(path("b.jpg")));
}

TEST_F(PosixLayerTest, AtomicReplaceKeepsTheOldFileWhenAStepFails)
{
    const std::string p = path("state.json");
    ASSERT_EQ(posix::replaceAtomically(p, "one", 3), 0);
    EXPECT_EQ(readText(p), "one");
    ASSERT_EQ(posix::replaceAtomically(p, "two!", 4), 0);
    EXPECT_EQ(readText(p), "two!");

    for (const faults::Fault& f : {faults::fail(faults::Call::fsync, EIO), faults::fail(faults::Call::write, ENOSPC),
                                   faults::fail(faults::Call::rename, EACCES)}) {
        faults::clear();
        faults::add(f);
        EXPECT_EQ(posix::replaceAtomically(p, "three", 5), f.error);
        EXPECT_EQ(readText(p), "two!");
        EXPECT_EQ(names(), std::vector<std::string>{"state.json"});
    }
}

TEST_F(PosixLayerTest, AtomicReplaceOfMadeContentWritesEachPieceOrKeepsTheOldFile)
{
    const std::string p = path("ledger.json");
    ASSERT_EQ(posix::replaceAtomically(p, "old", 3), 0);
    const auto pieces = [](const posix::PieceWriter& write) {
        return write("{\"a\":", 5) && write("", 0) && write("12", 2) && write("}", 1);
    };
    ASSERT_EQ(posix::replaceAtomicallyMade(p, pieces, 0600), 0);
    EXPECT_EQ(readText(p), "{\"a\":12}");
    struct stat info {};
    ASSERT_EQ(::stat(p.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const struct {
        const char* name;
        std::optional<faults::Fault> fault;
        std::function<bool(const posix::PieceWriter&)> make;
        int error;
    } cases[] = {
        {"a later piece cannot be written", faults::fail(faults::Call::write, ENOSPC).skipping(1), pieces, ENOSPC},
        {"the maker gives up", std::nullopt, [](const posix::PieceWriter& write) { return write("{", 1) && false; },
         ECANCELED},
        {"the flush fails", faults::fail(faults::Call::fsync, EIO), pieces, EIO},
        {"the rename fails", faults::fail(faults::Call::rename, EACCES), pieces, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        faults::clear();
        if (c.fault)
            faults::add(*c.fault);
        EXPECT_EQ(posix::replaceAtomicallyMade(p, c.make, 0600), c.error);
        EXPECT_EQ(readText(p), "{\"a\":12}");
        EXPECT_EQ(names(), std::vector<std::string>{"ledger.json"});
    }

    // What the maker throws goes on, with nothing left behind.
    faults::clear();
    EXPECT_THROW(posix::replaceAtomicallyMade(
                     p,
                     [](const posix::PieceWriter& write) -> bool {
                         write("{", 1);
                         throw std::runtime_error("no more");
                     },
                     0600),
                 std::runtime_error);
    EXPECT_EQ(readText(p), "{\"a\":12}");
    EXPECT_EQ(names(), std::vector<std::string>{"ledger.json"});
}

TEST_F(PosixLayerTest, MakeFoldersCreatesTheWholeChain)
{
    const std::string deep = path("a/b/c");
    EXPECT_EQ(posix::makeFolders(deep), 0);
    struct stat info {};
    ASSERT_EQ(::stat(deep.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(posix::makeFolders(deep), 0);
    writeText(path("file"), "x");
    EXPECT_EQ(posix::makeFolders(path("file/sub")), ENOTDIR);
    faults::add(faults::fail(faults::Call::mkdir, EACCES));
    EXPECT_EQ(posix::makeFolders(path("x/y")), EACCES);
}

TEST_F(PosixLayerTest, MakeFoldersBelowAnOpenRootStaysBelowIt)
{
    ASSERT_EQ(::mkdir(path("root").c_str(), 0755), 0);
    writeText(path("root/file"), "x");
    const int root = posix::open(path("root").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root, 0);
    const struct {
        const char* relative;
        int error;
    } cases[] = {
        {"a/b/c", 0}, {"a/b/c", 0}, {"", 0}, {"file/sub", ENOTDIR}, {"a/../x", EINVAL}, {"./x", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        int opened = -1;
        EXPECT_EQ(posix::makeFolders(root, c.relative, &opened), c.error);
        if (c.error == 0) {
            ASSERT_GE(opened, 0);
            struct stat held {};
            struct stat there {};
            ASSERT_EQ(::fstat(opened, &held), 0);
            ASSERT_EQ(::stat((path("root") + "/" + c.relative).c_str(), &there), 0);
            EXPECT_EQ(held.st_ino, there.st_ino);
            ::close(opened);
        } else {
            EXPECT_EQ(opened, -1);
        }
    }
    EXPECT_FALSE(exists(path("x")));
    EXPECT_FALSE(exists(path("root/x")));
    faults::add(faults::fail(faults::Call::mkdir, EACCES));
    EXPECT_EQ(posix::makeFolders(root, "y/z", nullptr), EACCES);
    EXPECT_FALSE(exists(path("root/y")));
    ::close(root);
}

namespace detail_PosixFoldersBelowTest {

// What a link answers where links are refused: ELOOP or ENOTDIR, as the
// kernel has it for O_NOFOLLOW with O_DIRECTORY.
constexpr int kLinkRefused = -1;

struct BelowCase {
    const char* relative;
    posix::FolderLinks links;
    int error;
    const char* folder; // the folder opened, relative to the root
};

// Runs `makeFoldersBelow` on the path of `root`, with and without a
// descriptor asked for, and the walk below the root's open descriptor for
// each case: all give the case's answer and open the same folder.
void expectAnswersOfTheWalk(const std::string& root, const std::vector<BelowCase>& cases)
{
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(rootFd, 0);
    for (const BelowCase& c : cases) {
        SCOPED_TRACE(std::string(c.relative) + (c.links == posix::FolderLinks::refuse ? " (links refused)" : ""));
        int viaPath = -1;
        int viaWalk = -1;
        const int checked = posix::makeFoldersBelow(root, c.relative, nullptr, 0755, c.links);
        const int answer = posix::makeFoldersBelow(root, c.relative, &viaPath, 0755, c.links);
        const int walked = posix::makeFolders(rootFd, c.relative, &viaWalk, 0755, c.links);
        EXPECT_EQ(answer, walked);
        EXPECT_EQ(checked, walked);
        if (c.error == kLinkRefused)
            EXPECT_TRUE(answer == ELOOP || answer == ENOTDIR) << answer;
        else
            EXPECT_EQ(answer, c.error);
        if (answer == 0 && walked == 0) {
            struct stat there {};
            struct stat held {};
            struct stat walkHeld {};
            ASSERT_EQ(::stat((root + "/" + c.folder).c_str(), &there), 0);
            ASSERT_EQ(::fstat(viaPath, &held), 0);
            ASSERT_EQ(::fstat(viaWalk, &walkHeld), 0);
            EXPECT_EQ(held.st_ino, there.st_ino);
            EXPECT_EQ(walkHeld.st_ino, there.st_ino);
            EXPECT_EQ(::fcntl(viaPath, F_GETFL) & O_ACCMODE, O_RDONLY);
        } else {
            EXPECT_EQ(viaPath, -1);
        }
        if (viaPath >= 0)
            ::close(viaPath);
        if (viaWalk >= 0)
            ::close(viaWalk);
    }
    ::close(rootFd);
}

} // namespace detail_PosixFoldersBelowTest

// The folders below a root given by its path: an existing folder reached
// without a link is opened in one step, everything else walks; the answers
// are the walk's either way, also where the one step is not there.
TEST_F(PosixLayerTest, MakeFoldersBelowAPathAnswersAsTheWalk)
{
    using namespace detail_PosixFoldersBelowTest;
    const std::string root = path("root");
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/a/b").c_str(), 0755), 0);
    writeText(root + "/file", "x");
    ASSERT_EQ(::symlink("a", (root + "/middle").c_str()), 0); // a link in the middle of the way
    ASSERT_EQ(::symlink("b", (root + "/a/last").c_str()), 0); // a link as the last part
    ASSERT_EQ(::symlink("/proc", (root + "/proc").c_str()), 0); // a link onto another file system

    const auto follow = posix::FolderLinks::follow;
    const auto refuse = posix::FolderLinks::refuse;
    const std::vector<BelowCase> cases{
        {"a/b", follow, 0, "a/b"},
        {"a//b/", refuse, 0, "a/b"},
        {"a/neu/tiefer", follow, 0, "a/neu/tiefer"}, // missing parts are created
        {"middle/b", follow, 0, "a/b"},
        {"a/last", follow, 0, "a/b"},
        {"middle/b", refuse, kLinkRefused, nullptr},
        {"a/last", refuse, kLinkRefused, nullptr},
        {"proc/self", follow, EXDEV, nullptr},
        {"a/../a/b", follow, EINVAL, nullptr},
        {"a/b/..", follow, EINVAL, nullptr},
        {"./a", follow, EINVAL, nullptr},
        {"file/sub", follow, ENOTDIR, nullptr},
        {"", follow, 0, "."},
    };
    {
        SCOPED_TRACE("one step where it can");
        expectAnswersOfTheWalk(root, cases);
    }
    ASSERT_EQ(::rmdir((root + "/a/neu/tiefer").c_str()), 0);
    ASSERT_EQ(::rmdir((root + "/a/neu").c_str()), 0);
    for (const int refusal : {ENOSYS, EPERM, EINVAL}) {
        SCOPED_TRACE("no one step: " + std::to_string(refusal));
        faults::Scope scope;
        faults::add(faults::fail(faults::Call::openat2, refusal).always());
        expectAnswersOfTheWalk(root, cases);
        EXPECT_GT(faults::struck(), 0);
        ASSERT_EQ(::rmdir((root + "/a/neu/tiefer").c_str()), 0);
        ASSERT_EQ(::rmdir((root + "/a/neu").c_str()), 0);
    }
    EXPECT_FALSE(exists(path("a")));
    EXPECT_FALSE(exists(root + "/proc/self/neu"));

    // The refusals above came from the fault table, not from the kernel:
    // the one step is still tried.
    faults::add(faults::run(faults::Call::openat2, [] {}).always());
    int opened = -1;
    ASSERT_EQ(posix::makeFoldersBelow(root, "a/b", &opened), 0);
    ::close(opened);
    EXPECT_EQ(faults::struck(), 1);
    // A fault of another call is meant for the walk: it strikes there.
    faults::clear();
    faults::add(faults::otherDevice(faults::Call::fstat).onPath("/a/b").always());
    EXPECT_EQ(posix::makeFoldersBelow(root, "a/b", nullptr), EXDEV);
    EXPECT_GT(faults::struck(), 0);
}

// A second file system mounted below the root, and a second mount of the
// root's own file system, need a mount: the test runs again in this program
// inside a private mount namespace (`unshare`) with a tmpfs and a bind
// mount below the root. Skipped where such a namespace cannot be made.
TEST_F(PosixLayerTest, MakeFoldersBelowAPathStopsAtAnotherFileSystem)
{
    const std::string root = path("root");
    for (const char* folder : {"", "/a", "/a/b", "/disk", "/bind"})
        ASSERT_EQ(::mkdir((root + folder).c_str(), 0755), 0);
    const kelvast::testing::MountNamespaceRun run = kelvast::testing::runInMountNamespace(
        QStringLiteral("mount -t tmpfs tmpfs \"$1/disk\" && mount --bind \"$1/a\" \"$1/bind\""),
        QString::fromStdString(root), QStringLiteral("PosixFoldersInAMount.DISABLED_StopAtTheMount"),
        QStringLiteral("FOLDERS_BELOW_ROOT"));
    if (run.skipped)
        GTEST_SKIP() << run.skipped->toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

// Runs only inside the namespace made by the test above.
TEST(PosixFoldersInAMount, DISABLED_StopAtTheMount)
{
    using namespace detail_PosixFoldersBelowTest;
    const std::string root = qEnvironmentVariable("FOLDERS_BELOW_ROOT").toStdString();
    ASSERT_FALSE(root.empty());
    const auto follow = posix::FolderLinks::follow;
    expectAnswersOfTheWalk(root,
                           {
                               {"disk", follow, EXDEV, nullptr},
                               {"disk/neu", follow, EXDEV, nullptr},
                               // The same file system once more: the walk goes in.
                               {"bind/b", follow, 0, "a/b"},
                               {"a/b", follow, 0, "a/b"},
                           });
    struct stat info {};
    EXPECT_NE(::stat((root + "/disk/neu").c_str(), &info), 0);
}

TEST_F(PosixLayerTest, ReadRegularFileReusesTheCallersBufferAndLeavesNothingStale)
{
    std::string large(20000, 'x');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char('a' + i % 26);
    writeText(path("large.json"), large);
    writeText(path("small.json"), "{}");
    writeText(path("empty.json"), "");
    ASSERT_EQ(::mkdir(path("folder.json").c_str(), 0755), 0);

    QByteArray buffer;
    ASSERT_EQ(posix::readRegularFile(path("large.json"), 1 << 20, buffer), 0);
    EXPECT_EQ(buffer.toStdString(), large);
    const char* const room = buffer.constData();

    // Each read replaces the content in the same room.
    const struct {
        const char* name;
        qint64 cap;
        int result;
        const char* content;
    } cases[] = {
        {"small.json", 1 << 20, 0, "{}"},
        {"missing.json", 1 << 20, ENOENT, ""},
        {"large.json", 100, posix::kTooLarge, ""},
        {"folder.json", 1 << 20, posix::kNotRegularFile, ""},
        {"empty.json", 1 << 20, 0, ""},
        {"small.json", 2, 0, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(posix::readRegularFile(path(c.name), c.cap, buffer), c.result);
        EXPECT_EQ(buffer.toStdString(), c.content);
        EXPECT_EQ(buffer.constData(), room);
    }

    // A copy taken before a read keeps its own bytes.
    const QByteArray kept = buffer;
    ASSERT_EQ(posix::readRegularFile(path("large.json"), 1 << 20, buffer), 0);
    EXPECT_EQ(buffer.toStdString(), large);
    EXPECT_EQ(kept.toStdString(), "{}");

    // A read that fails after the whole content arrived leaves none of it.
    faults::add(faults::fail(faults::Call::read, EIO).skipping(1));
    EXPECT_EQ(posix::readRegularFile(path("large.json"), 1 << 20, buffer), EIO);
    EXPECT_TRUE(buffer.isEmpty());
    ASSERT_EQ(posix::readRegularFile(path("large.json"), 1 << 20, buffer), 0);
    EXPECT_EQ(buffer.toStdString(), large);
}

TEST_F(PosixLayerTest, ReadDirectoryListsEveryName)
{
    writeText(path("one"), "1");
    writeText(path(".hidden"), "2");
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0755), 0);
    const int fd = posix::open(dir.path().toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    std::vector<posix::DirEntry> entries;
    ASSERT_EQ(posix::readDirectory(fd, entries), 0);
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, ".hidden");
    EXPECT_EQ(entries[1].name, "one");
    EXPECT_EQ(entries[2].name, "sub");
    faults::add(faults::fail(faults::Call::readdir, EIO));
    entries.clear();
    EXPECT_EQ(posix::readDirectory(fd, entries), EIO);
    posix::close(fd);
}

TEST(PosixErrorTexts, CommonCodesAreGermanAndUnknownOnesBecomeEio)
{
    EXPECT_EQ(PosixError(ENOSPC).message(), QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei."));
    EXPECT_EQ(PosixError(ENOENT).code(), ENOENT);
    EXPECT_EQ(PosixError(0).code(), EIO);
    EXPECT_EQ(PosixError(4711).code(), EIO);
    EXPECT_EQ(posix::germanText(EL2HLT), QStringLiteral("Fehler %1").arg(EL2HLT));
    for (int code : {ENOSPC, EACCES, EPERM, EIO, EROFS, ENOENT, EEXIST, ENOTDIR, EISDIR, ENAMETOOLONG, EMFILE, EXDEV,
                     ENODEV, ETIMEDOUT, posix::kNotRegularFile})
        EXPECT_FALSE(posix::germanText(code).startsWith(QStringLiteral("Fehler"))) << code;
}

// The no-replace move of the user's files and folders.
struct UserMoveCase {
    const char* name;
    bool folder;
    std::vector<faults::Fault> faults;
    int expected; // what the move answers onto a free name
};

void PrintTo(const UserMoveCase& c, std::ostream* os)
{
    *os << c.name;
}

struct PosixUserMoveTest : PosixLayerTest, ::testing::WithParamInterface<UserMoveCase> {
    void makeItem(const std::string& p, const std::string& text)
    {
        if (GetParam().folder) {
            ASSERT_EQ(::mkdir(p.c_str(), 0755), 0);
            writeText(p + "/inhalt.txt", text);
        } else {
            writeText(p, text);
        }
    }
    std::string content(const std::string& p) const { return readText(GetParam().folder ? p + "/inhalt.txt" : p); }
};

TEST_P(PosixUserMoveTest, MovesOntoAFreeNameAndNeverReplaces)
{
    const std::string source = path("quelle");
    const std::string target = path("ziel");
    makeItem(source, "mine");
    for (const faults::Fault& f : GetParam().faults)
        faults::add(f);
    const int answer = posix::moveNoReplace(source.c_str(), target.c_str());
    EXPECT_EQ(answer, GetParam().expected);
    if (answer == 0) {
        EXPECT_EQ(content(target), "mine");
        EXPECT_FALSE(exists(source));
    } else {
        // Refused: the source stays whole and nothing appears at the target.
        EXPECT_EQ(content(source), "mine");
        EXPECT_FALSE(exists(target));
    }
    faults::clear();

    // A taken name is refused, whatever the fallback.
    const std::string other = path("andere");
    makeItem(other, "theirs");
    makeItem(path("zweite"), "second");
    for (const faults::Fault& f : GetParam().faults)
        faults::add(f);
    if (GetParam().expected == 0) {
        EXPECT_EQ(posix::moveNoReplace(path("zweite").c_str(), target.c_str()), EEXIST);
        EXPECT_EQ(content(target), "mine");
    }
    // Where the fault refuses every move, a taken name is refused by it too.
    const int taken = posix::moveNoReplace(path("zweite").c_str(), other.c_str());
    EXPECT_EQ(taken, GetParam().expected == 0 ? EEXIST : GetParam().expected);
    EXPECT_EQ(content(other), "theirs");
    EXPECT_EQ(content(path("zweite")), "second");
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, PosixUserMoveTest,
    ::testing::Values(
        UserMoveCase{"FileExclusiveRename", false, {}, 0},
        UserMoveCase{
            "FileLinkWhereRenameRefusesTheFlag", false, {faults::fail(faults::Call::renameat2, EINVAL).always()}, 0},
        UserMoveCase{
            "FileRefusedWhereHardLinksAreRefused",
            false,
            {faults::fail(faults::Call::renameat2, EINVAL).always(), faults::fail(faults::Call::link, EPERM).always()},
            posix::kNoSafeRename},
        UserMoveCase{"FileToAnotherDisk", false, {faults::fail(faults::Call::renameat2, EXDEV).always()}, EXDEV},
        UserMoveCase{"FolderExclusiveRename", true, {}, 0},
        UserMoveCase{"FolderOntoAClaimWhereRenameRefusesTheFlag",
                     true,
                     {faults::fail(faults::Call::renameat2, ENOSYS).always()},
                     0},
        UserMoveCase{"FolderToAnotherDisk", true, {faults::fail(faults::Call::renameat2, EXDEV).always()}, EXDEV}),
    [](const ::testing::TestParamInfo<UserMoveCase>& info) { return std::string(info.param.name); });

TEST_F(PosixLayerTest, FolderClaimFilledByAnotherProgramIsLeftToItAndCountsAsTaken)
{
    const std::string source = path("quelle");
    const std::string target = path("ziel");
    ASSERT_EQ(::mkdir(source.c_str(), 0755), 0);
    writeText(source + "/a.txt", "mine");
    faults::add(faults::fail(faults::Call::renameat2, EINVAL).always());
    // Between the claim and the rename another program puts a file into it.
    faults::add(faults::run(faults::Call::rename, [&] { writeText(target + "/fremd.txt", "theirs"); }));
    EXPECT_EQ(posix::moveNoReplace(source.c_str(), target.c_str()), EEXIST);
    EXPECT_EQ(readText(target + "/fremd.txt"), "theirs");
    EXPECT_EQ(readText(source + "/a.txt"), "mine");
}

TEST_F(PosixLayerTest, NameTakenBetweenCheckAndRenameIsNeverReplaced)
{
    const std::string source = path("a.jpg");
    const std::string target = path("b.jpg");
    writeText(source, "mine");
    // Another thread creates the target right before the rename.
    faults::add(
        faults::run(faults::Call::renameat2, [&] { std::thread([&] { writeText(target, "theirs"); }).join(); }));
    EXPECT_EQ(posix::moveNoReplace(source.c_str(), target.c_str()), EEXIST);
    EXPECT_EQ(readText(target), "theirs");
    EXPECT_EQ(readText(source), "mine");
}
