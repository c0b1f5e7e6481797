/*
 * Checks a thumbnail cache with a memory tier and a disk tier, and the widget that shows its
 * pictures, against files made in temporary folders. A request names a path and a side; the answer
 * comes to a callback while the event loop runs, so the helpers wait with qWaitFor and hand the
 * result back as a return value. The counters renders() and diskLoads() tell which tier answered:
 * if neither moves, the picture came from memory. Disk entries are keyed by path, stamp and side,
 * and the stamp is read from the file or supplied by updateStamps(). Tests call waitForIdle()
 * before they look at the cache folder, and a second cache over the same folder plays a new
 * launch.
 */
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <atomic>

namespace quorvel {

namespace detail_thumbnail_test {

// Writes a JPEG whose left half is Palette::ok() and whose right half is Palette::accent(), so a
// test can tell by one pixel that the picture was drawn. The folder must exist, as saving does not
// create it. With the default size a side of 220 gives 440 by 293 pixels.
QString makePhoto(const QString& folder, const QString& name, QSize size = {1200, 800})
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Palette::accent());
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Palette::ok());
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path, "JPEG", 85);
    return path;
}

/// Waits for one answer of the cache.
std::optional<QImage> ask(ThumbnailCache& cache, const QString& path, double side)
{
    // Lives only as long as this call, like the locals the callback writes to by reference.
    QObject context;
    // Kept apart from the result, because an empty optional is a valid answer and must not be
    // taken for no answer yet.
    bool answered = false;
    std::optional<QImage> result;
    cache.image(path, side, &context, [&](std::optional<QImage> image) {
        result = std::move(image);
        answered = true;
    });
    // After a timeout the caller gets an empty optional, the same as for a file without a picture;
    // the recorded failure tells the two apart.
    if (!QTest::qWaitFor([&] { return answered; }, kelvast::testing::defaultWaitMs))
        ADD_FAILURE() << "no answer for " << path.toStdString();
    return result;
}

// Works as ask() does, but through preview(), which takes no side: the cache picks among the
// pictures it has.
std::optional<QImage> askPreview(ThumbnailCache& cache, const QString& path)
{
    QObject context;
    bool answered = false;
    std::optional<QImage> result;
    cache.preview(path, &context, [&](std::optional<QImage> image) {
        result = std::move(image);
        answered = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, kelvast::testing::defaultWaitMs));
    return result;
}

// Counts finished entries only by their suffix. Call waitForIdle() first, or an entry still being
// written may be missed. A folder that does not exist counts as 0.
int jpegCount(const QString& folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
}

} // namespace detail_thumbnail_test

using namespace detail_thumbnail_test;

TEST(ThumbnailCacheTest, KeysStampsAndFileNames)
{
    // The side is cut to a whole number, not rounded: 220.9 gives 220.
    EXPECT_EQ(ThumbnailCache::memoryKey(QStringLiteral("/a/b.jpg"), 220.9), QStringLiteral("/a/b.jpg#220"));
    // The stamp is the size and the modification time in whole seconds, the rest dropped:
    // 1700000000999 ms becomes 1700000000.
    EXPECT_EQ(ThumbnailCache::stampOf(1234, QDateTime::fromMSecsSinceEpoch(1700000000999)),
              QStringLiteral("1234-1700000000"));
    // A file without a known time still gets a stamp, with 0 in place of the seconds.
    EXPECT_EQ(ThumbnailCache::stampOf(5, std::nullopt), QStringLiteral("5-0"));
    EXPECT_EQ(ThumbnailCache::diskKey(QStringLiteral("/a"), QStringLiteral("1-2"), 360), QStringLiteral("/a#1-2#360"));
    ThumbnailCache cache(QStringLiteral("/tmp/x"));
    const QString file = cache.diskFile(QStringLiteral("/a#1-2#360"));
    EXPECT_TRUE(file.startsWith(QStringLiteral("/tmp/x/")));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".jpg")));
    // The key has 10 characters and the name 40, so the name is derived from the key and is not
    // the key itself.
    EXPECT_EQ(QFileInfo(file).completeBaseName().size(), 40);
}

