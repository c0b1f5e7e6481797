// The card session: its comparison with the library (ordering against a
// library whose state and generation the test sets, with a gate that holds
// the preview computation), the verified import and the content check on
// real folders, and a session the card road lets go while it imports.

#include "Quorvel/tests/AppTestSupport.h"

#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/CardRoad/CardFileFacts.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/CameraName.h"
#include "files/FileFingerprinter.h"
#include "files/FingerprintCache.h"
#include "files/MediaLibraries.h"
#include "files/VolumeCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

#include <unistd.h>

#include <exiv2/exiv2.hpp>

namespace quorvel::testing {

namespace detail_cardsessiontest {

using kelvast::CardItem;
using kelvast::ImportCheckResult;
using kelvast::LibraryFile;
using kelvast::RelativePath;
using Verification = CardSession::Verification;

// The result of make is dereferenced without a test, so pass only text that make accepts as a
// relative path. A rejected text would leave an empty optional, and reading that is undefined
// behaviour rather than a failed expectation.
RelativePath rel(const QString& text)
{
    return *RelativePath::make(text);
}

/// A library whose state, generation and files the test sets; its refresh
/// is only counted.
class SessionLibrary : public LibraryStore {
public:
    // The state is set last, so on the first call the library turns ready with its folder, files
    // and generation already in place. Each call replaces the whole file list: without the third
    // argument the library is empty and every card item compares as missing. The tests follow a
    // later call with refresh() on the session when they want the new generation compared.
    void ready(const QString& folder, qint64 generation, const QList<LibraryFile>& files = {})
    {
        setFolder(folder);
        setFiles(files);
        setGeneration(generation);
        setState(State::ready);
    }
    // Folder, files and generation stay as they were; only the state changes. That is how a test
    // can tell what a session clears because of the state from what it clears because of a new
    // generation.
    void offline() { setState(State::offline); }
    // No scan follows, so the file list stays what ready() set even after an import has copied
    // files. The import tests read the counter to see that the library was asked exactly once.
    void refresh() override { ++refreshes; }
    void recheckAccess() override {}
    int refreshes = 0;
};

/// Holds the comparisons in their worker until opened.
struct ComparisonGate {
    std::mutex lock;
    std::condition_variable opened;
    // Open from the start, so a test that does not call close() has its workers run straight
    // through. Guarded by the mutex, unlike the counter below.
    bool open = true;
    // Counts each arrival, also those that find the gate open, so a test can ask both whether a
    // worker has come this far and how many runs were started. It is atomic because the test
    // thread reads it without taking the mutex.
    std::atomic<int> entered{0};

    void close()
    {
        std::lock_guard guard(lock);
        open = false;
    }
    // The gate stays open afterwards, so a later comparison is not held unless close() is called
    // again. All waiters are woken, since the runs of two generations can be held at the same
    // time, and the mutex is given back before the notification so that a woken worker can take it
    // at once.
    void release()
    {
        {
            std::lock_guard guard(lock);
            open = true;
        }
        opened.notify_all();
    }
    // The arrival is counted before the wait; otherwise a test waiting for entered == 1 behind a
    // closed gate would wait for ever. The predicate covers both a spurious wakeup and a gate that
    // was opened before the worker got here.
    void pass()
    {
        entered += 1;
        std::unique_lock guard(lock);
        opened.wait(guard, [this] { return open; });
    }
};

/// Gives the tests the session's own assignments.
class TestSession : public CardSession {
public:
    using CardSession::CardSession;
    using CardSession::importProgressArrived;
    using CardSession::setContentChecks;
    using CardSession::setImporting;
    // Writes the members directly, so no signal is sent and nothing is derived anew from here. All
    // three values are replaced: an empty argument erases what the session had, as the empty
    // QString does with the device name.
    void remember(const QHash<RelativePath, RelativePath>& known, const QSet<RelativePath>& copied,
                  const QString& deviceName)
    {
        m_knownPlaces = known;
        m_copiedVerified = copied;
        m_deviceName = deviceName;
    }
};

// Describes a file without creating one; tests that read or copy must write it themselves. The
// group is the lower-case name up to the first dot, so IMG_0001.JPG and IMG_0001.CR3 would both
// fall into img_0001. The default day gives 2026-03-10, the date in the folder name the session is
// expected to suggest.
CardItem photo(const QString& name, qint64 size, int day = 10)
{
    CardItem item;
    item.path = rel(QStringLiteral("DCIM/100CANON/") + name);
    item.kind = kelvast::MediaKind::photo;
    item.group = name.toLower().section(QLatin1Char('.'), 0, 0);
    item.size = size;
    item.captured = QDateTime(QDate(2026, 3, day), QTime(10, 0), QTimeZone::utc());
    return item;
}

// The same seed and size give the same bytes in every run, and a shorter size gives a prefix of
// the longer one. The arithmetic is unsigned 32 bit and wraps by definition, so nothing overflows;
// seed 0 is usable too, as it starts at state 1.
QByteArray bytesOf(int seed, qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after a few steps:
        // with an odd factor and an odd addend the lowest bit merely alternates. Low bytes would
        // make short repeating patterns, and blocks of the data could turn out equal.
        c = char(state >> 24);
    }
    return data;
}

// Returns void because the ASSERT macros need it. A failed one leaves this helper alone and not
// the calling test, which goes on with the file absent or incomplete but is reported as failed. An
// existing file is truncated and overwritten.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

/// Everything below a folder, hidden entries included.
QStringList contentsOf(const QString& folder)
{
    QStringList found;
    // Links to folders are listed but not entered, since FollowSymlinks is not given. The test
    // with the unplugged disk relies on this: its library link appears as one entry, without the
    // files on the other disk behind it.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Cuts the folder and the slash after it: below /t/x the entry /t/x/mnt/a becomes mnt/a. The
    // folder must therefore be passed without a trailing slash, or the first letter of each entry
    // would be lost.
    while (it.hasNext())
        found << it.next().mid(folder.size() + 1);
    // The iterator promises no order, so the list is sorted before tests compare it as a whole.
    found.sort();
    return found;
}

// Builds sessions against a library set by hand and holds them at two points: gate before the
// comparison, figuresGate before the figures of a finished one. A test closes a gate, makes the
// session, waits until entered counts the worker, changes something and opens the gate again. This
// makes the order of events certain where it would otherwise depend on thread timing.
class CardSessionTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // The order matters. Both gates open first, or a worker still held there would keep
    // waitForPools() from returning. The hooks given to the sessions use this fixture's members,
    // so the pools must be empty before the fixture goes, and the events the workers queued are
    // run while it still stands.
    void TearDown() override
    {
        gate.release();
        figuresGate.release();
        sessions.clear();
        kelvast::testing::waitForPools();
        QCoreApplication::processEvents();
        AppCoreTest::TearDown();
    }

    // No file is touched here. The default root suits tests that only compare lists; tests that
    // read or copy pass a folder below dir. The volume has a UUID and is not locked, so without
    // further changes its identity rests on 3A1F-0C22.
    MountedVolume volumeWith(const QList<CardItem>& items, const QString& root = QStringLiteral("/media/u/EOS"))
    {
        kelvast::CameraCard card;
        card.items = items;
        return MountedVolume{
            root, QStringLiteral("EOS_DIGITAL"), QStringLiteral("3A1F-0C22"), false, card, std::nullopt, std::nullopt};
    }
    // A session starts comparing when it is made if the library is ready, so set the library and
    // close the gates before calling this. The volume must hold a card, as it is dereferenced.
    // Sessions are kept behind pointers, so the returned reference stays valid when a second
    // session makes the vector grow. All sessions of a test share the gates, the library and the
    // counters.
    TestSession& make(const MountedVolume& volume)
    {
        CardSession::Environment environment = CardSession::Environment::standard();
        // A fixed zone keeps the expected folder dates independent of the machine. A photo taken
        // at 10:00 UTC on 10 March would already belong to the 11th in a zone fourteen hours
        // ahead.
        environment.timeZone = [] { return QTimeZone::utc(); };
        environment.beforeComparison = [this](qint64) { gate.pass(); };
        environment.beforeFigures = [this](qint64) { figuresGate.pass(); };
        // onCopied is looked up at each report and not when the session is made, so a test can set
        // it after make(). Set it before startImport(), because the reports come from the copy
        // thread and nothing guards the function object.
        environment.copied = [this](const kelvast::BatchProgress& progress) {
            if (onCopied)
                onCopied(progress);
        };
        sessions.push_back(std::make_unique<TestSession>(volume, *volume.card, library, environment));
        TestSession& session = *sessions.back();
        session.onChecked = [this] { ++checkedCalls; };
        session.onVerified = [this] { ++verifiedCalls; };
        return session;
    }
    /// Runs until no comparison runs any more.
    bool settled(const CardSession& session)
    {
        // A refreshing generation of -1 means that no comparison runs. It says nothing about the
        // outcome: a comparison that was discarded settles as well, with isChecked() still false.
        return waitFor([&] { return session.refreshingGeneration() == -1; });
    }

