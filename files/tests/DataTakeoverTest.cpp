#include "files/DataTakeover.h"
#include "files/Posix.h"
#include "files/StoredJSON.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kelvast;
namespace takeoverFaults = kelvast::posix::faults;

struct DataTakeoverFiles : ::testing::Test {
    QTemporaryDir dir;
    takeoverFaults::Scope faultScope;
    QString source;
    QString destination;
    const QDateTime now = QDateTime(QDate(2025, 1, 15), QTime(10, 30, 5), Qt::UTC);

    void SetUp() override
    {
        source = dir.filePath(QStringLiteral("alt/Brevlin"));
        destination = dir.filePath(QStringLiteral("neu/Brevlin"));
        ASSERT_TRUE(QDir().mkpath(source));
    }
    static void put(const QString& p, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(p).absolutePath()));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    /// Every entry below a folder ("d/" for folders), sorted.
    static QStringList tree(const QString& root)
    {
        QStringList out;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString rel = QDir(root).relativeFilePath(it.filePath());
            out.push_back(it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? rel + QLatin1Char('/') : rel);
        }
        out.sort();
        return out;
    }
    QStringList parentEntries() const
    {
        QStringList names =
            QDir(dir.filePath(QStringLiteral("neu"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    void fillSource()
    {
        put(source + QStringLiteral("/arrangement.json"), "{}");
        put(source + QStringLiteral("/ratings/r.json"), "rating");
        put(source + QStringLiteral("/a/Caches/c.txt"), "deep cache");
        put(source + QStringLiteral("/a/.DS_Store"), "x");
        put(source + QStringLiteral("/.lock"), "");
        put(source + QStringLiteral("/mcp.json"), "key");
        put(source + QStringLiteral("/Caches/big.bin"), "cache");
        put(source + QStringLiteral("/.DS_Store"), "x");
        put(source + QStringLiteral("/umstieg.json"), "old report");
        put(dir.filePath(QStringLiteral("elsewhere/file.txt")), "outside");
        ASSERT_TRUE(
            QFile::link(dir.filePath(QStringLiteral("elsewhere/file.txt")), source + QStringLiteral("/link.txt")));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), source + QStringLiteral("/linkdir")));
        ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/leer/tiefer")));
    }
};

TEST_F(DataTakeoverFiles, RecognisesTheEarlierDataFolder)
{
    EXPECT_FALSE(DataTakeover::looksLikeDataFolder(source));
    ASSERT_TRUE(QDir(source).mkdir(QStringLiteral("ratings")));
    EXPECT_TRUE(DataTakeover::looksLikeDataFolder(source));
    EXPECT_TRUE(DataTakeover::looksLikeDataFolder(source + QLatin1Char('/')));
    const QString lower = dir.filePath(QStringLiteral("x/brevlin"));
    ASSERT_TRUE(QDir().mkpath(lower + QStringLiteral("/ratings")));
    EXPECT_FALSE(DataTakeover::looksLikeDataFolder(lower));
    try {
        DataTakeover::run(lower, destination, now);
        ADD_FAILURE();
    } catch (const DataTakeover::Problem& problem) {
        EXPECT_EQ(problem, DataTakeover::Problem(DataTakeover::Problem::Case::notTheDataFolder));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("neu"))));
}

