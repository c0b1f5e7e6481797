// The state of an adventure merge: the preselected target, planning that
// drops late results, the texts, the run's preconditions and completion
// order (over fakes for the run, the log, the history, the follow-up and the
// access), the undo, and one merge end to end over the real organize
// services in a temporary library (the Trash in the test's XDG data home).

#include "Quorvel/AdventurePage/AdventureMergeModel.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/tests/SidebarTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>

namespace quorvel::testing {

namespace detail_adventuremergemodeltest {

using kelvast::Trip;
using kelvast::AdventureMerge::Move;
using kelvast::AdventureMerge::Plan;
using Stage = AdventureMergeModel::Stage;

// A fixed noon in UTC matches the UTC calendar that tests using these dates pass to the model, so
// the day of a photo does not depend on the time zone of the machine.
QDateTime mergeNoon(int day)
{
    return QDateTime(QDate(2026, 7, day), QTime(12, 0), QTimeZone::utc());
}

/// An adventure with one photo per given day (named p<day>.jpg), and the
/// year taken from the folder only when `withYear`.
Trip mergeTrip(const QString& folder, const QString& title, const QList<int>& days, bool withYear = true)
{
    QStringList photos;
    for (int day : days)
        photos << QStringLiteral("p%1.jpg").arg(day);
    Trip trip = adventure(folder, title, photos);
    if (withYear)
        trip.year = 2026;
    // The index pairs each day with the photo at the same position, so this relies on adventure()
    // keeping the order of the given names. The facts are keyed by the path of the photo, not by
    // its position.
    for (qsizetype i = 0; i < days.size(); ++i) {
        kelvast::MediaFacts facts;
        facts.captured = mergeNoon(days[i]);
        trip.facts.insert(trip.photos[i].path, facts);
    }
    return trip;
}

/// A protection whose backup disk is there or not, as the test says.
class BackupProtection : public SetProtection {
public:
    using SetProtection::SetProtection;
    // Starts as false, so a test that never touches it merges without a mirror, even if a backup
    // folder is set.
    bool available = false;
    bool isBackupAvailable() override { return available; }
};

// Replaces the factory for the protection so that a test can reach the object after handing it
// over. `backup` does not own it: the pointer is usable only while the owner of the returned
// object keeps it alive.
class MergeServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    BackupProtection* backup = nullptr;
    std::unique_ptr<Protection> makeProtection(LibraryStore& library, kelvast::OneDriveService& oneDrive) override
    {
        // Both raw pointers are taken before the return, because returning moves ownership out of
        // `made`. `protection` is set here as well, since this override replaces the factory of
        // the base class.
        auto made = std::make_unique<BackupProtection>(library, oneDrive);
        backup = made.get();
        protection = made.get();
        return made;
    }
};

// A file that is missing or can't be opened reads as empty, the same as an empty file. Comparing
// with non-empty text therefore also proves that the file is there.
QByteArray mergeRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void mergeWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT_TRUE leaves only this helper, not the calling test. Callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that the test stops too.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// Every entry below `folder`: relative path → content (a link as "link:" and its target).
QMap<QString, QByteArray> mergeSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    // System is needed to list links whose target is gone, and Hidden to list dot files. Folders
    // themselves are not listed, so an empty folder does not show in a comparison.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(folder).relativeFilePath(path);
        // The link check comes first: reading a link would return the bytes of its target, and a
        // link replaced by a copy would then compare as equal. symLinkTarget() gives an absolute
        // path, so snapshots with links are comparable only for the same folder.
        entries.insert(relative, info.isSymLink() ? "link:" + info.symLinkTarget().toUtf8() : mergeRead(path));
    }
    return entries;
}

} // namespace detail_adventuremergemodeltest

using namespace detail_adventuremergemodeltest;

