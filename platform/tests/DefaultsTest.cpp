#include "platform/Defaults.h"
#include "platform/OwnFileWriter.h"
#include "platform/Posix.h"
#include "testsupport/AsAnotherUser.h"
#include "testsupport/WaitAsserts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kelvast::platform::Defaults;

struct DefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("sub/defaults.json")); }
};

TEST_F(DefaultsTest, ValuesSurviveARestartWithTheirTypes)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC);
    {
        Defaults d(path());
        d.setString(QStringLiteral("realm"), QStringLiteral("work"));
        d.setInteger(QStringLiteral("big"), 9007199254740993LL); // beyond double precision
        d.setDouble(QStringLiteral("gridZoom"), 0.1);
        d.setBool(QStringLiteral("setupSkipped"), true);
        d.setData(QStringLiteral("blob"), QByteArray("\x00\xff\x10", 3));
        d.setDate(QStringLiteral("when"), when);
        d.setArray(QStringLiteral("list"), {QStringLiteral("a"), qint64(2), true});
        d.setDictionary(QStringLiteral("map"), {{QStringLiteral("k"), QStringLiteral("v")}});
        ASSERT_TRUE(d.sync());
    }
    Defaults d(path());
    EXPECT_EQ(d.string(QStringLiteral("realm")), QStringLiteral("work"));
    EXPECT_EQ(d.integer(QStringLiteral("big")), 9007199254740993LL);
    EXPECT_EQ(d.doubleValue(QStringLiteral("gridZoom")), 0.1);
    EXPECT_EQ(d.boolean(QStringLiteral("setupSkipped")), true);
    EXPECT_EQ(d.data(QStringLiteral("blob")), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(d.date(QStringLiteral("when")), when);
    const auto list = d.array(QStringLiteral("list"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(list->at(1).typeId(), QMetaType::LongLong);
    EXPECT_EQ(list->at(2).typeId(), QMetaType::Bool);
    EXPECT_EQ(d.dictionary(QStringLiteral("map"))->value(QStringLiteral("k")).toString(), QStringLiteral("v"));
    EXPECT_TRUE(d.setAsidePath().isEmpty());
}

// A settings file the user keeps elsewhere behind a link stays behind its
// link: the write goes through it, relative and chained links alike.
TEST_F(DefaultsTest, ASettingsFileThatIsALinkStaysALink)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("dotfiles")));
    const QString real = dir.filePath(QStringLiteral("dotfiles/brevlin.json"));
    const QString middle = dir.filePath(QStringLiteral("dotfiles/aktuell.json"));
    const struct {
        const char* name;
        QString linkTarget; // what the link at defaults.json holds
        bool chained; // defaults.json → aktuell.json → brevlin.json
    } cases[] = {
        {"absolute", real, false},
        {"relative", QStringLiteral("../dotfiles/brevlin.json"), false},
        {"chained", middle, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        QFile::remove(middle);
        QFile::remove(real);
        ASSERT_EQ(::symlink(QFile::encodeName(c.linkTarget).constData(), QFile::encodeName(path()).constData()), 0);
        if (c.chained) {
            ASSERT_TRUE(QFile::link(real, middle));
        }
        {
            Defaults d(path());
            d.setString(QStringLiteral("realm"), QStringLiteral("work"));
            ASSERT_TRUE(d.sync());
            d.setString(QStringLiteral("realm"), QStringLiteral("personal"));
            ASSERT_TRUE(d.sync());
        }
        EXPECT_TRUE(QFileInfo(path()).isSymLink());
        if (c.chained) {
            EXPECT_TRUE(QFileInfo(middle).isSymLink());
        }
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(real).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(Defaults(path()).string(QStringLiteral("realm")), QStringLiteral("personal"));
        // Nothing was left beside the link.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub")))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("defaults.json")});
    }
    // A chain of links that never ends is refused: nothing is replaced.
    QFile::remove(path());
    ASSERT_TRUE(QFile::link(path(), path()));
    Defaults looped(path());
    looped.setString(QStringLiteral("realm"), QStringLiteral("work"));
    EXPECT_FALSE(looped.sync());
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
}

