/*
 * Tests the notices shown to the user, the JSON support files kept per library folder, and the
 * lock that tells a second running instance apart. A support file's path comes from a kind and a
 * library folder; saves and loads then go through that path, and a failed one shows up as a
 * message in the shared AppNotices object. Those messages arrive later through the GUI thread, so
 * the tests wait for them before reading the list. What SupportFile remembers about a path lasts
 * for the whole run, which is why the tests that touch the disk use library folders of their own.
 * The lock tests start a real second process and need the flock command.
 */
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <csignal>
#include <latch>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace quorvel::testing {

class AppNoticesTest : public AppCoreTest {};

TEST_F(AppNoticesTest, InfosKeepTheLastThreeAndMoveARepeatToTheEnd)
{
    AppNotices& notices = AppNotices::shared();
    for (const char* text : {"A", "B", "C", "D"})
        notices.addInfo(QString::fromLatin1(text));
    // Three entries fit, so adding D pushes out A, the oldest.
    EXPECT_EQ(notices.infos(), (QStringList{"B", "C", "D"}));
    // A repeat is moved, not added: B leaves the front and goes to the end, and nothing falls out
    // although the list is full.
    notices.addInfo(QStringLiteral("B"));
    EXPECT_EQ(notices.infos(), (QStringList{"C", "D", "B"}));
    // An empty text is ignored. Were it stored, it would push out C.
    notices.addInfo(QString());
    EXPECT_EQ(notices.infos(), (QStringList{"C", "D", "B"}));
}

TEST_F(AppNoticesTest, MessagesAreKeptOnceAndDismissRemovesFromBothLists)
{
    AppNotices& notices = AppNotices::shared();
    int changes = 0;
    // The counter must end at one: the repeated message and the info with the same text must not
    // emit this signal.
    QObject::connect(&notices, &AppNotices::messagesChanged, &notices, [&] { ++changes; });
    notices.addMessage(QStringLiteral("X"));
    notices.addMessage(QStringLiteral("X"));
    notices.addInfo(QStringLiteral("X"));
    EXPECT_EQ(notices.messages(), QStringList{"X"});
    EXPECT_EQ(changes, 1);
    // One call clears the text from messages and infos alike, so a caller need not know which list
    // it came from.
    notices.dismiss(QStringLiteral("X"));
    EXPECT_TRUE(notices.messages().isEmpty());
    EXPECT_TRUE(notices.infos().isEmpty());
    // The lambda refers to a local counter while the notices object is shared with other tests, so
    // the connection has to end with this one.
    QObject::disconnect(&notices, nullptr, &notices, nullptr);
}

TEST_F(AppNoticesTest, PostArrivesOnTheGuiThreadLater)
{
    AppNotices::post(QStringLiteral("später"));
    // A post is only queued, even from the GUI thread. No event has been handled since, so the
    // list is still empty until waitFor lets the queued call through.
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
    EXPECT_TRUE(waitFor([] { return AppNotices::shared().messages() == QStringList{"später"}; }));
}

class SupportFileTest : public AppCoreTest {};

TEST_F(SupportFileTest, FoldersLieBelowTheXdgFolders)
{
    EXPECT_EQ(SupportFile::supportFolder(), appTestHome() + QStringLiteral("/XDG_DATA_HOME/Brevlin"));
    EXPECT_EQ(SupportFile::cachesFolder(), appTestHome() + QStringLiteral("/XDG_CACHE_HOME/Brevlin"));
}

