/*
 * Drives reading below a fixed root, and the remembering of folders, against real files in a
 * temporary directory. The fixture puts inbox/a.json below the root and secret.txt beside it, so
 * an escape would have a real file to reach. Refusals are compared by their reason, while system
 * failures are expected as PosixError with the errno kept. The last two tests follow a folder
 * through bookmark and resolve while it is renamed and another takes its place.
 */
#include "files/SafeReader.h"
#include "files/PathBookmarks.h"
#include "files/Posix.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelvast;

struct SafeReaderFiles : ::testing::Test {
    QTemporaryDir dir;
    // A folder inside dir, not dir itself: what lies outside the root still belongs to the
    // temporary directory and goes away with it.
    QString root;

    void SetUp() override
    {
        root = dir.filePath(QStringLiteral("root"));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/inbox")));
        put(root + QStringLiteral("/inbox/a.json"), "hello");
        put(dir.filePath(QStringLiteral("secret.txt")), "outside");
    }
    // The file is closed when f leaves scope, so the bytes are on disk before the caller reads. A
    // failed open returns from this helper only; the calling test goes on.
    static void put(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Returns the reason of the Refused that the call throws. With another exception, or none, it
    // records a failure and returns outsideRoot; that is also a real reason, so the recorded
    // failure, not the caller's comparison, is what fails the test then.
    static SafeReader::Refused::Reason refusal(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const SafeReader::Refused& refused) {
            return refused.reason();
        } catch (...) {
        }
        ADD_FAILURE() << "expected a refusal";
        return SafeReader::Refused::Reason::outsideRoot;
    }
};

TEST_F(SafeReaderFiles, ReadsRegularFilesBelowTheRoot)
{
    // The cap is inclusive: 5 bytes pass a cap of 5.
    EXPECT_EQ(SafeReader::readFile(root, QStringLiteral("inbox/a.json"), 5), QByteArray("hello"));
    // A "." part and a doubled slash are dropped, so this names the same file.
    EXPECT_EQ(SafeReader::readFile(root, QStringLiteral("./inbox//a.json"), 100), QByteArray("hello"));
    SafeReader inbox(root, QStringLiteral("inbox"));
    EXPECT_EQ(inbox.names(), QStringList{QStringLiteral("a.json")});
    EXPECT_EQ(inbox.read(QStringLiteral("a.json"), 10), QByteArray("hello"));
    // A missing file is no refusal: it surfaces as the system error ENOENT.
    try {
        inbox.read(QStringLiteral("none.json"), 10);
        ADD_FAILURE();
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
}

TEST_F(SafeReaderFiles, RefusesWhatLeavesTheRootOrIsNoPlainFile)
{
    using Reason = SafeReader::Refused::Reason;
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/inbox/link.json")));
    // The link leads to the folder that holds secret.txt, so "outside/secret.txt" would be found
    // if links were followed on the way.
    ASSERT_TRUE(QFile::link(dir.path(), root + QStringLiteral("/outside")));
    // Nobody opens the other end, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/inbox/pipe.json")).constData(), 0600), 0);

    struct Case {
        const char* relative;
        Reason reason;
    };
    // The reason depends on where the path fails. A last part that is no regular file gives
    // notRegularFile; an earlier part that is no real folder gives notFolder, as a.json does in
    // "inbox/a.json/x". "inbox/../../secret.txt" climbs back to the root and then one step above
    // it.
    const Case cases[] = {
        {"../secret.txt", Reason::outsideRoot},
        {"inbox/../../secret.txt", Reason::outsideRoot},
        {"/etc/passwd", Reason::outsideRoot},
        {"", Reason::outsideRoot},
        {"inbox/link.json", Reason::notRegularFile},
        {"inbox/pipe.json", Reason::notRegularFile}, // a FIFO never blocks the thread
        {"inbox", Reason::notRegularFile},
        {"outside/secret.txt", Reason::notFolder},
        {"inbox/a.json/x", Reason::notFolder},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal([&] { SafeReader::readFile(root, QString::fromUtf8(c.relative), 1000); }), c.reason)
            << c.relative;
    }
    // The name handed to read is checked as well as the folder handed to the constructor; in the
    // next line the constructor itself refuses, before any read.
    EXPECT_EQ(refusal([&] { SafeReader(root).read(QStringLiteral(".."), 10); }), Reason::outsideRoot);
    EXPECT_EQ(refusal([&] { SafeReader(root, QStringLiteral("outside")); }), Reason::notFolder);
}