    QTemporaryDir dir;
    // Declared before the sessions, which hold a reference to it, so it is destroyed after them.
    SessionLibrary library;
    ComparisonGate gate;
    /// Holds the figures of a finished comparison on the pool until opened.
    ComparisonGate figuresGate;
    std::function<void(const kelvast::BatchProgress&)> onCopied;
    std::vector<std::unique_ptr<TestSession>> sessions;
    // Counts the onChecked calls of all sessions of a test together. Comparisons that were
    // discarded or replaced must not show up here, which is what most tests of overlapping runs
    // look at.
    int checkedCalls = 0;
    int verifiedCalls = 0;
};

// ---- identity ----------------------------------------------------------------------------

TEST_F(CardSessionTest, TheIdentityIsTheUUIDElseTheVolumeName)
{
    struct Row {
        std::optional<QString> uuid;
        QString name;
        QString id;
    };
    // The second row is the first card under a new name: the id stays the UUID while the name in
    // the identity follows the volume. Without a UUID the name takes its place, with the prefix
    // name: in front.
    const QList<Row> rows{
        {QStringLiteral("3A1F-0C22"), QStringLiteral("EOS_DIGITAL"), QStringLiteral("3A1F-0C22")},
        {QStringLiteral("3A1F-0C22"), QStringLiteral("Urlaub"), QStringLiteral("3A1F-0C22")},
        {std::nullopt, QStringLiteral("EOS_DIGITAL"), QStringLiteral("name:EOS_DIGITAL")},
    };
    const QList<CardItem> items{photo(QStringLiteral("IMG_0001.JPG"), 1000)};
    for (const Row& row : rows) {
        MountedVolume volume = volumeWith(items);
        volume.uuid = row.uuid;
        volume.name = row.name;
        const CardSession& session = make(volume);
        EXPECT_EQ(session.identity, kelvast::CardIdentity::make(row.id, row.name, items)) << row.name.toStdString();
    }
}

TEST_F(CardSessionTest, TheIdentityTheScanMadeForThisCardIsTakenAsItIs)
{
    const QList<CardItem> items{photo(QStringLiteral("IMG_0001.JPG"), 1000), photo(QStringLiteral("IMG_0002.JPG"), 20)};
    MountedVolume volume = volumeWith(items);
    // What the volume scan made beside the card (here marked, so that a
    // pass over the files on the GUI thread would show).
    kelvast::CardIdentity scanned = kelvast::CardIdentity::make(volume.cardId(), volume.name, items);
    scanned.signature = QStringLiteral("vom Scan");
    volume.cardIdentity = scanned;
    EXPECT_EQ(make(volume).identity, scanned);

    // Another card than the scanned one gets its own identity.
    MountedVolume other = volume;
    // One byte more in one file, and the identity carried along from the scan no longer fits the
    // card's items. The session must notice this and make its own, since the copied volume still
    // holds the marked one.
    other.card->items[0].size = 1001;
    EXPECT_EQ(make(other).identity, kelvast::CardIdentity::make(other.cardId(), other.name, other.card->items));
}

// ---- device name ----------------------------------------------------------------------------

/// A small JPEG whose EXIF names the camera.
void writeCameraPhoto(const QString& path, const char* make, const char* model)
{
    // QImage writes the picture and Exiv2 then adds the camera tags to the finished file. The tags
    // are set on a copy of the metadata and handed back with setExifData(); nothing reaches the
    // disk before writeMetadata().
    kelvast::prepareMediaLibraries();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path, "JPEG"));
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    exif["Exif.Image.Make"] = make;
    exif["Exif.Image.Model"] = model;
    image->setExifData(exif);
    image->writeMetadata();
}

TEST_F(CardSessionTest, TheDeviceNameComesFromTheFirstMediaFilesOnly)
{
    const QString root = dir.filePath(QStringLiteral("EOS_DIGITAL"));
    const QString folder = root + QStringLiteral("/DCIM/100CANON/");
    writeFile(folder + QStringLiteral("A.JPG"), "kein Bild");
    writeCameraPhoto(folder + QStringLiteral("B.JPG"), "Canon", "Canon EOS R6");
    writeCameraPhoto(folder + QStringLiteral("S.JPG"), "SONY", "ILCE-7M4");
    const auto item = [](const char* name, kelvast::MediaKind kind, bool blocked = false) {
        CardItem made = photo(QString::fromLatin1(name), 100);
        made.kind = kind;
        made.isBlocked = blocked;
        return made;
    };
    // The expected text comes from the same function that makes display names, so this test checks
    // which file is asked and not how a name is worded.
    const std::optional<QString> canon =
        kelvast::CameraName::display(QStringLiteral("Canon"), QStringLiteral("Canon EOS R6"), std::nullopt);
    ASSERT_TRUE(canon);
    struct Row {
        const char* name;
        QList<CardItem> items;
        std::optional<QString> expected;
    };
    // In the second row both files do carry camera tags, so reading either would show in the
    // result. In the last row three files without a name use up the limit and the Sony photo comes
    // fourth: the limit counts the files tried, not the files that had an answer.
    const QList<Row> rows{
        // A file without metadata is passed over.
        {"second file", {item("A.JPG", kelvast::MediaKind::photo), item("B.JPG", kelvast::MediaKind::photo)}, canon},
        // Sidecars and blocked entries are never read.
        {"only sidecars and blocked",
         {item("S.JPG", kelvast::MediaKind::sidecar), item("B.JPG", kelvast::MediaKind::photo, true)},
         std::nullopt},
        // Only the first three media files count.
        {"fourth file",
         {item("A.JPG", kelvast::MediaKind::photo), item("A.JPG", kelvast::MediaKind::video),
          item("A.JPG", kelvast::MediaKind::photo), item("S.JPG", kelvast::MediaKind::photo)},
         std::nullopt},
    };
    for (const Row& row : rows) {
        const CardSession& session = make(volumeWith(row.items, root));
        // The name is read on a pool and handed over through the event loop, so both steps are
        // needed before it can be judged. The library is not made ready in this test; the name
        // does not wait for a comparison.
        kelvast::testing::waitForPools();
        QCoreApplication::processEvents();
        EXPECT_EQ(session.deviceName(), row.expected) << row.name;
    }
}

// ---- comparison ----------------------------------------------------------------------------

TEST_F(CardSessionTest, TwoRefreshesForOneGenerationStartOneComparison)
{
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    gate.close();
    TestSession& session = make(volumeWith({photo(QStringLiteral("IMG_0001.JPG"), 1000)}));
    // No refresh() has been called yet: making the session against a ready library started this
    // run. The two calls below find generation 1 already under way and must not add another.
    ASSERT_TRUE(waitFor([&] { return gate.entered == 1; }));
    session.refresh();
    session.refresh();
    EXPECT_EQ(session.refreshingGeneration(), 1);
    gate.release();
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    EXPECT_EQ(gate.entered, 1);
    EXPECT_EQ(checkedCalls, 1);
    EXPECT_EQ(session.refreshingGeneration(), -1);
    // Checked: another refresh for this generation starts nothing.
    session.refresh();
    EXPECT_FALSE(session.hasRefreshTask());
    ASSERT_EQ(session.results().size(), 1);
    EXPECT_EQ(session.results().first().which, ImportCheckResult::Case::missing);
    // The library is empty, so the one photo is missing, gets one copy step and counts as one new
    // shot.
    EXPECT_EQ(session.plan().steps.size(), 1);
    EXPECT_EQ(session.newShots().size(), 1);
}