TEST_F(SupportFileTest, OneFileperFolderWhateverTheSpelling)
{
    // The test never creates these folders, so equal results must come from tidying the path text:
    // "/media/u/Foto/x/../Bibliothek//" becomes "/media/u/Foto/Bibliothek" without x having to
    // exist.
    const QString plain = SupportFile::url(QStringLiteral("ratings"), QStringLiteral("/media/u/Foto/Bibliothek"));
    for (const char* spelling :
         {"/media/u/Foto/Bibliothek/", "/media/u/Foto/./Bibliothek", "/media/u/Foto/x/../Bibliothek//"}) {
        EXPECT_EQ(SupportFile::url(QStringLiteral("ratings"), QString::fromLatin1(spelling)), plain) << spelling;
    }
    EXPECT_NE(SupportFile::url(QStringLiteral("ratings"), QStringLiteral("/media/u/Foto/Andere")), plain);
    // The kind names the folder, and 40 lowercase hex digits derived from the library folder name
    // the file.
    static const QRegularExpression shape(QStringLiteral("/Brevlin/ratings/[0-9a-f]{40}\\.json$"));
    EXPECT_TRUE(shape.match(plain).hasMatch()) << plain.toStdString();
    // Asking for the path must not create the file.
    EXPECT_FALSE(QFile::exists(plain));
}

TEST_F(SupportFileTest, SaveAndLoadRoundTrip)
{
    // Without the instance lock the test ends here, before anything is written.
    ASSERT_NE(SupportFile::instanceLock(), nullptr);
    const QString path = SupportFile::url(QStringLiteral("workflow"), tempPath(QStringLiteral("lib")));
    ASSERT_TRUE(SupportFile::save(nlohmann::json{{"a", 1}}, path));
    // The decoder gets the raw bytes and load wraps its result in an optional, so the comparison
    // with 1 also fails when nothing was read.
    const auto loaded = SupportFile::load<int>(
        path, [](const QByteArray& bytes) { return nlohmann::json::parse(bytes.toStdString()).at("a").get<int>(); });
    EXPECT_EQ(loaded, 1);
}

