/*
 * Drives the reading and writing of stored JSON files, the lock that keeps a second instance out,
 * and the JSON parser's treatment of NUL bytes. A read tells a missing, a loaded and an unreadable
 * file apart, and an unreadable one is copied aside before its store may write again. StoredJSON
 * remembers state per path between calls, so the order of reads and writes within a test matters:
 * a failed read can block later writes, and a good read lifts the block. Faults are injected to
 * reach failures that a healthy disk would not give.
 */
#include "files/StoredJSON.h"
#include "files/Posix.h"

#include "core/Json.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvast;
namespace storedFaults = kelvast::posix::faults;

struct StoredJSONFiles : ::testing::Test {
    QTemporaryDir dir;
    // Lives as long as the fixture, so a test can add and clear faults without a scope of its own.
    storedFaults::Scope faultScope;
    // Passed in as the current time, which makes the names of kept copies predictable: this one
    // gives 20260315T142530Z.
    const QDateTime stamp = QDateTime(QDate(2026, 3, 15), QTime(14, 25, 30), Qt::UTC);
    // Tells whether a read got as far as the decoder or was answered before it.
    int decodeCalls = 0;

    QString path(const QString& name) const { return dir.filePath(name); }
    static void put(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The counter goes up before parsing, so a decode that throws is counted as well.
    StoredJSON::Outcome<Json> readJson(const QString& p, const QDateTime& now)
    {
        return StoredJSON::read<Json>(p, now, [this](const QByteArray& bytes) {
            ++decodeCalls;
            return json::parse(bytes);
        });
    }
};

TEST_F(StoredJSONFiles, MissingLoadedAndBrokenFilesAreToldApart)
{
    auto missing = readJson(path(QStringLiteral("trips.json")), stamp);
    EXPECT_TRUE(missing.isMissing());
    EXPECT_EQ(decodeCalls, 0);

    put(path(QStringLiteral("trips.json")), R"({"a":1})");
    auto loaded = readJson(path(QStringLiteral("trips.json")), stamp);
    ASSERT_TRUE(loaded.value());
    EXPECT_EQ((*loaded.value())["a"], 1);
    EXPECT_FALSE(loaded.isUnreadable());

    put(path(QStringLiteral("trips.json")), "{broken");
    auto first = readJson(path(QStringLiteral("trips.json")), stamp);
    ASSERT_TRUE(first.isUnreadable());
    EXPECT_FALSE(first.value());
    // The name is made of the base name, ".defekt-", the time in UTC and the ending.
    EXPECT_EQ(first.keptAs(), path(QStringLiteral("trips.defekt-20260315T142530Z.json")));
    EXPECT_FALSE(first.reason().isEmpty());
    EXPECT_EQ(contents(*first.keptAs()), QByteArray("{broken"));
    EXPECT_EQ(contents(path(QStringLiteral("trips.json"))), QByteArray("{broken")); // stays in place

    EXPECT_FALSE(first.alreadyTold());

    // Read again as it was: the same damage, already told, neither read nor
    // copied a second time.
    decodeCalls = 0;
    // The time is the same as before, so a second copy would show up under the next free name. The
    // count of two below stands for the file and its one copy.
    auto again = readJson(path(QStringLiteral("trips.json")), stamp);
    ASSERT_TRUE(again.isUnreadable());
    EXPECT_TRUE(again.alreadyTold());
    EXPECT_EQ(again.keptAs(), first.keptAs());
    EXPECT_EQ(decodeCalls, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Damaged anew: read, and kept under the next free name.
    put(path(QStringLiteral("trips.json")), "{broken again");
    // Other bytes at the same time: the dated name is taken, so "-1" is added, and the first copy
    // is not overwritten.
    auto second = readJson(path(QStringLiteral("trips.json")), stamp);
    EXPECT_FALSE(second.alreadyTold());
    EXPECT_EQ(decodeCalls, 1);
    EXPECT_EQ(second.keptAs(), path(QStringLiteral("trips.defekt-20260315T142530Z-1.json")));
    EXPECT_EQ(contents(*second.keptAs()), QByteArray("{broken again"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // Written anew by its store, the file loads again.
    StoredJSON::write(R"({"a":2})", path(QStringLiteral("trips.json")));
    ASSERT_TRUE(readJson(path(QStringLiteral("trips.json")), stamp).value());
}

// Every kind of damage gets the same answer: the file stays as it is, a
// copy for its owner only lies beside it under the dated name, and the
// store may then write its file anew.
TEST_F(StoredJSONFiles, EveryDamagedFileIsKeptAsideForItsOwnerOnly)
{
    enum class Make { bytes, sparse };
    // The last field separates damage found by the decoder from damage found before it. A file
    // with NUL bytes never gets there, even when a whole object stands in front of them, nor does
    // one a single byte over the size limit.
    const struct {
        const char* name;
        Make make;
        QByteArray bytes; // for `bytes`
        qint64 size; // for `sparse`: that many NUL bytes taking no room on the disk
        bool decoded; // whether the decoder sees the bytes
    } cases[] = {
        {"garbage", Make::bytes, QByteArray("\xff{]garbage"), 0, true},
        {"truncated", Make::bytes, QByteArray(R"({"items":[{"name":"Alp)"), 0, true},
        {"NUL-filled", Make::sparse, {}, qint64(4) << 20, false},
        {"NUL after a whole object", Make::bytes, QByteArray(R"({"a":1})") + QByteArray(4096, '\0'), 0, false},
        {"over the size limit", Make::sparse, {}, StoredJSON::maximumFileSize + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(QStringLiteral("exporte.json"));
        QFile::remove(p);
        if (c.make == Make::bytes) {
            put(p, c.bytes);
        } else {
            // Created with 0644, wider than the 0600 expected of the copy, so the copy cannot
            // simply take over the mode.
            const int fd = ::open(QFile::encodeName(p).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            // Sets the length without writing data, so the file reads as NUL bytes.
            ASSERT_EQ(::ftruncate(fd, off_t(c.size)), 0);
            ::close(fd);
        }
        struct stat original {};
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &original), 0);
        decodeCalls = 0;
        const auto outcome = readJson(p, stamp);
        ASSERT_TRUE(outcome.isUnreadable());
        EXPECT_FALSE(outcome.reason().isEmpty());
        EXPECT_EQ(decodeCalls, c.decoded ? 1 : 0);
        ASSERT_TRUE(outcome.keptAs());
        EXPECT_EQ(*outcome.keptAs(), path(QStringLiteral("exporte.defekt-20260315T142530Z.json")));
        struct stat kept {};
        ASSERT_EQ(::stat(QFile::encodeName(*outcome.keptAs()).constData(), &kept), 0);
        EXPECT_EQ(kept.st_mode & 0777, 0600u);
        // Sizes are compared for every case, contents only for the small ones; the sparse files
        // are not loaded into memory for it.
        EXPECT_EQ(kept.st_size, original.st_size);
        if (c.make == Make::bytes) {
            EXPECT_EQ(contents(*outcome.keptAs()), c.bytes);
        }

        // The store starts empty and writes: the kept bytes stay.
        EXPECT_FALSE(StoredJSON::isWriteBlocked(p));
        // Writing is allowed since the damaged bytes are kept elsewhere. The second stat then
        // shows that the copy did not change with it.
        StoredJSON::write("{}", p);
        EXPECT_EQ(contents(p), QByteArray("{}"));
        ASSERT_EQ(::stat(QFile::encodeName(*outcome.keptAs()).constData(), &kept), 0);
        EXPECT_EQ(kept.st_size, original.st_size);
        // Frees the dated name. The next case uses the same time and would otherwise get "-1".
        QFile::remove(*outcome.keptAs());
    }
}

TEST_F(StoredJSONFiles, SetAsideNamesUseUtcAndAlwaysJson)
{
    // Berlin is one hour ahead of UTC on this day, so 15:25:30 there becomes 14:25:30Z.
    const QDateTime berlin(QDate(2026, 3, 15), QTime(15, 25, 30), QTimeZone("Europe/Berlin"));
    // Attempt 0 adds no number, and the ending becomes .json even for a .plist.
    EXPECT_EQ(StoredJSON::setAsideName(QStringLiteral("state.plist"), berlin, 0),
              QStringLiteral("state.defekt-20260315T142530Z.json"));
    EXPECT_EQ(StoredJSON::setAsideName(QStringLiteral("trips.json"), stamp, 99),
              QStringLiteral("trips.defekt-20260315T142530Z-99.json"));

    // An empty file counts as damaged, not as missing.
    put(path(QStringLiteral("state.plist")), "");
    auto empty = readJson(path(QStringLiteral("state.plist")), berlin);
    ASSERT_TRUE(empty.isUnreadable());
    EXPECT_EQ(decodeCalls, 1); // an empty file is handed to decode
    EXPECT_EQ(empty.keptAs(), path(QStringLiteral("state.defekt-20260315T142530Z.json")));
}

TEST_F(StoredJSONFiles, AllHundredNamesTakenGivesNoCopy)
{
    put(path(QStringLiteral("a.json")), "x");
    // Takes the plain name and "-1" to "-99", a hundred in all. With a.json itself that makes the
    // 101 files counted below, so no further name was tried.
    for (int attempt = 0; attempt <= 99; ++attempt)
        put(path(StoredJSON::setAsideName(QStringLiteral("a.json"), stamp, attempt)), "old");
    auto outcome = readJson(path(QStringLiteral("a.json")), stamp);
    ASSERT_TRUE(outcome.isUnreadable());
    EXPECT_FALSE(outcome.keptAs());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 101);
}

TEST_F(StoredJSONFiles, AFileThatCouldNotBeReadIsNeverOverwritten)
{
    const QString p = path(QStringLiteral("ledger.json"));
    put(p, R"({"keep":true})");
    // The fault has to outlast one call, because the file is read again below while it still
    // fails.
    storedFaults::add(storedFaults::fail(storedFaults::Call::read, EIO).always().onPath("ledger.json"));
    auto outcome = readJson(p, stamp);
    ASSERT_TRUE(outcome.isUnreadable());
    // Without the bytes there is nothing to copy, and the reason is the system's message for the
    // errno.
    EXPECT_FALSE(outcome.keptAs());
    EXPECT_EQ(outcome.reason(), PosixError(EIO).message());
    EXPECT_EQ(decodeCalls, 0);

    // The store starts empty and later saves: the write is refused.
    EXPECT_TRUE(StoredJSON::isWriteBlocked(p));
    // The content is intact and merely out of reach. An empty start saved now would destroy it, so
    // the write is refused.
    EXPECT_THROW(StoredJSON::write("{}", p), StoredJSON::WriteBlocked);
    EXPECT_EQ(contents(p), QByteArray(R"({"keep":true})"));

    // Read again while it still fails: the same failure, already told.
    const auto again = readJson(p, stamp);
    ASSERT_TRUE(again.isUnreadable());
    EXPECT_TRUE(again.alreadyTold());
    EXPECT_TRUE(StoredJSON::isWriteBlocked(p));

    // Once the file reads again, writing is allowed.
    storedFaults::clear();
    // This good read lifts the block; without it the write below would still be refused.
    ASSERT_TRUE(readJson(p, stamp).value());
    StoredJSON::write(R"({"keep":false})", p);
    EXPECT_EQ(contents(p), QByteArray(R"({"keep":false})"));
}

TEST_F(StoredJSONFiles, ABrokenFileThatCouldNotBeSetAsideIsNotOverwrittenEither)
{
    const QString p = path(QStringLiteral("marks.json"));
    put(p, "{nope");
    // Hits only names containing ".defekt-": marks.json itself can be read and is found broken,
    // but its copy cannot be made.
    storedFaults::add(storedFaults::fail(storedFaults::Call::open, EROFS).onPath(".defekt-"));
    auto outcome = readJson(p, stamp);
    ASSERT_TRUE(outcome.isUnreadable());
    EXPECT_FALSE(outcome.keptAs());
    // The damaged file is still the only place that holds these bytes, so it may not be
    // overwritten.
    EXPECT_THROW(StoredJSON::write("{}", p), StoredJSON::WriteBlocked);

    // With the copy made, the store may write its file anew; the copy is
    // news, so it is not counted as told.
    storedFaults::clear();
    auto again = readJson(p, stamp);
    ASSERT_TRUE(again.keptAs());
    EXPECT_FALSE(again.alreadyTold());
    StoredJSON::write("{}", p);
    EXPECT_EQ(contents(p), QByteArray("{}"));
    EXPECT_EQ(contents(*again.keptAs()), QByteArray("{nope"));
}

TEST_F(StoredJSONFiles, AFolderAtThePathIsUnreadableAndAPathThroughAFileIsMissing)
{
    // A folder does exist at the path, so it is not missing. Below, "plain" is a file and nothing
    // can lie under it, which counts as missing and not as damage.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
    EXPECT_TRUE(readJson(path(QStringLiteral("folder.json")), stamp).isUnreadable());
    put(path(QStringLiteral("plain")), "x");
    EXPECT_TRUE(readJson(path(QStringLiteral("plain/inner.json")), stamp).isMissing());
}

TEST_F(StoredJSONFiles, WritesCreateTheFolderChainAndKeepTheOldFileOnFailure)
{
    const QString p = path(QStringLiteral("a/b/c/state.json"));
    // None of the folders a, b and c exists yet; write makes them.
    StoredJSON::write("one", p);
    EXPECT_EQ(contents(p), QByteArray("one"));

    // Not bound to a path, so it meets the write of the new content wherever that goes.
    storedFaults::add(storedFaults::fail(storedFaults::Call::write, ENOSPC));
    try {
        StoredJSON::write("two", p);
        ADD_FAILURE() << "the write should fail";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), ENOSPC);
    }
    EXPECT_EQ(contents(p), QByteArray("one"));
    // One name means that the failed write left no temporary file.
    EXPECT_EQ(QDir(path(QStringLiteral("a/b/c"))).entryList(QDir::Files | QDir::Hidden).size(), 1);

    storedFaults::clear();
    put(path(QStringLiteral("blocker")), "file");
    // A file stands where the folder would have to be, so the chain cannot be made.
    EXPECT_THROW(StoredJSON::write("x", path(QStringLiteral("blocker/state.json"))), PosixError);
}

TEST_F(StoredJSONFiles, TheInstanceLockIsExclusiveUntilReleased)
{
    // The folder "support" does not exist yet; acquire makes it, while wait fails on a missing
    // folder in the next test.
    const QString lockPath = path(QStringLiteral("support/") + InstanceLock::fileName());
    auto first = InstanceLock::acquire(lockPath);
    ASSERT_TRUE(first);
    EXPECT_GE(first->descriptor(), 0);
    // Refused within the same process too. A record lock owned by the process would be granted a
    // second time here.
    EXPECT_FALSE(InstanceLock::acquire(lockPath));

    // Another process cannot take it either.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, so it runs neither the remaining test nor the destructors, which
    // would remove the temporary directory under the parent. Exit code 0 means that the lock was
    // refused.
    if (child == 0)
        ::_exit(InstanceLock::acquire(lockPath) ? 1 : 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(lockPath).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Releases the lock. The file stays behind, empty, so its existence says nothing about whether
    // the lock is held.
    first.reset();
    EXPECT_TRUE(QFileInfo::exists(lockPath)); // never removed
    EXPECT_EQ(QFileInfo(lockPath).size(), 0); // nothing written
    EXPECT_TRUE(InstanceLock::acquire(lockPath));

    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("taken"))));
    EXPECT_FALSE(InstanceLock::acquire(path(QStringLiteral("taken")))); // a folder cannot be opened for writing
}