TEST(ThumbnailCacheTest, RendersOnceThenServesFromMemoryAndDisk)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("thumbnails"));
    const QString photo = makePhoto(dir.path(), QStringLiteral("IMG_0001.JPG"));
    {
        // The inner block ends this cache before the next one opens the same folder.
        ThumbnailCache cache(folder);
        const auto first = ask(cache, photo, 220);
        ASSERT_TRUE(first.has_value());
        // Two pixels for each unit of the side: 220 gives a long edge of 440, and 800 * 440 / 1200
        // = 293.3 gives the height of 293.
        EXPECT_EQ(first->width(), 440);
        EXPECT_EQ(first->height(), 293);
        EXPECT_DOUBLE_EQ(first->devicePixelRatio(), 2.0);
        EXPECT_EQ(cache.renders(), 1);
        // The answer may arrive before the entry is on disk, so the count below needs the cache to
        // be idle.
        cache.waitForIdle();
        EXPECT_EQ(jpegCount(folder), 1);
        // Memory hit, and a smaller side served by the 220 picture without disk access.
        ASSERT_TRUE(ask(cache, photo, 220).has_value());
        ASSERT_TRUE(ask(cache, photo, 120).has_value());
        EXPECT_EQ(cache.renders(), 1);
        EXPECT_EQ(cache.diskLoads(), 0);
        // The request for 120 was met by the 220 picture and left no entry of its own under 120.
        EXPECT_FALSE(cache.inMemory(photo, 120));
    }
    // A new launch: empty memory, the disk tier answers.
    ThumbnailCache relaunched(folder);
    const auto fromDisk = ask(relaunched, photo, 220);
    ASSERT_TRUE(fromDisk.has_value());
    // No render and one disk load prove that the entry's key came out the same in both caches,
    // which needs the photo's size and time to be unchanged.
    EXPECT_EQ(relaunched.renders(), 0);
    EXPECT_EQ(relaunched.diskLoads(), 1);
    EXPECT_EQ(fromDisk->width(), 440);
    // The ratio has to be set again on loading, or the picture would show at twice its size.
    EXPECT_DOUBLE_EQ(fromDisk->devicePixelRatio(), 2.0);
    // 360 is never served by the 220 entry.
    ASSERT_TRUE(ask(relaunched, photo, 360).has_value());
    // A larger side must not be filled from a smaller picture, so the photo itself is read once
    // more.
    EXPECT_EQ(relaunched.renders(), 1);
}

// Sends 50 requests before the event loop gets to run, so later ones have to join the first one's
// work or find its result. Either way one render must serve them all.
TEST(ThumbnailCacheTest, ManyRequestsForOneFileRenderOnce)
{
    QTemporaryDir dir;
    const QString photo = makePhoto(dir.path(), QStringLiteral("IMG_0002.JPG"), {3000, 2000});
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    QObject context;
    int answers = 0;
    for (int i = 0; i < 50; ++i)
        cache.image(photo, 220, &context, [&](std::optional<QImage> image) {
            EXPECT_TRUE(image.has_value());
            ++answers;
        });
    // The counter is a plain int: the callbacks are expected on this thread, while qWaitFor runs
    // its event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 50; }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(cache.renders(), 1);
}

TEST(ThumbnailCacheTest, TheCacheThreadsRunBeforeTheFirstRequest)
{
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    // The pool is expected to hold one thread per core, and at least one.
    const int threads = std::max(1, QThread::idealThreadCount());
    // The threads come up on their own time, so the count is waited for. Both counters must still
    // be 0 afterwards, as starting up does no picture work.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cache.runningThreads() == threads; }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(cache.renders(), 0);
    EXPECT_EQ(cache.diskLoads(), 0);
}