// A save on the GUI thread hands its bytes to the writer thread: the GUI
// thread neither flushes nor renames, and a read right after it waits for
// the newest bytes.
TEST_F(SupportFileTest, ASaveSoonIsWrittenOffTheGuiThreadAndAReadAfterItSeesIt)
{
    using kelvast::posix::faults::Call;
    const QString path = SupportFile::url(QStringLiteral("ratings"), tempPath(QStringLiteral("soon")));
    kelvast::posix::faults::Scope faults;
    // The observers run on whichever thread makes the call, so both counters are guarded by this
    // mutex.
    std::mutex lock;
    int onGuiThread = 0;
    int elsewhere = 0;
    const QThread* gui = QCoreApplication::instance()->thread();
    // Both flush calls and both rename calls are watched, so the test does not depend on which of
    // them a write uses.
    for (const Call call : {Call::fsync, Call::fdatasync, Call::rename, Call::renameat2})
        kelvast::posix::faults::add(kelvast::posix::faults::observe(call, [&, gui](long) {
                                        std::lock_guard guard(lock);
                                        ++(QThread::currentThread() == gui ? onGuiThread : elsewhere);
                                    }).always());
    EXPECT_TRUE(SupportFile::saveSoon(nlohmann::json{{"a", 1}}, path));
    // A second save for the same path follows at once. Whether or not the first was already
    // written, the read below must give 2.
    EXPECT_TRUE(SupportFile::saveSoon(nlohmann::json{{"a", 2}}, path));
    const auto loaded = SupportFile::load<int>(
        path, [](const QByteArray& bytes) { return nlohmann::json::parse(bytes.toStdString()).at("a").get<int>(); });
    EXPECT_EQ(loaded, 2);
    // The file is opened directly next, past SupportFile, so the write has to be finished first.
    EXPECT_TRUE(SupportFile::waitForWrite(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(R"({"a":2})"));
    std::lock_guard guard(lock);
    EXPECT_EQ(onGuiThread, 0);
    // Without this check the one above would also pass if nothing had been flushed or renamed at
    // all.
    EXPECT_GT(elsewhere, 0);
}

// A handed-over write that fails is told to the user as a write in the call
// is, and the store can ask whether its last save reached the disk.
TEST_F(SupportFileTest, AFailedSaveSoonIsToldAndAnswered)
{
    using kelvast::posix::faults::Call;
    const QString path = SupportFile::url(QStringLiteral("ratings"), tempPath(QStringLiteral("failing")));
    {
        // The fault ends with this block, so the save further down meets a working disk again.
        kelvast::posix::faults::Scope faults;
        kelvast::posix::faults::add(kelvast::posix::faults::fail(Call::fsync, EIO).always());
        // True means the bytes were handed over, not that they were written. The EIO from fsync is
        // known only when waitForWrite returns false.
        EXPECT_TRUE(SupportFile::saveSoon(nlohmann::json{{"a", 1}}, path));
        EXPECT_FALSE(SupportFile::waitForWrite(path));
    }
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
    // Only the fixed beginning is compared; the reason follows the colon.
    EXPECT_TRUE(AppNotices::shared().messages().first().startsWith(
        QStringLiteral("Die Bewertungen der Bibliothek ließen sich nicht speichern: ")))
        << AppNotices::shared().messages().first().toStdString();
    // The failed write must not leave a file under the final name.
    EXPECT_FALSE(QFile::exists(path));
    // A failed write does not block the path: the same save goes through once the fault is gone. A
    // failed read is treated differently, see UnreadableFileIsNeverOverwrittenInThisRun.
    EXPECT_TRUE(SupportFile::saveSoon(nlohmann::json{{"a", 1}}, path));
    EXPECT_TRUE(SupportFile::waitForWrite(path));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SupportFileTest, DamagedFileIsSetAsideAndTheNextSaveWritesAnew)
{
    const QString path = SupportFile::url(QStringLiteral("posting"), tempPath(QStringLiteral("lib2")));
    // The test writes the damaged file itself, so it also has to create the folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The folder is shared by every library of this run: other tests may
    // have left their own lists in it.
    const QDir folder(QFileInfo(path).absolutePath());
    const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{kaputt");
    file.close();
    // The cut-off JSON makes the parser throw inside the decoder; load catches that and returns an
    // empty optional.
    const auto loaded = SupportFile::load<int>(
        path, [](const QByteArray& bytes) -> int { return nlohmann::json::parse(bytes.toStdString()).get<int>(); });
    EXPECT_FALSE(loaded);
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
    // The notice says what the file held and where the old one lies, never
    // the digest the file is named by.
    const QString message = AppNotices::shared().messages().first();
    // For "<digest>.json" this gives "<digest>.defekt-". What follows up to ".json" is chosen at
    // run time, so the message is checked by its beginning and its end.
    const QString kept = QFileInfo(path).completeBaseName() + QStringLiteral(".defekt-");
    EXPECT_TRUE(message.startsWith(QStringLiteral("Die Cover und Zuschnitte für Posts ließen sich nicht lesen. Die "
                                                  "alte Fassung liegt unverändert als „")
                                   + kept))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(".json“ in „") + folder.absolutePath()
                                 + QStringLiteral("“, Quorvel fängt sie neu an.")))
        << message.toStdString();
    EXPECT_TRUE(SupportFile::save(nlohmann::json(5), path));
    // Hidden files are listed too, so a leftover temporary file would raise the count above two.
    QStringList added = folder.entryList(QDir::Files | QDir::Hidden);
    added.removeIf([&before](const QString& name) { return before.contains(name); });
    // The new list and the old one set aside beside it.
    EXPECT_EQ(added.size(), 2) << added.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(added.contains(QFileInfo(path).fileName()));
}

