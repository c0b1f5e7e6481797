#include "glance/GlanceStore.h"

#include "core/PosixError.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvast {

namespace glance_store_test {

GlanceSnapshot snapshot(qint64 second)
{
    GlanceSnapshot s(QDateTime::fromSecsSinceEpoch(second, QTimeZone::utc()));
    s.backup = GlanceBackup{GlanceSafety::safe, QStringLiteral("Alles liegt mindestens zweimal."), QString()};
    GlanceAssignment a;
    a.id = QStringLiteral("a");
    a.title = QStringLiteral("Hütte");
    a.format = QStringLiteral("Reel");
    a.status = QStringLiteral("Geplant");
    s.assignments = {a};
    return s;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace glance_store_test

using namespace glance_store_test;

TEST(GlanceStoreTest, Locations)
{
    const GlanceStore library = GlanceStore::library(QStringLiteral("/media/u/SSD/Bibliothek"));
    EXPECT_EQ(library.directory, QStringLiteral("/media/u/SSD/Bibliothek/.kelvast"));
    EXPECT_EQ(library.fileName, QStringLiteral("ueberblick.json"));
    EXPECT_EQ(library.file(), QStringLiteral("/media/u/SSD/Bibliothek/.kelvast/ueberblick.json"));
    EXPECT_FALSE(library.createsParentFolders);

    const QString container = QStringLiteral("/home/u/.local/share/Brevlin");
    EXPECT_EQ(GlanceStore::shared(QStringLiteral("brevlin.glance"), container)->file(), container + "/glance.json");
    EXPECT_EQ(GlanceStore::shared(QString(), container), std::nullopt);
    EXPECT_EQ(GlanceStore::shared(QStringLiteral("$(TeamIdentifierPrefix)brevlin"), container), std::nullopt);
    EXPECT_EQ(GlanceStore::shared(QStringLiteral("brevlin.glance"), QString()), std::nullopt);

    // The build's own identifier is usable, and the shared file lies in the
    // support folder.
    EXPECT_FALSE(GlanceStore::appGroupIdentifier().isEmpty());
    ASSERT_TRUE(GlanceStore::shared());
    EXPECT_TRUE(GlanceStore::shared()->file().endsWith(QStringLiteral("/Brevlin/glance.json")));
}

TEST(GlanceStoreTest, ReadingWhatLiesAtTheName)
{
    QTemporaryDir dir;
    const GlanceStore store{dir.path(), QStringLiteral("glance.json")};
    using Kind = GlanceSnapshot::Read::Kind;

    EXPECT_EQ(store.read().kind, Kind::missing);
    writeFile(store.file(), QByteArray());
    EXPECT_EQ(store.read().kind, Kind::unreadable);
    writeFile(store.file(), snapshot(1700000000).encoded());
    EXPECT_EQ(store.read(), GlanceSnapshot::Read::loaded(snapshot(1700000000)));
    writeFile(store.file(), QByteArray(R"({"schemaVersion":2})"));
    EXPECT_EQ(store.read().kind, Kind::newer);

    // Above the cap: unreadable, whatever the content.
    QByteArray large = snapshot(1700000000).encoded();
    large.chop(1);
    large += ",\"padding\":\"" + QByteArray(GlanceStore::readCap, 'x') + "\"}";
    writeFile(store.file(), large);
    EXPECT_EQ(store.read().kind, Kind::unreadable);

    // A folder or a FIFO at the name is no file, and reading it does not wait.
    ASSERT_TRUE(QFile::remove(store.file()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("glance.json")));
    EXPECT_EQ(store.read().kind, Kind::missing);
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("glance.json")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(store.file()).constData(), 0600), 0);
    const auto read = kelvast::testing::readWithoutWaiting({store.file()}, [&] { return store.read(); });
    EXPECT_FALSE(read.blocked) << "the read waited on the FIFO";
    EXPECT_EQ(read.result.kind, Kind::missing);
}

TEST(GlanceStoreTest, WritingTheSharedFile)
{
    QTemporaryDir dir;
    const GlanceStore store{dir.filePath(QStringLiteral("data/Brevlin")), QStringLiteral("glance.json")};
    store.write(snapshot(1700000000));
    const QByteArray first = readFile(store.file());
    EXPECT_EQ(first, snapshot(1700000000).encoded());
    store.write(snapshot(1700000000));
    EXPECT_EQ(readFile(store.file()), first);
    store.write(snapshot(1700000001));
    EXPECT_EQ(store.read(), GlanceSnapshot::Read::loaded(snapshot(1700000001)));
    // No temporary file stays behind.
    EXPECT_EQ(QDir(store.directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("glance.json")});

    // A folder at the name: reading says missing, writing fails and the caller hears it.
    const GlanceStore blocked{dir.path(), QStringLiteral("blocked.json")};
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.json")));
    EXPECT_EQ(blocked.read().kind, GlanceSnapshot::Read::Kind::missing);
    EXPECT_THROW(blocked.write(snapshot(1700000000)), PosixError);

    // A snapshot the form cannot hold leaves the file as it was.
    GlanceSnapshot invalid = snapshot(1700000002);
    invalid.planWrittenAt = QDateTime();
    EXPECT_THROW(store.write(invalid), GlanceEncodingError);
    EXPECT_EQ(store.read(), GlanceSnapshot::Read::loaded(snapshot(1700000001)));
}