// Queues more photos than the pool can take at once, each asked for twice, and checks that no
// picture goes to the wrong caller and that waiting requests keep their order.
TEST(ThumbnailCacheTest, MoreRequestsThanThreadsEachGetTheirOwnPictureInTheOrderOfTheirCallers)
{
    QTemporaryDir dir;
    // With 8 threads this makes 19 photos, so some requests must wait for a free thread.
    const int photos = 2 * std::max(1, QThread::idealThreadCount()) + 3;
    // Each photo is 20 pixels taller than the one before, so the thumbnails differ in shape: photo
    // 0 comes out 440 by 88, photo 1 about 440 by 97. A mixed-up answer shows in its size.
    QStringList paths;
    for (int i = 0; i < photos; ++i)
        paths.append(makePhoto(dir.path(), QStringLiteral("IMG_%1.JPG").arg(i), {1000, 200 + 20 * i}));
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    QObject context;
    // Two callers a photo; each photo's callers are answered in the order they asked.
    QList<QList<int>> answered(photos);
    QList<std::optional<QImage>> pictures(photos);
    int answers = 0;
    for (int caller = 0; caller < 2; ++caller)
        for (int i = 0; i < photos; ++i)
            cache.image(paths[i], 220, &context, [&, i, caller](std::optional<QImage> image) {
                // The callback runs after the loops have moved on, so i and caller are captured by
                // value; the lists are captured by reference and outlive the wait.
                answered[i].append(caller);
                // The second caller's picture replaces the first one's, so the comparison below
                // looks at the answer that shared a render.
                pictures[i] = std::move(image);
                ++answers;
            });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 2 * photos; }, kelvast::testing::defaultWaitMs));
    // Twice as many answers as renders: the second request for a photo costs no work of its own.
    EXPECT_EQ(cache.renders(), photos);
    for (int i = 0; i < photos; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answered[i], (QList<int>{0, 1}));
        // Rendered directly, outside the cache's queue, as the picture to compare with.
        const std::optional<QImage> alone = ThumbnailCache::render(paths[i], 220);
        ASSERT_TRUE(alone.has_value());
        ASSERT_TRUE(pictures[i].has_value());
        EXPECT_EQ(pictures[i]->size(), alone->size());
        // Both sides are brought to one pixel format, so that only the colours can make them
        // differ.
        EXPECT_EQ(pictures[i]->convertToFormat(QImage::Format_RGB32), alone->convertToFormat(QImage::Format_RGB32));
    }
    cache.waitForIdle();
    EXPECT_EQ(jpegCount(dir.filePath(QStringLiteral("thumbnails"))), photos);
}

TEST(ThumbnailCacheTest, CorruptDiskEntryIsRenderedAgainAndReplaced)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("thumbnails"));
    const QString photo = makePhoto(dir.path(), QStringLiteral("IMG_0003.JPG"));
    // The stamp must be read after the photo is written, since it is part of the disk key. With it
    // the test can work out the very file the cache will look for.
    const auto stamp = ThumbnailCache::readStamp(photo);
    ASSERT_TRUE(stamp.has_value());
    ThumbnailCache cache(folder);
    const QString file = cache.diskFile(ThumbnailCache::diskKey(photo, *stamp, 220));
    // The broken entry is planted before any request, and opening a file for writing does not
    // create its folder.
    QDir().mkpath(folder);
    {
        QFile broken(file);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a jpeg at all");
    }
    const auto image = ask(cache, photo, 220);
    ASSERT_TRUE(image.has_value());
    // A load that fails counts too: the entry was tried once, then the photo was rendered once.
    EXPECT_EQ(cache.diskLoads(), 1);
    EXPECT_EQ(cache.renders(), 1);
    cache.waitForIdle();
    // Reading the same file name again shows that the good picture replaced the broken one.
    EXPECT_TRUE(ThumbnailCache::loadFromDisk(file).has_value());
}