// Gives each test fresh services, an app model on top of them and an empty library folder below
// the temporary path. Most tests then replace the hooks of a merge, while the last one leaves them
// alone and works on real files.
class AdventureMergeModelTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The organize score reads the history in the run's support folder:
        // start without the checks of earlier tests.
        QFile::remove(OrganizeHistoryStore::file());
        // The services come first because the app model is built on a raw pointer to them. The
        // arrangement file lies below the temporary path, so tests do not share it.
        services = std::make_unique<MergeServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The model goes before the services, since it was given a bare pointer to them and must
        // not outlive them.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    void setTrips(const QList<Trip>& trips)
    {
        // The folder is set before the trips, whose folders such as "2026/Alpen" are relative to
        // it. The events are processed so that reactions queued by these changes have run before
        // the test goes on.
        services->library->setFolder(library);
        services->library->setTrips(trips);
        QCoreApplication::processEvents();
    }
    /// A merge of "Alpen Import" into "Alpen" whose plan is the given one.
    std::shared_ptr<AdventureMergeModel> planned(const Plan& plan)
    {
        // No target is set here: the helper relies on "Alpen" (day 12) being preselected for the
        // import (day 13). With dates or titles that score too low, makePlan would have no target
        // and the stage would stay at choosing.
        const Trip source = mergeTrip(QStringLiteral("2026/Alpen Import"), QStringLiteral("Alpen Import"), {13});
        const Trip target = mergeTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {12});
        setTrips({target, source});
        auto merge = AdventureMergeModel::create(source, {target, source}, kelvast::Calendar::utc());
        // The hook must be in place before makePlan. It returns a captured copy of the plan
        // whatever it is asked, so the folders of these trips need not exist on disk.
        merge->hooks.plan = [plan](const QString&, const Trip&, const Trip&) { return plan; };
        merge->makePlan(library, {target, source});
        // An EXPECT, because ASSERT can't be used in a function that returns a value. After a
        // timeout the failure is recorded and the merge is still returned, only not in the planned
        // stage.
        EXPECT_TRUE(waitFor([&] { return merge->stage() == Stage::planned(); }));
        return merge;
    }

    // Declared before the model, so that it is destroyed after it even when the explicit resets do
    // not run.
    std::unique_ptr<MergeServices> services;
    std::unique_ptr<AppModel> model;
    // The path of the library folder. `services->library` is a different thing: the store that is
    // told this path in setTrips.
    QString library;
};

// The threshold is strict: a score of exactly 3 preselects nothing. Equal scores are settled by
// title and not by list order, which is why "Zeltplatz" is listed before "Almhütte" and still
// loses.
TEST_F(AdventureMergeModelTest, PreselectsTheFirstCandidateAboveThree)
{
    const Trip source = mergeTrip(QStringLiteral("2026/Import 3"), QStringLiteral("Import 3"), {10}, false);
    struct Case {
        const char* name;
        QList<Trip> others;
        // Empty means that no target may be preselected.
        std::optional<QString> expected;
    };
    const QList<Case> cases{
        // Two days apart scores 3: only weak candidates, the user chooses.
        {"none above 3",
         {mergeTrip(QStringLiteral("2026/Berg"), QStringLiteral("Berg"), {12}, false),
          mergeTrip(QStringLiteral("2026/See"), QStringLiteral("See"), {16}, false)},
         std::nullopt},
        // Both on the same days (4 each): the first by title.
        {"two above 3",
         {mergeTrip(QStringLiteral("2026/Zeltplatz"), QStringLiteral("Zeltplatz"), {10}, false),
          mergeTrip(QStringLiteral("2026/Almhütte"), QStringLiteral("Almhütte"), {10}, false),
          mergeTrip(QStringLiteral("2026/Berg"), QStringLiteral("Berg"), {12}, false)},
         QStringLiteral("2026/Almhütte")},
    };
    for (const Case& c : cases) {
        // The source is passed in along with the others, as it would be in a full list of trips,
        // and must not be offered as its own target. In the second case four trips go in and three
        // candidates come out.
        AdventureMergeModel merge(source, c.others + QList<Trip>{source}, kelvast::Calendar::utc());
        EXPECT_EQ(merge.target(), c.expected) << c.name;
        EXPECT_EQ(merge.stage(), Stage::choosing()) << c.name;
        EXPECT_EQ(merge.candidates().size(), c.others.size()) << c.name;
        EXPECT_FALSE(merge.plan()) << c.name;
    }
}