TEST_F(SupportFileTest, ADamagedStoreReadByTwoAtOnceIsKeptOnceAndToldOnce)
{
    // Two refreshes of the camera marks reach the same damaged file at the
    // same moment: one copy is kept, one notice says what was lost.
    const QString path = SupportFile::url(QStringLiteral("camera-marks"), tempPath(QStringLiteral("lib-twice")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QDir folder(QFileInfo(path).absolutePath());
    const QString stem = QFileInfo(path).completeBaseName();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The number runs to the end of the file, so the parser has to scan more than a million bytes
    // (1 << 20 is 1,048,576) before it can fail. That keeps the first reader busy while the second
    // arrives.
    file.write("{\"entries\":[" + QByteArray(1 << 20, '7'));
    file.close();

    std::atomic<int> decoded{0};
    auto decode = [&decoded](const QByteArray& bytes) -> int {
        ++decoded;
        return nlohmann::json::parse(bytes.toStdString()).get<int>();
    };
    // Each thread waits here for the other, so both loads begin at nearly the same moment.
    std::latch start(2);
    // Both start with a value, so an empty result proves that load returned one. Each thread
    // writes its own element, and the elements are read after the joins.
    std::optional<int> results[2] = {1, 1};
    std::vector<std::thread> readers;
    for (std::optional<int>& result : results)
        readers.emplace_back([&start, &result, &path, &decode] {
            start.arrive_and_wait();
            result = SupportFile::load<int>(path, decode);
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
    // The second reader gets its empty result without decoding the bytes again.
    EXPECT_EQ(decoded.load(), 1);

    const QStringList keptCopies = folder.entryList({stem + QStringLiteral(".defekt-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(keptCopies.size(), 1) << keptCopies.join(QStringLiteral(", ")).toStdString();
    // Every notice posted by the two readers has arrived once this one has.
    AppNotices::post(QStringLiteral("danach"));
    ASSERT_TRUE(waitFor([] { return AppNotices::shared().messages().contains(QStringLiteral("danach")); }));
    const QString expected = QStringLiteral("Die Kamera-Markierungen der Bibliothek (Sterne und Schutz aus den "
                                            "Aufnahmen) ließen sich nicht lesen. Die alte Fassung liegt unverändert "
                                            "als „")
        + keptCopies.first() + QStringLiteral("“ in „") + folder.absolutePath()
        + QStringLiteral("“, Quorvel fängt sie neu an.");
    EXPECT_EQ(AppNotices::shared().messages(), (QStringList{expected, QStringLiteral("danach")}));

    // Dismissed, it does not come back for the same file in this run.
    AppNotices::shared().dismiss(expected);
    // A message already in the list is kept once, which would hide a repeated notice. Only after
    // the dismissal does another load show that nothing is posted again.
    EXPECT_FALSE(SupportFile::load<int>(path, decode));
    EXPECT_EQ(decoded.load(), 1);
    // Posted after the load, so a notice from that load would stand in front of it.
    AppNotices::post(QStringLiteral("zuletzt"));
    ASSERT_TRUE(waitFor([] { return AppNotices::shared().messages().contains(QStringLiteral("zuletzt")); }));
    EXPECT_EQ(AppNotices::shared().messages(), (QStringList{QStringLiteral("danach"), QStringLiteral("zuletzt")}));
    EXPECT_EQ(folder.entryList({stem + QStringLiteral(".defekt-*")}, QDir::Files | QDir::Hidden).size(), 1);

    // Its store writes it anew: the new file is read again.
    ASSERT_TRUE(SupportFile::save(nlohmann::json(3), path));
    EXPECT_EQ(SupportFile::load<int>(path, decode), 3);
}

TEST_F(SupportFileTest, UnreadableFileIsNeverOverwrittenInThisRun)
{
    // A folder where the file should be cannot be read as a file.
    const QString path = SupportFile::url(QStringLiteral("rejects"), tempPath(QStringLiteral("lib3")));
    // This creates a folder under the file's own name.
    ASSERT_TRUE(QDir().mkpath(path));
    // The decoder would accept anything, so the empty result shows that it was not the decoder
    // that failed.
    const auto loaded = SupportFile::load<int>(path, [](const QByteArray&) -> int { return 1; });
    EXPECT_FALSE(loaded);
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
    EXPECT_EQ(AppNotices::shared().messages().first(),
              QStringLiteral("Die Ausschuss-Vorschläge der Bibliothek ließen sich nicht lesen. Quorvel schreibt sie "
                             "nicht, bis „")
                  + path + QStringLiteral("“ wieder lesbar ist."));
    ASSERT_TRUE(QDir(path).removeRecursively());
    // The path is free by now, yet the save is refused: the failed read is remembered for the
    // path, and the folder in the way is no longer the reason.
    EXPECT_FALSE(SupportFile::save(nlohmann::json(1), path));
    EXPECT_FALSE(QFile::exists(path));
}

// Gets a lock holder that really is another process, and ends it and its child after each test.
class InstanceLockTest : public AppCoreTest {
protected:
    void TearDown() override
    {
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.kill();
            m_holder.waitForFinished(2000);
        }
        // Killing flock does not end the sleep it started. The check for a positive number matters
        // because kill with 0 would signal the test's own process group.
        if (m_sleeper > 0)
            ::kill(m_sleeper, SIGKILL);
        AppCoreTest::TearDown();
    }

    /// Another process takes the lock on `path` and keeps it.
    bool holdInAnotherProcess(const QString& path)
    {
        // flock creates the lock file but not the folder around it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // -o: only flock itself holds the lock, its shell child does not.
        m_holder.start(QStringLiteral("flock"),
                       {QStringLiteral("-x"), QStringLiteral("-o"), path, QStringLiteral("-c"),
                        QStringLiteral("echo held $$; exec sleep 30")});
        // flock runs the command once it has the lock, so the first output means the lock is
        // taken. A missing flock command ends in false here.
        if (!m_holder.waitForStarted(3000) || !m_holder.waitForReadyRead(3000))
            return false;
        const QByteArray line = m_holder.readAll().trimmed();
        // From "held 4711" this takes 4711, the shell's process number, which sleep keeps because
        // exec replaces the shell. Anything that is not a number gives 0, which TearDown skips.
        m_sleeper = line.mid(5).toInt();
        return line.startsWith("held");
    }

    QProcess m_holder;
    pid_t m_sleeper = 0;
};

TEST_F(InstanceLockTest, SecondProcessIsToldApartAndTheLockReturnsAfterKill9)
{
    const QString path = tempPath(QStringLiteral("support/.lock"));
    ASSERT_TRUE(holdInAnotherProcess(path));
    {
        LockAttempt attempt = SupportFile::tryLock(path);
        EXPECT_EQ(attempt.state, LockState::heldElsewhere);
        EXPECT_EQ(attempt.lock, nullptr);
    }
    m_holder.kill(); // SIGKILL: the system drops the lock with the process
    // The sleep is still running here. Had it inherited the open lock file, the lock would stay
    // taken and the next attempt would fail.
    ASSERT_TRUE(m_holder.waitForFinished(3000));
    // This variable keeps the lock to the end of the test, which the last attempt relies on.
    LockAttempt after = SupportFile::tryLock(path);
    EXPECT_EQ(after.state, LockState::held);
    EXPECT_NE(after.lock, nullptr);
    // While we hold it, another attempt (a new open) is refused as held elsewhere.
    EXPECT_EQ(SupportFile::tryLock(path).state, LockState::heldElsewhere);
}

TEST_F(InstanceLockTest, LockFileThatCannotBeOpenedHasItsOwnState)
{
    QFile blocker(tempPath(QStringLiteral("plainfile")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the folder should be, so the open fails whatever rights the user
    // has.
    const LockAttempt attempt = SupportFile::tryLock(tempPath(QStringLiteral("plainfile/.lock")));
    EXPECT_EQ(attempt.state, LockState::cannotOpen);
    EXPECT_FALSE(attempt.reason.isEmpty());
    // The user must not be told that a second instance is running when the lock file merely could
    // not be opened.
    EXPECT_NE(SupportFile::lockProblemMessage(attempt.reason), SupportFile::secondInstanceMessage());
}

} // namespace quorvel::testing
