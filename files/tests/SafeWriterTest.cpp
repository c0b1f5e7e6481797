/*
 * Drives the replacing of files below a root and looks at the disk afterwards: contents, modes,
 * and names left behind. Each test writes through SafeWriter::replaceFile and reads back by plain
 * Qt or system calls, so the writer is not checked by its own means. Expected failures are turned
 * into short strings, which lets refusals and errno values stand in one table. Since a refused or
 * failed call could still have left traces, the tests also compare the folders and the old files
 * after it.
 */
#include "files/SafeWriter.h"

#include "files/Posix.h"
#include "files/SafeReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

using namespace kelvast;

namespace detail_safe_writer_test {

// The marker "<missing>" tells a file that cannot be opened from an empty one.
QByteArray writtenBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Opens the name in place, unlike the writer under test, and serves to lay out the files that a
// test starts from.
void putWriterFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

/// The names in a folder, hidden ones included.
QStringList writerNamesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

/// What the call threw: "refused:<reason>", "errno:<code>", or "nothing".
std::string writeOutcome(const std::function<void()>& call)
{
    // An exception of another type is not caught here and fails the running test.
    try {
        call();
    } catch (const SafeReader::Refused& refused) {
        return "refused:" + std::to_string(int(refused.reason()));
    } catch (const PosixError& error) {
        return "errno:" + std::to_string(error.code());
    }
    return "nothing";
}

// Builds the same text as writeOutcome from the reason's number, so tables can name the reason
// instead of writing a number.
std::string refusedOutcome(SafeReader::Refused::Reason reason)
{
    return "refused:" + std::to_string(int(reason));
}

} // namespace detail_safe_writer_test

// The two folders are siblings, so "../outside" seen from the root leads to a folder that really
// exists.
struct SafeWriterFiles : ::testing::Test {
    QTemporaryDir dir;
    QString root;
    QString outside;

    void SetUp() override
    {
        root = dir.filePath(QStringLiteral("library"));
        outside = dir.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(QDir().mkpath(outside));
    }
};

TEST_F(SafeWriterFiles, CreatesTheFoldersAndReplacesTheFileAtomically)
{
    using namespace detail_safe_writer_test;
    // The folder .kelvast does not exist yet; the call has to make it.
    SafeWriter::replaceFile(root, QStringLiteral(".kelvast/sheet.json"), "first");
    EXPECT_EQ(writtenBytes(root + QStringLiteral("/.kelvast/sheet.json")), QByteArray("first"));
    SafeWriter::replaceFile(root, QStringLiteral(".kelvast/sheet.json"), "second, longer");
    EXPECT_EQ(writtenBytes(root + QStringLiteral("/.kelvast/sheet.json")), QByteArray("second, longer"));
    // No temporary file is left beside it.
    EXPECT_EQ(writerNamesIn(root + QStringLiteral("/.kelvast")), QStringList{QStringLiteral("sheet.json")});
}

// The program's own files in the user's folder are private whatever the
// umask: the folders it makes on the way and the file, also one that an
// earlier version left open to others.
TEST_F(SafeWriterFiles, WritesPrivateFoldersAndFilesWhateverTheUmask)
{
    using namespace detail_safe_writer_test;
    // Uses lstat, so a link would be reported as itself and not as its target. A failure gives -1,
    // which equals none of the expected modes. The mask 07777 keeps the set-id and sticky bits, so
    // a stray one would show.
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const int rootMode = modeOf(root);
    // With 022 the usual defaults would end as 0755 for a folder and 0644 for a file, so 0700 and
    // 0600 below cannot come from them. The umask holds for the whole process and is put back
    // before the checks.
    const mode_t before = ::umask(022);
    SafeWriter::replaceFile(root, QStringLiteral(".kelvast/inbox/sheet.json"), "first");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/.kelvast/older")));
    putWriterFile(root + QStringLiteral("/.kelvast/older/sheet.json"), "open");
    // Sets the starting mode outright. The 0600 expected later then shows that the new file does
    // not take over the mode of the one it replaces.
    ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("/.kelvast/older/sheet.json")).constData(), 0644), 0);
    SafeWriter::replaceFile(root, QStringLiteral(".kelvast/older/sheet.json"), "private");
    ::umask(before);

    EXPECT_EQ(modeOf(root + QStringLiteral("/.kelvast")), 0700);
    EXPECT_EQ(modeOf(root + QStringLiteral("/.kelvast/inbox")), 0700);
    EXPECT_EQ(modeOf(root + QStringLiteral("/.kelvast/inbox/sheet.json")), 0600);
    EXPECT_EQ(modeOf(root + QStringLiteral("/.kelvast/older/sheet.json")), 0600);
    EXPECT_EQ(writtenBytes(root + QStringLiteral("/.kelvast/older/sheet.json")), QByteArray("private"));
    // The root itself is the user's and keeps its bits.
    EXPECT_EQ(modeOf(root), rootMode);
}