TEST_F(CardSessionTest, ALibraryChangeDuringAComparisonAppliesOnlyTheNewGeneration)
{
    const CardItem item = photo(QStringLiteral("IMG_0001.JPG"), 1000);
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    gate.close();
    TestSession& session = make(volumeWith({item}));
    // The spy comes after the session was made but misses nothing, because the comparison is still
    // held at the gate.
    QSignalSpy generations(&session, &CardSession::checkedGenerationChanged);
    ASSERT_TRUE(waitFor([&] { return gate.entered == 1; }));

    library.ready(QStringLiteral("/home/u/Bibliothek"), 2,
                  {LibraryFile{rel(QStringLiteral("2026/Alpen/IMG_0001.JPG")), 1000, std::nullopt}});
    session.refresh();
    // The second refresh replaces the running comparison in the session's books at once, although
    // the worker of generation 1 is still held. Opening the gate lets both run to their end, in
    // either order.
    EXPECT_EQ(session.refreshingGeneration(), 2);
    gate.release();
    ASSERT_TRUE(waitFor([&] { return session.checkedGeneration() == 2; }));
    ASSERT_TRUE(settled(session));
    QCoreApplication::processEvents();
    // One change, straight from unchecked to generation 2. The events were run once more before
    // this, so that a late result of generation 1 would have had its chance to arrive and be
    // counted.
    EXPECT_EQ(generations.count(), 1);
    EXPECT_EQ(checkedCalls, 1);
    ASSERT_EQ(session.results().size(), 1);
    EXPECT_EQ(session.results().first(),
              ImportCheckResult::alreadyThere(item, rel(QStringLiteral("2026/Alpen/IMG_0001.JPG"))));
    EXPECT_TRUE(session.plan().steps.isEmpty());
}

TEST_F(CardSessionTest, AComparisonThatEndsDuringAnImportIsDiscarded)
{
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    gate.close();
    TestSession& session = make(volumeWith({photo(QStringLiteral("IMG_0001.JPG"), 1000)}));
    ASSERT_TRUE(waitFor([&] { return gate.entered == 1; }));
    // Only marks the session as importing; nothing is copied. A comparison made before the import
    // knows nothing of the files the import adds, so its result must not be taken while the mark
    // is set.
    session.setImporting(true);
    gate.release();
    ASSERT_TRUE(settled(session));
    // The value of a session that has not taken any comparison yet. Generation 1 was compared to
    // the end but left no trace, neither here nor in the results.
    EXPECT_EQ(session.checkedGeneration(), -1);
    EXPECT_TRUE(session.results().isEmpty());
    EXPECT_EQ(checkedCalls, 0);

    // After the import the library's new generation is compared.
    session.setImporting(false);
    library.ready(QStringLiteral("/home/u/Bibliothek"), 2);
    session.refresh();
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    EXPECT_EQ(checkedCalls, 1);
}

TEST_F(CardSessionTest, AFolderChoiceDuringAComparisonStartsItAgain)
{
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    gate.close();
    TestSession& session = make(volumeWith({photo(QStringLiteral("IMG_0001.JPG"), 1000)}));
    ASSERT_TRUE(waitFor([&] { return gate.entered == 1; }));
    // The held run was started for the suggested folder, so its destinations would no longer match
    // the choice. It has to be repeated although the library's generation is still 1.
    session.setChosenTripFolder(QStringLiteral("2026/Alpen"));
    gate.release();
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    // Two runs reached the gate but onChecked came once: the result made for the old folder was
    // not told.
    EXPECT_EQ(gate.entered, 2);
    EXPECT_EQ(checkedCalls, 1);
    EXPECT_EQ(session.tripFolder(), QStringLiteral("2026/Alpen"));
    ASSERT_EQ(session.plan().steps.size(), 1);
    EXPECT_TRUE(session.plan().steps.first().destination.string().startsWith(QStringLiteral("2026/Alpen/")));
    // The engine's own proposal is kept beside the user's choice.
    EXPECT_EQ(session.suggestedFolder(), QStringLiteral("2026/Import 2026-03-10"));
}

TEST_F(CardSessionTest, AnUnreachableLibraryEmptiesTheComparisonButKeepsWhatWasProven)
{
    const CardItem item = photo(QStringLiteral("IMG_0001.JPG"), 1000);
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    TestSession& session = make(volumeWith({item, photo(QStringLiteral("IMG_0002.JPG"), 2000)}));
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    ASSERT_FALSE(session.plan().steps.isEmpty());
    session.remember({}, {item.path}, QStringLiteral("Canon EOS R6"));
    session.setContentChecks({{item.path, Verification::different}});

    library.offline();
    // Emptying needs no worker, so the expectations follow directly without waiting. What
    // describes the library goes; what was proven about the card's files stays, because the
    // library being away does not disprove it.
    session.refresh();
    EXPECT_TRUE(session.results().isEmpty());
    EXPECT_TRUE(session.plan().steps.isEmpty());
    EXPECT_TRUE(session.newShots().isEmpty());
    EXPECT_FALSE(session.isChecked());
    EXPECT_EQ(session.deviceName(), QStringLiteral("Canon EOS R6"));
    EXPECT_EQ(session.copiedVerified(), QSet<RelativePath>{item.path});
    EXPECT_EQ(session.contentChecks().value(item.path), Verification::different);
    // The last compared generation is kept while isChecked() is false, so the two must not be
    // taken for the same question.
    EXPECT_EQ(session.checkedGeneration(), 1);
}

TEST_F(CardSessionTest, ALibraryChangeDropsMismatchesAndIdenticalVerdictsWhoseCopyIsGone)
{
    const QList<CardItem> items{photo(QStringLiteral("A.JPG"), 10), photo(QStringLiteral("B.JPG"), 20),
                                photo(QStringLiteral("C.JPG"), 30), photo(QStringLiteral("D.JPG"), 40)};
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    TestSession& session = make(volumeWith(items));
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    session.remember(
        {{items[0].path, rel(QStringLiteral("2026/A.JPG"))}, {items[1].path, rel(QStringLiteral("2026/B.JPG"))}}, {},
        QString());
    session.setContentChecks({{items[0].path, Verification::identical},
                              {items[1].path, Verification::identical},
                              {items[2].path, Verification::different},
                              {items[3].path, Verification::unreadable}});
    // Only A.JPG is left in the new listing. A keeps its identical verdict because its known place
    // 2026/A.JPG still exists; B's known place is gone. C and D were judged against the old
    // library and have to be looked at again.
    library.ready(QStringLiteral("/home/u/Bibliothek"), 2,
                  {LibraryFile{rel(QStringLiteral("2026/A.JPG")), 10, std::nullopt}});
    session.refresh();
    // Checked directly after refresh(): the verdicts are sorted out in that call and not when the
    // comparison ends.
    EXPECT_EQ(session.contentChecks(), (kelvast::CardSafety::Contents{{items[0].path, Verification::identical}}));
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
}

// ---- derived values ----------------------------------------------------------------------

TEST_F(CardSessionTest, DerivedValuesFollowProofAndVerdicts)
{
    const QList<CardItem> items{photo(QStringLiteral("A.JPG"), 1500000), photo(QStringLiteral("B.JPG"), 20),
                                photo(QStringLiteral("C.JPG"), 30)};
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1,
                  {LibraryFile{rel(QStringLiteral("2026/B.JPG")), 20, std::nullopt},
                   LibraryFile{rel(QStringLiteral("2026/C.JPG")), 30, std::nullopt}});
    TestSession& session = make(volumeWith(items));
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    // B and C lie in the library by name and size, but nobody has compared their bytes yet. A is
    // missing and does not count here.
    EXPECT_EQ(session.uncheckedAlreadyThere(), 2);
    // Nothing has been copied, so the first figure is zero; the total of 1500050 bytes is shown
    // rounded. The expected wording is German, in the words Qt uses for a size of zero and with a
    // decimal comma.
    EXPECT_EQ(session.importedBytesText(), QStringLiteral("Null kB von 1,5 MB"));
    EXPECT_EQ(session.cardBytes(), 1500050);

    session.remember({}, {items[1].path}, QString());
    session.setContentChecks({{items[1].path, Verification::different}});
    // B is both recorded as a verified copy and judged different. The verdict of the content check
    // wins; a verified copy counts as identical only where no such verdict stands against it.
    EXPECT_EQ(session.contents(), (kelvast::CardSafety::Contents{{items[1].path, Verification::different}}));
    // B has a verdict now, even if a bad one, so only C remains unchecked.
    EXPECT_EQ(session.uncheckedAlreadyThere(), 1);
    ASSERT_EQ(session.mismatches().size(), 1);
    EXPECT_EQ(session.mismatches().first().item, items[1]);
}