// Checks both halves of one bargain: entries are written without waiting for the disk, and so an
// entry that lost its end must be noticed on loading and made again.
TEST(ThumbnailCacheTest, ADiskEntryIsWrittenWithoutFlushesAndOneCutShortIsRenderedAgain)
{
    namespace faults = kelvast::posix::faults;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("thumbnails"));
    const QString photo = makePhoto(dir.path(), QStringLiteral("IMG_0004.JPG"));
    const auto stamp = ThumbnailCache::readStamp(photo);
    ASSERT_TRUE(stamp.has_value());
    faults::Scope scope;
    // Atomic because the calls being counted can come from the cache's own threads.
    std::atomic<int> flushes = 0;
    for (const auto call : {faults::Call::fsync, faults::Call::fdatasync, faults::Call::syncfs})
        faults::add(faults::run(call, [&] { ++flushes; }).always().onPath(folder.toStdString()));
    QString file;
    QByteArray whole;
    {
        ThumbnailCache cache(folder);
        file = cache.diskFile(ThumbnailCache::diskKey(photo, *stamp, 220));
        ASSERT_TRUE(ask(cache, photo, 220).has_value());
        cache.waitForIdle();
        // Looked at after waitForIdle(), when the write is over, so a flush at its end would have
        // been counted.
        EXPECT_EQ(flushes.load(), 0);
        // Renamed into place: the entry is there, no temporary beside it.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The intact bytes are kept, so each round below cuts the same entry and does not depend
        // on what the round before wrote.
        whole = written.readAll();
    }
    // Keeps the three cuts distinct: half of the file, all but its last byte, and nothing.
    ASSERT_GT(whole.size(), 64);
    // What a computer that went down before the disk had the whole file may leave.
    for (const QByteArray& left : {whole.left(whole.size() / 2), whole.left(whole.size() - 1), QByteArray()}) {
        {
            // The block closes the file, so the cut bytes are out of the write buffer before the
            // cache reads them.
            QFile cut(file);
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(cut.write(left), left.size());
        }
        // A new cache for each round, as one that had the picture in memory would never look at
        // the cut file.
        ThumbnailCache relaunched(folder);
        const auto image = ask(relaunched, photo, 220);
        ASSERT_TRUE(image.has_value()) << left.size();
        EXPECT_EQ(relaunched.diskLoads(), 1) << left.size(); // tried, and found cut short
        EXPECT_EQ(relaunched.renders(), 1) << left.size();
        relaunched.waitForIdle();
        EXPECT_TRUE(ThumbnailCache::loadFromDisk(file).has_value()) << left.size();
    }
}