// The calling thread never waits for the disk: a change is written a moment
// later on the writer thread; `sync` and the end of the store wait for it;
// a failed write keeps the values and the next change writes them.
TEST_F(DefaultsTest, ChangesAreWrittenOnTheWriterThreadAndNoneIsLost)
{
    namespace faults = kelvast::posix::faults;
    faults::Scope scope;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onCaller = 0;
    std::atomic<int> onWriter = 0;
    for (const auto call : {faults::Call::fsync, faults::Call::rename, faults::Call::renameat2, faults::Call::write})
        faults::add(faults::run(call, [&] { ++(std::this_thread::get_id() == caller ? onCaller : onWriter); })
                        .always()
                        .onPath(dir.path().toStdString()));
    const auto stored = [this](const char* key) { return Defaults(path()).string(QString::fromLatin1(key)); };

    auto d = std::make_unique<Defaults>(path());
    d->setString(QStringLiteral("realm"), QStringLiteral("work"));
    KELVAST_WAIT_EQ(stored("realm"), std::optional<QString>(QStringLiteral("work")));
    EXPECT_GT(onWriter.load(), 0);

    // A write that fails: `sync` says so, the value stays, the next change writes it.
    faults::add(faults::fail(faults::Call::rename, EIO).onPath(dir.path().toStdString()));
    d->setString(QStringLiteral("lens"), QStringLiteral("35mm"));
    EXPECT_FALSE(d->sync());
    EXPECT_EQ(d->string(QStringLiteral("lens")), QStringLiteral("35mm"));
    EXPECT_EQ(stored("lens"), std::nullopt);
    d->setInteger(QStringLiteral("count"), 3);
    EXPECT_TRUE(d->sync());
    EXPECT_EQ(stored("lens"), std::optional<QString>(QStringLiteral("35mm")));

    // A change right before the store ends is in the file once it has.
    d->setString(QStringLiteral("realm"), QStringLiteral("personal"));
    d.reset();
    EXPECT_EQ(stored("realm"), std::optional<QString>(QStringLiteral("personal")));
    EXPECT_EQ(Defaults(path()).integer(QStringLiteral("count")), std::optional<qint64>(3));
    EXPECT_EQ(onCaller.load(), 0);
}

TEST_F(DefaultsTest, TypesAreKeptApart)
{
    Defaults d(path());
    d.setString(QStringLiteral("usageMode"), QStringLiteral("1"));
    d.setInteger(QStringLiteral("n"), 1);
    EXPECT_FALSE(d.integer(QStringLiteral("usageMode")));
    EXPECT_FALSE(d.boolean(QStringLiteral("usageMode")));
    EXPECT_FALSE(d.string(QStringLiteral("n")));
    EXPECT_FALSE(d.doubleValue(QStringLiteral("n")));
    EXPECT_FALSE(d.string(QStringLiteral("missing")));
}

TEST_F(DefaultsTest, ReplacingAValueWithAnEqualOneOfAnotherTypeTakesTheNewType)
{
    Defaults d(path());
    QSignalSpy spy(&d, &Defaults::changed);
    d.setInteger(QStringLiteral("gridZoom"), 5);
    d.setString(QStringLiteral("gridZoom"), QStringLiteral("5"));
    d.setBool(QStringLiteral("flag"), true);
    d.setInteger(QStringLiteral("flag"), 1);
    d.setString(QStringLiteral("flag"), QStringLiteral("true"));
    EXPECT_EQ(spy.count(), 5);
    EXPECT_FALSE(d.integer(QStringLiteral("gridZoom")));
    EXPECT_EQ(d.string(QStringLiteral("gridZoom")), QStringLiteral("5"));
    EXPECT_FALSE(d.boolean(QStringLiteral("flag")));
    EXPECT_FALSE(d.integer(QStringLiteral("flag")));
    EXPECT_EQ(d.string(QStringLiteral("flag")), QStringLiteral("true"));
}

