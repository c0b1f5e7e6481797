#include "files/LibraryHasher.h"
#include "files/ContentComparer.h"
#include "files/FileFingerprinter.h"
#include "files/Posix.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using namespace kelvast;

struct LibraryHasherFiles : ::testing::Test {
    QTemporaryDir dir;
    QString root;
    FingerprintCache cache;
    std::vector<LibraryHasher::Progress> reports;
    std::mutex reportsLock;

    void SetUp() override { root = dir.filePath(QStringLiteral("lib")); }

    LibraryFile add(const char* path, const QByteArray& bytes, std::optional<QDateTime> modified = std::nullopt)
    {
        const QString full = root + QLatin1Char('/') + QString::fromUtf8(path);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return {*RelativePath::make(QString::fromUtf8(path)), qint64(bytes.size()),
                modified ? modified : QDateTime::fromMSecsSinceEpoch(1700000000000 + bytes.size(), Qt::UTC)};
    }
    std::optional<LibraryHasher::Result> run(const std::vector<LibraryFile>& files, int workers = 3,
                                             std::function<bool()> cancel = {})
    {
        return LibraryHasher::inventory(
            root, files, cache, workers, 250, {},
            [this](const LibraryHasher::Progress& p) {
                std::lock_guard g(reportsLock);
                reports.push_back(p);
            },
            cancel);
    }
    Fingerprint onDisk(const LibraryFile& file) const
    {
        return FileFingerprinter::fingerprint(root + QLatin1Char('/') + file.path.string());
    }
};

TEST(LibraryHasherRules, AdventureFoldersAndFraction)
{
    using LibraryHasher::adventureFolder;
    EXPECT_EQ(adventureFolder(*RelativePath::make(QStringLiteral("2024/Island trip/raw/a.dng"))),
              QStringLiteral("2024/Island trip"));
    EXPECT_EQ(adventureFolder(*RelativePath::make(QStringLiteral("Island trip/a.dng"))), QStringLiteral("Island trip"));
    EXPECT_EQ(adventureFolder(*RelativePath::make(QStringLiteral("a.dng"))), std::nullopt);
    EXPECT_EQ(LibraryHasher::Progress{}.fraction(), 1.0);
    EXPECT_EQ((LibraryHasher::Progress{1, 4, 0, 0, 0, 0, std::nullopt}).fraction(), 0.25);
}

TEST_F(LibraryHasherFiles, EmptyListsAndCancellationBeforeReading)
{
    EXPECT_EQ(run({}), LibraryHasher::Result{});
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(run({}, 3, [] { return true; }), std::nullopt);

    // A cancellation during the cache pass leaves the cache as bound.
    const LibraryFile file = add("a.jpg", "abc");
    cache.volume = QStringLiteral("uuid:some other disk");
    cache.entries.insert(QStringLiteral("x"), {1, 1, QStringLiteral("x")});
    EXPECT_EQ(run({file}, 3, [] { return true; }), std::nullopt);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.volume, VolumeIdentity::identifier(root));
}