TEST(GlanceStoreTest, TheWriterThreadReportsEachWriteAndWritesWhatWaitsAtItsEnd)
{
    QTemporaryDir dir;
    const GlanceStore store{dir.filePath(QStringLiteral("data/Brevlin")), QStringLiteral("glance.json")};
    std::mutex mutex;
    std::vector<std::pair<quint64, bool>> reports;
    std::vector<std::thread::id> threads;
    {
        GlanceStoreWriter writer(
            store,
            [&](quint64 number, bool written) {
                std::lock_guard lock(mutex);
                reports.emplace_back(number, written);
            },
            [&](const GlanceSnapshot&) {
                std::lock_guard lock(mutex);
                threads.push_back(std::this_thread::get_id());
            });
        EXPECT_EQ(writer.post(snapshot(1700000000)), 1u);
        writer.flush();
        EXPECT_EQ(store.read(), GlanceSnapshot::Read::loaded(snapshot(1700000000)));
        // A snapshot the form cannot hold is reported as not written.
        GlanceSnapshot invalid = snapshot(1700000001);
        invalid.planWrittenAt = QDateTime();
        EXPECT_EQ(writer.post(invalid), 2u);
        writer.flush();
        EXPECT_EQ(store.read(), GlanceSnapshot::Read::loaded(snapshot(1700000000)));
        // The last one handed over is on the disk once the writer is gone.
        writer.post(snapshot(1700000002));
    }
    EXPECT_EQ(store.read(), GlanceSnapshot::Read::loaded(snapshot(1700000002)));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], std::make_pair(quint64(1), true));
    EXPECT_EQ(reports[1], std::make_pair(quint64(2), false));
    EXPECT_EQ(reports[2], std::make_pair(quint64(3), true));
    for (const std::thread::id thread : threads)
        EXPECT_NE(thread, std::this_thread::get_id());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(store.file()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(GlanceStoreTest, TheLibraryCopyGoesOnlyIntoAnExistingLibrary)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Bibliothek"));
    ASSERT_TRUE(QDir().mkpath(root));
    const GlanceStore store = GlanceStore::library(root);
    store.write(snapshot(1700000000));
    EXPECT_EQ(GlanceStore::library(root).read(), GlanceSnapshot::Read::loaded(snapshot(1700000000)));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/.kelvast")).isDir());
    store.write(snapshot(1700000001)); // the folder exists now
    EXPECT_EQ(store.read(), GlanceSnapshot::Read::loaded(snapshot(1700000001)));

    // A library whose disk is gone: nothing is made in its place.
    const QString gone = dir.filePath(QStringLiteral("media/SSD/Bibliothek"));
    try {
        GlanceStore::library(gone).write(snapshot(1700000000));
        FAIL() << "writing into a missing library must fail";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("media"))));

    // A file where the hidden folder belongs.
    const QString other = dir.filePath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(other));
    writeFile(other + QStringLiteral("/.kelvast"), "x");
    EXPECT_THROW(GlanceStore::library(other).write(snapshot(1700000000)), PosixError);
}

TEST(GlanceStoreTest, AReaderInAnotherProcessNeverSeesAHalfWrittenFile)
{
    // In memory where the system offers it: a thousand flushes to a disk
    // take seconds, and the rename is atomic on every file system.
    const bool inMemory = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir dir(inMemory ? QStringLiteral("/dev/shm/glance-store-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/glance-store-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const GlanceStore store{dir.path(), QStringLiteral("glance.json")};
    store.write(snapshot(1700000000));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        // The reader: reads until the writer is done; exit code 1 on any
        // read that is not a whole snapshot.
        ::close(ready[0]);
        const char go = 'g';
        if (::write(ready[1], &go, 1) != 1)
            ::_exit(3);
        const QString done = dir.filePath(QStringLiteral("done"));
        int reads = 0;
        for (;;) {
            const bool finished = QFileInfo::exists(done);
            if (store.read().kind != GlanceSnapshot::Read::Kind::loaded)
                ::_exit(1);
            ++reads;
            if (finished)
                break;
        }
        ::_exit(reads > 1 ? 0 : 2);
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    for (int i = 1; i <= 1000; ++i) {
        GlanceSnapshot s = snapshot(1700000000 + i);
        // Different sizes, so a torn read would not parse.
        s.backup.detail = QString(i % 37, QLatin1Char('d'));
        store.write(s);
    }
    writeFile(dir.filePath(QStringLiteral("done")), "1");
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace kelvast