// Plans are read in the background, so a result can arrive after the target it was made for has
// been left. The test forces that order with a semaphore and checks that such a result never
// replaces the current plan or stage.
TEST_F(AdventureMergeModelTest, AnotherTargetDropsTheLatePlanAndNoneEndsTheReading)
{
    const Trip source = mergeTrip(QStringLiteral("2026/Alpen Import"), QStringLiteral("Alpen Import"), {13});
    const Trip alpen = mergeTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {12});
    const Trip berg = mergeTrip(QStringLiteral("2026/Berg"), QStringLiteral("Berg"), {20});
    const QList<Trip> trips{alpen, berg, source};
    setTrips(trips);
    AdventureMergeModel merge(source, trips, kelvast::Calendar::utc());
    ASSERT_EQ(merge.target(), QStringLiteral("2026/Alpen"));

    // Planning for "Alpen" waits until the test lets it go.
    auto release = std::make_shared<QSemaphore>();
    const Plan alpenPlan{{Move{QStringLiteral("a.jpg"), QStringLiteral("a.jpg"), 1}}, {}, {}, {}};
    const Plan bergPlan{{Move{QStringLiteral("b.jpg"), QStringLiteral("b.jpg"), 1}}, {}, {}, {}};
    // acquire() blocks the thread that plans, so the calls below can go on only because planning
    // runs off the test's thread. The semaphore is captured as a shared pointer, which keeps it
    // alive for a planner that outlasts the test body.
    merge.hooks.plan = [release, alpenPlan, bergPlan](const QString&, const Trip&, const Trip& target) {
        if (target.folder == QStringLiteral("2026/Alpen")) {
            release->acquire();
            return alpenPlan;
        }
        return bergPlan;
    };
    // A plan that is ignored changes nothing one could wait for. This signal marks the moment when
    // a late result was dropped, so the checks after it really run after its arrival.
    QSignalSpy dropped(&merge, &AdventureMergeModel::planDropped);
    // Confirmed before any plan exists, so that the change of target below has a confirmation to
    // clear.
    merge.setConfirmed(true);
    merge.makePlan(library, trips);
    EXPECT_EQ(merge.stage(), Stage::planning());

    // Another target: plan and confirmation go at once; its own plan comes.
    merge.setTarget(QStringLiteral("2026/Berg"));
    EXPECT_FALSE(merge.confirmed());
    merge.makePlan(library, trips);
    // The plan for "Berg" has to finish while the one for "Alpen" is still blocked. If plans were
    // read strictly one after the other, this wait would time out.
    ASSERT_TRUE(waitFor([&] { return merge.stage() == Stage::planned(); }));
    EXPECT_EQ(merge.plan(), bergPlan);
    // One permit frees exactly one blocked planner. The second visit to "Alpen" below blocks again
    // and needs its own release.
    release->release();
    ASSERT_TRUE(waitFor([&] { return dropped.size() == 1; }));
    EXPECT_EQ(merge.plan(), bergPlan);
    EXPECT_EQ(merge.target(), QStringLiteral("2026/Berg"));

    // Back to "Alpen", then no target while it reads: the stage returns to
    // choosing and the late plan is dropped.
    merge.setTarget(QStringLiteral("2026/Alpen"));
    EXPECT_FALSE(merge.plan());
    merge.makePlan(library, trips);
    EXPECT_EQ(merge.stage(), Stage::planning());
    merge.setTarget(std::nullopt);
    EXPECT_EQ(merge.stage(), Stage::choosing());
    release->release();
    ASSERT_TRUE(waitFor([&] { return dropped.size() == 2; }));
    EXPECT_EQ(merge.stage(), Stage::choosing());
    EXPECT_FALSE(merge.plan());
    // Without a target there is nothing to plan.
    merge.makePlan(library, trips);
    // Can be checked without waiting: a planning that had started would show at once as the
    // planning stage, as it does after the earlier calls.
    EXPECT_EQ(merge.stage(), Stage::choosing());
}