TEST_F(LibraryHasherFiles, ReadsWhatTheCacheCannotServeAndRemembersIt)
{
    const LibraryFile a = add("2024/Coast/a.jpg", "aaaa");
    const LibraryFile b = add("2024/Coast/b.jpg", "bb");
    const LibraryFile undated = add("c.jpg", "c", std::nullopt);
    LibraryFile undatedListed = undated;
    undatedListed.modified = std::nullopt;
    LibraryFile gone = add("gone.jpg", "g");
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/gone.jpg")));
    cache.bind(VolumeIdentity::identifier(root));
    cache.record(Fingerprint(2, QStringLiteral("CACHED")), b.path, b.modified);

    const auto result = run({a, b, undatedListed, gone});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 3);
    EXPECT_EQ(result->value(a.path), onDisk(a));
    EXPECT_EQ(result->value(b.path), Fingerprint(2, QStringLiteral("cached"))); // served, not read
    EXPECT_EQ(result->value(undated.path), onDisk(undated));
    EXPECT_FALSE(result->contains(gone.path));
    EXPECT_EQ(cache.entries.value(QStringLiteral("c.jpg")).modified, std::nullopt);
    EXPECT_EQ(cache.entries.value(QStringLiteral("2024/Coast/a.jpg")).modified, FingerprintCache::seconds(a.modified));
    EXPECT_FALSE(cache.entries.contains(QStringLiteral("gone.jpg")));

    ASSERT_EQ(reports.size(), 4u); // one after the cache pass, one per read
    EXPECT_EQ(reports.front(), (LibraryHasher::Progress{1, 4, 2, 8, 0, 6, std::nullopt}));
    EXPECT_EQ(reports.back().done, 4);
    EXPECT_EQ(reports.back().bytesDone, 8);
    EXPECT_EQ(reports.back().readBytesDone, 6);

    // Everything is cached now: one report, no file opened.
    reports.clear();
    ASSERT_TRUE(QDir(root).removeRecursively());
    const auto again = run({a, b, undatedListed});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 3);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(LibraryHasherFiles, ANewerFolderIsReadFirst)
{
    std::vector<LibraryFile> files{add("root.jpg", "r"), add("2023/Alps/x/1.jpg", "1"), add("2024/Coast/2.jpg", "2"),
                                   add("2023/Alps/0.jpg", "0"), add("2024/Coast/1.jpg", "1")};
    ASSERT_TRUE(run(files, 1));
    std::vector<std::optional<QString>> folders;
    for (const auto& p : reports)
        folders.push_back(p.folder);
    EXPECT_EQ(
        folders,
        (std::vector<std::optional<QString>>{QStringLiteral("2024/Coast"), QStringLiteral("2024/Coast"),
                                             QStringLiteral("2023/Alps"), QStringLiteral("2023/Alps"), std::nullopt}));
}

TEST_F(LibraryHasherFiles, WorkerCountFollowsTheFilesToRead)
{
    struct Case {
        int files;
        int workers;
        size_t most;
    };
    for (const Case c : {Case{2, 3, 2}, Case{5, 0, 1}, Case{5, -2, 1}}) {
        std::vector<LibraryFile> files;
        for (int i = 0; i < c.files; ++i)
            files.push_back(add(QStringLiteral("w%1/%2.jpg").arg(c.workers).arg(i).toUtf8().constData(), "x"));
        std::set<std::thread::id> threads;
        std::mutex m;
        const auto caller = std::this_thread::get_id();
        LibraryHasher::inventory(root, files, cache, c.workers, 1, {},
                                 [&](const LibraryHasher::Progress&) {
                                     std::lock_guard g(m);
                                     threads.insert(std::this_thread::get_id());
                                 },
                                 {});
        EXPECT_LE(threads.size(), c.most);
        if (c.most == 1) {
            EXPECT_EQ(*threads.begin(), caller);
        }
    }
}

TEST_F(LibraryHasherFiles, AStopKeepsWhatWasReadAndAChangedSizeIsReadAgain)
{
    std::vector<LibraryFile> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(add(QStringLiteral("s/%1.jpg").arg(i).toUtf8().constData(), QByteArray(i + 1, 'x')));
    int asked = 0;
    // Asked once after the cache pass, then before each file: stop after two.
    EXPECT_EQ(run(files, 1, [&] { return ++asked > 3; }), std::nullopt);
    EXPECT_EQ(cache.count(), 2);

    LibraryFile wrong = files[5];
    wrong.size = 99; // listed size differs from the file
    const auto result = run({wrong}, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value(wrong.path).size, 6);
    EXPECT_EQ(cache.entries.value(wrong.path.string()).size, 6);
    reports.clear();
    run({wrong}, 1);
    EXPECT_EQ(reports.size(), 1u); // read again: no cache-pass report
    EXPECT_EQ(reports.front().readBytesTotal, 99);
}

