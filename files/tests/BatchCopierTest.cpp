#include "files/BatchCopier.h"
#include "files/ExistingVersion.h"
#include "files/Posix.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

using namespace kelvast;

struct BatchCopierTest : ::testing::Test {
    QTemporaryDir dir;
    posix::faults::Scope faultScope;

    QString path(const QString& name) const { return dir.filePath(name); }
    // The test's folder, chosen on the volume it lies on.
    ChosenFolder chosen() const { return {dir.path(), VolumeCheck::identityOf(dir.path()).value_or(QString())}; }
    QString makeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    static QByteArray readAll(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Five jobs of different sizes into "out/".
    QList<CopyJob> fiveJobs() const
    {
        QList<CopyJob> jobs;
        for (int i = 1; i <= 5; ++i) {
            const QByteArray bytes(i * 1000, char('a' + i));
            jobs.append(CopyJob{makeFile(QStringLiteral("in%1.jpg").arg(i), bytes),
                                path(QStringLiteral("out/in%1.jpg").arg(i)), qint64(bytes.size()), std::nullopt,
                                chosen()});
        }
        return jobs;
    }
};

TEST_F(BatchCopierTest, EmptyListStartsNothingAndAsksNothing)
{
    int calls = 0;
    const BatchCopyReport report = BatchCopier::run(
        {}, 2, [&](const BatchProgress&) { ++calls; }, [&] { return ++calls > 0; });
    EXPECT_EQ(report, BatchCopyReport());
    EXPECT_EQ(calls, 0);
}

TEST_F(BatchCopierTest, CopiesEverythingAndReportsProgressPerEndedCopy)
{
    const QList<CopyJob> jobs = fiveJobs();
    for (const int concurrency : {2, 0, 10}) {
        SCOPED_TRACE(concurrency);
        QDir(path(QStringLiteral("out"))).removeRecursively();
        QList<BatchProgress> seen;
        int questions = 0;
        const BatchCopyReport report = BatchCopier::run(
            jobs, concurrency, [&](const BatchProgress& p) { seen.append(p); },
            [&] {
                ++questions;
                return false;
            });
        EXPECT_EQ(report.copied, jobs);
        EXPECT_TRUE(report.failed.isEmpty());
        EXPECT_TRUE(report.notStarted.isEmpty());
        EXPECT_EQ(questions, 5);
        ASSERT_EQ(seen.size(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(seen[i].doneFiles, i + 1);
            EXPECT_EQ(seen[i].totalFiles, 5);
            EXPECT_EQ(seen[i].totalBytes, 15000);
        }
        EXPECT_EQ(seen.last().doneBytes, 15000);
        ASSERT_EQ(report.verified.size(), 5);
        for (const CopyJob& job : jobs) {
            EXPECT_EQ(readAll(job.destination), readAll(job.source));
            EXPECT_EQ(report.verified.value(job.destination).size, job.size);
        }
    }
}

TEST_F(BatchCopierTest, RunsTwoCopiesAtATimeButNoMore)
{
    const QList<CopyJob> jobs = fiveJobs();
    // Each copy waits before its flush, so its partial file stays visible.
    posix::faults::add(posix::faults::delay(posix::faults::Call::fsync, 120).always().onPath("brevlin-partial"));
    std::atomic<bool> done{false};
    std::atomic<int> most{0};
    std::jthread watcher([&] {
        while (!done) {
            const int now = int(QDir(path(QStringLiteral("out")))
                                    .entryList({QStringLiteral("*.brevlin-partial")}, QDir::Files | QDir::Hidden)
                                    .size());
            most = std::max(most.load(), now);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const BatchCopyReport report = BatchCopier::run(jobs, 2, nullptr, nullptr);
    done = true;
    watcher.join();
    EXPECT_EQ(report.copied, jobs);
    EXPECT_EQ(most.load(), 2);
}

TEST_F(BatchCopierTest, StopLeavesTheRestUnstarted)
{
    const QList<CopyJob> jobs = fiveJobs();
    {
        const BatchCopyReport report = BatchCopier::run(jobs, 2, nullptr, [] { return true; });
        EXPECT_EQ(report.notStarted, jobs);
        EXPECT_TRUE(report.copied.isEmpty());
        EXPECT_TRUE(report.failed.isEmpty());
        EXPECT_TRUE(report.verified.isEmpty());
    }
    int questions = 0;
    int lastDone = 0;
    const BatchCopyReport report = BatchCopier::run(
        jobs, 2, [&](const BatchProgress& p) { lastDone = p.doneFiles; }, [&] { return ++questions > 3; });
    EXPECT_EQ(report.copied, jobs.mid(0, 3));
    EXPECT_EQ(report.notStarted, jobs.mid(3));
    EXPECT_EQ(lastDone, 3);
    EXPECT_FALSE(QFile::exists(jobs[3].destination));
    EXPECT_FALSE(QFile::exists(jobs[4].destination));
}

TEST_F(BatchCopierTest, FailuresCarryGermanReasonsAndStillCount)
{
    const QString a = makeFile(QStringLiteral("a.jpg"), "first");
    const QString b = makeFile(QStringLiteral("b.jpg"), "second");
    const QString target = path(QStringLiteral("same.jpg"));
    const QList<CopyJob> jobs{
        CopyJob{a, target, 5, std::nullopt, chosen()},
        CopyJob{b, target, 6, std::nullopt, chosen()},
        CopyJob{path(QStringLiteral("missing.jpg")), path(QStringLiteral("m.jpg")), 7, std::nullopt, chosen()},
        CopyJob{a, path(QStringLiteral("wrong.jpg")), 5, Fingerprint(5, QString(40, QLatin1Char('1'))), chosen()},
    };
    BatchProgress last;
    const BatchCopyReport report = BatchCopier::run(
        jobs, 2, [&](const BatchProgress& p) { last = p; }, nullptr);
    EXPECT_EQ(last, (BatchProgress{4, 4, 23, 23}));
    ASSERT_EQ(report.copied.size(), 1);
    ASSERT_EQ(report.failed.size(), 3);
    const CopyJob& winner = report.copied.first();
    const CopyJob& loser = winner == jobs[0] ? jobs[1] : jobs[0];
    EXPECT_EQ(report.failed[0].job, loser);
    EXPECT_EQ(report.failed[0].reason,
              QStringLiteral("Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst."));
    EXPECT_EQ(report.failed[1].job, jobs[2]);
    EXPECT_EQ(report.failed[1].reason, posix::germanText(ENOENT));
    EXPECT_EQ(report.failed[2].reason, QStringLiteral("Die Kopie war nicht identisch und wurde verworfen."));
    EXPECT_EQ(report.verified.size(), 1);
    EXPECT_EQ(report.verified.value(target).size, winner.size);
    EXPECT_EQ(readAll(target), readAll(winner.source));
}

TEST_F(BatchCopierTest, EachCopyIsReportedOnlyAfterAFlushOfItsFolderAndFlushesAreShared)
{
    // Eight copies at once into one folder; the first flush of the folder
    // is slow, so the other seven get their names meanwhile and share the
    // next flush.
    QDir().mkpath(path(QStringLiteral("out")));
    QList<CopyJob> jobs;
    for (int i = 0; i < 8; ++i) {
        const QByteArray bytes(3000 + i, char('a' + i));
        jobs.append(CopyJob{makeFile(QStringLiteral("s%1.jpg").arg(i), bytes),
                            path(QStringLiteral("out/s%1.jpg").arg(i)), qint64(bytes.size()), std::nullopt, chosen()});
    }
    std::mutex lock;
    QStringList events;
    auto note = [&](const QString& event) {
        std::lock_guard guard(lock);
        events.append(event);
    };
    // A file's own flush marks itself first, so the fault without a path
    // tells a folder's flush from a file's.
    static thread_local bool fileFlush = false;
    posix::faults::add(
        posix::faults::run(posix::faults::Call::fsync, [] { fileFlush = true; }).always().onPath("brevlin-partial"));
    posix::faults::add(posix::faults::run(posix::faults::Call::fsync, [&] {
                           if (!std::exchange(fileFlush, false)) {
                               note(QStringLiteral("flush"));
                               std::this_thread::sleep_for(std::chrono::milliseconds(300));
                           }
                       }).always());
    posix::faults::add(
        posix::faults::run(posix::faults::Call::renameat2, [&] { note(QStringLiteral("named")); }).always());
    const BatchCopyReport report = BatchCopier::run(
        jobs, 8, [&](const BatchProgress&) { note(QStringLiteral("reported")); }, nullptr);
    EXPECT_EQ(report.copied.size(), 8);
    EXPECT_EQ(report.verified.size(), 8);
    int named = 0;
    int durable = 0;
    int reported = 0;
    int flushes = 0;
    for (const QString& event : events) {
        if (event == QLatin1String("named")) {
            ++named;
        } else if (event == QLatin1String("flush")) {
            ++flushes;
            durable = named;
        } else {
            ++reported;
            EXPECT_LE(reported, durable) << qPrintable(events.join(QLatin1Char(' ')));
        }
    }
    EXPECT_EQ(reported, 8);
    EXPECT_EQ(named, 8);
    EXPECT_GE(flushes, 1);
    EXPECT_LE(flushes, 3) << qPrintable(events.join(QLatin1Char(' ')));
}

TEST_F(BatchCopierTest, AFailedFlushOfTheFolderFailsTheCopiesThatWaitedForIt)
{
    QDir().mkpath(path(QStringLiteral("out")));
    const QList<CopyJob> jobs{CopyJob{makeFile(QStringLiteral("one.jpg"), "12345"), path(QStringLiteral("out/one.jpg")),
                                      5, std::nullopt, chosen()}};
    // The copy's own file is flushed first, then its folder.
    posix::faults::add(posix::faults::fail(posix::faults::Call::fsync, EIO).skipping(1).onPath("/out"));
    BatchProgress last;
    const BatchCopyReport report = BatchCopier::run(
        jobs, 2, [&](const BatchProgress& p) { last = p; }, nullptr);
    EXPECT_TRUE(report.copied.isEmpty());
    EXPECT_TRUE(report.verified.isEmpty());
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_EQ(report.failed.first().job, jobs.first());
    EXPECT_TRUE(report.failed.first().reason.contains(QStringLiteral("Fehler des Datenträgers")))
        << qPrintable(report.failed.first().reason);
    EXPECT_EQ(last, (BatchProgress{1, 1, 5, 5}));
}

TEST_F(BatchCopierTest, ALongListRunsOnAFixedSetOfThreads)
{
    QList<CopyJob> jobs;
    for (int i = 0; i < 40; ++i)
        jobs.append(CopyJob{makeFile(QStringLiteral("t%1.jpg").arg(i), QByteArray(100 + i, 'x')),
                            path(QStringLiteral("out/t%1.jpg").arg(i)), 100 + i, std::nullopt, chosen()});
    std::mutex lock;
    std::set<std::thread::id> threads;
    posix::faults::add(posix::faults::run(posix::faults::Call::renameat2, [&] {
                           std::lock_guard guard(lock);
                           threads.insert(std::this_thread::get_id());
                       }).always());
    const BatchCopyReport report = BatchCopier::run(jobs, 3, nullptr, nullptr);
    EXPECT_EQ(report.copied, jobs);
    EXPECT_GE(threads.size(), 1u);
    EXPECT_LE(threads.size(), 3u);
}

TEST(BatchCopierConcurrency, FollowsTheSlowerKindOfDisk)
{
    using platform::DiskTraits;
    const std::optional<DiskTraits> ssd = DiskTraits{false, false};
    const std::optional<DiskTraits> card = DiskTraits{false, true};
    const std::optional<DiskTraits> spinning = DiskTraits{true, false};
    const std::optional<DiskTraits> unknown;
    const struct {
        std::optional<DiskTraits> source;
        std::optional<DiskTraits> destination;
        int copies;
    } cases[] = {
        {ssd, ssd, 4},       {unknown, unknown, 4}, {card, ssd, 2},     {ssd, card, 2},
        {card, spinning, 1}, {spinning, ssd, 1},    {ssd, spinning, 1}, {card, unknown, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchCopier::concurrencyFor(c.source, c.destination), c.copies);
    // The real disks of this machine give one of the three.
    const int here = BatchCopier::concurrencyFor(QDir::tempPath(), QDir::tempPath());
    EXPECT_TRUE(here == 1 || here == 2 || here == 4) << here;
}

// ---- Existing versions at the destination ------------------------------

struct ExistingVersionTest : ::testing::Test {
    QTemporaryDir dir;
    const Fingerprint mine{100, QStringLiteral("0a1b2c3d") + QString(32, QLatin1Char('e'))};
    const Fingerprint other{100, QString(40, QLatin1Char('f'))};

    QString path(const QString& name) const { return dir.filePath(name); }
    void take(const QString& name) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(ExistingVersionTest, FindsTheFirstFreeNameOrTheSameContent)
{
    // Which names are taken, with what content, and the decision expected.
    struct Case {
        QStringList taken; // file names lying in the folder
        QString sameContentAt; // the one of them with our content
        QString unreadable; // the one whose fingerprint fails
        QString preferred;
        ExistingVersion::Decision expected;
    };
    const QList<Case> cases{
        {{}, {}, {}, QStringLiteral("clip.mov"), ExistingVersion::Decision::copyTo(path(QStringLiteral("clip.mov")))},
        {{QStringLiteral("clip.mov")},
         QStringLiteral("clip.mov"),
         {},
         QStringLiteral("clip.mov"),
         ExistingVersion::Decision::useExisting(path(QStringLiteral("clip.mov")))},
        {{QStringLiteral("clip.mov")},
         {},
         {},
         QStringLiteral("clip.mov"),
         ExistingVersion::Decision::copyTo(path(QStringLiteral("clip (0a1b2c3d).mov")))},
        {{QStringLiteral("clip.mov"), QStringLiteral("clip (0a1b2c3d).mov")},
         {},
         {},
         QStringLiteral("clip.mov"),
         ExistingVersion::Decision::copyTo(path(QStringLiteral("clip (0a1b2c3d-2).mov")))},
        {{QStringLiteral("clip.mov"), QStringLiteral("clip (0a1b2c3d).mov")},
         QStringLiteral("clip (0a1b2c3d).mov"),
         {},
         QStringLiteral("clip.mov"),
         ExistingVersion::Decision::useExisting(path(QStringLiteral("clip (0a1b2c3d).mov")))},
        {{QStringLiteral("README")},
         {},
         {},
         QStringLiteral("README"),
         ExistingVersion::Decision::copyTo(path(QStringLiteral("README (0a1b2c3d)")))},
        {{QStringLiteral("clip.mov")},
         {},
         QStringLiteral("clip.mov"),
         QStringLiteral("clip.mov"),
         ExistingVersion::Decision::copyTo(path(QStringLiteral("clip (0a1b2c3d).mov")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken.join(QLatin1Char(',')).toStdString());
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        for (const QString& name : c.taken)
            take(name);
        int asked = 0;
        const ExistingVersion::Decision d =
            ExistingVersion::destination(mine, path(c.preferred), [&](const QString& url) -> Fingerprint {
                ++asked;
                if (url == path(c.unreadable))
                    throw PosixError(EIO);
                return url == path(c.sameContentAt) ? mine : other;
            });
        EXPECT_EQ(d, c.expected) << d.url.toStdString();
        if (c.taken.isEmpty()) {
            EXPECT_EQ(asked, 0);
        }
    }
}

TEST_F(ExistingVersionTest, EqualDigestsWithOtherSizesAreOtherContent)
{
    take(QStringLiteral("a.jpg"));
    const auto d = ExistingVersion::destination(
        mine, path(QStringLiteral("a.jpg")), [&](const QString&) { return Fingerprint(mine.size + 1, mine.digest); });
    EXPECT_EQ(d, ExistingVersion::Decision::copyTo(path(QStringLiteral("a (0a1b2c3d).jpg"))));
}

TEST_F(ExistingVersionTest, AllFiftyOneTakenGivesARandomTag)
{
    take(QStringLiteral("a.jpg"));
    take(QStringLiteral("a (0a1b2c3d).jpg"));
    for (int n = 2; n <= 50; ++n)
        take(QStringLiteral("a (0a1b2c3d-%1).jpg").arg(n));
    int asked = 0;
    const auto d = ExistingVersion::destination(mine, path(QStringLiteral("a.jpg")), [&](const QString&) {
        ++asked;
        return other;
    });
    EXPECT_EQ(asked, 51);
    EXPECT_EQ(d.kind, ExistingVersion::Decision::Kind::copy);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/a \\(0a1b2c3d-[0-9A-F]{8}\\)\\.jpg$")).match(d.url).hasMatch())
        << d.url.toStdString();
}
