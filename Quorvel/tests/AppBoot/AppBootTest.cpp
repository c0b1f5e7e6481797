/*
 * Checks the decisions taken before the application has a model: which folders and old settings
 * still need the user, whether earlier data is waiting, and what gets cleaned up at start. The
 * cases set a situation through the inherited defaults(), the `locked` set and sandboxed(), then
 * ask AppBoot or the free place functions and compare the whole answer. Most decisions depend on
 * the confined-run switch, so a test sets it with sandboxed(true) after checking the unconfined
 * answer, or before it builds an AppBoot. Building an AppBoot already computes the first steps, so
 * defaults and folders have to be in place by then.
 */
#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/FirstStartTestSupport.h"
#include "files/DataTakeover.h"
#include "files/StoredJSON.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFuture>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel::testing {

using Step = kelvast::FirstStartPlan::Step;
using OldData = kelvast::FirstStartPlan::OldData;

class AppBootTest : public FirstStartCoreTest {
protected:
    /// The earlier data folder below the steered real home.
    QString makeOldData()
    {
        // The path sits below the temporary home, and oldDataFolder() is expected to return this
        // very string, so changing the folder name breaks
        // OldDataStateTakesTheFirstRuleThatApplies.
        const QString old = folder(QStringLiteral("home/Library/Application Support/Brevlin"));
        QFile file(old + QStringLiteral("/arrangement.json"));
        // EXPECT instead of ASSERT, because a fatal gtest assertion contains a plain return and
        // does not compile in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
        return old;
    }
    // Puts a readable take-over record in place, which moves oldDataState() to takenOver whatever
    // the declined flag says. A failed ASSERT in here leaves only this helper; the calling test
    // runs on.
    static void writeReport()
    {
        QDir().mkpath(SupportFile::supportFolder());
        QFile file(reportPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes reach the disk when `file` is destroyed at the end of the helper, so a caller
        // can read the record straight after the call.
        file.write(reportBytes(3));
    }
};

TEST_F(AppBootTest, EachPlaceExplainsItselfAndSaysWhetherItOnlyReads)
{
    // One row per step. `readsOnly` and the promise made in `explanation` belong together: a step
    // whose text says it writes must have false here.
    struct Case {
        Step step;
        bool readsOnly;
        QString explanation;
    };
    const Case cases[] = {
        {Step::data, true,
         QStringLiteral(
             "Quorvel kopiert Bewertungen, Abenteuer und Sammlungen aus diesem Ordner. Hier wird nichts verändert.")},
        {Step::settings, true,
         QStringLiteral("Wähl „com.brevlin.quorvel.plist“. Quorvel liest deine Einstellungen daraus. Hier wird nichts "
                        "verändert.")},
        {Step::library, false,
         QStringLiteral("Erlaub Quorvel den Ordner mit deiner Bibliothek. Quorvel liest und schreibt nur dort.")},
        {Step::backup, false,
         QStringLiteral("Erlaub Quorvel den Ordner mit deinem Backup. Quorvel legt dort nur dazu und löscht nie.")},
        {Step::exports, true, QStringLiteral("Erlaub Quorvel deinen Export-Ordner. Quorvel liest dort nur.")},
    };
    for (const Case& c : cases) {
        // All rows share one path, but only the settings text quotes something from it, the last
        // component „com.brevlin.quorvel.plist“. The other texts must come out the same for any
        // path.
        const AccessPlace place{c.step, QStringLiteral("/home/ich/Library/Preferences/com.brevlin.quorvel.plist")};
        EXPECT_EQ(place.readsOnly(), c.readsOnly) << place.id().toStdString();
        EXPECT_EQ(place.explanation(), c.explanation) << place.id().toStdString();
        // The id is the plan's own text for the step, so the two spellings cannot drift apart
        // unnoticed.
        EXPECT_EQ(place.id(), kelvast::FirstStartPlan::toString(c.step));
    }
    // Same path, different step. A hash over the path alone would give equal values here.
    EXPECT_NE(qHash(AccessPlace{Step::library, QStringLiteral("/a")}),
              qHash(AccessPlace{Step::backup, QStringLiteral("/a")}));
}

TEST_F(AppBootTest, StoredPlacesFollowTheKeysAndSkipEmptyTexts)
{
    // Written in the order export, backup, library, but expected as library, backup: the order
    // comes from storedFolderPlaces() and not from the order in which the defaults were filled.
    defaults().setString(QStringLiteral("exportFolder"), QString());
    defaults().setString(QStringLiteral("backupFolderPath"), QStringLiteral("/b"));
    defaults().setString(QStringLiteral("libraryFolderPath"), QStringLiteral("/l"));
    EXPECT_EQ(storedFolderPlaces(),
              (QList<AccessPlace>{{Step::library, QStringLiteral("/l")}, {Step::backup, QStringLiteral("/b")}}));
}

TEST_F(AppBootTest, UnreadablePlacesExistAndCannotBeReadInAConfinedRunOnly)
{
    const QString library = folder(QStringLiteral("Bibliothek"));
    const QString backup = folder(QStringLiteral("Backup"));
    const QString exports = folder(QStringLiteral("Exporte"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    defaults().setString(QStringLiteral("backupFolderPath"), backup);
    defaults().setString(QStringLiteral("exportFolder"), exports);
    // Library and exports become unreadable while the backup stays readable. All three are stored,
    // so the backup's absence from the result below shows that readability decides.
    locked = {library, exports};
    // Two folders are already locked at this point, yet the list is empty because the run is not
    // confined.
    EXPECT_TRUE(unreadableFolderPlaces().isEmpty());
    sandboxed(true);
    EXPECT_EQ(unreadableFolderPlaces(), (QList<AccessPlace>{{Step::library, library}, {Step::exports, exports}}));
    // A folder that no longer exists asks for nothing.
    defaults().setString(QStringLiteral("libraryFolderPath"), tempPath(QStringLiteral("weg")));
    // The missing folder is put into `locked` as well. It would be reported if only readability
    // counted, so this shows that existence is checked too.
    locked.insert(tempPath(QStringLiteral("weg")));
    EXPECT_EQ(unreadableFolderPlaces(), (QList<AccessPlace>{{Step::exports, exports}}));
}

TEST_F(AppBootTest, OldDataStateTakesTheFirstRuleThatApplies)
{
    // Starting point without old folder, flag or record. The test then adds one thing at a time,
    // and each later answer has to win over the facts that are still present from before.
    EXPECT_EQ(AppBoot::oldDataState(), OldData::none);
    EXPECT_FALSE(AppBoot::oldDataFolder());
    const QString old = makeOldData();
    EXPECT_EQ(AppBoot::oldDataFolder(), old);
    EXPECT_EQ(AppBoot::oldDataState(), OldData::waiting);
    // The old folder still exists here, so the declined flag outranks waiting.
    defaults().setBool(QStringLiteral("umstiegAbgelehnt"), true);
    EXPECT_EQ(AppBoot::oldDataState(), OldData::declined);
    // A record that cannot be read counts as no take-over.
    QDir().mkpath(SupportFile::supportFolder());
    QFile damaged(reportPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("kaputt");
    // Closed by hand because oldDataState() opens the same path next; buffered bytes would
    // otherwise not be in the file yet.
    damaged.close();
    EXPECT_EQ(AppBoot::oldDataState(), OldData::declined);
    // Overwrites the damaged record with a readable one. The declined flag is still set, so this
    // answer also shows that a record outranks a refusal.
    writeReport();
    EXPECT_EQ(AppBoot::oldDataState(), OldData::takenOver);
    // With the old folder gone the answer stays takenOver: the record alone carries that state.
    QDir(old).removeRecursively();
    EXPECT_EQ(AppBoot::oldDataState(), OldData::takenOver);
}

TEST_F(AppBootTest, FirstStepsFollowTheSituation)
{
    const QString library = folder(QStringLiteral("Bibliothek"));
    const QString backup = folder(QStringLiteral("Backup"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    defaults().setString(QStringLiteral("backupFolderPath"), backup);
    // The export folder is stored and locked but was never created, so no export step may appear
    // in any of the expectations below.
    defaults().setString(QStringLiteral("exportFolder"), tempPath(QStringLiteral("fehlt")));
    locked = {library, tempPath(QStringLiteral("fehlt"))};
    makeOldData();
    // The old preferences file is there from the start. Each time the settings step is missing
    // below, the reason is therefore the state of the data or the defaults, not a missing file.
    makePreferences(QByteArrayLiteral("<key>realm</key><string>work</string>"));

    // Outside a confined run nothing is ever pending.
    EXPECT_TRUE(AppBoot::computeFirstSteps().empty());
    // From here on the same stored state yields steps. The backup folder exists and is readable,
    // so only the library is asked for.
    sandboxed(true);
    // Old data waiting: settings wait for the take-over.
    EXPECT_EQ(AppBoot::computeFirstSteps(), (std::vector<Step>{Step::data, Step::library}));
    // Declined: neither data nor settings.
    defaults().setBool(QStringLiteral("umstiegAbgelehnt"), true);
    EXPECT_EQ(AppBoot::computeFirstSteps(), (std::vector<Step>{Step::library}));
    // Taken over while the defaults hold only the flags: the settings are offered.
    for (const char* key : {"libraryFolderPath", "backupFolderPath", "exportFolder"})
        defaults().remove(QString::fromLatin1(key));
    // The declined flag from above is still set; the record outranks it, which is what brings the
    // settings step back.
    writeReport();
    // grantFolders counts as bookkeeping, not as a setting: although the key exists, the defaults
    // still pass for empty and the settings are offered.
    defaults().setArray(QStringLiteral("grantFolders"), {});
    EXPECT_EQ(AppBoot::computeFirstSteps(), (std::vector<Step>{Step::settings}));
    // Once a real setting exists they are not.
    defaults().setString(QStringLiteral("homeTimeZone"), QStringLiteral("Europe/Berlin"));
    EXPECT_TRUE(AppBoot::computeFirstSteps().empty());
    // Goes back to the state that offered the settings, so that the empty answer below can only
    // come from the finished flag.
    defaults().remove(QStringLiteral("homeTimeZone"));
    // The finished first start ends all of it.
    defaults().setBool(QStringLiteral("ersterStartErledigt"), true);
    EXPECT_TRUE(AppBoot::computeFirstSteps().empty());
}

TEST_F(AppBootTest, ThePreferencesFileNeedsAnIdentifierAndMustExist)
{
    EXPECT_EQ(AppBoot::applicationIdentifier(), QStringLiteral("com.brevlin.quorvel"));
    EXPECT_FALSE(AppBoot::oldPreferencesFile());
    EXPECT_FALSE(AppBoot::settingsWaiting());
    // A preferences file without a single key is enough: waiting depends on the file being there,
    // not on what it holds.
    const QString path = makePreferences({});
    EXPECT_EQ(AppBoot::oldPreferencesFile(), path);
    EXPECT_TRUE(AppBoot::settingsWaiting());
    // The organisation name is process-wide state in Qt. Without it there is no identifier and
    // thus no file name to look for, although the file from above is still on disk.
    QCoreApplication::setOrganizationName(QString());
    EXPECT_EQ(AppBoot::applicationIdentifier(), QString());
    EXPECT_FALSE(AppBoot::oldPreferencesFile());
}

TEST_F(AppBootTest, ImportTakesKnownKeysAndNeverReplacesOrImportsTheFlags)
{
    // Stored before the import and also present in the file with another value, so the check below
    // tells keeping from replacing.
    defaults().setString(QStringLiteral("realm"), QStringLiteral("personal"));
    const QString path =
        makePreferences(QByteArrayLiteral("<key>realm</key><string>work</string>"
                                          "<key>libraryFolderPath</key><string>/Volumes/Foto/Bibliothek</string>"
                                          "<key>grantFolders</key><array><string>/x</string></array>"
                                          "<key>ersterStartErledigt</key><true/>"
                                          "<key>grant.ordner:/x</key><data>AAE=</data>"
                                          "<key>fremd</key><integer>4</integer>"));
    // Of the six keys in the file two are stored: libraryFolderPath and the grant entry. realm is
    // already set, grantFolders and ersterStartErledigt are bookkeeping, and fremd is unknown.
    ASSERT_TRUE(AppBoot::importSettings(path));
    EXPECT_EQ(defaults().string(QStringLiteral("realm")), QStringLiteral("personal"));
    EXPECT_EQ(defaults().string(QStringLiteral("libraryFolderPath")), QStringLiteral("/Volumes/Foto/Bibliothek"));
    // The plist carries the value as base64 text; compared are the decoded bytes, so storing the
    // text itself would fail.
    EXPECT_EQ(defaults().data(QStringLiteral("grant.ordner:/x")), QByteArray::fromBase64("AAE="));
    EXPECT_FALSE(defaults().contains(QStringLiteral("grantFolders")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("ersterStartErledigt")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("fremd")));
}

TEST_F(AppBootTest, ImportOfABrokenFileAnswersFalseAndStoresNothing)
{
    QFile file(tempPath(QStringLiteral("kaputt.plist")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off after a key, with the dict and plist elements still open.
    file.write("<plist><dict><key>realm</key>");
    file.close();
    // Key names before the three failed imports. Compared at the end, so a partial import that
    // added a key before failing would show up.
    const QStringList before = defaults().keys();
    EXPECT_FALSE(AppBoot::importSettings(file.fileName()));
    EXPECT_FALSE(AppBoot::importSettings(tempPath(QStringLiteral("gibtsnicht.plist"))));
    QFile array(tempPath(QStringLiteral("liste.plist")));
    ASSERT_TRUE(array.open(QIODevice::WriteOnly));
    // Well-formed this time, but the root is an array instead of a dictionary. Parsing works and
    // the import must still answer false.
    array.write("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>");
    array.close();
    EXPECT_FALSE(AppBoot::importSettings(array.fileName()));
    EXPECT_EQ(defaults().keys(), before);
}

TEST_F(AppBootTest, OutsideAConfinedRunTheModelIsBuiltAtOnceWithoutMarks)
{
    // Old data exists, which in a confined run would hold the model back. Here it must not count.
    makeOldData();
    AppBoot boot(&AppBootTest::plainModel);
    EXPECT_TRUE(boot.firstSteps().empty());
    EXPECT_NE(boot.model(), nullptr);
    EXPECT_FALSE(defaults().contains(QStringLiteral("ersterStartErledigt")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("einstellungenGefiltert")));
}

TEST_F(AppBootTest, PendingStepsHoldTheModelBackUntilStartModel)
{
    sandboxed(true);
    makeOldData();
    // A key the program does not know, used to see that startModel() runs the clean-up of the
    // settings.
    defaults().setString(QStringLiteral("fremderSchluessel"), QStringLiteral("x"));
    AppBoot boot(&AppBootTest::plainModel);
    EXPECT_EQ(boot.firstSteps(), std::vector<Step>{Step::data});
    EXPECT_EQ(boot.model(), nullptr);
    int published = 0;
    // Connected after construction and before the first startModel(), so the count covers exactly
    // the two calls below.
    QObject::connect(&boot, &AppBoot::modelChanged, [&] { ++published; });
    boot.startModel();
    // The second call must be harmless: the model is published once, not replaced.
    boot.startModel();
    EXPECT_NE(boot.model(), nullptr);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(defaults().boolean(QStringLiteral("ersterStartErledigt")), true);
    EXPECT_EQ(defaults().boolean(QStringLiteral("einstellungenGefiltert")), true);
    EXPECT_FALSE(defaults().contains(QStringLiteral("fremderSchluessel")));
    // The sorted-out settings go to a file in the support folder; it is deleted here so that it
    // does not outlast the test.
    QFile::remove(SupportFile::supportFolder() + QStringLiteral("/einstellungen-aussortiert.plist"));
}

TEST_F(AppBootTest, TheCleanUpWaitsWithoutAnIdentifier)
{
    sandboxed(true);
    QCoreApplication::setOrganizationName(QString());
    defaults().setString(QStringLiteral("fremderSchluessel"), QStringLiteral("x"));
    // Nothing is removed and the mark is not set either. Setting it without filtering would make a
    // later start with an identifier skip the clean-up.
    AppBoot::filterSettingsOnce();
    EXPECT_TRUE(defaults().contains(QStringLiteral("fremderSchluessel")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("einstellungenGefiltert")));
}

TEST_F(AppBootTest, RemovedSettingsNeverReplaceAnEarlierFile)
{
    const QString support = tempPath(QStringLiteral("support"));
    ASSERT_TRUE(AppBoot::writeRemovedSettings({{QStringLiteral("a"), QStringLiteral("eins")}}, support));
    // The same folder again with a different key. The file name is taken by now, so this one has
    // to go under a name with a suffix.
    ASSERT_TRUE(AppBoot::writeRemovedSettings({{QStringLiteral("b"), qint64(2)}}, support));
    QFile first(support + QStringLiteral("/einstellungen-aussortiert.plist"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_TRUE(first.readAll().contains("<key>a</key><string>eins</string>"));
    // The pattern needs a dash after „aussortiert“, so it does not match the first file and the
    // count of 1 stands for the second write alone.
    const QStringList files = QDir(support).entryList({QStringLiteral("einstellungen-aussortiert-*.plist")});
    ASSERT_EQ(files.size(), 1);
    QFile second(support + QLatin1Char('/') + files.first());
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_TRUE(second.readAll().contains("<key>b</key><integer>2</integer>"));
    // Names that start with a dot are listed only with QDir::Hidden; without the flag a leftover
    // temporary would go unseen.
    EXPECT_TRUE(QDir(support).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")).isEmpty());
}

TEST_F(AppBootTest, AnotherProcessHoldingTheLockCounts)
{
    const QString path = tempPath(QStringLiteral("lock/.lock"));
    EXPECT_FALSE(AppBoot::lockHeldElsewhere(path));
    {
        // The lock lives as long as `held`. The inner block ends it, so the last check sees the
        // released state.
        auto held = kelvast::InstanceLock::acquire(path);
        ASSERT_TRUE(held);
        // Another open file takes part like another process would.
        EXPECT_TRUE(AppBoot::lockHeldElsewhere(path));
    }
    EXPECT_FALSE(AppBoot::lockHeldElsewhere(path));
}

namespace detail_appboottest {

/// Writes `path` (its folder made) and stamps it `seconds` from now.
void writeStamped(const QString& path, qint64 seconds)
{
    // Failures in here are fatal only for the helper, which is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(kelvast::testing::writeFile(path, "{\"halb\":"));
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Access and modification time get the same whole second. Negative values lie in the past:
    // -3600 is one hour ago.
    const struct timespec times[2] = {{now.tv_sec + seconds, 0}, {now.tv_sec + seconds, 0}};
    // With AT_SYMLINK_NOFOLLOW a link's own times would be set, not those of its target.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace detail_appboottest

// A write of one of the program's files killed half-way leaves its hidden
// temporary beside the file. The start removes those an earlier run left
// (older than the instance lock) in the program's own folders, and makes
// a folder an earlier version left open to others private.
TEST_F(AppBootTest, TheStartSweepsTemporariesAKilledWriteLeftAndMakesItsFoldersPrivate)
{
    using detail_appboottest::writeStamped;
    // Stands in for one of the program's folders, so the sweep can be checked with exact counts
    // before the real support folder gets its turn.
    const QString own = tempPath(QStringLiteral("eigen"));
    const QString uuid = QStringLiteral("3f2c7a9e-1b4d-4e8f-9a6b-0c1d2e3f4a5b");
    // A file goes only if it has a leading dot, a UUID in its name and a time before the limit.
    // The rows cover one missing condition each, both spellings with and without .tmp, upper-case
    // digits, and a file in the snapshots subfolder.
    const struct {
        const char* name;
        qint64 age; // seconds from now
        bool removed;
    } cases[] = {
        {".glance.json.3f2c7a9e-1b4d-4e8f-9a6b-0c1d2e3f4a5b.tmp", -3600, true},
        {"snapshots/.AB12.json.3f2c7a9e-1b4d-4e8f-9a6b-0c1d2e3f4a5b.tmp", -3600, true},
        {".defaults.json.3F2C7A9E-1B4D-4E8F-9A6B-0C1D2E3F4A5B", -3600, true},
        // Written by this run, after it took the lock.
        {".arrangement.json.3f2c7a9e-1b4d-4e8f-9a6b-0c1d2e3f4a5b.tmp", 3600, false},
        // No temporary of a replace.
        {"glance.json", -3600, false},
        {".glance.json.kein-uuid.tmp", -3600, false},
        {"glance.json.3f2c7a9e-1b4d-4e8f-9a6b-0c1d2e3f4a5b.tmp", -3600, false},
    };
    for (const auto& c : cases)
        ASSERT_NO_FATAL_FAILURE(writeStamped(own + QLatin1Char('/') + QLatin1String(c.name), c.age));
    // A link with a temporary's name is no file of ours: neither it nor what
    // it leads to goes.
    const QString elsewhere = tempPath(QStringLiteral("anderswo.json"));
    // The target is stamped old as well, so its age cannot be what spares it.
    ASSERT_NO_FATAL_FAILURE(writeStamped(elsewhere, -3600));
    const QString link = own + QStringLiteral("/.verweis.json.") + uuid + QStringLiteral(".tmp");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    // Opened to others on purpose; the sweep has to bring the folder to 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);

    // Plays the part of the moment the lock was taken. It lies between the two stamps: files at
    // -3600 are older and may go, the one at +3600 is newer and stays.
    struct timespec before {};
    ::clock_gettime(CLOCK_REALTIME, &before);
    // The second folder does not exist and must neither fail the run nor change the count. The
    // work is asynchronous, so its result is read only after the future has finished.
    const QFuture<int> swept = AppBoot::tidyOwnFolders({own, tempPath(QStringLiteral("fehlt"))}, before);
    ASSERT_TRUE(waitFor([&] { return swept.isFinished(); }));
    // Three rows are marked as removed. The spared link and the changed folder mode do not enter
    // the number.
    EXPECT_EQ(swept.result(), 3);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(own + QLatin1Char('/') + QLatin1String(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &info), 0);
    // st_mode also carries the file type; the mask leaves the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The boot does it for the program's own folders while it holds the lock.
    ASSERT_NE(SupportFile::instanceLock(), nullptr);
    const QString left =
        SupportFile::supportFolder() + QStringLiteral("/.glance.json.") + uuid + QStringLiteral(".tmp");
    // Stamped an hour back, so it is older than the lock this process holds and falls under the
    // sweep.
    ASSERT_NO_FATAL_FAILURE(writeStamped(left, -3600));
    AppBoot boot(&AppBootTest::plainModel);
    ASSERT_TRUE(waitFor([&] { return boot.tidied().isFinished(); }));
    EXPECT_FALSE(QFileInfo::exists(left));
}

// Asking again forgets the first start and the declined take-over, and
// only those.
TEST_F(AppBootTest, AskingAgainForgetsTheFirstStartAndTheDeclinedTakeOver)
{
    defaults().setBool(QStringLiteral("ersterStartErledigt"), true);
    defaults().setBool(QStringLiteral("umstiegAbgelehnt"), true);
    // A third flag that has nothing to do with the question, to show that the defaults are not
    // wiped as a whole.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    AppBoot::askAgainAtNextStart();
    EXPECT_FALSE(defaults().contains(QStringLiteral("ersterStartErledigt")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("umstiegAbgelehnt")));
    EXPECT_EQ(defaults().boolean(QStringLiteral("onboardingDone")), true);
    // With the refusal forgotten, existing old data is waiting again instead of declined.
    makeOldData();
    EXPECT_EQ(AppBoot::oldDataState(), OldData::waiting);
}

} // namespace quorvel::testing