TEST_F(SafeReaderFiles, TheCapIsCheckedBeforeReading)
{
    using Reason = SafeReader::Refused::Reason;
    EXPECT_EQ(refusal([&] { SafeReader::readFile(root, QStringLiteral("inbox/a.json"), 4); }), Reason::tooLarge);
    // A sparse file of a terabyte is refused at once, without reading it.
    const QString huge = root + QStringLiteral("/inbox/huge.json");
    put(huge, "");
    // Stretches the empty file to 2^40 bytes without writing data. The cap used below is 2^20, so
    // the size alone has to decide.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), off_t(1) << 40), 0);
    EXPECT_EQ(refusal([&] { SafeReader::readFile(root, QStringLiteral("inbox/huge.json"), 1 << 20); }),
              Reason::tooLarge);
    EXPECT_EQ(SafeReader::readFile(root, QStringLiteral("inbox/a.json"), 5).size(), 5);
}

TEST_F(SafeReaderFiles, OneBufferServesManyFilesAndIsEmptyAfterAFailure)
{
    put(root + QStringLiteral("/inbox/long.json"), QByteArray(10'000, 'x'));
    put(root + QStringLiteral("/inbox/empty.json"), "");
    SafeReader inbox(root, QStringLiteral("inbox"));
    QByteArray bytes;
    inbox.read(QStringLiteral("long.json"), 20'000, bytes);
    EXPECT_EQ(bytes, QByteArray(10'000, 'x'));
    // Taken after 10,000 bytes were read: the 5 bytes that follow must shorten the value without
    // giving up the allocation.
    const qsizetype room = bytes.capacity();
    inbox.read(QStringLiteral("a.json"), 10, bytes);
    EXPECT_EQ(bytes, QByteArray("hello"));
    EXPECT_EQ(bytes.capacity(), room); // the room is used again
    inbox.read(QStringLiteral("empty.json"), 10, bytes);
    EXPECT_TRUE(bytes.isEmpty());

    // A buffer that another value shares is left alone.
    inbox.read(QStringLiteral("a.json"), 10, bytes);
    // The copy shares its data with bytes, so filling the buffer in place would change kept too.
    const QByteArray kept = bytes;
    inbox.read(QStringLiteral("long.json"), 20'000, bytes);
    EXPECT_EQ(kept, QByteArray("hello"));

    using Reason = SafeReader::Refused::Reason;
    // One byte over: 10,000 bytes against a cap of 9,999.
    EXPECT_EQ(refusal([&] { inbox.read(QStringLiteral("long.json"), 9'999, bytes); }), Reason::tooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    // Fills the buffer again, since an already empty one would prove nothing about the next
    // failure.
    inbox.read(QStringLiteral("a.json"), 10, bytes);
    EXPECT_EQ(refusal([&] { inbox.read(QStringLiteral("../secret.txt"), 10, bytes); }), Reason::outsideRoot);
    EXPECT_TRUE(bytes.isEmpty());
    posix::faults::Scope scope;
    // Bound to long.json, so that the read of a.json just below still succeeds and leaves bytes to
    // be cleared.
    posix::faults::add(posix::faults::fail(posix::faults::Call::read, EIO).onPath("long.json"));
    inbox.read(QStringLiteral("a.json"), 10, bytes);
    EXPECT_THROW(inbox.read(QStringLiteral("long.json"), 20'000, bytes), PosixError);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(SafeReaderFiles, ReadErrorsArePassedOn)
{
    posix::faults::Scope scope;
    // The failing read must reach the caller with its errno, not as a short or empty result.
    posix::faults::add(posix::faults::fail(posix::faults::Call::read, EIO).onPath("a.json"));
    try {
        SafeReader::readFile(root, QStringLiteral("inbox/a.json"), 100);
        ADD_FAILURE();
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), EIO);
    }
}

TEST_F(SafeReaderFiles, PathBookmarksResolveExistingReadableFolders)
{
    PathBookmarks bookmarks;
    const QString folder = root + QStringLiteral("/inbox");
    // The trailing "/./" is cleaned away: resolve gives back the plain folder path.
    const QByteArray bytes = bookmarks.bookmark(folder + QStringLiteral("/./"), true);
    EXPECT_EQ(bookmarks.resolve(bytes), (FolderBookmarks::Resolved{folder, false}));

    // The same path with another folder behind it: still that path, but stale.
    ASSERT_TRUE(QDir().rename(folder, root + QStringLiteral("/gone")));
    // Nothing lies at the path now, which is an error and not a stale result.
    EXPECT_THROW(bookmarks.resolve(bytes), PosixError);
    // The first folder still exists as "gone", so the new one cannot have been given its inode
    // number; the bookmark can tell the two apart.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(bookmarks.resolve(bytes), (FolderBookmarks::Resolved{folder, true}));

    EXPECT_THROW(bookmarks.bookmark(root + QStringLiteral("/none"), false), PosixError);
    EXPECT_THROW(bookmarks.bookmark(dir.filePath(QStringLiteral("secret.txt")), false), PosixError);
    // Bytes that are no bookmark fail as DecodingError before it matters what is on the disk: no
    // JSON, a relative path, a negative device number.
    EXPECT_THROW(bookmarks.resolve("not json"), DecodingError);
    EXPECT_THROW(bookmarks.resolve(R"({"path":"relative","device":1,"inode":2})"), DecodingError);
    EXPECT_THROW(bookmarks.resolve(R"({"path":"/tmp","device":-1,"inode":2})"), DecodingError);

    if (::geteuid() != 0) { // root reads everything
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::WriteOwner));
        EXPECT_THROW(bookmarks.resolve(bytes), PosixError);
        // Gives the rights back so that the temporary directory can be removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(SafeReaderFiles, GrantsThroughPathBookmarksNoticeAMovedFolder)
{
    // Keeps a single value whatever key is passed, and leaves it open to the test, which compares
    // the stored bytes directly.
    struct MemoryStore : GrantStore {
        std::optional<QByteArray> bytes;
        std::optional<QByteArray> load(const QString&) override { return bytes; }
        void save(const std::optional<QByteArray>& b, const QString&) override { bytes = b; }
    } store;
    PathBookmarks bookmarks;
    FolderGrant grant(store, bookmarks);
    const QString folder = root + QStringLiteral("/inbox");
    grant.remember(folder, QStringLiteral("library"), false);
    EXPECT_EQ(grant.resolve(QStringLiteral("library"), folder, false), FolderGrant::Resolution::granted(folder));

    ASSERT_TRUE(QDir().rename(folder, root + QStringLiteral("/moved")));
    // The grant stays stored although its folder is gone; the steps below read it again.
    EXPECT_EQ(grant.resolve(QStringLiteral("library"), folder, false), FolderGrant::Resolution::unreachable());
    ASSERT_TRUE(QDir().mkpath(folder)); // another folder under the old name
    // Copied before resolving, because resolve itself saves the renewed bookmark.
    const QByteArray before = *store.bytes;
    EXPECT_EQ(grant.resolve(QStringLiteral("library"), folder, false), FolderGrant::Resolution::granted(folder));
    EXPECT_NE(*store.bytes, before); // renewed with the new folder's numbers
}