TEST_F(CardSessionTest, AnAssignmentOfAnEqualValueTellsNothing)
{
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    TestSession& session = make(volumeWith({photo(QStringLiteral("A.JPG"), 10)}));
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    QSignalSpy results(&session, &CardSession::resultsChanged);
    QSignalSpy plan(&session, &CardSession::planChanged);
    QSignalSpy wants(&session, &CardSession::wantsReleaseChanged);
    // Planning again with the same library and folder gives an equal plan, and an equal value must
    // not be signalled. Of the two wantsRelease calls below only the first changes anything.
    session.replan();
    session.setWantsRelease(true);
    session.setWantsRelease(true);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(plan.count(), 0);
    EXPECT_EQ(wants.count(), 1);
}

// ---- figures ------------------------------------------------------------------------------

/// The session's lists now, with `copies`.
CardFileLists listsOf(const CardSession& session, const kelvast::CardSafety::Copies& copies = std::nullopt)
{
    // Reads the session's lists at the moment of the call, so lists taken before a change do not
    // match those taken after it. The copy counts are passed in by the test and must equal what
    // copiesNow gives the session, or describes() will say no.
    return CardFileLists{session.card.items,
                         session.results(),
                         session.contentChecks(),
                         session.copiedVerified(),
                         session.plan(),
                         session.outside(),
                         copies};
}

TEST_F(CardSessionTest, TheFiguresArriveWithTheListsTheyDescribe)
{
    const QList<CardItem> items{photo(QStringLiteral("A.JPG"), 10), photo(QStringLiteral("B.JPG"), 20),
                                photo(QStringLiteral("C.JPG"), 30)};
    const QList<LibraryFile> files{LibraryFile{rel(QStringLiteral("2026/A.JPG")), 10, std::nullopt},
                                   LibraryFile{rel(QStringLiteral("2026/B.JPG")), 20, std::nullopt}};
    const kelvast::CardSafety::Copies copies = QHash<RelativePath, qint64>{{rel(QStringLiteral("2026/A.JPG")), 2}};
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1, files);
    figuresGate.close();
    TestSession& session = make(volumeWith(items));
    session.copiesNow = [copies] { return copies; };
    ASSERT_TRUE(waitFor([&] { return figuresGate.entered == 1; }));
    // Compared, but nothing is shown until its figures are made.
    EXPECT_TRUE(session.hasRefreshTask());
    EXPECT_FALSE(session.isChecked());
    EXPECT_TRUE(session.results().isEmpty());

    // The first signal of the new lists already finds their figures.
    bool describedAtSignal = false;
    // The check runs inside the first signal of the new results. It would fail if the session
    // signalled its results before the plan and the figures were in place, because a listener
    // reading at that moment would see lists that do not belong together.
    QObject::connect(&session, &CardSession::resultsChanged, &session,
                     [&] { describedAtSignal = session.fileMemo().describes(listsOf(session, copies)); });
    figuresGate.release();
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    EXPECT_TRUE(describedAtSignal);
    EXPECT_TRUE(session.fileMemo().describes(listsOf(session, copies)));
    EXPECT_EQ(checkedCalls, 1);

    const CardFileFacts made = session.fileMemo().refresh(listsOf(session, copies));
    EXPECT_EQ(made, CardFileFacts::of(listsOf(session, copies)));
    EXPECT_EQ(made.items, 3);
    EXPECT_EQ(made.cardBytes, 60);
    // Only C is absent from the library; A and B are there without a content verdict, which gives
    // the 2 below. The 60 bytes are 10 + 20 + 30.
    EXPECT_EQ(made.missing, 1);
    EXPECT_EQ(made.uncheckedAlreadyThere, 2);
    // Three files, two of them in the library, one with a second copy, as the counts give A two.
    // The last number is 0 while no file has a verdict; in the test with one file found identical
    // it is 1.
    EXPECT_EQ(made.standing, (kelvast::CardSafety::Standing{3, 2, 1, 0}));
    EXPECT_EQ(made.notSafe, 1);
    EXPECT_EQ(made.release, kelvast::CardSafety::ReleaseCheck::revoke);
    ASSERT_EQ(made.targetRows.size(), 1);
    EXPECT_EQ(made.targetRows.first().shots, 1);
    EXPECT_EQ(made.destinationRows, 1);
}

TEST_F(CardSessionTest, FiguresOfAnOlderComparisonAreDropped)
{
    const CardItem item = photo(QStringLiteral("IMG_0001.JPG"), 1000);
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    figuresGate.close();
    TestSession& session = make(volumeWith({item}));
    // Here the comparison of generation 1 has already ended and only its figures are held.
    // Dropping it takes a second look at the generation when the figures arrive, not only when the
    // comparison ends.
    ASSERT_TRUE(waitFor([&] { return figuresGate.entered == 1; }));

    // The library changes while the first comparison's figures are made.
    library.ready(QStringLiteral("/home/u/Bibliothek"), 2,
                  {LibraryFile{rel(QStringLiteral("2026/Alpen/IMG_0001.JPG")), 1000, std::nullopt}});
    session.refresh();
    EXPECT_EQ(session.refreshingGeneration(), 2);
    figuresGate.release();
    ASSERT_TRUE(waitFor([&] { return session.checkedGeneration() == 2; }));
    ASSERT_TRUE(settled(session));
    QCoreApplication::processEvents();
    // The first run was released too but did not report. Had it been taken, the photo would have
    // been called missing for a moment.
    EXPECT_EQ(checkedCalls, 1);
    ASSERT_EQ(session.results().size(), 1);
    EXPECT_TRUE(session.results().first().isAlreadyThere());
    EXPECT_TRUE(session.fileMemo().describes(listsOf(session)));
    const CardFileFacts& figures = session.fileMemo().refresh(listsOf(session));
    EXPECT_EQ(figures.missing, 0);
    EXPECT_EQ(figures.uncheckedAlreadyThere, 1);
    EXPECT_TRUE(figures.targetRows.isEmpty());
}

TEST_F(CardSessionTest, AVerdictWhileTheFiguresAreMadeIsCountedWhenRead)
{
    const CardItem item = photo(QStringLiteral("A.JPG"), 10);
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1,
                  {LibraryFile{rel(QStringLiteral("2026/A.JPG")), 10, std::nullopt}});
    figuresGate.close();
    TestSession& session = make(volumeWith({item}));
    ASSERT_TRUE(waitFor([&] { return figuresGate.entered == 1; }));
    // Changes one of the lists the held figures were computed from. The comparison itself is still
    // good and is taken, but its figures must not be passed off as current.
    session.setContentChecks({{item.path, Verification::different}});
    figuresGate.release();
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    // Made for the verdicts before it: not taken as the figures of now.
    EXPECT_FALSE(session.fileMemo().describes(listsOf(session)));
    const CardFileFacts& figures = session.fileMemo().refresh(listsOf(session));
    EXPECT_EQ(figures.mismatches, 1);
    EXPECT_EQ(figures.failedChecks, 1);
    EXPECT_EQ(figures.release, kelvast::CardSafety::ReleaseCheck::revoke);
    EXPECT_EQ(figures, CardFileFacts::of(listsOf(session)));

    // And new copy counts are counted at the next read.
    const kelvast::CardSafety::Copies copies = QHash<RelativePath, qint64>{{rel(QStringLiteral("2026/A.JPG")), 2}};
    session.setContentChecks({{item.path, Verification::identical}});
    // The file is identical, yet without copy counts the answer is neither release nor revoke.
    // With two copies reported the same verdict is enough for release, so a change of the counts
    // alone must make the figures be computed again.
    EXPECT_EQ(session.fileMemo().refresh(listsOf(session)).release, kelvast::CardSafety::ReleaseCheck::pending);
    const CardFileFacts& twice = session.fileMemo().refresh(listsOf(session, copies));
    EXPECT_EQ(twice.standing, (kelvast::CardSafety::Standing{1, 1, 1, 1}));
    EXPECT_EQ(twice.release, kelvast::CardSafety::ReleaseCheck::release);
}