TEST_F(DataTakeoverFiles, CopiesProvesAndReportsIntoAnAbsentDestination)
{
    fillSource();
    const QStringList sourceBefore = tree(source);
    const auto report = DataTakeover::run(source, destination, now);
    EXPECT_EQ(report, (DataTakeover::Report{3, 2 + 6 + 10, source, now, std::nullopt}));
    EXPECT_EQ(tree(destination),
              (QStringList{QStringLiteral("a/"), QStringLiteral("a/Caches/"), QStringLiteral("a/Caches/c.txt"),
                           QStringLiteral("arrangement.json"), QStringLiteral("ratings/"),
                           QStringLiteral("ratings/r.json"), QStringLiteral("umstieg.json")}));
    EXPECT_EQ(contents(destination + QStringLiteral("/a/Caches/c.txt")), QByteArray("deep cache"));
    EXPECT_EQ(
        contents(destination + QStringLiteral("/umstieg.json")),
        QByteArray("{\n  \"bytes\": 18,\n  \"date\": \"2025-01-15T10:30:05Z\",\n  \"files\": 3,\n  \"source\": \"")
            + source.toUtf8() + "\"\n}");
    EXPECT_EQ(DataTakeover::report(destination), report);
    EXPECT_EQ(tree(source), sourceBefore); // only read
    EXPECT_EQ(parentEntries(), QStringList{QStringLiteral("Brevlin")}); // no staging left

    try {
        DataTakeover::run(source, destination, now);
        ADD_FAILURE();
    } catch (const DataTakeover::Problem& problem) {
        EXPECT_EQ(problem.problemCase(), DataTakeover::Problem::Case::alreadyDone);
    }
}

TEST_F(DataTakeoverFiles, WhatStoodAtTheDestinationIsRemovedWhenEmptyOrSetAside)
{
    put(source + QStringLiteral("/abenteuer.json"), "[]");
    ASSERT_TRUE(QDir().mkpath(destination));
    EXPECT_EQ(DataTakeover::run(source, destination, now).keptAside, std::nullopt);
    EXPECT_EQ(parentEntries(), QStringList{QStringLiteral("Brevlin")});

    // Only a hidden file, and a set-aside folder of this very second exists.
    const QString base = DataTakeover::setAsideBase(QStringLiteral("Brevlin"), now);
    ASSERT_TRUE(QDir(destination).removeRecursively());
    put(destination + QStringLiteral("/.hidden"), "mine");
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("neu/")) + base));
    const auto report = DataTakeover::run(source, destination, now);
    EXPECT_EQ(report.keptAside, base + QStringLiteral("-2"));
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("neu/")) + base + QStringLiteral("-2/.hidden")), QByteArray("mine"));
    EXPECT_TRUE(contents(destination + QStringLiteral("/umstieg.json"))
                    .contains("\"keptAside\": \"" + (base + QStringLiteral("-2")).toUtf8()));
    EXPECT_TRUE(base.startsWith(QStringLiteral("Brevlin.vorher-2025-01-15-")));
}

TEST_F(DataTakeoverFiles, ABrokenReportDoesNotCountAsDone)
{
    put(source + QStringLiteral("/ordner.json"), "[]");
    put(destination + QStringLiteral("/umstieg.json"), "{kaputt");
    put(destination + QStringLiteral("/state.json"), "mine");
    EXPECT_EQ(DataTakeover::report(destination), std::nullopt);
    const auto report = DataTakeover::run(source, destination, now);
    ASSERT_TRUE(report.keptAside);
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("neu/")) + *report.keptAside + QStringLiteral("/state.json")),
              QByteArray("mine"));
}

TEST_F(DataTakeoverFiles, TheLockFileOfTheRunningInstanceStaysInPlace)
{
    put(source + QStringLiteral("/sammlungen.json"), "[]");
    const QString lockPath = destination + QStringLiteral("/.lock");
    auto lock = InstanceLock::acquire(lockPath);
    ASSERT_TRUE(lock);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(lockPath).constData(), &before), 0);

    // First only the lock: nothing is set aside.
    auto report = DataTakeover::run(source, destination, now);
    EXPECT_EQ(report.keptAside, std::nullopt);
    EXPECT_EQ(
        tree(destination),
        (QStringList{QStringLiteral(".lock"), QStringLiteral("sammlungen.json"), QStringLiteral("umstieg.json")}));

    // Then with data of this system beside the lock.
    ASSERT_TRUE(QFile::remove(destination + QStringLiteral("/umstieg.json")));
    put(destination + QStringLiteral("/eigenes.json"), "mine");
    report = DataTakeover::run(source, destination, now);
    ASSERT_TRUE(report.keptAside);
    const QString aside = dir.filePath(QStringLiteral("neu/")) + *report.keptAside;
    EXPECT_EQ(tree(aside), (QStringList{QStringLiteral("eigenes.json"), QStringLiteral("sammlungen.json")}));
    EXPECT_EQ(
        tree(destination),
        (QStringList{QStringLiteral(".lock"), QStringLiteral("sammlungen.json"), QStringLiteral("umstieg.json")}));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(lockPath).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(InstanceLock::acquire(lockPath)); // still held
}