TEST_F(AdventureMergeModelTest, SummaryAndMoveSentence)
{
    QStringList photos;
    for (int i = 1; i <= 12; ++i)
        photos << QStringLiteral("p%1.jpg").arg(i);
    // The trip holds the names used for photos and videos in the moves below, up to p12.jpg and
    // v2.mp4. The .xmp names are not part of it and must be counted as other files.
    const Trip source = adventure(QStringLiteral("2026/Alpen Import"), QStringLiteral("Alpen Import"), photos,
                                  {QStringLiteral("v1.mp4"), QStringLiteral("v2.mp4")});
    AdventureMergeModel merge(source, {source});
    // Builds the given numbers of photo, video and other moves. Each keeps its name at the top
    // level, so these moves name no destination folder.
    const auto moves = [](int photoCount, int videoCount, int others) {
        QList<Move> made;
        for (int i = 1; i <= photoCount; ++i)
            made << Move{QStringLiteral("p%1.jpg").arg(i), QStringLiteral("p%1.jpg").arg(i), 1};
        for (int i = 1; i <= videoCount; ++i)
            made << Move{QStringLiteral("v%1.mp4").arg(i), QStringLiteral("v%1.mp4").arg(i), 1};
        for (int i = 1; i <= others; ++i)
            made << Move{QStringLiteral("x%1.xmp").arg(i), QStringLiteral("x%1.xmp").arg(i), 1};
        return made;
    };
    // Other files are called "weitere" only next to photos or videos; alone they are plain
    // "Dateien". So 12, 2 and 1 give a comma, then "und" before the last part, while 0, 0 and 2
    // give "2 Dateien". Counts take the German thousands point, and an empty list gives "Nichts".
    const QList<std::pair<QList<Move>, QString>> table{
        {moves(3, 1, 0), QStringLiteral("3 Fotos und 1 Video")},
        {moves(12, 2, 1), QStringLiteral("12 Fotos, 2 Videos und 1 weitere Datei")},
        {moves(0, 0, 2), QStringLiteral("2 Dateien")},
        {moves(0, 0, 1), QStringLiteral("1 Datei")},
        {moves(1, 0, 3), QStringLiteral("1 Foto und 3 weitere Dateien")},
        {moves(0, 0, 1234), QStringLiteral("1.234 Dateien")},
        {{}, QStringLiteral("Nichts")},
    };
    for (const auto& [given, expected] : table)
        EXPECT_EQ(merge.summary(given), expected);

    // Before any plan is set there is no sentence at all, which differs from the "Nichts ziehen"
    // of a plan without moves.
    EXPECT_EQ(merge.moveSentence(QStringLiteral("Alpen")), QString());
    // Only doubles: nothing moves, yet the plan is not empty.
    Plan doubles;
    doubles.doubles = moves(2, 0, 0);
    merge.setPlan(doubles);
    EXPECT_FALSE(merge.plan()->isEmpty());
    // The sentence counts the moves only, not the doubles. The singular verb is for exactly one
    // move, so zero takes the plural "ziehen".
    EXPECT_EQ(merge.moveSentence(QStringLiteral("Alpen")),
              QStringLiteral("Nichts ziehen von „Alpen Import“ nach „Alpen“."));
    // One destination folder names the place; one move "zieht".
    Plan one;
    one.moves = {Move{QStringLiteral("p1.jpg"), QStringLiteral("Sony A7/p1.jpg"), 1}};
    merge.setPlan(one);
    EXPECT_EQ(merge.moveSentence(QStringLiteral("Alpen")),
              QStringLiteral("1 Foto zieht von „Alpen Import“ nach „Alpen/Sony A7“."));
    // Two destinations: the target title alone.
    one.moves << Move{QStringLiteral("v1.mp4"), QStringLiteral("Video/v1.mp4"), 1};
    merge.setPlan(one);
    EXPECT_EQ(merge.moveSentence(QStringLiteral("Alpen")),
              QStringLiteral("1 Foto und 1 Video ziehen von „Alpen Import“ nach „Alpen“."));
}

TEST_F(AdventureMergeModelTest, FilesTakeTheirFactsFromTheAdventure)
{
    Trip trip = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {QStringLiteral("a.jpg")},
                          {QStringLiteral("b.mp4")});
    kelvast::MediaFacts photo;
    photo.camera = QStringLiteral("ILCE-7M4");
    photo.device = kelvast::Device::sony;
    photo.isEdited = true;
    trip.facts.insert(trip.photos[0].path, photo);
    kelvast::MediaFacts video;
    video.kind = kelvast::MediaKind::video;
    trip.facts.insert(trip.videos[0].path, video);
    kelvast::AdventureMerge::Listing listing;
    // The first two names have facts in the trip and the other two do not belong to it. The last
    // one contains a control character and a ".." step: it must still come back as an entry, just
    // without facts.
    listing.files = {{QStringLiteral("a.jpg"), 5},
                     {QStringLiteral("b.mp4"), 6},
                     {QStringLiteral("c.txt"), 7},
                     {QStringLiteral("bad\x01/../x.jpg"), 8}};
    const QList<kelvast::AdventureMerge::File> files = AdventureMergeModel::files(listing, trip);
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files[0].kind, kelvast::AdventureMerge::File::Kind::photo);
    EXPECT_EQ(files[0].camera, QStringLiteral("ILCE-7M4"));
    // The brand is the label of the device, separate from the camera model checked above.
    EXPECT_EQ(files[0].brand, kelvast::label(kelvast::Device::sony));
    EXPECT_TRUE(files[0].isEdited);
    EXPECT_EQ(files[0].size, 5);
    EXPECT_EQ(files[1].kind, kelvast::AdventureMerge::File::Kind::video);
    // The video's facts name no device, so there is no brand to show.
    EXPECT_FALSE(files[1].brand);
    for (int i : {2, 3}) {
        // The kind comes from the trip and not from the file name: the last entry ends in .jpg and
        // still has none.
        EXPECT_FALSE(files[i].kind) << i;
        EXPECT_FALSE(files[i].camera) << i;
        EXPECT_FALSE(files[i].isEdited) << i;
    }
}