TEST_F(DefaultsTest, ChangeSignalFiresOncePerRealChange)
{
    Defaults d(path());
    QSignalSpy spy(&d, &Defaults::changed);
    d.setString(QStringLiteral("workspace"), QStringLiteral("secure"));
    d.setString(QStringLiteral("workspace"), QStringLiteral("secure"));
    d.remove(QStringLiteral("workspace"));
    d.remove(QStringLiteral("workspace"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("workspace"));
}

TEST_F(DefaultsTest, ReadOnlyStoreNeverWrites)
{
    Defaults d(path());
    d.setReadOnly(true);
    d.setString(QStringLiteral("realm"), QStringLiteral("work"));
    EXPECT_EQ(d.string(QStringLiteral("realm")), QStringLiteral("work"));
    EXPECT_TRUE(d.sync());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(DefaultsTest, DamagedFileIsSetAsideAndNotOverwrittenUnseen)
{
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();

    Defaults d(path());
    EXPECT_FALSE(d.contains(QStringLiteral("anything")));
    ASSERT_FALSE(d.setAsidePath().isEmpty());
    EXPECT_TRUE(d.setAsidePath().contains(QStringLiteral("defaults.defekt-")));
    QFile aside(d.setAsidePath());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
}

TEST_F(DefaultsTest, RefusesValuesItCouldNotStore)
{
    Defaults d(path());
    EXPECT_FALSE(d.setValue(QStringLiteral("x"), QVariant::fromValue(QSize(1, 2))));
    EXPECT_FALSE(d.setValue(QStringLiteral("y"), QVariant(std::nan(""))));
    EXPECT_FALSE(d.contains(QStringLiteral("x")));
}

namespace kelvast::platform::testing {

TEST(DefaultsAsideTest, DamagedValuesAreKeptOnceAndNeverReplaceAnEarlierCopy)
{
    QTemporaryDir dir;
    Defaults store(dir.filePath(QStringLiteral("defaults.json")));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    EXPECT_EQ(store.keepAside(QStringLiteral("fehlt"), now), QString());

    store.setData(QStringLiteral("book"), QByteArray("{kaputt"));
    EXPECT_EQ(store.keepAside(QStringLiteral("book"), now), QStringLiteral("book.defekt-1700000000"));
    EXPECT_EQ(store.data(QStringLiteral("book")), QByteArray("{kaputt")); // stays where it was
    EXPECT_EQ(store.keepAside(QStringLiteral("book"), now.addSecs(5)), QString()); // same bytes: no second copy

    // Other damage in the same second gets its own key; the same text as a string is other damage.
    store.setString(QStringLiteral("book"), QStringLiteral("{kaputt"));
    EXPECT_EQ(store.keepAside(QStringLiteral("book"), now), QStringLiteral("book.defekt-1700000000-2"));
    EXPECT_EQ(store.data(QStringLiteral("book.defekt-1700000000")), QByteArray("{kaputt"));

    EXPECT_EQ(store.moveAside(QStringLiteral("book"), now), QString()); // its copy exists: just removed
    EXPECT_FALSE(store.contains(QStringLiteral("book")));
    store.setInteger(QStringLiteral("book"), 5);
    EXPECT_EQ(store.moveAside(QStringLiteral("book"), now), QStringLiteral("book.defekt-1700000000-3"));
    EXPECT_FALSE(store.contains(QStringLiteral("book")));
}

} // namespace kelvast::platform::testing

// ---- A stored file that cannot be read, or is damaged ----------------------

namespace kelvast::platform::testing {

namespace {

using kelvast::testing::AsAnotherUser;

struct StoredFileCase {
    const char* name;
    // Puts the file (or what stands at its path) in place.
    std::function<void(const QString& path)> arrange;
    bool unreadable; // the store must keep away from the file
    bool setAside; // its bytes must lie in a copy beside it
    bool readOnlyFolder = false;
    bool restricted = false; // read by a user the permissions hold for
    bool large = false; // too large to compare byte for byte: compared by its file
};

void PrintTo(const StoredFileCase& c, std::ostream* os)
{
    *os << c.name;
}

void writeBytes(const QString& path, const QByteArray& bytes, int mode = 0644)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// A file of `size` NUL bytes that takes no room on the disk.
void writeSparse(const QString& path, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
}

QByteArray bytesAt(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kStored = R"({"cardReleases":{"t":"data","v":"e30="},"realm":{"t":"string","v":"work"}})";

struct StoredFileTest : ::testing::TestWithParam<StoredFileCase> {};

TEST_P(StoredFileTest, TheStoredBytesSurviveEveryStart)
{
    const StoredFileCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("Brevlin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/defaults.json");
    c.arrange(path);
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
    QByteArray original;
    if (S_ISREG(before.st_mode) && !c.large) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        original = bytesAt(path);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), before.st_mode & 07777), 0);
    }
    if (c.readOnlyFolder) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }

    // Should opening wait for a writer, one comes every 30 s, so the test
    // ends either way; it fails when that writer found the store waiting (a
    // writer's open of a FIFO succeeds only while a reader has it open).
    std::atomic<int> foundWaiting{0};
    std::jthread writer([&](std::stop_token stop) {
        for (int tick = 1; !stop.stop_requested(); ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (tick % 1500 != 0 || !S_ISFIFO(before.st_mode))
                continue;
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++foundWaiting;
                ::close(fd);
            }
        }
    });
    {
        std::unique_ptr<Defaults> store;
        {
            std::optional<AsAnotherUser> other;
            if (c.restricted) {
                other.emplace();
                if (c.readOnlyFolder ? !AsAnotherUser::cannotCreateIn(folder) : !AsAnotherUser::cannotRead(path)) {
                    other.reset();
                    ::chmod(QFile::encodeName(folder).constData(), 0755);
                    GTEST_SKIP() << "permissions cannot be made to hold here";
                }
            }
            store = std::make_unique<Defaults>(path);
            EXPECT_EQ(foundWaiting.load(), 0) << "the start waited for a writer";
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        EXPECT_EQ(store->isFileUnreadable(), c.unreadable);
        EXPECT_EQ(!store->setAsidePath().isEmpty(), c.setAside);
        if (c.setAside) {
            // Dated as every other store's copy, and for its owner only.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^defaults\\.defekt-\\d{8}T\\d{6}Z\\.json$"))
                            .match(QFileInfo(store->setAsidePath()).fileName())
                            .hasMatch())
                << store->setAsidePath().toStdString();
            struct stat kept {};
            ASSERT_EQ(::stat(QFile::encodeName(store->setAsidePath()).constData(), &kept), 0);
            EXPECT_EQ(kept.st_mode & 0777, 0600u);
            if (c.large) {
                EXPECT_EQ(kept.st_ino, before.st_ino);
                EXPECT_EQ(kept.st_size, before.st_size);
            } else {
                EXPECT_EQ(bytesAt(store->setAsidePath()), original);
            }
        }
        // The run goes on in memory; the next write comes.
        store->setString(QStringLiteral("realm"), QStringLiteral("personal"));
        EXPECT_EQ(store->string(QStringLiteral("realm")), QStringLiteral("personal"));
        EXPECT_EQ(store->sync(), !c.unreadable);
    }
    writer.request_stop();

    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
    if (c.unreadable) {
        // Untouched: the very same file with the same bytes.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ((after.st_mode & S_IFMT), (before.st_mode & S_IFMT));
        if (S_ISREG(before.st_mode)) {
            ::chmod(QFile::encodeName(path).constData(), 0644);
            EXPECT_EQ(bytesAt(path), original);
        }
    } else {
        // Replaced by the new settings; the old bytes lie beside it.
        QStringList kept;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            if (name.startsWith(QStringLiteral("defaults.defekt-")))
                kept << name;
        }
        ASSERT_EQ(kept.size(), 1);
        if (c.large) {
            EXPECT_EQ(QFileInfo(folder + QLatin1Char('/') + kept.first()).size(), qint64(before.st_size));
        } else {
            EXPECT_EQ(bytesAt(folder + QLatin1Char('/') + kept.first()), original);
        }
        EXPECT_TRUE(bytesAt(path).contains("personal"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Start, StoredFileTest,
    ::testing::Values(
        StoredFileCase{"Unreadable", [](const QString& path) { writeBytes(path, kStored, 0000); }, true, false, false,
                       true},
        StoredFileCase{"Fifo",
                       [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
                       true, false},
        StoredFileCase{"Truncated", [](const QString& path) { writeBytes(path, kStored.left(40)); }, false, true},
        StoredFileCase{"Garbage", [](const QString& path) { writeBytes(path, QByteArray("\x00\xff{]garbage", 11)); },
                       false, true},
        StoredFileCase{"NulFilled", [](const QString& path) { writeSparse(path, qint64(1) << 20); }, false, true},
        StoredFileCase{"NulAfterAWholeObject",
                       [](const QString& path) { writeBytes(path, kStored + QByteArray(4096, '\0')); }, false, true},
        StoredFileCase{"OverTheSizeLimit",
                       [](const QString& path) { writeSparse(path, Defaults::maximumFileSize + 1); }, false, true,
                       false, false, true},
        StoredFileCase{"SetAsideImpossible", [](const QString& path) { writeBytes(path, kStored.left(40)); }, true,
                       false, true, true}),
    [](const ::testing::TestParamInfo<StoredFileCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace kelvast::platform::testing