TEST_F(LibraryHasherFiles, CheckpointsGetConsistentSnapshotsAndAreSpacedInTime)
{
    std::vector<LibraryFile> files;
    for (int i = 0; i < 5; ++i)
        files.push_back(add(QStringLiteral("c/%1.jpg").arg(i).toUtf8().constData(), "x"));
    std::vector<qsizetype> sizes;
    LibraryHasher::inventory(
        root, files, cache, 1, 2, [&](const FingerprintCache& c) { sizes.push_back(c.count()); }, {}, {},
        std::chrono::milliseconds(0));
    EXPECT_EQ(sizes, (std::vector<qsizetype>{2, 4}));

    // With the default spacing a quick run writes no checkpoint at all; the
    // caller saves once at the end.
    cache = {};
    sizes.clear();
    LibraryHasher::inventory(root, files, cache, 3, 1, [&](const FingerprintCache& c) { sizes.push_back(c.count()); },
                             {}, {});
    EXPECT_TRUE(sizes.empty());
    EXPECT_EQ(cache.count(), 5);

    // Never two checkpoints at once, even with every read a checkpoint.
    cache = {};
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    LibraryHasher::inventory(
        root, files, cache, 3, 1,
        [&](const FingerprintCache&) {
            if (inside.fetch_add(1) > 0)
                overlapped = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            inside.fetch_sub(1);
        },
        {}, {}, std::chrono::milliseconds(0));
    EXPECT_FALSE(overlapped);
}

TEST_F(LibraryHasherFiles, TheShortFormReportsDoneAndBytes)
{
    std::vector<std::pair<qint64, qint64>> seen;
    const auto result =
        LibraryHasher::inventory(root, {add("a.jpg", "12345")}, cache, 250, {},
                                 [&](qint64 done, qint64 bytes) { seen.emplace_back(done, bytes); }, {});
    ASSERT_TRUE(result);
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, qint64>>{{1, 5}}));
}

TEST_F(LibraryHasherFiles, ContentComparisonReadsBothFilesNow)
{
    add("a", "same bytes");
    add("b", "same bytes");
    add("c", "diff bytes");
    add("e1", "");
    add("e2", "");
    const auto at = [&](const char* n) { return root + QLatin1Char('/') + QString::fromUtf8(n); };
    EXPECT_TRUE(ContentComparer::isIdentical(at("a"), at("a")));
    EXPECT_TRUE(ContentComparer::isIdentical(at("a"), at("b")));
    EXPECT_FALSE(ContentComparer::isIdentical(at("a"), at("c")));
    EXPECT_TRUE(ContentComparer::isIdentical(at("e1"), at("e2")));

    posix::faults::Scope scope;
    posix::faults::add(posix::faults::fail(posix::faults::Call::open, EACCES).onPath("lib/b").times(-1));
    EXPECT_THROW(ContentComparer::isIdentical(at("missing"), at("b")), PosixError);
    EXPECT_EQ(posix::faults::struck(), 0); // the second file was not opened
    EXPECT_THROW(ContentComparer::isIdentical(at("a"), at("b")), PosixError);
}

TEST_F(LibraryHasherFiles, ContentComparisonSeesBlocksSwappedAtADistanceOf160Bytes)
{
    QByteArray first(320, '\0');
    for (int i = 0; i < first.size(); ++i)
        first[i] = char(i * 7 + 3);
    const QByteArray swapped = first.mid(160, 160) + first.left(160);
    add("original", first);
    add("swapped", swapped);
    const auto at = [&](const char* n) { return root + QLatin1Char('/') + QString::fromUtf8(n); };
    // The QuickXorHash cannot tell the two apart; the bytes differ all the same.
    ASSERT_EQ(FileFingerprinter::fingerprint(at("original")), FileFingerprinter::fingerprint(at("swapped")));
    EXPECT_FALSE(ContentComparer::isIdentical(at("original"), at("swapped")));
    EXPECT_TRUE(ContentComparer::isIdentical(at("original"), at("original")));
}