// The backup folder exists and is set in both rounds, and only its availability changes. The run
// must get the backup as mirror, and access must be asked for it, only in the round where it is
// available.
TEST_F(AdventureMergeModelTest, MirrorOnlyWithAnAvailableBackupAndScore100WithoutACheck)
{
    const QString backup = tempPath(QStringLiteral("Backup"));
    QDir().mkpath(backup);
    const Plan plan{{Move{QStringLiteral("a.jpg"), QStringLiteral("a.jpg"), 1}}, {}, {}, {}};
    for (const bool available : {false, true}) {
        services->backup->setBackupFolder(backup);
        services->backup->available = available;
        auto merge = planned(plan);
        // A start value that neither round expects, so a run hook that was never called can't pass
        // for one that was given no mirror.
        std::optional<QString> mirror = QStringLiteral("unset");
        QStringList protectedPaths;
        QStringList asked;
        std::optional<int> score;
        // Grants what it is asked for. The paths it returns are the ones the run receives, which
        // is why `asked` and `protectedPaths` are compared with the same list.
        merge->hooks.access = [&asked](const QStringList& paths) {
            asked = paths;
            return std::optional(paths);
        };
        merge->hooks.run = [&](const Plan&, const QString&, const QString& source, const QString& target,
                               const std::optional<QString>& givenMirror, const QStringList& given,
                               const kelvast::OrganizeCleanup::TrashOperation&,
                               const kelvast::AdventureMerge::MergeProgress&,
                               const kelvast::AdventureMerge::MergeCheckpoint&,
                               const kelvast::OrganizeCleanup::JournalSink&, const std::optional<QDateTime>&) {
            EXPECT_EQ(source, QStringLiteral("2026/Alpen Import"));
            EXPECT_EQ(target, QStringLiteral("2026/Alpen"));
            mirror = givenMirror;
            protectedPaths = given;
            return kelvast::OrganizeCleanup::Outcome{QDateTime::currentDateTimeUtc(), {}, {}};
        };
        merge->hooks.saveLog = [](const kelvast::OrganizeCleanup::Outcome&) { return true; };
        // No hook for the last check's score is set in this test, so the model falls back to the
        // history, which SetUp has emptied. That is where the 100 comes from.
        merge->hooks.record = [&score](const kelvast::OrganizeCleanup::Outcome&, int given) { score = given; };
        merge->hooks.followUp = [](const kelvast::OrganizeRelocation&) {};
        merge->start(model->libraryMove());
        // The stage changes within start itself, before the run reports anything. The total of 1
        // is the single move of the plan.
        EXPECT_EQ(merge->stage(), Stage::running(0, 1));
        ASSERT_TRUE(waitFor([&] { return merge->stage() == Stage::finished(); }));
        const QStringList expected = available ? QStringList{library, backup} : QStringList{library};
        EXPECT_EQ(asked, expected) << available;
        EXPECT_EQ(protectedPaths, expected) << available;
        EXPECT_EQ(mirror, available ? std::optional(backup) : std::nullopt);
        // The organize history holds no check here.
        EXPECT_EQ(score, 100);
    }
}

