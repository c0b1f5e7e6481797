// The rules of the one folder walk, each shown on a small tree: what the
// walk reports, in order, as lines "<path relative to the start>: <what>".
#include "files/FolderWalk.h"
#include "files/Posix.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvast;
namespace faults = kelvast::posix::faults;

namespace {

const char* kindName(FolderWalk::Found kind)
{
    switch (kind) {
    case FolderWalk::Found::file:
        return "file";
    case FolderWalk::Found::link:
        return "link";
    case FolderWalk::Found::special:
        return "special";
    case FolderWalk::Found::unreadable:
        return "unreadable";
    case FolderWalk::Found::leftOut:
        return "left out";
    case FolderWalk::Found::tooDeep:
        return "too deep";
    case FolderWalk::Found::otherFileSystem:
        return "other file system";
    case FolderWalk::Found::replaced:
        return "replaced";
    case FolderWalk::Found::unopenable:
        return "unopenable";
    }
    return "?";
}

// Writes down everything the walk reports; each folder's names in byte order.
class Recorder : public FolderWalk::Visitor {
public:
    std::vector<std::string> lines;

    bool listed(FolderWalk::Folder& folder, int error) override
    {
        std::sort(folder.entries.begin(), folder.entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        if (error != 0)
            lines.push_back(folderPath() + ": listing failed " + std::to_string(error));
        return true;
    }
    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        std::string line = path(folder, index) + ": " + kindName(finding.kind);
        if (finding.error != 0)
            line += " " + std::to_string(finding.error);
        lines.push_back(line);
    }
    bool entered(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Folder& child) override
    {
        m_folders.push_back(path(folder, index));
        lines.push_back(m_folders.back() + "/ (depth " + std::to_string(child.depth) + ")");
        return true;
    }
    void left(const FolderWalk::Folder&, std::size_t, const FolderWalk::Folder&) override { m_folders.pop_back(); }

private:
    std::string folderPath() const { return m_folders.empty() ? std::string(".") : m_folders.back(); }
    std::string path(const FolderWalk::Folder& folder, std::size_t index) const
    {
        const std::string& name = folder.entries[index].name;
        return m_folders.empty() ? name : m_folders.back() + "/" + name;
    }