TEST_F(DataTakeoverFiles, AFailureAfterSettingAsidePutsTheDestinationBack)
{
    put(source + QStringLiteral("/workflow/w.json"), "w");
    for (const bool withLock : {false, true}) {
        SCOPED_TRACE(withLock ? "with lock" : "without lock");
        ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("neu"))).removeRecursively());
        put(destination + QStringLiteral("/eigenes.json"), "mine");
        std::unique_ptr<InstanceLock> lock;
        if (withLock)
            lock = InstanceLock::acquire(destination + QStringLiteral("/.lock"));
        const QStringList before = tree(destination);

        takeoverFaults::clear();
        takeoverFaults::add(takeoverFaults::fail(takeoverFaults::Call::write, ENOSPC).onPath("umstieg.json"));
        try {
            DataTakeover::run(source, destination, now);
            ADD_FAILURE();
        } catch (const PosixError& error) {
            EXPECT_EQ(error.code(), ENOSPC);
        }
        EXPECT_EQ(tree(destination), before);
        EXPECT_EQ(contents(destination + QStringLiteral("/eigenes.json")), QByteArray("mine"));
        for (const QString& name : parentEntries())
            EXPECT_FALSE(name.contains(QStringLiteral(".vorher-"))) << name.toStdString();

        // The next run sweeps the failed staging folder and succeeds.
        takeoverFaults::clear();
        const auto report = DataTakeover::run(source, destination, now);
        EXPECT_TRUE(report.keptAside);
        for (const QString& name : parentEntries())
            EXPECT_FALSE(name.contains(QStringLiteral(".umstieg-"))) << name.toStdString();
    }
}

TEST_F(DataTakeoverFiles, CopyFailuresAndMismatchesEndTheRunBeforeTheDestinationIsTouched)
{
    put(source + QStringLiteral("/metadata/m.json"), "meta");
    put(source + QStringLiteral("/snapshots/s.json"), "snap");
    put(destination + QStringLiteral("/eigenes.json"), "mine");
    struct Case {
        takeoverFaults::Fault fault;
        DataTakeover::Problem expected;
    };
    const Case cases[] = {
        {takeoverFaults::fail(takeoverFaults::Call::read, EIO).onPath("alt/Brevlin/snapshots/s.json"),
         {DataTakeover::Problem::Case::copyFailed, QStringLiteral("snapshots/s.json")}},
        {takeoverFaults::corruptRead(takeoverFaults::Effect::flipByte).onPath(".umstieg-"),
         {DataTakeover::Problem::Case::mismatch, QStringLiteral("metadata/m.json")}},
        {takeoverFaults::fail(takeoverFaults::Call::readdir, EIO).onPath("alt/Brevlin"),
         {DataTakeover::Problem::Case::copyFailed, QStringLiteral("Brevlin")}},
    };
    for (const Case& c : cases) {
        takeoverFaults::clear();
        takeoverFaults::add(c.fault);
        try {
            DataTakeover::run(source, destination, now);
            ADD_FAILURE();
        } catch (const DataTakeover::Problem& problem) {
            EXPECT_EQ(problem, c.expected) << problem.message().toStdString();
        }
        EXPECT_EQ(tree(destination), QStringList{QStringLiteral("eigenes.json")});
    }
}