// The order matters to whoever listens: the log is saved before the history is written, and the
// outcome is set before the stage says finished, so a listener to that stage can already read it.
TEST_F(AdventureMergeModelTest, CompletionRunsInOrderAndLateProgressIsIgnored)
{
    const Plan plan{{Move{QStringLiteral("a.jpg"), QStringLiteral("a.jpg"), 1}},
                    {Move{QStringLiteral("b.jpg"), QStringLiteral("b.jpg"), 1}},
                    {},
                    {}};
    auto merge = planned(plan);
    QStringList calls;
    kelvast::AdventureMerge::MergeProgress progress;
    kelvast::OrganizeCleanup::Outcome finalOutcome{QDateTime::currentDateTimeUtc(), {}, {}};
    // Two finished steps, while the checkpoint below reports one. The number in each recorded call
    // thus tells which outcome it was given.
    finalOutcome.done.append(kelvast::OrganizeCleanup::Done{});
    finalOutcome.done.append(kelvast::OrganizeCleanup::Done{});
    merge->hooks.access = [](const QStringList& paths) { return std::optional(paths); };
    merge->hooks.run = [&progress, finalOutcome](
                           const Plan&, const QString&, const QString&, const QString&, const std::optional<QString>&,
                           const QStringList&, const kelvast::OrganizeCleanup::TrashOperation&,
                           const kelvast::AdventureMerge::MergeProgress& reports,
                           const kelvast::AdventureMerge::MergeCheckpoint& checkpoint,
                           const kelvast::OrganizeCleanup::JournalSink&, const std::optional<QDateTime>&) {
        // Keeps a copy of the progress callback so that the test can call it once more after the
        // run has ended.
        progress = reports;
        reports(1, 3);
        // A checkpoint in the middle of the run saves the log with the steps done so far. It gives
        // "log:1" but no history entry, which is written only for the final outcome.
        kelvast::OrganizeCleanup::Outcome partial = finalOutcome;
        partial.done.removeLast();
        checkpoint(partial);
        return finalOutcome;
    };
    merge->hooks.saveLog = [&calls](const kelvast::OrganizeCleanup::Outcome& outcome) {
        calls << QStringLiteral("log:%1").arg(outcome.done.size());
        return true;
    };
    merge->hooks.lastCheckScore = [] { return std::optional(71); };
    merge->hooks.record = [&calls](const kelvast::OrganizeCleanup::Outcome& outcome, int score) {
        calls << QStringLiteral("history:%1:%2").arg(outcome.done.size()).arg(score);
    };
    merge->hooks.followUp = [&calls](const kelvast::OrganizeRelocation&) { calls << QStringLiteral("followUp"); };
    QList<Stage> stages;
    // Connected after planning is over, so the first recorded stage is the running one set by
    // start.
    QObject::connect(merge.get(), &AdventureMergeModel::stageChanged, merge.get(), [&] {
        stages << merge->stage();
        if (merge->stage() == Stage::finished())
            calls << QStringLiteral("finished");
    });
    QObject::connect(merge.get(), &AdventureMergeModel::outcomeChanged, merge.get(),
                     [&] { calls << QStringLiteral("outcome"); });

    merge->start(model->libraryMove());
    ASSERT_TRUE(waitFor([&] { return merge->stage() == Stage::finished(); }));
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("log:1"), QStringLiteral("log:2"), QStringLiteral("history:2:71"),
                           QStringLiteral("followUp"), QStringLiteral("outcome"), QStringLiteral("finished")}));
    // The first total is one move plus one double, so 0 of 2. The report from the run then
    // replaces both numbers, giving 1 of 3.
    EXPECT_EQ(stages, (QList<Stage>{Stage::running(0, 2), Stage::running(1, 3), Stage::finished()}));
    EXPECT_EQ(merge->outcome(), finalOutcome);

    // A report that comes after the end: queued behind it, the marker shows it was handled.
    progress(3, 3);
    bool handled = false;
    QMetaObject::invokeMethod(
        qApp, [&handled] { handled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return handled; }));
    EXPECT_EQ(merge->stage(), Stage::finished());
    // A second start does nothing.
    merge->start(model->libraryMove());
    EXPECT_EQ(merge->stage(), Stage::finished());
}