    std::vector<std::string> m_folders;
};

std::vector<std::string> walkFrom(const QString& start)
{
    const int fd = FolderWalk::openStart(QFile::encodeName(start).constData());
    EXPECT_GE(fd, 0) << start.toStdString();
    Recorder recorder;
    EXPECT_EQ(FolderWalk::walk(fd, recorder), 0);
    ::close(fd);
    return recorder.lines;
}

void makeFile(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

void makeLink(const QString& path, const char* target)
{
    ASSERT_EQ(::symlink(target, QFile::encodeName(path).constData()), 0);
}

std::string deepChain(int levels)
{
    std::string path;
    for (int i = 0; i < levels; ++i)
        path += i == 0 ? "d" : "/d";
    return path;
}

} // namespace

TEST(FolderWalkTest, RulesOfTheWalk)
{
    struct Case {
        const char* rule;
        std::function<void(const QString& root)> make;
        std::function<void(const QString& root)> fault;
        std::vector<std::string> expected;
    };
    const std::string eacces = std::to_string(EACCES);
    const std::string eio = std::to_string(EIO);
    std::vector<std::string> deep;
    for (int depth = 1; depth <= FolderWalk::maxDepth; ++depth)
        deep.push_back(deepChain(depth) + "/ (depth " + std::to_string(depth) + ")");
    deep.push_back(deepChain(FolderWalk::maxDepth + 1) + ": too deep");

    const Case cases[] = {
        {"a link is reported, never followed",
         [](const QString& root) {
             makeFile(root + QStringLiteral("/a/b.txt"));
             makeFile(root + QStringLiteral("/../outside/secret.txt"));
             makeLink(root + QStringLiteral("/a/self"), ".");
             makeLink(root + QStringLiteral("/away"), "../outside");
             makeLink(root + QStringLiteral("/file.txt"), "a/b.txt");
         },
         {},
         {"a/ (depth 1)", "a/b.txt: file", "a/self: link", "away: link", "file.txt: link"}},
        {"\"lost+found\" below a file system's root is an ordinary folder",
         [](const QString& root) { makeFile(root + QStringLiteral("/x/lost+found/kept.txt")); },
         {},
         {"x/ (depth 1)", "x/lost+found/ (depth 2)", "x/lost+found/kept.txt: file"}},
        {"folders deeper than the bound are reported, not entered",
         [](const QString& root) { makeFile(root + QLatin1Char('/') + QString::fromStdString(deepChain(131)) + "/f"); },
         {},
         deep},
        {"a folder that cannot be opened is reported with its error; the walk goes on",
         [](const QString& root) {
             makeFile(root + QStringLiteral("/locked/x.txt"));
             makeFile(root + QStringLiteral("/open/y.txt"));
         },
         [](const QString&) { faults::add(faults::fail(faults::Call::open, EACCES).onPath("/locked").always()); },
         {"locked: unopenable " + eacces, "open/ (depth 1)", "open/y.txt: file"}},
        {"a name whose attributes cannot be read is reported with its error",
         [](const QString& root) {
             makeFile(root + QStringLiteral("/bad.txt"));
             makeFile(root + QStringLiteral("/good.txt"));
         },
         [](const QString&) { faults::add(faults::fail(faults::Call::stat, EIO).onPath("bad.txt").always()); },
         {"bad.txt: unreadable " + eio, "good.txt: file"}},
        {"a folder whose listing fails is reported; the rest is walked",
         [](const QString& root) {
             makeFile(root + QStringLiteral("/sub/x.txt"));
             makeFile(root + QStringLiteral("/z.txt"));
         },
         [](const QString&) { faults::add(faults::fail(faults::Call::readdir, EIO).onPath("/sub").always()); },
         {"sub/ (depth 1)", "sub: listing failed " + eio, "z.txt: file"}},
        {"a folder swapped for a link after it was looked at is not entered",
         [](const QString& root) {
             makeFile(root + QStringLiteral("/swap/x.txt"));
             makeFile(root + QStringLiteral("/../elsewhere/y.txt"));
         },
         [](const QString& root) {
             faults::add(faults::run(faults::Call::open, [root] {
                             QDir().rename(root + QStringLiteral("/swap"), root + QStringLiteral("/../swapped"));
                             makeLink(root + QStringLiteral("/swap"), "../elsewhere");
                         }).onPath("/swap"));
         },
         {"swap: replaced " + std::to_string(ENOTDIR)}},
        {"pipes, sockets and devices are special, never opened",
         [](const QString& root) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe")).constData(), 0600), 0);
         },
         {},
         {"pipe: special"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("start"));
        ASSERT_TRUE(QDir().mkpath(root));
        c.make(root);
        faults::Scope scope;
        if (c.fault)
            c.fault(root);
        EXPECT_EQ(walkFrom(root), c.expected);
    }
}

TEST(FolderWalkTest, AStartThatCannotBeExaminedVisitsNothing)
{
    QTemporaryDir dir;
    const int fd = FolderWalk::openStart(QFile::encodeName(dir.path()).constData());
    ASSERT_GE(fd, 0);
    faults::Scope scope;
    faults::add(faults::fail(faults::Call::fstat, EIO));
    Recorder recorder;
    EXPECT_EQ(FolderWalk::walk(fd, recorder), EIO);
    EXPECT_TRUE(recorder.lines.empty());
    ::close(fd);
}

// Another file system below the start, and "lost+found" at that file
// system's root, need a mount: the walk runs again in this program, inside
// a private mount namespace (`unshare`) with a fresh tmpfs mounted below
// the start. Skipped where such a namespace cannot be made.
TEST(FolderWalkTest, OtherFileSystemsAreNotEnteredAndTheirLostAndFoundIsLeftOut)
{
    QTemporaryDir dir;
    const QString start = dir.filePath(QStringLiteral("start"));
    ASSERT_TRUE(QDir().mkpath(start + QStringLiteral("/disk")));
    makeFile(start + QStringLiteral("/lost+found/kept.txt"));

    const kelvast::testing::MountNamespaceRun run = kelvast::testing::runInMountNamespace(
        QStringLiteral("mount -t tmpfs tmpfs \"$1/disk\""), start,
        QStringLiteral("FolderWalkInAMount.DISABLED_WalksAroundTheMount"), QStringLiteral("FOLDERWALK_START"));
    if (run.skipped)
        GTEST_SKIP() << run.skipped->toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

// Runs only inside the namespace made by the test above.
TEST(FolderWalkInAMount, DISABLED_WalksAroundTheMount)
{
    const QString start = qEnvironmentVariable("FOLDERWALK_START");
    ASSERT_FALSE(start.isEmpty());
    const QString disk = start + QStringLiteral("/disk");
    makeFile(disk + QStringLiteral("/lost+found/found.txt"));
    makeFile(disk + QStringLiteral("/inner/lost+found/kept.txt"));
    makeFile(disk + QStringLiteral("/photo.jpg"));

    // From above: the mounted file system is not entered; "lost+found" of
    // the start, which is no file system's root, is an ordinary folder.
    EXPECT_EQ(
        walkFrom(start),
        (std::vector<std::string>{"disk: other file system", "lost+found/ (depth 1)", "lost+found/kept.txt: file"}));
    // From the mounted file system's root: its "lost+found" is left out,
    // the one further down is not.
    EXPECT_EQ(walkFrom(disk),
              (std::vector<std::string>{"inner/ (depth 1)", "inner/lost+found/ (depth 2)",
                                        "inner/lost+found/kept.txt: file", "lost+found: left out", "photo.jpg: file"}));
}

namespace detail_FolderWalkBirthTest {

// Keeps each file's finding, by name.
class BirthRecorder : public FolderWalk::Visitor {
public:
    std::vector<std::pair<std::string, FolderWalk::Finding>> files;
    std::vector<std::pair<std::string, FolderWalk::Finding>> folders;

    bool wantsBirthTimes() const override { return true; }
    bool listed(FolderWalk::Folder&, int) override { return true; }
    bool enterFound(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        folders.emplace_back(folder.entries[index].name, finding);
        return true;
    }
    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        files.emplace_back(folder.entries[index].name, finding);
    }
};

} // namespace detail_FolderWalkBirthTest

TEST(FolderWalkTest, BirthTimesComeWithTheSameAttributes)
{
    using detail_FolderWalkBirthTest::BirthRecorder;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeFile(dir.filePath(QStringLiteral("a.txt")));
    makeFile(dir.filePath(QStringLiteral("Ordner/b.txt")));

    const int fd = FolderWalk::openStart(QFile::encodeName(dir.path()).constData());
    ASSERT_GE(fd, 0);
    BirthRecorder recorder;
    ASSERT_EQ(FolderWalk::walk(fd, recorder), 0);
    ASSERT_EQ(recorder.files.size(), 2u);
    ASSERT_EQ(recorder.folders.size(), 1u);
    for (const auto& [name, finding] : recorder.files) {
        EXPECT_EQ(finding.kind, FolderWalk::Found::file);
        struct stat plain {};
        const std::string path =
            QFile::encodeName(dir.path()).toStdString() + (name == "b.txt" ? "/Ordner/" : "/") + name;
        ASSERT_EQ(::lstat(path.c_str(), &plain), 0);
        EXPECT_EQ(finding.info.st_ino, plain.st_ino);
        EXPECT_EQ(finding.info.st_dev, plain.st_dev);
        EXPECT_EQ(finding.info.st_size, plain.st_size);
        EXPECT_EQ(finding.info.st_mtim.tv_sec, plain.st_mtim.tv_sec);
        EXPECT_EQ(finding.info.st_mtim.tv_nsec, plain.st_mtim.tv_nsec);
        EXPECT_TRUE(S_ISREG(finding.info.st_mode));
        if (finding.birth) { // where the file system keeps one
            EXPECT_LE(finding.birth->tv_sec, plain.st_mtim.tv_sec);
        }
    }
    EXPECT_TRUE(S_ISDIR(recorder.folders[0].second.info.st_mode));

    // Examined by statx: its faults strike there.
    faults::Scope scope;
    faults::add(faults::fail(faults::Call::statx, EIO).onPath("a.txt"));
    BirthRecorder failing;
    ASSERT_EQ(FolderWalk::walk(fd, failing), 0);
    ::close(fd);
    bool unreadable = false;
    for (const auto& [name, finding] : failing.files)
        if (name == "a.txt")
            unreadable = finding.kind == FolderWalk::Found::unreadable && finding.error == EIO && !finding.birth;
    EXPECT_TRUE(unreadable);
}
