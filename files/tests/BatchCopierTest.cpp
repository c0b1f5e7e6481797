#include "files/BatchCopier.h"
#include "files/ExistingVersion.h"
#include "files/Posix.h"
#include "platform/FileSystemFlush.h"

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

#include <linux/magic.h>
#include <sys/statfs.h>

using namespace kelvast;

// A folder of copies and their sources, in the system's temporary folder or
// below `base`.
struct BatchFolder {
    explicit BatchFolder(const QString& base = QDir::tempPath()) : dir(base + QStringLiteral("/batchcopier-XXXXXX")) {}
    QTemporaryDir dir;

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

struct BatchCopierTest : ::testing::Test, BatchFolder {
    posix::faults::Scope faultScope;
};

// On tmpfs, whose flush of the whole file system does not cover files (as
// on FAT, exFAT, FUSE and network file systems): each file is flushed on
// its own and each folder once per group.
struct BatchCopierFolderFlushTest : ::testing::Test, BatchFolder {
    BatchCopierFolderFlushTest() : BatchFolder(QStringLiteral("/dev/shm")) {}
    void SetUp() override
    {
        struct statfs fs {};
        if (!dir.isValid() || ::statfs(QFile::encodeName(dir.path()).constData(), &fs) != 0 || fs.f_type != TMPFS_MAGIC)
            GTEST_SKIP() << "no tmpfs at /dev/shm";
    }
    posix::faults::Scope faultScope;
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
    // Each read of a source waits, so the copies overlap; a source is open
    // for as long as its copy streams.
    const std::string sources = (dir.path() + QStringLiteral("/in")).toStdString();
    std::atomic<int> open{0};
    std::atomic<int> most{0};
    posix::faults::add(posix::faults::delay(posix::faults::Call::read, 60).always().onPath(sources));
    posix::faults::add(posix::faults::run(posix::faults::Call::open,
                                          [&] {
                                              const int now = ++open;
                                              int seen = most.load();
                                              while (now > seen && !most.compare_exchange_weak(seen, now)) {
                                              }
                                          })
                           .always()
                           .onPath(sources));
    posix::faults::add(posix::faults::run(posix::faults::Call::close, [&] { --open; }).always().onPath(sources));
    const BatchCopyReport report = BatchCopier::run(jobs, BatchCopier::copiesAtOnce, nullptr, nullptr);
    EXPECT_EQ(report.copied, jobs);
    EXPECT_EQ(most.load(), 2);
    EXPECT_EQ(open.load(), 0);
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

TEST_F(BatchCopierTest, AStopFromTheFirstProgressLeavesTheCopiesAfterTheFirstGroupUnstarted)
{
    // As the card import and the securing run stop: by a flag raised (a
    // card pulled, a disk gone) when the first copies are reported.
    const QList<CopyJob> jobs = fiveJobs();
    bool stop = false;
    const BatchCopyReport report = BatchCopier::run(
        jobs, BatchCopier::copiesAtOnce,
        [&](const BatchProgress& p) {
            if (p.doneFiles == 1)
                stop = true;
        },
        [&] { return stop; });
    EXPECT_EQ(report.copied, jobs.mid(0, BatchCopier::copiesAtOnce));
    EXPECT_EQ(report.notStarted, jobs.mid(BatchCopier::copiesAtOnce));
    for (const CopyJob& job : report.notStarted)
        EXPECT_FALSE(QFile::exists(job.destination));
}

TEST_F(BatchCopierTest, TheStartingHookSeesEachStartedCopyBeforeItOpensItsSource)
{
    // The hook of a test that changes the disks under a copy under way: it
    // runs before the copy reads anything, so a source taken away there is
    // missed by that copy, and copies never started are never seen.
    const QList<CopyJob> jobs = fiveJobs();
    std::mutex lock;
    QStringList seen;
    bool stop = false;
    const BatchCopyReport report = BatchCopier::run(
        jobs, BatchCopier::copiesAtOnce,
        [&](const BatchProgress& p) {
            if (p.doneFiles == BatchCopier::copiesAtOnce)
                stop = true;
        },
        [&] { return stop; },
        [&](const CopyJob& job) {
            std::lock_guard guard(lock);
            seen.append(job.source);
            if (job == jobs[0]) {
                EXPECT_TRUE(QFile::remove(job.source));
            }
        });
    seen.sort();
    EXPECT_EQ(seen, (QStringList{jobs[0].source, jobs[1].source}));
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_EQ(report.failed[0].job, jobs[0]);
    EXPECT_EQ(report.failed[0].reason, posix::germanText(ENOENT));
    EXPECT_EQ(report.copied, jobs.mid(1, 1));
    EXPECT_EQ(report.notStarted, jobs.mid(BatchCopier::copiesAtOnce));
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

// The steps of a batch as letters, in the order they happened: W a write
// of a partial, S a flush of a partial of its own, F a flush of the whole
// file system, D a flush of a folder, R a read of a partial (its read-back),
// N a name made, P a copy reported. Runs of one letter are one letter.
struct StepLetters {
    std::mutex lock;
    QString letters;

    void note(QChar letter)
    {
        std::lock_guard guard(lock);
        if (letters.isEmpty() || letters.back() != letter)
            letters.append(letter);
    }
    void watch()
    {
        using namespace posix::faults;
        static thread_local bool ownFlush = false;
        add(run(Call::write, [this] { note(QLatin1Char('W')); }).always().onPath("brevlin-partial"));
        add(run(Call::read, [this] { note(QLatin1Char('R')); }).always().onPath("brevlin-partial"));
        add(run(Call::fsync, [] { ownFlush = true; }).always().onPath("brevlin-partial"));
        add(run(Call::fsync, [this] {
                note(std::exchange(ownFlush, false) ? QLatin1Char('S') : QLatin1Char('D'));
            }).always());
        add(run(Call::syncfs, [this] { note(QLatin1Char('F')); }).always());
        add(run(Call::renameat2, [this] { note(QLatin1Char('N')); }).always());
    }
};

TEST_F(BatchCopierTest, AGroupOfCopiesSharesItsFlushesAndCountsOnlyAfterThem)
{
    // Forty copies into one folder: each group's partials are written, the
    // file system flushed once, each read back and named, the file system
    // flushed once more, and only then are the group's copies reported. No
    // partial is flushed on its own.
    QDir().mkpath(path(QStringLiteral("out")));
    QList<CopyJob> jobs;
    for (int i = 0; i < 40; ++i) {
        const QByteArray bytes(3000 + i, char('a' + i % 26));
        jobs.append(CopyJob{makeFile(QStringLiteral("s%1.jpg").arg(i), bytes),
                            path(QStringLiteral("out/s%1.jpg").arg(i)), qint64(bytes.size()), std::nullopt, chosen()});
    }
    StepLetters steps;
    steps.watch();
    const BatchCopyReport report = BatchCopier::run(
        jobs, BatchCopier::copiesAtOnce, [&](const BatchProgress&) { steps.note(QLatin1Char('P')); }, nullptr);
    EXPECT_EQ(report.copied, jobs);
    EXPECT_EQ(report.verified.size(), 40);
    const QString letters = steps.letters;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(WF[RN]+FP)+$")).match(letters).hasMatch()) << qPrintable(letters);
    // Groups of 2, 4, 8, 16 and the last 10 (more where a loaded machine
    // writes slowly): far fewer flushes than copies.
    const qsizetype flushes = letters.count(QLatin1Char('F'));
    EXPECT_GE(flushes, 2 * 5);
    EXPECT_LE(flushes, 2 * 20) << qPrintable(letters);
}

TEST_F(BatchCopierFolderFlushTest, EachFileIsFlushedOnItsOwnAndEachFolderOncePerGroup)
{
    QDir().mkpath(path(QStringLiteral("out")));
    QList<CopyJob> jobs;
    for (int i = 0; i < 12; ++i) {
        const QByteArray bytes(2000 + i, char('a' + i));
        jobs.append(CopyJob{makeFile(QStringLiteral("f%1.jpg").arg(i), bytes),
                            path(QStringLiteral("out/f%1.jpg").arg(i)), qint64(bytes.size()), std::nullopt, chosen()});
    }
    StepLetters steps;
    steps.watch();
    const BatchCopyReport report = BatchCopier::run(
        jobs, BatchCopier::copiesAtOnce, [&](const BatchProgress&) { steps.note(QLatin1Char('P')); }, nullptr);
    EXPECT_EQ(report.copied, jobs);
    const QString letters = steps.letters;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([WS]+[RN]+DP)+$")).match(letters).hasMatch())
        << qPrintable(letters);
    EXPECT_FALSE(letters.contains(QLatin1Char('F')));
}

TEST_F(BatchCopierTest, AFailedFlushFailsEveryCopyOfItsGroupAndNoneOfTheNext)
{
    const struct {
        const char* name;
        int skipped; // flushes of the file system that pass first
        bool named; // the failed flush came after the names
    } cases[] = {
        {"the data's flush", 0, false},
        {"the names' flush", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        posix::faults::clear();
        QDir(path(QStringLiteral("out"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("out")));
        const QList<CopyJob> jobs = fiveJobs();
        posix::faults::add(posix::faults::fail(posix::faults::Call::syncfs, EIO).skipping(c.skipped));
        QList<BatchProgress> seen;
        const BatchCopyReport report = BatchCopier::run(
            jobs, BatchCopier::copiesAtOnce, [&](const BatchProgress& p) { seen.append(p); }, nullptr);
        // The first group (one copy per worker) fails whole; the next one
        // is flushed anew and counts.
        ASSERT_EQ(report.failed.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(report.failed[i].job, jobs[i]);
            EXPECT_TRUE(report.failed[i].reason.contains(QStringLiteral("Fehler des Datenträgers")))
                << qPrintable(report.failed[i].reason);
            EXPECT_FALSE(report.verified.contains(jobs[i].destination));
            // Before its name, a copy whose data was not flushed leaves
            // nothing; a name not flushed stays, but never counts.
            EXPECT_EQ(QFile::exists(jobs[i].destination), c.named);
        }
        EXPECT_EQ(report.copied, jobs.mid(2));
        EXPECT_EQ(report.verified.size(), 3);
        EXPECT_TRUE(QDir(path(QStringLiteral("out")))
                        .entryList({QStringLiteral("*.brevlin-partial")}, QDir::Files | QDir::Hidden)
                        .isEmpty());
        // Failed copies are reported as ended too, together with their group.
        ASSERT_EQ(seen.size(), 5);
        EXPECT_EQ(seen[1], (BatchProgress{2, 5, 3000, 15000}));
        EXPECT_EQ(seen.last(), (BatchProgress{5, 5, 15000, 15000}));
    }
}

TEST_F(BatchCopierFolderFlushTest, AFailedFlushOfTheFolderFailsTheCopiesThatWaitedForIt)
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

TEST(BatchCopierConcurrency, TheApplicationCopiesTwoAtATime)
{
    // One value for the card import, the securing run, the filing of
    // exports and the benchmark.
    EXPECT_EQ(BatchCopier::copiesAtOnce, 2);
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