TEST_F(CardSessionTest, AComparisonAgainTellsOnlyTheListsThatChanged)
{
    const CardItem first = photo(QStringLiteral("A.JPG"), 10);
    const CardItem second = photo(QStringLiteral("B.JPG"), 20);
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    TestSession& session = make(volumeWith({first, second}));
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    QSignalSpy results(&session, &CardSession::resultsChanged);
    QSignalSpy plan(&session, &CardSession::planChanged);
    QSignalSpy newShots(&session, &CardSession::newShotsChanged);

    // A new generation with the same files: nothing is told.
    library.ready(QStringLiteral("/home/u/Bibliothek"), 2);
    session.refresh();
    ASSERT_TRUE(waitFor([&] { return session.checkedGeneration() == 2; }));
    // The generation went from 1 to 2 but both listings are empty, so each list equals the one
    // before. The session takes the generation over without telling listeners to redraw.
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(plan.count(), 0);
    EXPECT_EQ(newShots.count(), 0);
    EXPECT_EQ(session.plan().steps.size(), 2);

    // One of them lies in the library now.
    library.ready(QStringLiteral("/home/u/Bibliothek"), 3,
                  {LibraryFile{rel(QStringLiteral("2026/A.JPG")), 10, std::nullopt}});
    session.refresh();
    ASSERT_TRUE(waitFor([&] { return session.checkedGeneration() == 3; }));
    // A moved from missing to already there: that changes the results, takes the plan from two
    // steps to one and removes a new shot. Each list is told once, not once for each file.
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(plan.count(), 1);
    EXPECT_EQ(newShots.count(), 1);
    ASSERT_EQ(session.results().size(), 2);
    EXPECT_TRUE(session.results().first().isAlreadyThere());
    ASSERT_EQ(session.plan().steps.size(), 1);
    EXPECT_EQ(session.plan().steps.first().item, second);
    EXPECT_EQ(session.fileMemo().refresh(listsOf(session)), CardFileFacts::of(listsOf(session)));
}

TEST_F(CardSessionTest, AListChangedWhileTheFiguresAreMadeIsComparedAgain)
{
    const CardItem item = photo(QStringLiteral("A.JPG"), 10);
    library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
    TestSession& session = make(volumeWith({item}));
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    ASSERT_EQ(session.plan().steps.size(), 1);

    // The next comparison finds the same plan, but the session plans anew
    // (against other files of the same generation) before it is taken.
    library.ready(QStringLiteral("/home/u/Bibliothek"), 2);
    figuresGate.close();
    session.refresh();
    ASSERT_TRUE(waitFor([&] { return figuresGate.entered == 1; }));
    // The generation number stays 2 on purpose. The held comparison therefore still counts as
    // current when it arrives, although it saw an empty library and replan() sees A.JPG in it.
    library.ready(QStringLiteral("/home/u/Bibliothek"), 2,
                  {LibraryFile{rel(QStringLiteral("2026/A.JPG")), 10, std::nullopt}});
    session.replan();
    ASSERT_TRUE(session.plan().steps.isEmpty());
    figuresGate.release();
    ASSERT_TRUE(waitFor([&] { return session.checkedGeneration() == 2; }));
    // The comparison's plan, which its results describe, and figures of it.
    ASSERT_EQ(session.results().size(), 1);
    EXPECT_FALSE(session.results().first().isAlreadyThere());
    // The held run found the same one-step plan as generation 1, but replan() has emptied the
    // session's plan since. Whether a list changed must be decided against what the session holds
    // when the result is taken; a decision made earlier would keep the empty plan beside results
    // that call the photo missing.
    ASSERT_EQ(session.plan().steps.size(), 1);
    EXPECT_EQ(session.plan().steps.first().item, item);
    EXPECT_TRUE(session.fileMemo().describes(listsOf(session)));
    EXPECT_EQ(session.fileMemo().refresh(listsOf(session)).missing, 1);
    EXPECT_EQ(session.fileMemo().refresh(listsOf(session)), CardFileFacts::of(listsOf(session)));
}

// ---- import ----------------------------------------------------------------------------------