TEST_F(SafeWriterFiles, NeverWritesThroughALinkOrOutsideTheRoot)
{
    using namespace detail_safe_writer_test;
    using Reason = SafeReader::Refused::Reason;
    putWriterFile(outside + QStringLiteral("/sheet.json"), "outside");
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/linked")));
    putWriterFile(root + QStringLiteral("/plain"), "a file");
    // A folder already has the name that the last case wants to write; that case fails with an
    // errno, not with a refusal.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/real/folder.json")));

    // In the first three cases a part before the file name is no real folder.
    // "linked/new/sheet.json" must fail at the link already: otherwise a folder "new" would be
    // made outside the root, which the listing of outside would show.
    const struct {
        const char* relative;
        std::string outcome;
    } cases[] = {
        {"linked/sheet.json", refusedOutcome(Reason::notFolder)}, // a link where a folder belongs
        {"linked/new/sheet.json", refusedOutcome(Reason::notFolder)},
        {"plain/sheet.json", refusedOutcome(Reason::notFolder)}, // a file where a folder belongs
        {"../outside/sheet.json", refusedOutcome(Reason::outsideRoot)},
        {"/etc/sheet.json", refusedOutcome(Reason::outsideRoot)},
        {"real/folder.json", "errno:" + std::to_string(EISDIR)}, // a folder is never replaced
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(writeOutcome([&] { SafeWriter::replaceFile(root, QString::fromUtf8(c.relative), "new"); }),
                  c.outcome);
    }
    // The outcome alone would not show side effects. These checks make sure that nothing was
    // added, changed or left half done on either side of the root.
    EXPECT_EQ(writerNamesIn(outside), QStringList{QStringLiteral("sheet.json")});
    EXPECT_EQ(writtenBytes(outside + QStringLiteral("/sheet.json")), QByteArray("outside"));
    EXPECT_EQ(writtenBytes(root + QStringLiteral("/plain")), QByteArray("a file"));
    EXPECT_TRUE(writerNamesIn(root + QStringLiteral("/real/folder.json")).isEmpty());
    EXPECT_EQ(writerNamesIn(root + QStringLiteral("/real")), QStringList{QStringLiteral("folder.json")});
}

// A link is refused only on the way to the file. As the last part of the path it is a name like
// another, and the new file takes its place.
TEST_F(SafeWriterFiles, ALinkOrFifoAtTheNameIsReplacedAsItself)
{
    using namespace detail_safe_writer_test;
    putWriterFile(outside + QStringLiteral("/target"), "outside");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/.kelvast")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target"), root + QStringLiteral("/.kelvast/link.json")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/.kelvast/pipe.json")).constData(), 0600), 0);

    SafeWriter::replaceFile(root, QStringLiteral(".kelvast/link.json"), "mine");
    // Writing into the pipe itself would wait for a reader that never comes.
    SafeWriter::replaceFile(root, QStringLiteral(".kelvast/pipe.json"), "mine too");
    // The target of the link keeps its bytes: the link was replaced, not followed.
    EXPECT_EQ(writtenBytes(outside + QStringLiteral("/target")), QByteArray("outside"));
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/.kelvast/link.json")).isSymLink());
    EXPECT_EQ(writtenBytes(root + QStringLiteral("/.kelvast/link.json")), QByteArray("mine"));
    EXPECT_EQ(writtenBytes(root + QStringLiteral("/.kelvast/pipe.json")), QByteArray("mine too"));
}

TEST_F(SafeWriterFiles, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    using namespace detail_safe_writer_test;
    SafeWriter::replaceFile(root, QStringLiteral(".kelvast/sheet.json"), "old");
    // The three steps at which a replacement can fail. Up to the rename the old file keeps its
    // name, so even a failure there must leave "old" readable.
    const struct {
        const char* name;
        posix::faults::Call call;
    } cases[] = {
        {"write", posix::faults::Call::write},
        {"fsync", posix::faults::Call::fsync},
        {"rename", posix::faults::Call::renameat2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        posix::faults::Scope scope;
        // The fault is bound to paths containing ".tmp", which aims it at the temporary file. If
        // the writer never made the call on such a path, the outcome would be "nothing" and the
        // comparison would fail.
        posix::faults::add(posix::faults::fail(c.call, EIO).onPath(".tmp"));
        EXPECT_EQ(writeOutcome([&] { SafeWriter::replaceFile(root, QStringLiteral(".kelvast/sheet.json"), "new"); }),
                  "errno:" + std::to_string(EIO));
        EXPECT_EQ(writtenBytes(root + QStringLiteral("/.kelvast/sheet.json")), QByteArray("old"));
        // The failed attempt must also clean up after itself: sheet.json is the only name left,
        // hidden ones included.
        EXPECT_EQ(writerNamesIn(root + QStringLiteral("/.kelvast")), QStringList{QStringLiteral("sheet.json")});
    }
}