TEST_F(AdventureMergeModelTest, RefusedAccessKeepsPlannedAndUndoRunsOnceItIsGranted)
{
    const Plan plan{{Move{QStringLiteral("a.jpg"), QStringLiteral("a.jpg"), 1}}, {}, {}, {}};
    auto merge = planned(plan);
    int runs = 0;
    bool grant = false;
    // `grant` is captured by reference, so the test can switch between refusing and granting
    // without setting the hook again. An empty answer means refused.
    merge->hooks.access = [&grant](const QStringList& paths) { return grant ? std::optional(paths) : std::nullopt; };
    kelvast::OrganizeCleanup::Outcome outcome{QDateTime::currentDateTimeUtc(), {kelvast::OrganizeCleanup::Done{}}, {}};
    merge->hooks.run = [&runs, outcome](auto&&...) {
        ++runs;
        return outcome;
    };
    merge->hooks.saveLog = [](const kelvast::OrganizeCleanup::Outcome&) { return true; };
    merge->hooks.record = [](const kelvast::OrganizeCleanup::Outcome&, int) {};
    merge->hooks.followUp = [](const kelvast::OrganizeRelocation&) {};
    int undos = 0;
    // The undo asks for access itself, through the function it is given. An empty answer stands
    // for nothing undone, and `undos` counts only the calls that were granted.
    merge->hooks.undo = [&undos](const kelvast::OrganizeCleanup::Outcome&, const AdventureMergeModel::Access& access,
                                 const std::optional<QString>& givenLibrary) {
        EXPECT_TRUE(givenLibrary);
        std::optional<QString> answer;
        if (access(QStringList{*givenLibrary})) {
            ++undos;
            answer = QStringLiteral("1 Schritt zurückgenommen.");
        }
        return QtFuture::makeReadyFuture(answer);
    };

    // Undo before any outcome does nothing.
    merge->undo(model->libraryMove());
    EXPECT_EQ(undos, 0);
    merge->start(model->libraryMove());
    // A refusal leaves the plan in place and never reaches the run, so the same merge can be
    // started again below.
    EXPECT_EQ(merge->stage(), Stage::planned());
    EXPECT_EQ(runs, 0);

    grant = true;
    merge->start(model->libraryMove());
    ASSERT_TRUE(waitFor([&] { return merge->stage() == Stage::finished(); }));
    EXPECT_EQ(runs, 1);

    grant = false;
    QSignalSpy undone(merge.get(), &AdventureMergeModel::undoneChanged);
    merge->undo(model->libraryMove());
    // Refused: nothing, and undo stays possible.
    bool handled = false;
    // The answer of the undo may arrive through the event loop. This marker is queued after the
    // call, so the check below does not run too early.
    QMetaObject::invokeMethod(
        qApp, [&handled] { handled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return handled; }));
    EXPECT_FALSE(merge->undone());
    grant = true;
    merge->undo(model->libraryMove());
    ASSERT_TRUE(waitFor([&] { return merge->undone().has_value(); }));
    EXPECT_EQ(merge->undone(), QStringLiteral("1 Schritt zurückgenommen."));
    merge->undo(model->libraryMove());
    // The third call finds an answer already set and does not undo again. The single signal also
    // shows that the refused attempt announced nothing.
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(undone.size(), 1);
    EXPECT_EQ(merge->stage(), Stage::finished());
}