TEST_F(DataTakeoverFiles, AFolderOfTheCopyThatCannotBeFlushedFailsTheRun)
{
    put(source + QStringLiteral("/ratings/r.json"), "rating");
    // The first flush below "ratings" is the copied file's, the second the
    // folder's, which makes the copy's name durable.
    takeoverFaults::add(takeoverFaults::fail(takeoverFaults::Call::fsync, EIO).skipping(1).onPath("/ratings"));
    try {
        DataTakeover::run(source, destination, now);
        ADD_FAILURE() << "counted as done";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), EIO);
    }
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_EQ(DataTakeover::report(destination), std::nullopt);

    takeoverFaults::clear();
    EXPECT_EQ(DataTakeover::run(source, destination, now).files, 1);
    EXPECT_EQ(contents(destination + QStringLiteral("/ratings/r.json")), QByteArray("rating"));
}

TEST_F(DataTakeoverFiles, AReportWhoseNameCannotBeFlushedDoesNotCountAsDone)
{
    put(source + QStringLiteral("/abenteuer.json"), "[]");
    // Below the staging folder: the copy, the folder, the report, then the
    // folder again, which makes the report's name durable.
    takeoverFaults::add(takeoverFaults::fail(takeoverFaults::Call::fsync, EIO).skipping(3).onPath(".umstieg-"));
    try {
        DataTakeover::run(source, destination, now);
        ADD_FAILURE() << "counted as done";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), EIO);
    }
    EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST_F(DataTakeoverFiles, LeftoverStagingFoldersAreSweptOnlyWhenTheyEndInAUuid)
{
    put(source + QStringLiteral("/fingerprints/x.json"), "{}");
    const QString parent = dir.filePath(QStringLiteral("neu/"));
    put(parent + QStringLiteral("Brevlin.umstieg-0f8fad5b-d9cb-469f-a165-70867728950e/halb.json"), "x");
    put(parent + QStringLiteral("Brevlin.umstieg-nicht-loeschen/keep.json"), "x");
    // Only the sources' own signs count; the never-copied names do not.
    const auto report = DataTakeover::run(source, destination, now);
    EXPECT_EQ(report.files, 1);
    EXPECT_EQ(parentEntries(),
              (QStringList{QStringLiteral("Brevlin"), QStringLiteral("Brevlin.umstieg-nicht-loeschen")}));
}

TEST_F(DataTakeoverFiles, AnEmptySourceGivesAnEmptyReport)
{
    put(source + QStringLiteral("/auftraege/.DS_Store"), "x");
    put(source + QStringLiteral("/.lock"), "");
    const auto report = DataTakeover::run(source, destination, now);
    EXPECT_EQ(report.files, 0);
    EXPECT_EQ(report.bytes, 0);
    EXPECT_EQ(tree(destination), QStringList{QStringLiteral("umstieg.json")});
}

TEST(DataTakeoverReport, DecodingAcceptsAnyOrderAndExtraKeys)
{
    const auto report = DataTakeover::decode(
        R"({"source":"/a","keptAside":null,"extra":1,"date":"2025-01-15T10:30:00Z","bytes":5,"files":1})");
    ASSERT_TRUE(report);
    EXPECT_EQ(*report,
              (DataTakeover::Report{1, 5, QStringLiteral("/a"), QDateTime(QDate(2025, 1, 15), QTime(10, 30), Qt::UTC),
                                    std::nullopt}));
    EXPECT_FALSE(DataTakeover::decode(R"({"source":"/a","date":"2025-01-15T10:30:00Z","bytes":5})"));
    EXPECT_FALSE(DataTakeover::decode(R"({"source":"/a","date":"gestern","bytes":5,"files":1})"));
    EXPECT_FALSE(DataTakeover::decode(R"({"source":1,"date":"2025-01-15T10:30:00Z","bytes":5,"files":1})"));
}