TEST_F(StoredJSONFiles, WaitingForTheInstanceLockBlocksUntilItIsReleased)
{
    const QString lockPath = path(QStringLiteral("store.lock"));
    auto first = InstanceLock::acquire(lockPath);
    ASSERT_TRUE(first);
    // Atomic because the waiter writes it while this thread reads it.
    std::atomic<bool> taken = false;
    std::thread waiter([&] {
        const auto second = InstanceLock::wait(lockPath);
        taken = true;
    });
    // Gives the waiter time to reach the lock. A slow start cannot make the check fail; only a
    // lock granted too early does.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(taken);
    first.reset();
    // Returns only once the waiter has got the lock, so a release that went unnoticed would hang
    // here.
    waiter.join();
    EXPECT_TRUE(taken);

    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("taken"))));
    for (const char* where : {"taken", "missing/store.lock"}) {
        try {
            InstanceLock::wait(path(QString::fromUtf8(where)));
            ADD_FAILURE() << where;
        } catch (const PosixError& error) {
            // The first letter picks the case: "taken" is a folder and gives EISDIR, the other
            // path lacks its folder and gives ENOENT.
            EXPECT_EQ(error.code(), where[0] == 't' ? EISDIR : ENOENT) << where;
        }
    }
}

// The parser underneath stops at a NUL byte as if the input ended there;
// the project's parse never takes what comes before one for the whole text.
TEST(JsonParse, ANulByteIsNoEndOfInput)
{
    // The lengths are given because a C string would end at the first NUL: the object has 7 bytes,
    // so 8 takes in one NUL and 15 also "garbage".
    const struct {
        QByteArray text;
        bool parses;
    } cases[] = {
        {QByteArray(R"({"a":1})"), true},
        {QByteArray(R"({"a":"\u0000"})"), true}, // a NUL written out inside a string is fine
        {QByteArray("{\"a\":1}\0", 8), false},
        {QByteArray("{\"a\":1}\0garbage", 15), false},
        {QByteArray("\0\0\0\0", 4), false},
    };
    for (const auto& c : cases) {
        // Shown as hex, since NUL bytes would not be visible in the message.
        SCOPED_TRACE(c.text.toHex().toStdString());
        if (c.parses) {
            EXPECT_NO_THROW(json::parse(c.text));
        } else {
            EXPECT_THROW(json::parse(c.text), DecodingError);
        }
    }
}