// No hook is replaced here, so planning, moving, logging and undo work on the files written below.
// Each file stands for one outcome: a plain move, a move out of a subfolder, an equal double, a
// clash and a link.
TEST_F(AdventureMergeModelTest, MergesRealFoldersAndUndoBringsEveryByteBack)
{
    const QString sourceFolder = library + QStringLiteral("/2026/Alpen Import");
    const QString targetFolder = library + QStringLiteral("/2026/Alpen");
    ASSERT_NO_FATAL_FAILURE(mergeWrite(targetFolder + QStringLiteral("/kept.jpg"), "target photo"));
    ASSERT_NO_FATAL_FAILURE(mergeWrite(targetFolder + QStringLiteral("/same.jpg"), "same bytes"));
    // The same name with different content on both sides, 5 bytes here and 13 in the source: a
    // clash, which must leave both files as they are.
    ASSERT_NO_FATAL_FAILURE(mergeWrite(targetFolder + QStringLiteral("/taken.jpg"), "short"));
    ASSERT_NO_FATAL_FAILURE(mergeWrite(sourceFolder + QStringLiteral("/new.jpg"), "a new photo"));
    ASSERT_NO_FATAL_FAILURE(mergeWrite(sourceFolder + QStringLiteral("/Tag 2/more.jpg"), "another one"));
    ASSERT_NO_FATAL_FAILURE(mergeWrite(sourceFolder + QStringLiteral("/same.jpg"), "same bytes"));
    ASSERT_NO_FATAL_FAILURE(mergeWrite(sourceFolder + QStringLiteral("/taken.jpg"), "a longer text"));
    // The link text is relative, so it points to new.jpg beside the link. Merging moves that file
    // away and leaves the link without a target.
    ASSERT_TRUE(QFile::link(QStringLiteral("new.jpg"), sourceFolder + QStringLiteral("/link.jpg")));
    const QMap<QString, QByteArray> sourceBefore = mergeSnapshot(sourceFolder);
    const QMap<QString, QByteArray> targetBefore = mergeSnapshot(targetFolder);

    const Trip source = adventure(QStringLiteral("2026/Alpen Import"), QStringLiteral("Alpen Import"),
                                  {QStringLiteral("new.jpg"), QStringLiteral("Tag 2/more.jpg"),
                                   QStringLiteral("same.jpg"), QStringLiteral("taken.jpg")});
    const Trip target =
        adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                  {QStringLiteral("kept.jpg"), QStringLiteral("same.jpg"), QStringLiteral("taken.jpg")});
    setTrips({target, source});
    auto merge = AdventureMergeModel::create(source, {target, source});
    // Set explicitly, so that this test does not depend on how the candidates are scored.
    merge->setTarget(target.folder);
    merge->makePlan(library, {target, source});
    ASSERT_TRUE(waitFor([&] { return merge->stage() == Stage::planned(); }));
    ASSERT_TRUE(merge->plan());
    EXPECT_EQ(merge->plan()->moves.size(), 2);
    // The size is that of the content: "same bytes" has 10 bytes.
    EXPECT_EQ(merge->plan()->doubles, (QList<Move>{Move{QStringLiteral("same.jpg"), QStringLiteral("same.jpg"), 10}}));
    EXPECT_EQ(merge->plan()->clashes.size(), 1);
    // The link is not among the photos of the trip, so the plan must take it from the folder
    // itself.
    EXPECT_EQ(merge->plan()->stays, QStringList{QStringLiteral("link.jpg")});

    // Only the library: no backup here.
    merge->start(model->libraryMove());
    ASSERT_TRUE(waitFor([&] { return merge->stage() == Stage::finished(); }));
    ASSERT_TRUE(merge->outcome());
    EXPECT_EQ(mergeRead(targetFolder + QStringLiteral("/new.jpg")), "a new photo");
    EXPECT_EQ(mergeRead(targetFolder + QStringLiteral("/Tag 2/more.jpg")), "another one");
    EXPECT_FALSE(QFileInfo::exists(sourceFolder + QStringLiteral("/new.jpg")));
    // The equal double went to the Trash; the clash and the link stay.
    EXPECT_FALSE(QFileInfo::exists(sourceFolder + QStringLiteral("/same.jpg")));
    EXPECT_EQ(mergeRead(sourceFolder + QStringLiteral("/taken.jpg")), "a longer text");
    EXPECT_EQ(mergeRead(targetFolder + QStringLiteral("/taken.jpg")), "short");
    // isSymLink() also holds for a link whose target has been moved away, where exists() would say
    // false.
    EXPECT_TRUE(QFileInfo(sourceFolder + QStringLiteral("/link.jpg")).isSymLink());
    // Two moves, the double, and "Tag 2", which the merge emptied, in the Trash.
    EXPECT_EQ(merge->outcome()->done.size(), 4);
    EXPECT_FALSE(QFileInfo::exists(sourceFolder + QStringLiteral("/Tag 2")));
    // The protocol for undo from the organize page, and the history.
    EXPECT_TRUE(model->cleanupLog().latest());
    EXPECT_FALSE(QDir(OrganizeCleanupLog::folder()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(model->organizeHistory().history().entries.isEmpty());

    merge->undo(model->libraryMove());
    ASSERT_TRUE(waitFor([&] { return merge->undone().has_value(); }));
    // Compares paths and bytes, so this covers the double brought back from the Trash as well as
    // "Tag 2", which shows through the file inside it.
    EXPECT_EQ(mergeSnapshot(sourceFolder), sourceBefore);
    EXPECT_EQ(mergeSnapshot(targetFolder), targetBefore);
}

} // namespace quorvel::testing