TEST(ThumbnailCacheTest, UnreadableAndMissingSources)
{
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    const QString garbage = dir.filePath(QStringLiteral("IMG_0004.JPG"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Has a photo's name, a size and a time, and so gets a stamp, but holds nothing that can
        // be decoded.
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_FALSE(ask(cache, garbage, 220).has_value());
    // A small side that fails falls back to 220 (which fails too).
    EXPECT_FALSE(ask(cache, garbage, 100).has_value());
    // One render for the first request and two for the second, at 100 and then at 220. The second
    // try at 220 also shows that a failure is not remembered.
    EXPECT_EQ(cache.renders(), 3);
    const QString missing = dir.filePath(QStringLiteral("gone.mov"));
    EXPECT_FALSE(ask(cache, missing, 220).has_value());
    EXPECT_FALSE(askPreview(cache, missing).has_value());
    EXPECT_EQ(cache.renders(), 3); // no stamp: nothing rendered
}

// Shows that a stamp from the library's file list stands in for the file itself: with it the disk
// key can be formed, and pictures made earlier still show when the photo cannot be read.
TEST(ThumbnailCacheTest, KnownStampServesDiskWhileTheDriveIsAway)
{
    QTemporaryDir library;
    // The cache has a folder apart from the library, so it stays when the photo goes.
    QTemporaryDir caches;
    const QString folder = caches.filePath(QStringLiteral("thumbnails"));
    QDir().mkpath(library.filePath(QStringLiteral("Island")));
    const QString photo = makePhoto(library.filePath(QStringLiteral("Island")), QStringLiteral("A.JPG"));
    const QFileInfo info(photo);
    kelvast::LibraryFile file;
    file.path = *kelvast::RelativePath::make(QStringLiteral("Island/A.JPG"));
    file.size = info.size();
    file.modified = info.lastModified();
    {
        ThumbnailCache cache(folder);
        // The list holds paths relative to the library, while requests use full ones; the second
        // argument joins them.
        cache.updateStamps({file}, library.path());
        ASSERT_TRUE(ask(cache, photo, 540).has_value());
        // The entry must be on disk before the photo is removed, as it cannot be made again.
        cache.waitForIdle();
    }
    QFile::remove(photo); // the drive is unplugged
    ThumbnailCache later(folder);
    EXPECT_FALSE(askPreview(later, photo).has_value()); // no stamp known
    later.updateStamps({file}, library.path());
    const auto preview = askPreview(later, photo);
    ASSERT_TRUE(preview.has_value());
    // The preview found the entry for 540, which is 2 * 540 = 1080 pixels wide.
    EXPECT_EQ(preview->width(), 1080);
    EXPECT_TRUE(ask(later, photo, 540).has_value());
    // Only 540 was ever stored. The larger entry does not answer for 220, and without the photo
    // there is nothing to render from.
    EXPECT_FALSE(ask(later, photo, 220).has_value());
}

// Guards the order of stamp updates made in quick succession: the last call counts from the moment
// it returns, even if an older table is finished after it.
TEST(ThumbnailCacheTest, TheNewestStampTableAnswersWhateverTheOrderItIsBuiltIn)
{
    QTemporaryDir caches;
    ThumbnailCache cache(caches.filePath(QStringLiteral("thumbnails")));
    const QDateTime modified(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());
    const auto file = [&modified](const char* path, qint64 size) {
        return kelvast::LibraryFile{*kelvast::RelativePath::make(QString::fromUtf8(path)), size, modified};
    };
    EXPECT_EQ(cache.knownStamp(QStringLiteral("/lib/A.JPG")), std::nullopt);
    // Each call returns at once; the tables are built on the pool, and a
    // later one replaces an earlier one that is still being built.
    cache.updateStamps({file("A.JPG", 10), file("B.JPG", 20)}, QStringLiteral("/lib"));
    // The root now ends in a slash and must lead to the same full paths as before.
    cache.updateStamps({file("A.JPG", 11)}, QStringLiteral("/lib/"));
    // Asked without waiting, so the answer may not come from the older table, which has size 10.
    EXPECT_EQ(cache.knownStamp(QStringLiteral("/lib/A.JPG")), ThumbnailCache::stampOf(11, modified));
    // A new table replaces the old one as a whole: B.JPG is not in the second list, so its stamp
    // is gone.
    EXPECT_EQ(cache.knownStamp(QStringLiteral("/lib/B.JPG")), std::nullopt);
    cache.waitForIdle();
    // Asked again once both builds are over, in case the older one finished last and took the
    // place of the newer.
    EXPECT_EQ(cache.knownStamp(QStringLiteral("/lib/A.JPG")), ThumbnailCache::stampOf(11, modified));
    // An empty list is a valid table too and clears every stamp.
    cache.updateStamps({}, QStringLiteral("/lib"));
    EXPECT_EQ(cache.knownStamp(QStringLiteral("/lib/A.JPG")), std::nullopt);
}

TEST(ThumbnailCacheTest, TheStampTableAnswersExactlyThePathsOfItsFiles)
{
    QTemporaryDir caches;
    ThumbnailCache cache(caches.filePath(QStringLiteral("thumbnails")));
    // The same time for all files, so the size alone tells whose stamp was returned.
    const QDateTime modified(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());
    const auto file = [&modified](const QString& path, qint64 size) {
        return kelvast::LibraryFile{*kelvast::RelativePath::make(path), size, modified};
    };
    // Listed out of order, one path twice (the later one counts), names
    // that are prefixes of others, and a name beyond the Basic Latin range.
    cache.updateStamps({file(QStringLiteral("2026/Reise/B.JPG"), 2), file(QStringLiteral("2026/Reise/A.JPG"), 1),
                        file(QStringLiteral("2026/Reise/A.JPG.xmp"), 3), file(QStringLiteral("2026/Reise/B.JPG"), 4),
                        file(QStringLiteral("2026/Ä/Über.JPG"), 5), file(QStringLiteral("A.JPG"), 6)},
                       QStringLiteral("/lib"));
    cache.waitForIdle();
    struct Case {
        QString path;
        std::optional<qint64> size;
    };
    // The hits cover each listed file, with B.JPG giving 4, not 2. The misses are near ones: a
    // name cut short, another letter case, a folder, the root with and without its slash, a root
    // that only starts alike, and a path without its root. "/0" sorts before all entries and
    // "/lib/ZZZ" after them, so a search is also tried past both ends.
    const std::vector<Case> cases = {
        {QStringLiteral("/lib/2026/Reise/A.JPG"), 1},
        {QStringLiteral("/lib/2026/Reise/B.JPG"), 4},
        {QStringLiteral("/lib/2026/Reise/A.JPG.xmp"), 3},
        {QStringLiteral("/lib/2026/Ä/Über.JPG"), 5},
        {QStringLiteral("/lib/A.JPG"), 6},
        {QStringLiteral("/lib/2026/Reise/A.JP"), std::nullopt},
        {QStringLiteral("/lib/2026/Reise/C.JPG"), std::nullopt},
        {QStringLiteral("/lib/2026/reise/A.JPG"), std::nullopt},
        {QStringLiteral("/lib/2026/Reise"), std::nullopt},
        {QStringLiteral("/lib/"), std::nullopt},
        {QStringLiteral("/lib"), std::nullopt},
        {QStringLiteral("/lib2/A.JPG"), std::nullopt},
        {QStringLiteral("/other/lib/A.JPG"), std::nullopt},
        {QStringLiteral("A.JPG"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("/0"), std::nullopt},
        {QStringLiteral("/lib/ZZZ"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache.knownStamp(c.path),
                  c.size ? std::optional(ThumbnailCache::stampOf(*c.size, modified)) : std::nullopt)
            << c.path.toStdString();
}

TEST(ThumbnailCacheTest, MemoryEvictionAndDiskPruning)
{
    QTemporaryDir dir;
    ThumbnailLimits limits;
    // Four bytes a pixel make 440 * 293 * 4 = 515680 for one picture. The limit is 1031370, so two
    // fit and a third pushes one out.
    limits.memoryCost = 440 * 293 * 4 * 2 + 10; // room for two pictures
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")), limits);
    QStringList photos;
    for (int i = 0; i < 3; ++i)
        photos.append(makePhoto(dir.path(), QStringLiteral("P%1.JPG").arg(i)));
    for (const QString& p : photos)
        ASSERT_TRUE(ask(cache, p, 220).has_value());
    // Counts how many are left without saying which one had to go.
    int held = 0;
    for (const QString& p : photos)
        held += cache.inMemory(p, 220) ? 1 : 0;
    EXPECT_EQ(held, 2);

    QTemporaryDir pruned;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 5; ++i) {
        QFile f(pruned.filePath(QStringLiteral("%1.jpg").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(100, 'j'));
        // Sets 0.jpg to ten days back and each next file a day later, up to six days back for
        // 4.jpg. The time can only be set while the file is open.
        f.setFileTime(now.addDays(-10 + i), QFileDevice::FileModificationTime);
    }
    // The arguments are the budget and the size to shrink to; the result is the size that remains.
    // Five files of 100 bytes make 500, which is not over 500.
    EXPECT_EQ(ThumbnailCache::prune(pruned.path(), 500, 300), 500); // exactly the budget: left alone
    // One byte over the budget starts the pruning, which goes on down to 300 and not just to 499:
    // the two oldest files go.
    EXPECT_EQ(ThumbnailCache::prune(pruned.path(), 499, 300), 300);
    EXPECT_FALSE(QFile::exists(pruned.filePath(QStringLiteral("0.jpg"))));
    EXPECT_FALSE(QFile::exists(pruned.filePath(QStringLiteral("1.jpg"))));
    EXPECT_TRUE(QFile::exists(pruned.filePath(QStringLiteral("2.jpg"))));
    // A folder that does not exist counts as empty and is no error.
    EXPECT_EQ(ThumbnailCache::prune(dir.filePath(QStringLiteral("nowhere")), 0, 0), 0);

    // The last use is marked at most once a day.
    const QString old = pruned.filePath(QStringLiteral("2.jpg"));
    ThumbnailCache::touch(old);
    // The minute of slack allows for file times coarser than the clock.
    EXPECT_GT(QFileInfo(old).lastModified(), now.addSecs(-60));
    const QString fresh = pruned.filePath(QStringLiteral("4.jpg"));
    const QDateTime before = QFileInfo(fresh).lastModified();
    {
        QFile f(fresh);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // One hour back is within the day, so touch() must leave this time alone; had it marked
        // the file, the time would be near now and fail the check against 3000 seconds.
        f.setFileTime(now.addSecs(-3600), QFileDevice::FileModificationTime);
    }
    ThumbnailCache::touch(fresh);
    EXPECT_LT(QFileInfo(fresh).lastModified(), now.addSecs(-3000));
    (void)before;
}

TEST(ThumbnailViewTest, ShowsPictureOrSymbol)
{
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    const QString photo = makePhoto(dir.path(), QStringLiteral("V.JPG"));
    // The widget reaches the cache only through the loader made here, so the cache must outlive
    // it; declared earlier, it is destroyed later.
    Thumbnail view(photo, 220, thumbnailLoader(&cache));
    // The spy is in place before the widget is shown, so the signal cannot slip by.
    QSignalSpy loaded(&view, &Thumbnail::loaded);
    view.resize(160, 160);
    view.show();
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_TRUE(view.image().has_value());
    const QImage shot = testing::saveGrab(&view, QStringLiteral("thumbnail-photo"), QSize(160, 160));
    // The point lies in the left half at mid-height, which is Palette::ok() in the test photo. The
    // tolerance takes up the small colour shifts of JPEG and scaling.
    EXPECT_TRUE(testing::nearColour(shot.pixelColor(20, 80), Palette::ok(), 30));

    Thumbnail film(dir.filePath(QStringLiteral("missing.MP4")), 100, thumbnailLoader(&cache));
    QSignalSpy filmLoaded(&film, &Thumbnail::loaded);
    film.resize(100, 100);
    film.show();
    // The signal also comes when there is no picture, so waiting for it works for a missing file
    // too.
    ASSERT_TRUE(filmLoaded.wait(10000));
    EXPECT_TRUE(film.isMissing());
    // The symbol follows from the file's suffix, here in capitals, as there is no file to look
    // into.
    EXPECT_EQ(film.missingSymbol(), QStringLiteral("film"));
    EXPECT_DOUBLE_EQ(film.symbolSize(), 18);
    testing::saveGrab(&film, QStringLiteral("thumbnail-missing-video"), QSize(100, 100));
    // Never shown and never waited for: the symbol and its size are there from the path and the
    // side alone.
    Thumbnail other(dir.filePath(QStringLiteral("notes.txt")), 200, thumbnailLoader(&cache));
    EXPECT_EQ(other.missingSymbol(), QStringLiteral("photo"));
    EXPECT_DOUBLE_EQ(other.symbolSize(), 34);
}

TEST(ThumbnailViewTest, VideoFrameRenders)
{
    const QString video = kelvast::testing::sourcePath("files/tests/data/sampler-10s.mp4");
    if (!QFileInfo::exists(video))
        GTEST_SKIP() << "sample video missing";
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    const auto frame = ask(cache, video, 220);
    ASSERT_TRUE(frame.has_value());
    // The longer edge may not pass 2 * 220 = 440 pixels, whichever way the video is turned.
    EXPECT_LE(std::max(frame->width(), frame->height()), 440);
}

} // namespace quorvel