class CardImportTest : public CardSessionTest {
protected:
    // The base set-up has to come first, because it checks the temporary folder these paths lie
    // in. The library folder is created here; the card folder only gets its name, and writeCard()
    // creates it with the first file.
    void SetUp() override
    {
        CardSessionTest::SetUp();
        cardRoot = dir.filePath(QStringLiteral("EOS_DIGITAL"));
        libraryRoot = dir.filePath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(libraryRoot));
        recordLibraryDisk(libraryRoot);
    }
    /// A card of `count` photos of different sizes, written to disk.
    QList<CardItem> writeCard(int count)
    {
        QList<CardItem> items;
        for (int n = 1; n <= count; ++n) {
            // Sizes run from 40001 upwards and each file has its own seed, so no two files agree
            // in size or content and a copy cannot be mistaken for that of its neighbour. Three
            // files make 40001 + 40002 + 40003 = 120006 bytes. The number is padded to four
            // digits, as in IMG_0001.JPG.
            const CardItem item = photo(QStringLiteral("IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0')), 40000 + n);
            writeFile(cardRoot + QLatin1Char('/') + item.path.string(), bytesOf(n, item.size));
            items.append(item);
        }
        return items;
    }
    // The library is reported as empty, so each item gets a copy step. The wait uses EXPECT since
    // ASSERT cannot be used in a function that returns a value; callers check the plan's size
    // before they go on.
    TestSession& compared(const QList<CardItem>& items)
    {
        library.ready(libraryRoot, 1);
        TestSession& session = make(volumeWith(items, cardRoot));
        EXPECT_TRUE(waitFor([&] { return session.isChecked(); }));
        return session;
    }
    // True at once if no import has begun, so ask only after startImport() has set the mark.
    bool imported(const CardSession& session)
    {
        return waitFor([&] { return !session.isImporting(); });
    }

public:
    // Both roots are public because the cases of CardImportCaseTest are free functions that reach
    // them through a CardImportTest reference.
    QString cardRoot;
    QString libraryRoot;
};

TEST_F(CardImportTest, AVerifiedImportRecordsItsProofAndRefreshesTheLibrary)
{
    const QList<CardItem> items = writeCard(3);
    TestSession& session = compared(items);
    session.setChosenTripFolder(QStringLiteral("2026/Alpen"));
    session.replan();
    ASSERT_EQ(session.plan().steps.size(), 3);
    // A copy, because the destinations are needed after the import, when the session may hold
    // another plan.
    const kelvast::ImportPlan plan = session.plan();

    session.startImport();
    EXPECT_TRUE(session.isImporting());
    ASSERT_TRUE(session.importCancel());
    // Kept by the test since the session lets go of its own pointer when the import ends. The late
    // report at the end needs the flag of this very import.
    const std::shared_ptr<CancelFlag> flag = session.importCancel();
    ASSERT_TRUE(imported(session));

    EXPECT_FALSE(session.copyFailed());
    EXPECT_FALSE(session.importCancel());
    EXPECT_FALSE(session.importProgress());
    ASSERT_TRUE(session.lastImport());
    EXPECT_EQ(session.lastImport()->copied.size(), 3);
    // The chosen folder served this import and is gone with it; the next import starts from the
    // suggestion again.
    EXPECT_EQ(session.chosenTripFolder(), std::nullopt);
    EXPECT_EQ(library.refreshes, 1);

    const kelvast::FingerprintCache cache =
        kelvast::FingerprintCache::load(SupportFile::url(QStringLiteral("fingerprints"), libraryRoot));
    for (const kelvast::ImportStep& step : plan.steps) {
        const QString copy = libraryRoot + QLatin1Char('/') + step.destination.string();
        // The library file is read again here, so the expectations below compare the session's and
        // the cache's records with what really lies on the disk.
        const kelvast::Fingerprint fingerprint = kelvast::FileFingerprinter::fingerprint(copy);
        EXPECT_TRUE(session.copiedVerified().contains(step.item.path));
        EXPECT_EQ(session.knownPlaces().value(step.item.path), step.destination);
        EXPECT_TRUE(session.checkedAt().contains(step.item.path));
        EXPECT_EQ(session.copiedFingerprints().value(step.destination), fingerprint);
        EXPECT_EQ(cache.entries.value(step.destination.string()).digest, fingerprint.digest);
        // No content check has run. The verdict follows from the copy having been verified as it
        // was written.
        EXPECT_EQ(session.contents().value(step.item.path), Verification::identical);
    }

    // A progress report that arrives after the end changes nothing.
    session.importProgressArrived(flag, kelvast::BatchProgress{1, 3, 40001, 120006});
    EXPECT_FALSE(session.importProgress());
}

TEST_F(CardImportTest, AnImportDoesNothingWithoutPlanOrLibraryOrWhileOneRuns)
{
    TestSession& empty = compared({});
    QSignalSpy importing(&empty, &CardSession::isImportingChanged);
    empty.startImport(); // an empty plan
    EXPECT_EQ(importing.count(), 0);
    EXPECT_FALSE(empty.importCancel());

    TestSession& session = compared(writeCard(1));
    ASSERT_EQ(session.plan().steps.size(), 1);
    session.verify(); // nothing to check: it ends at once, leaving its flag
    const std::shared_ptr<CancelFlag> check = session.verifyTask();
    ASSERT_TRUE(check);
    // Sets the mark without an import behind it. The plan has a step, so the mark is the one thing
    // that can turn startImport() away here.
    session.setImporting(true); // one runs
    session.startImport();
    EXPECT_FALSE(session.importCancel());
    // A refused import must return before it touches a check. Stopping the check first and then
    // finding that an import runs would lose the check for nothing.
    EXPECT_EQ(session.verifyTask(), check); // the check was not stopped
    EXPECT_FALSE(check->isCancelled());
}

struct ImportCase {
    const char* name;
    /// Prepares the disks before the import starts.
    std::function<void(CardImportTest&, const kelvast::ImportPlan&)> arrange;
    /// Runs on the copy thread after each ended copy, with the import's flag.
    std::function<void(CardImportTest&, CancelFlag&, const kelvast::BatchProgress&)> copied;
    /// Checks the finished session.
    std::function<void(const CardSession&)> expect;
};

// Gives GoogleTest the case name for its messages; without it the struct would be printed as raw
// bytes.
void PrintTo(const ImportCase& c, std::ostream* os)
{
    *os << c.name;
}

class CardImportCaseTest : public CardImportTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(CardImportCaseTest, CopyFailedSaysWhetherTheImportFailed)
{
    const ImportCase& c = GetParam();
    const QList<CardItem> items = writeCard(6);
    TestSession& session = compared(items);
    ASSERT_EQ(session.plan().steps.size(), 6);
    // Runs after the comparison, so neither the library listing nor the plan knows about the
    // change. The import has to find out by itself while copying.
    if (c.arrange)
        c.arrange(*this, session.plan());
    // The flag is handed over once the import has made it.
    std::promise<std::shared_ptr<CancelFlag>> made;
    // The copy thread may report before startImport() has returned and the test has the flag;
    // get() makes it wait until set_value(). The future is shared because the callback keeps a
    // copy of it and asks again at each report, which a plain future does not allow.
    std::shared_future<std::shared_ptr<CancelFlag>> flag = made.get_future().share();
    onCopied = [this, flag, &c](const kelvast::BatchProgress& progress) {
        if (c.copied)
            c.copied(*this, *flag.get(), progress);
    };
    session.startImport();
    made.set_value(session.importCancel());
    ASSERT_TRUE(imported(session));
    ASSERT_TRUE(session.lastImport());
    const kelvast::BatchCopyReport& report = *session.lastImport();
    // Each planned step ends in exactly one of the three lists, whatever interrupted the import. A
    // step lost between them would be a photo nobody tells the user about.
    EXPECT_EQ(report.copied.size() + report.failed.size() + report.notStarted.size(), 6);
    // Only what arrived verified counts as proven.
    EXPECT_EQ(session.copiedVerified().size(), report.verified.size());
    EXPECT_EQ(session.copiedFingerprints().size(), report.verified.size());
    c.expect(session);
    EXPECT_EQ(library.refreshes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CardImportCaseTest,
    ::testing::Values(ImportCase{"stoppedByTheFlag", nullptr,
                                 [](CardImportTest&, CancelFlag& flag, const kelvast::BatchProgress&) {
                                     // Called after the first ended copy at the latest, so at
                                     // least one file is proven and the rest can still be held
                                     // back.
                                     flag.cancel(); // as the card sheet's stop action does
                                 },
                                 [](const CardSession& session) {
                                     // A stop asked for by the user is not a failure, even though
                                     // files are left over.
                                     EXPECT_FALSE(session.copyFailed());
                                     EXPECT_FALSE(session.lastImport()->notStarted.isEmpty());
                                     EXPECT_FALSE(session.copiedVerified().isEmpty());
                                 }},
                      ImportCase{"aCopyFails",
                                 [](CardImportTest& test, const kelvast::ImportPlan& plan) {
                                     // A file the library listing did not know lies where the
                                     // second copy would go: it is never replaced.
                                     writeFile(test.libraryRoot + QLatin1Char('/')
                                                   + plan.steps.at(1).destination.string(),
                                               "alt");
                                 },
                                 nullptr,
                                 [](const CardSession& session) {
                                     EXPECT_TRUE(session.copyFailed());
                                     EXPECT_EQ(session.lastImport()->failed.size(), 1);
                                     // The other five are copied: one occupied destination fails
                                     // its own step and does not end the import.
                                     EXPECT_EQ(session.copiedVerified().size(), 5);
                                 }},
                      ImportCase{"nothingCopied",
                                 [](CardImportTest& test, const kelvast::ImportPlan&) {
                                     // The card is gone before the first copy. The plan still
                                     // lists six files, so the import starts and then finds
                                     // nothing to read from.
                                     ASSERT_TRUE(QDir(test.cardRoot).removeRecursively());
                                 },
                                 nullptr,
                                 [](const CardSession& session) {
                                     // The import failed although no single file did: the failed
                                     // list is empty and all six steps are not started. The failed
                                     // list alone is therefore not enough to judge an import.
                                     EXPECT_TRUE(session.copyFailed());
                                     EXPECT_TRUE(session.lastImport()->copied.isEmpty());
                                     EXPECT_TRUE(session.lastImport()->failed.isEmpty());
                                     EXPECT_EQ(session.lastImport()->notStarted.size(), 6);
                                 }},
                      ImportCase{"cardPulledAfterSomeFiles", nullptr,
                                 [](CardImportTest& test, CancelFlag&, const kelvast::BatchProgress& progress) {
                                     // Tested for exactly one so that the folder is renamed once.
                                     // The files still exist under the new name, but the card's
                                     // path leads nowhere any more, as after pulling the card.
                                     if (progress.doneFiles == 1)
                                         QDir().rename(test.cardRoot, test.cardRoot + QStringLiteral(".pulled"));
                                 },
                                 [](const CardSession& session) {
                                     const kelvast::BatchCopyReport& report = *session.lastImport();
                                     EXPECT_FALSE(report.copied.isEmpty());
                                     EXPECT_FALSE(report.notStarted.isEmpty());
                                     // A copy in flight when the card went may fail; only then
                                     // did the import fail.
                                     EXPECT_EQ(session.copyFailed(), !report.failed.isEmpty());
                                 }}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST(CardImportStopTest, TheStopTestAsksForTheVolumeNotForAFolder)
{
    QTemporaryDir card;
    ASSERT_TRUE(card.isValid());
    const TwoDisks disks;
    // The test needs two different volumes and skips itself with the reason where the machine does
    // not offer them. libraryVolume is dereferenced below and relies on this check having passed.
    if (const std::string why = disks.unusable(); !why.empty())
        GTEST_SKIP() << why;
    const QTemporaryDir& libraryDisk = disks.libraryDisk;
    const QTemporaryDir& systemDisk = disks.systemDisk;
    const QString libraryVolume = *disks.libraryVolume;
    const kelvast::ChosenFolder cardRoot{card.path(), kelvast::VolumeCheck::identityOf(card.path()).value()};
    const kelvast::ChosenFolder onDisk{libraryDisk.path(), libraryVolume};
    // The library's path now leads to a folder on the system disk, as an
    // unplugged disk's mount point does: it exists, but not on the volume.
    const kelvast::ChosenFolder mountPoint{systemDisk.path(), libraryVolume};

    CancelFlag running;
    CancelFlag stopped;
    stopped.cancel();
    // The one combination that may go on: flag not set, both folders present and each on its
    // recorded volume. The three expectations after it each break one of these conditions and
    // leave the others as they are.
    EXPECT_FALSE(CardSession::importShouldStop(running, cardRoot, onDisk));
    EXPECT_TRUE(CardSession::importShouldStop(stopped, cardRoot, onDisk));
    // This path exists and could be written to; only the volume gives it away. A test for the
    // folder alone would let the import go on and fill the system disk.
    EXPECT_TRUE(CardSession::importShouldStop(running, cardRoot, mountPoint));
    EXPECT_TRUE(
        CardSession::importShouldStop(running, {card.path() + QStringLiteral("/weg"), cardRoot.volume}, onDisk));
}

TEST_F(CardImportTest, AnUnpluggedLibraryDiskStopsTheImportAndNothingLandsOnTheSystemDisk)
{
    const TwoDisks disks;
    if (const std::string why = disks.unusable(); !why.empty())
        GTEST_SKIP() << why;
    const QTemporaryDir& libraryDisk = disks.libraryDisk;
    const QTemporaryDir& systemDisk = disks.systemDisk;
    // The library path is a link to the disk; unplugging points it at the
    // empty mount point left on the system disk.
    const QString mountPoint = systemDisk.filePath(QStringLiteral("mnt/Bibliothek"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    ASSERT_TRUE(QDir().mkpath(libraryDisk.filePath(QStringLiteral("Bibliothek"))));
    libraryRoot = systemDisk.filePath(QStringLiteral("Bibliothek"));
    // Makes the new link under another name and renames it over the old one, since symlink()
    // refuses an existing name. The rename replaces the link in one step, so the copy thread sees
    // either the old target or the new one and no moment without a library path.
    const auto pointAt = [this](const QString& folder) {
        const QByteArray next = QFile::encodeName(libraryRoot + QStringLiteral(".next"));
        ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), next.constData()), 0);
        ASSERT_EQ(::rename(next.constData(), QFile::encodeName(libraryRoot).constData()), 0);
    };
    pointAt(libraryDisk.filePath(QStringLiteral("Bibliothek")));
    // Records the library disk as the volume the library belongs to. The path itself lies on the
    // system disk, so the recorded volume is what makes the switched link recognisable during the
    // import.
    defaults().setString(LibraryStore::volumeKey(), *disks.libraryVolume);

    const QList<CardItem> items = writeCard(6);
    TestSession& session = compared(items);
    ASSERT_EQ(session.plan().steps.size(), 6);
    onCopied = [&](const kelvast::BatchProgress& progress) {
        // Switches the link after one finished copy, while steps are still open. How many more
        // copies end before the import notices is left open, which is why the expectations give
        // bounds: at least one copied and fewer than six.
        if (progress.doneFiles == 1)
            pointAt(mountPoint);
    };
    session.startImport();
    ASSERT_TRUE(imported(session));
    const kelvast::BatchCopyReport& report = *session.lastImport();
    EXPECT_GE(report.copied.size(), 1);
    EXPECT_FALSE(report.notStarted.isEmpty());
    EXPECT_LT(report.copied.size(), 6);
    EXPECT_TRUE(contentsOf(mountPoint).isEmpty()) << contentsOf(mountPoint).join(QLatin1Char(' ')).toStdString();
    // The whole system disk folder holds the link, the mount point's parent and the empty mount
    // point. The link is listed but not entered, so the copies on the library disk do not appear,
    // and a leftover .next link or partial file would.
    EXPECT_EQ(contentsOf(systemDisk.path()),
              (QStringList{QStringLiteral("Bibliothek"), QStringLiteral("mnt"), QStringLiteral("mnt/Bibliothek")}));
}

// ---- a session let go while it imports --------------------------------------------------

class SessionServices : public AppServices {
public:
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& library) override
    {
        CardSession::Environment environment = CardSession::Environment::standard();
        // The function is copied into the environment when the session is made. Unlike onCopied in
        // the fixture it must be set before the road creates the session; a later assignment would
        // not reach it.
        environment.copied = copied;
        return std::make_unique<CardSession>(volume, card, library, environment);
    }
    std::function<void(const kelvast::BatchProgress&)> copied;
};

TEST_F(CardImportTest, ASessionTheRoadLetsGoFinishesItsImportOutsideIt)
{
    const QList<CardItem> items = writeCard(4);
    library.ready(libraryRoot, 1);
    SessionServices services;
    VolumeMonitor monitor;
    CardReleaseStore releases;
    kelvast::OneDriveService oneDrive;
    Protection protection(library, oneDrive);
    CardRoad road([&services](const MountedVolume& volume, const kelvast::CameraCard& card,
                              LibraryStore& store) { return services.makeCardSession(volume, card, store); },
                  monitor, library, releases, protection, oneDrive);
    // The copies wait until the session is gone.
    std::mutex held;
    // Taken by the test thread before the import starts and held until the session is destroyed.
    // The copy thread stops at its first finished file when it asks for the same mutex.
    std::unique_lock hold(held);
    services.copied = [&held](const kelvast::BatchProgress& progress) {
        if (progress.doneFiles == 1)
            std::lock_guard wait(held);
    };
    road.followVolumes({volumeWith(items, cardRoot)});
    // The pointer turns null when the session is destroyed, which the test waits to see below. An
    // empty list gives a null pointer here instead of an access out of range.
    QPointer<CardSession> session = road.cardSessions().value(0);
    ASSERT_TRUE(session);
    ASSERT_TRUE(waitFor([&] { return session->isChecked(); }));
    session->startImport();
    ASSERT_TRUE(session->isImporting());

    // Reports that no card is mounted, so the road lets its session go in the middle of the
    // import.
    road.followVolumes({});
    // The session is removed with a deferred delete. Such an event is carried out by a running
    // event loop, so it is sent by hand at this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // as the event loop does
    ASSERT_TRUE(session.isNull());
    hold.unlock();
    // There is no session left to ask, so the refresh of the library is the sign that the import
    // has ended. The fingerprints must have been saved by then, as the cache is loaded right
    // after.
    ASSERT_TRUE(waitFor([&] { return library.refreshes == 1; }));
    const kelvast::FingerprintCache cache =
        kelvast::FingerprintCache::load(SupportFile::url(QStringLiteral("fingerprints"), libraryRoot));
    EXPECT_EQ(cache.count(), 4);
    QStringList copies;
    for (const QString& entry : contentsOf(libraryRoot))
        if (entry.endsWith(QStringLiteral(".JPG")))
            copies << entry;
    EXPECT_EQ(copies.size(), 4);
}

// ---- content check ------------------------------------------------------------------------

TEST_F(CardSessionTest, OneCardFileAgainstItsCandidates)
{
    const QString card = dir.filePath(QStringLiteral("card.jpg"));
    const QByteArray bytes = bytesOf(7, 160 * 20);
    writeFile(card, bytes);
    QByteArray swapped = bytes;
    // Two 160-byte blocks swapped: the QuickXorHash stays the same.
    for (int i = 0; i < 160; ++i)
        std::swap(swapped[160 * 2 + i], swapped[160 * 9 + i]);
    // Makes sure that the two blocks were not equal by chance, in which case the swap would have
    // changed nothing and the row below would expect the wrong verdict.
    ASSERT_NE(swapped, bytes);
    writeFile(dir.filePath(QStringLiteral("same.jpg")), bytes);
    writeFile(dir.filePath(QStringLiteral("swapped.jpg")), swapped);
    writeFile(dir.filePath(QStringLiteral("short.jpg")), bytes.left(100));
    // The two files differ and still share one fingerprint: the hash combines bytes 160 apart at
    // the same place by XOR, where order does not count. A check that compared fingerprints would
    // call the swapped file identical, so the bytes themselves have to be compared.
    ASSERT_EQ(kelvast::FileFingerprinter::fingerprint(dir.filePath(QStringLiteral("swapped.jpg"))),
              kelvast::FileFingerprinter::fingerprint(card));

    const auto candidate = [this](const char* name) {
        // The relative path is what a match reports back; the full path is what gets read.
        return std::pair{rel(QString::fromLatin1(name)), dir.filePath(QString::fromLatin1(name))};
    };
    struct Row {
        const char* name;
        QList<std::pair<RelativePath, QString>> candidates;
        Verification verdict;
        std::optional<RelativePath> matched;
    };
    // A match with any candidate decides, wherever it stands in the list. Without a match one
    // unreadable candidate is enough for unreadable, since that file might have been the true
    // copy. Different is left for the case that all candidates could be read, and also for an
    // empty list.
    const QList<Row> rows{
        {"read error, then size mismatch",
         {candidate("missing.jpg"), candidate("short.jpg")},
         Verification::unreadable,
         std::nullopt},
        {"read error, then match",
         {candidate("missing.jpg"), candidate("same.jpg")},
         Verification::identical,
         rel(QStringLiteral("same.jpg"))},
        {"blocks swapped 160 bytes apart", {candidate("swapped.jpg")}, Verification::different, std::nullopt},
        {"different, then match",
         {candidate("short.jpg"), candidate("same.jpg")},
         Verification::identical,
         rel(QStringLiteral("same.jpg"))},
        {"no candidate", {}, Verification::different, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto [verdict, matched] = CardSession::compareCardFile(card, row.candidates);
        EXPECT_EQ(verdict, row.verdict) << row.name;
        EXPECT_EQ(matched, row.matched) << row.name;
    }
    // Here the card's own file is gone. Nothing can be said about its content, so the verdict is
    // not different, although the candidate itself can be read.
    EXPECT_EQ(CardSession::compareCardFile(dir.filePath(QStringLiteral("gone.jpg")), {candidate("same.jpg")}).first,
              Verification::unreadable);
}

class ContentCheckTest : public CardImportTest {
protected:
    /// Card files A, B, C, each with a library copy under 2026/Alpen:
    /// A identical, B with two blocks swapped, C with other bytes.
    TestSession& checkedCard()
    {
        QList<CardItem> items;
        QList<LibraryFile> files;
        for (int n = 0; n < 3; ++n) {
            const QString name = QStringLiteral("%1.JPG").arg(QChar('A' + n));
            const CardItem item = photo(name, 3200);
            // The card file gets these bytes; the library copy is changed afterwards in the same
            // buffer. For B the blocks at bytes 160 to 319 and 640 to 799 change places, which
            // leaves size and fingerprint as they were.
            QByteArray data = bytesOf(n, item.size);
            writeFile(cardRoot + QLatin1Char('/') + item.path.string(), data);
            if (n == 1)
                for (int i = 0; i < 160; ++i)
                    std::swap(data[160 + i], data[160 * 4 + i]);
            if (n == 2)
                data = bytesOf(99, item.size);
            const RelativePath at = rel(QStringLiteral("2026/Alpen/") + name);
            writeFile(libraryRoot + QLatin1Char('/') + at.string(), data);
            items.append(item);
            // The listed size is that of the card file, 3200 for all three, and the names agree
            // too. The comparison therefore takes B and C for already there, and only the content
            // check can find them out.
            files.append(LibraryFile{at, item.size, std::nullopt});
        }
        library.ready(libraryRoot, 1, files);
        TestSession& session = make(volumeWith(items, cardRoot));
        EXPECT_TRUE(waitFor([&] { return session.isChecked(); }));
        return session;
    }
};

TEST_F(ContentCheckTest, EachFileIsJudgedAndEveryMismatchIsToldAtOnce)
{
    TestSession& session = checkedCard();
    ASSERT_EQ(kelvast::ImportCheck::Summary(session.results()).alreadyThere, 3);
    ASSERT_TRUE(session.plan().steps.isEmpty());
    QList<qint64> verifiedAt; // the number of verdicts when onVerified came
    // Replaces the counter make() installed, so verifiedCalls stays 0 in this test.
    session.onVerified = [&] { verifiedAt.append(session.contentChecks().size()); };
    session.verify();
    // The progress is set within verify() itself, before the first file has been read.
    EXPECT_EQ(session.verifyProgress(), (CardSession::VerifyProgress{0, 3}));
    ASSERT_TRUE(waitFor([&] { return !session.verifyProgress(); }));

    const auto path = [](const char* name) { return rel(QStringLiteral("DCIM/100CANON/") + QLatin1String(name)); };
    EXPECT_EQ(session.contentChecks(),
              (kelvast::CardSafety::Contents{{path("A.JPG"), Verification::identical},
                                             {path("B.JPG"), Verification::different},
                                             {path("C.JPG"), Verification::different}}));
    // A is identical and causes no call. B is told when two verdicts stand, C when three do, and
    // the last call marks the end of the check. A mismatch thus reaches the user without waiting
    // for the remaining files.
    EXPECT_EQ(verifiedAt, (QList<qint64>{2, 3, 3}));
    EXPECT_EQ(session.knownPlaces().value(path("A.JPG")), rel(QStringLiteral("2026/Alpen/A.JPG")));
    // The time of the check is recorded for mismatched files too, while only A gains a known
    // place.
    EXPECT_EQ(session.checkedAt().size(), 3);
    ASSERT_EQ(session.mismatches().size(), 2);
    // The plan was made again: the mismatched files get a second copy.
    EXPECT_EQ(session.plan().steps.size(), 2);
}

TEST_F(ContentCheckTest, AStoppedCheckRecordsTheFileInFlightThenEnds)
{
    TestSession& session = checkedCard();
    session.verify();
    // Progress and task are cleared in this call, but the worker is not interrupted in the middle
    // of a file. Its verdict still arrives later and has to be accepted without bringing the
    // progress back.
    session.cancelVerify();
    EXPECT_FALSE(session.verifyProgress());
    EXPECT_FALSE(session.verifyTask());
    ASSERT_TRUE(waitFor([&] { return verifiedCalls >= 1; }));
    kelvast::testing::waitForPools();
    QCoreApplication::processEvents();
    // Only A, the file in flight. Its verdict is worth keeping because the comparison was
    // finished; B and C were not begun.
    EXPECT_EQ(session.contentChecks().size(), 1);
    EXPECT_EQ(session.contentChecks().value(rel(QStringLiteral("DCIM/100CANON/A.JPG"))), Verification::identical);
    EXPECT_FALSE(session.verifyProgress());
    // A is identical and is not announced by itself, so the one call is that of the end. A stopped
    // check must report its end as well.
    EXPECT_EQ(verifiedCalls, 1);
}

TEST_F(ContentCheckTest, ACheckWithNothingToCheckEndsAtOnce)
{
    // The library is empty, so the photo is missing and has no copy to be compared with. The file
    // need not exist on the card either, as it is not read.
    library.ready(libraryRoot, 1);
    TestSession& session = make(volumeWith({photo(QStringLiteral("A.JPG"), 10)}, cardRoot));
    ASSERT_TRUE(waitFor([&] { return session.isChecked(); }));
    QSignalSpy progress(&session, &CardSession::verifyProgressChanged);
    session.verify();
    EXPECT_EQ(progress.count(), 2); // (0, 0), then absent
    EXPECT_FALSE(session.verifyProgress());
    EXPECT_EQ(verifiedCalls, 1);
}

} // namespace detail_cardsessiontest

} // namespace quorvel::testing
