/*
 * Checks a cache that maps relative paths to fingerprints and trusts an entry only while the
 * file's size and date are unchanged. The first tests work on caches in memory: lookup, binding to
 * a volume, merging and moving keys. The later ones save caches to a temporary folder and read
 * them back, damage them, and update them through FingerprintStore from several threads. Wherever
 * a cache file can't be used, the expected answer is an empty cache and not an error.
 */
#include "files/FingerprintCache.h"
#include "files/CacheFile.h"
#include "files/Posix.h"

#include "core/Json.h"
#include "platform/VolumeIdentity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <thread>

using namespace kelvast;

namespace {
// Dereferences the result of make unchecked, so it is meant only for texts that are valid relative
// paths.
RelativePath cachePath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}
// Takes milliseconds, whereas entries hold seconds as a double: 1700000000500 here corresponds to
// 1700000000.5 there.
QDateTime cacheDate(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}
// Keeps the digest exactly as given, so tests can put in capitals or placeholder texts.
FingerprintCache::Entry cacheEntry(qint64 size, std::optional<double> modified, const char* digest)
{
    return {size, modified, QString::fromLatin1(digest)};
}
} // namespace

// GoogleTest creates the fixture anew for each test, so every test begins with an empty folder
// that is deleted afterwards.
struct FingerprintCacheFiles : ::testing::Test {
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Creates missing parent folders and replaces an existing file. The bytes are on disk once the
    // function returns, because the QFile closes as it goes out of scope. A failed ASSERT leaves
    // only this function, not the test that called it.
    static void put(const QString& p, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST(FingerprintCacheRules, ValidationNeedsExactSizeAndDate)
{
    FingerprintCache cache;
    cache.entries.insert(QStringLiteral("a.jpg"), cacheEntry(10, 1700000000.5, "ABCDEF"));
    cache.entries.insert(QStringLiteral("nodate.jpg"), cacheEntry(10, std::nullopt, "abc"));
    // The same moment as the 1700000000.5 seconds stored for a.jpg.
    const QDateTime when = cacheDate(1700000000500);
    struct Case {
        const char* path;
        qint64 size;
        std::optional<QDateTime> modified;
        bool hit;
    };
    // A missing date matches only a missing date: an undated entry is no hit for a dated file, nor
    // the other way round. Otherwise a changed file could be given its old fingerprint.
    const Case cases[] = {
        {"a.jpg", 10, when, true},
        {"a.jpg", 10, cacheDate(1700000000501), false}, // a thousandth off
        {"a.jpg", 11, when, false},
        {"a.jpg", 10, std::nullopt, false},
        {"nodate.jpg", 10, std::nullopt, true},
        {"nodate.jpg", 10, when, false},
        {"other.jpg", 10, when, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache.cached(cachePath(c.path), c.size, c.modified).has_value(), c.hit) << c.path;
    // The answer equals the fingerprint in lower case although the entry was stored in capitals,
    // so digests from different sources can be compared.
    EXPECT_EQ(cache.cached(cachePath("a.jpg"), 10, when), Fingerprint(10, QStringLiteral("abcdef")));
    EXPECT_EQ(cache.entries.value(QStringLiteral("a.jpg")).digest, QStringLiteral("ABCDEF")); // stored text unchanged
}

// Covers three operations that can drop or replace entries, each with the cases that decide what
// survives.
TEST(FingerprintCacheRules, BindingMergingAndRelocating)
{
    FingerprintCache cache;
    cache.entries.insert(QStringLiteral("a"), cacheEntry(1, 5, "x"));
    cache.bind(QStringLiteral("uuid:A")); // unbound keeps its entries
    EXPECT_EQ(cache.count(), 1);
    // An unknown volume is no evidence of another disk, so neither the binding nor the entries are
    // given up.
    cache.bind(std::nullopt);
    EXPECT_EQ(cache.volume, QStringLiteral("uuid:A"));
    cache.bind(QStringLiteral("uuid:A"));
    EXPECT_EQ(cache.count(), 1);
    // Keys are relative paths and could mean quite different files on another volume, so a change
    // of volume empties the cache.
    cache.bind(QStringLiteral("uuid:B"));
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.volume, QStringLiteral("uuid:B"));

    // The other side wins only with a strictly later date, and a missing date counts as 0. So 5
    // against 5 stays "mine", 4 against 6 goes to "theirs", none against 1 and -3 against none go
    // to "theirs", and 0 against none is a tie that stays "mine".
    FingerprintCache mine;
    mine.entries.insert(QStringLiteral("tie"), cacheEntry(1, 5, "mine"));
    mine.entries.insert(QStringLiteral("older"), cacheEntry(1, 4, "mine"));
    mine.entries.insert(QStringLiteral("undated"), cacheEntry(1, std::nullopt, "mine"));
    mine.entries.insert(QStringLiteral("negative"), cacheEntry(1, -3, "mine"));
    mine.entries.insert(QStringLiteral("zero"), cacheEntry(1, 0, "mine"));
    FingerprintCache theirs;
    theirs.volume = QStringLiteral("uuid:X");
    theirs.entries.insert(QStringLiteral("tie"), cacheEntry(2, 5, "theirs"));
    theirs.entries.insert(QStringLiteral("older"), cacheEntry(2, 6, "theirs"));
    theirs.entries.insert(QStringLiteral("undated"), cacheEntry(2, 1, "theirs"));
    theirs.entries.insert(QStringLiteral("negative"), cacheEntry(2, std::nullopt, "theirs"));
    theirs.entries.insert(QStringLiteral("zero"), cacheEntry(2, std::nullopt, "theirs"));
    theirs.entries.insert(QStringLiteral("new"), cacheEntry(2, std::nullopt, "theirs"));
    mine.merge(theirs);
    EXPECT_EQ(mine.entries.value(QStringLiteral("tie")).digest, QStringLiteral("mine"));
    EXPECT_EQ(mine.entries.value(QStringLiteral("older")).digest, QStringLiteral("theirs"));
    EXPECT_EQ(mine.entries.value(QStringLiteral("undated")).digest, QStringLiteral("theirs"));
    EXPECT_EQ(mine.entries.value(QStringLiteral("negative")).digest, QStringLiteral("theirs"));
    EXPECT_EQ(mine.entries.value(QStringLiteral("zero")).digest, QStringLiteral("mine"));
    EXPECT_EQ(mine.entries.value(QStringLiteral("new")).digest, QStringLiteral("theirs"));
    // Merging takes over entries only; the other cache's volume is not adopted.
    EXPECT_EQ(mine.volume, std::nullopt);

    FingerprintCache moving;
    moving.entries.insert(QStringLiteral("old/a"), cacheEntry(1, 1, "a"));
    moving.entries.insert(QStringLiteral("old/b"), cacheEntry(1, 1, "b"));
    // This key is the one old/b will be moved to, which makes the collision.
    moving.entries.insert(QStringLiteral("new/b"), cacheEntry(1, 1, "taken"));
    moving.entries.insert(QStringLiteral("stay"), cacheEntry(1, 1, "s"));
    // Cuts off the four characters of "old/" and puts "new/" in front; a key returned unchanged
    // stays where it is.
    moving.relocate([](const QString& key) {
        return key.startsWith(QLatin1String("old/")) ? QStringLiteral("new/") + key.mid(4) : key;
    });
    // Four entries become three: old/b finds new/b occupied, and the entry already there is kept.
    EXPECT_EQ(moving.count(), 3);
    EXPECT_EQ(moving.entries.value(QStringLiteral("new/a")).digest, QStringLiteral("a"));
    EXPECT_EQ(moving.entries.value(QStringLiteral("new/b")).digest, QStringLiteral("taken"));
    EXPECT_TRUE(moving.entries.contains(QStringLiteral("stay")));
}

// Pins the exact texts, since a cache is compared by them: a different spelling for the same disk
// would count as another volume and empty the cache.
TEST(FingerprintCacheRules, VolumeIdentityTexts)
{
    using VolumeIdentity::identifier;
    const QDateTime created = cacheDate(1700000000000);
    // A volume ID is enough by itself; date and name are then left out.
    EXPECT_EQ(identifier(QStringLiteral("1234-ABCD"), created, QStringLiteral("Card")),
              QStringLiteral("uuid:1234-ABCD"));
    // An empty ID counts as none. The date is written in seconds with at least one decimal, so
    // 1700000000000 ms gives 1700000000.0.
    EXPECT_EQ(identifier(QString(), created, QStringLiteral("Card")), QStringLiteral("created:1700000000.0|Card"));
    // Without a name the text ends at the bar, and 250 ms become .25.
    EXPECT_EQ(identifier(std::nullopt, cacheDate(1700000000250), std::nullopt),
              QStringLiteral("created:1700000000.25|"));
    // A name alone identifies nothing, as many disks can share it.
    EXPECT_EQ(identifier(std::nullopt, std::nullopt, QStringLiteral("Card")), std::nullopt);

    QTemporaryDir dir;
    EXPECT_EQ(VolumeIdentity::identifier(dir.path()), kelvast::platform::volumeIdentity(dir.path()));
    EXPECT_TRUE(VolumeIdentity::identifier(dir.path()).has_value());
}

TEST_F(FingerprintCacheFiles, FileFormatRoundTripsAndDamageLoadsEmpty)
{
    FingerprintCache cache;
    cache.volume = QStringLiteral("uuid:A");
    // This size is 2^53 + 1, the first whole number a double can't hold. A JSON reader that went
    // through double would return a size one smaller.
    cache.entries.insert(QStringLiteral("Reise/a.jpg"), cacheEntry(9007199254740993LL, 1700000000.123, "ab"));
    cache.entries.insert(QStringLiteral("b.jpg"), cacheEntry(0, std::nullopt, "cd"));
    // Neither of the two folders exists yet, so save has to create them.
    const QString path = file("deep/fingerprints/x.json");
    cache.save(path);
    EXPECT_EQ(FingerprintCache::load(path), cache);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains('\n'));
    // An entry without a date leaves the key out instead of writing null, and the keys are in
    // alphabetical order.
    EXPECT_TRUE(text.contains(R"("b.jpg":{"digest":"cd","size":0})"));

    // In order: text cut short, no entries, no digest, no size, a size given as text, a list in
    // place of the object, and an empty file. One bad entry discards the whole cache, and in the
    // second case the volume is dropped as well.
    const QByteArray damaged[] = {
        "{",
        R"({"volume":"uuid:A"})",
        R"({"entries":{"a":{"size":1}}})",
        R"({"entries":{"a":{"digest":"x"}}})",
        R"({"entries":{"a":{"size":"1","digest":"x"}}})",
        R"({"entries":[]})",
        "",
    };
    for (const QByteArray& bytes : damaged) {
        put(path, bytes);
        EXPECT_EQ(FingerprintCache::load(path), FingerprintCache{}) << bytes.constData();
    }
    EXPECT_EQ(FingerprintCache::load(file("missing.json")), FingerprintCache{});
}

// A cache above its limit (one byte less than the file here, in place of
// hundreds of megabytes) counts as damaged and is not read; the cache
// documents' reader says why it gave nothing.
TEST_F(FingerprintCacheFiles, CachesAboveTheirLimitAreNotRead)
{
    FingerprintCache cache;
    cache.entries.insert(QStringLiteral("Reise/a.jpg"), cacheEntry(12, 1700000000.5, "ab"));
    const QString path = file("fingerprints/x.json");
    cache.save(path);
    // The limit comes from the file's real size, so the test follows along if the format changes.
    const qint64 size = QFileInfo(path).size();
    // The limit is inclusive: a file of exactly this size is still read.
    EXPECT_EQ(FingerprintCache::load(path, size), cache);
    EXPECT_EQ(FingerprintCache::load(path, size - 1), FingerprintCache{});

    // Starts out true so that the next check proves the reader clears the flag on success and
    // doesn't merely leave it alone.
    bool tooLarge = true;
    EXPECT_EQ(cachefile::read(path, size, &tooLarge), cache.encode());
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(cachefile::read(path, size - 1, &tooLarge), std::nullopt);
    EXPECT_TRUE(tooLarge);
    // Both failures return nothing, and only the flag tells them apart. It is still true from the
    // call before, so a missing file has to reset it.
    EXPECT_EQ(cachefile::read(file("missing.json"), size, &tooLarge), std::nullopt);
    EXPECT_FALSE(tooLarge);
}

// Follows one file through a miss, a hit and a miss that can't be answered.
TEST_F(FingerprintCacheFiles, FingerprintsFromTheCacheOrTheDisk)
{
    const QString library = file("lib");
    put(library + QStringLiteral("/a.jpg"), "abc");
    FingerprintCache cache;
    const QDateTime when = cacheDate(1700000000000);
    // The cache is empty, so the file is read from disk and the result is stored under the
    // relative path.
    const Fingerprint read = cache.fingerprint(library + QStringLiteral("/a.jpg"), cachePath("a.jpg"), 3, when);
    EXPECT_EQ(read, Fingerprint(3, QStringLiteral("6110c31800000000000000000300000000000000")));
    // The entry carries the size and date passed in by the caller. The date here is not the one of
    // the file just written, which shows that it isn't looked up.
    EXPECT_EQ(cache.entries.value(QStringLiteral("a.jpg")),
              cacheEntry(3, 1700000000.0, "6110c31800000000000000000300000000000000"));

    // A hit does not touch the disk: the file is gone, the answer stays.
    ASSERT_TRUE(QFile::remove(library + QStringLiteral("/a.jpg")));
    EXPECT_EQ(cache.fingerprint(library + QStringLiteral("/a.jpg"), cachePath("a.jpg"), 3, when), read);
    // One second later the entry no longer matches, so the file has to be read and its absence is
    // reported. The old entry survives the failed attempt.
    EXPECT_THROW(cache.fingerprint(library + QStringLiteral("/a.jpg"), cachePath("a.jpg"), 3, when.addSecs(1)),
                 PosixError);
    EXPECT_EQ(cache.count(), 1);
}

// Records fingerprints already known from copying, without reading the files again, and checks
// which paths are accepted.
TEST_F(FingerprintCacheFiles, VerifiedCopiesAreRecordedBelowTheRootOnly)
{
    const QString root = file("lib");
    put(root + QStringLiteral("/Reise/a.jpg"), "a");
    put(file("outside.jpg"), "o");
    FingerprintCache cache;
    // Binding to the volume of the root must throw the stale entry out before the new one goes in.
    cache.volume = QStringLiteral("uuid:another disk");
    cache.entries.insert(QStringLiteral("stale"), cacheEntry(1, 1, "x"));
    const Fingerprint fp(1, QStringLiteral("AA"));
    // The first path has to be cleaned to Reise/a.jpg. The others are rejected: one lies beside
    // the root, one is the root itself, and the last begins with the root's text but leaves it
    // through "..". Cleaned, it lies in lib2, which still begins with "lib", so comparing text
    // without the separator would let it in.
    cache.record({{root + QStringLiteral("/Reise/./a.jpg"), fp},
                  {file("outside.jpg"), fp},
                  {root, fp},
                  {root + QStringLiteral("/../lib2/x.jpg"), fp}},
                 root);
    EXPECT_EQ(cache.volume, VolumeIdentity::identifier(root));
    ASSERT_EQ(cache.count(), 1); // the entry of the other volume is gone
    const auto entry = cache.entries.value(QStringLiteral("Reise/a.jpg"));
    EXPECT_EQ(entry.size, 1);
    EXPECT_EQ(entry.digest, QStringLiteral("aa"));
    ASSERT_TRUE(entry.modified);
    // No date is passed to record, so it comes from the file on disk. The tolerance of 2 ms allows
    // for file times finer than the milliseconds of Qt and for rounding in the double.
    EXPECT_NEAR(*entry.modified,
                double(QFileInfo(root + QStringLiteral("/Reise/a.jpg")).lastModified().toMSecsSinceEpoch()) / 1000,
                0.002);
}

// Saves three caches to the same file one after the other; each step builds on what the previous
// one left there.
TEST_F(FingerprintCacheFiles, StoreMergesTheFileButNeverAnotherVolume)
{
    // Both spellings mean the folder lib, so they must lead to one cache file and not to two that
    // know nothing of each other.
    const QString path = FingerprintStore::cacheFile(file("support"), file("lib/./x/.."));
    EXPECT_EQ(path, FingerprintStore::cacheFile(file("support"), file("lib/")));
    EXPECT_TRUE(path.startsWith(file("support/fingerprints/")));
    EXPECT_EQ(QFileInfo(path).fileName().size(), 45);

    FingerprintCache onDisk;
    onDisk.volume = QStringLiteral("uuid:A");
    onDisk.entries.insert(QStringLiteral("newer"), cacheEntry(1, 10, "disk"));
    onDisk.entries.insert(QStringLiteral("only-on-disk"), cacheEntry(1, 1, "disk"));
    onDisk.save(path);

    // Holds an older entry for the same key, 5 against 10 on disk, so the merge must keep the one
    // on disk along with the entry found only there.
    FingerprintCache given;
    given.volume = QStringLiteral("uuid:A");
    given.entries.insert(QStringLiteral("newer"), cacheEntry(1, 5, "given"));
    FingerprintStore::save(given, path);
    auto written = FingerprintCache::load(path);
    EXPECT_EQ(written.entries.value(QStringLiteral("newer")).digest, QStringLiteral("disk"));
    EXPECT_TRUE(written.entries.contains(QStringLiteral("only-on-disk")));
    EXPECT_EQ(written.volume, QStringLiteral("uuid:A"));

    // With a different volume there is no merging: the file afterwards holds exactly this cache.
    FingerprintCache otherDisk;
    otherDisk.volume = QStringLiteral("uuid:B");
    otherDisk.entries.insert(QStringLiteral("b"), cacheEntry(1, 1, "b"));
    FingerprintStore::save(otherDisk, path);
    written = FingerprintCache::load(path);
    EXPECT_EQ(written, otherDisk);

    // A cache without a volume isn't mixed with the file bound to uuid:B either; it replaces the
    // file, and the result has no volume.
    FingerprintCache unbound;
    unbound.entries.insert(QStringLiteral("u"), cacheEntry(1, 1, "u"));
    FingerprintStore::save(unbound, path);
    EXPECT_EQ(FingerprintCache::load(path), unbound);
}

// Four threads add ten entries each under distinct keys, so 40 must be there at the end. Reading,
// merging and writing have to happen as one step, or a thread would overwrite what another has
// just added.
TEST_F(FingerprintCacheFiles, ConcurrentUpdatesLoseNoEntry)
{
    const QString path = file("support/fingerprints/c.json");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The number t is captured by value because the loop goes on changing it while the thread
        // runs; path outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                // Even numbers go through update and odd ones through save, so the two ways in
                // must exclude each other as well.
                if (i % 2 == 0) {
                    FingerprintStore::update(path, [&](FingerprintCache& cache) {
                        cache.entries.insert(QStringLiteral("t%1/%2").arg(t).arg(i), cacheEntry(i, i, "u"));
                    });
                } else {
                    FingerprintCache cache;
                    cache.entries.insert(QStringLiteral("t%1/%2").arg(t).arg(i), cacheEntry(i, i, "s"));
                    FingerprintStore::save(cache, path);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(FingerprintCache::load(path).count(), 40);

    // From here on a full disk is simulated: writing fails with ENOSPC.
    posix::faults::Scope scope;
    posix::faults::add(posix::faults::fail(posix::faults::Call::write, ENOSPC));
    // The change empties the cache in memory, but the write fails. The exception reaches the
    // caller, and the file must keep its 40 entries.
    EXPECT_THROW(FingerprintStore::update(path, [](FingerprintCache& cache) { cache.entries.clear(); }), PosixError);
    // The fault has to be gone before the last update, which writes again.
    posix::faults::clear();
    EXPECT_EQ(FingerprintCache::load(path).count(), 40); // the old file stays
    // If the failed update had kept its lock, this call could not get through.
    FingerprintStore::update(path, [](FingerprintCache&) {}); // the lock was released
}

// Guards against a load that keeps returning an earlier answer after the file has changed, whether
// through save, the store, a foreign write or removal.
TEST_F(FingerprintCacheFiles, StoreLoadFollowsEveryChangeOfTheFile)
{
    const QString path = file("support/fingerprints/l.json");
    // Digests of equal length give files of equal size, which the step from "aa" to "bb" relies
    // on.
    const auto cacheWith = [](const char* digest) {
        FingerprintCache cache;
        cache.volume = QStringLiteral("uuid:A");
        cache.entries.insert(QStringLiteral("a.jpg"), cacheEntry(1, 1, digest));
        return cache;
    };
    EXPECT_EQ(FingerprintStore::load(path), FingerprintCache{}); // missing
    struct Step {
        const char* what;
        std::function<void()> change;
        FingerprintCache expected;
    };
    // The steps run in this order on one file, each starting from the state the one before it
    // left. The expected caches are built with the list, while the changes run only in the loop
    // below.
    const Step steps[] = {
        {"written", [&] { cacheWith("aa").save(path); }, cacheWith("aa")},
        {"unchanged", [] {}, cacheWith("aa")},
        // The same size, written again at once: only the write tells.
        {"saved alike", [&] { cacheWith("bb").save(path); }, cacheWith("bb")},
        {"merged by the store", [&] { FingerprintStore::update(path, [](FingerprintCache& c) { c.volume.reset(); }); },
         [&] {
             FingerprintCache c = cacheWith("bb");
             c.volume.reset();
             return c;
         }()},
        {"rewritten by another program", [&] { put(path, cacheWith("ccc").encode()); }, cacheWith("ccc")},
        {"damaged", [&] { put(path, "{"); }, FingerprintCache{}},
        {"removed", [&] { QFile::remove(path); }, FingerprintCache{}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(FingerprintStore::load(path), step.expected) << step.what;
        // The second load, with no change in between, must give the same answer as the first.
        EXPECT_EQ(FingerprintStore::load(path), step.expected) << step.what << ", read again";
    }
}
