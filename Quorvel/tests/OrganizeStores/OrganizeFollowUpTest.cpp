/*
 * Exercises what OrganizeFollowUp does to the app's stores after folders have moved. apply runs
 * the store updates and a first refresh before it returns, and hands back futures for the rest:
 * assignments and shots, the fingerprint caches and a second refresh after a delay.
 * FollowUpRecorder holds the data and logs calls by name, so the tests can compare order as well
 * as content. ManualLater keeps the delayed step until a test runs it. The static carried and
 * widened are also tested directly, without stores.
 */
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/OrganizeFollowUpTestSupport.h"
#include "files/FingerprintCache.h"

#include <QTemporaryDir>

namespace quorvel::testing {

using kelvast::OrganizeRelocation;
using kelvast::RelativePath;

namespace {

// Unwraps the result of make without a check, so the text has to be a valid relative path.
RelativePath followUpPath(const QString& text)
{
    return *RelativePath::make(text);
}

/// "2026/Alp" became "2026/Alpen-Tirol": the folder and its one photo.
OrganizeRelocation followUpAlpMove()
{
    return OrganizeRelocation({{QStringLiteral("2026/Alp"), QStringLiteral("2026/Alpen-Tirol")}},
                              {{QStringLiteral("2026/Alp"), QStringLiteral("2026/Alpen-Tirol")}});
}

// Each assignment gets a new id and the same fixed date, so tests recognise it by its title, which
// the recorder also writes into its calls. Without an adventure, pass an empty optional.
kelvast::tasks::Assignment followUpAssignment(const QString& title, const QStringList& material,
                                              const std::optional<QString>& adventure)
{
    kelvast::tasks::Assignment assignment(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::reel,
                                          QDateTime(QDate{2026, 3, 1}, QTime(9, 0), Qt::UTC));
    for (const QString& path : material)
        assignment.material.append(followUpPath(path));
    assignment.adventureID = adventure;
    return assignment;
}

// A fresh id per rule lets a test see that a carried rule is still the same rule.
kelvast::UploadRule followUpRule(kelvast::UploadRule::Scope scope)
{
    return kelvast::UploadRule{QUuid::createUuid(), std::move(scope), {}};
}

} // namespace

// The recorder and the manual timer belong to the fixture, so a test can fill the stores before
// apply and read them afterwards.
class OrganizeFollowUpTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        followUp = std::make_unique<OrganizeFollowUp>(stores);
        // Replaces the real wait. Otherwise the second refresh would come four seconds later by
        // itself, and a test could neither trigger it nor keep it out of the recorded calls.
        followUp->later = timer.later();
    }
    void TearDown() override
    {
        // Goes first, while the stores it writes to and whatever the base class set up still
        // exist.
        followUp.reset();
        AppCoreTest::TearDown();
    }

    FollowUpRecorder stores;
    ManualLater timer;
    std::unique_ptr<OrganizeFollowUp> followUp;
};

// An empty relocation skips the carrying steps, even with a library and an assignment in the
// stores, and leaves two refreshes: one inside apply and one from the delayed call.
TEST_F(OrganizeFollowUpTest, AnEmptyRelocationOnlyRefreshesTwiceFourSecondsApart)
{
    stores.library = tempPath(QStringLiteral("Bibliothek"));
    stores.entries = {{AssignmentScope::solo(), followUpAssignment(QStringLiteral("Reel"), {"2026/Alp/a.jpg"}, {})}};
    const OrganizeFollowUp::Started started = followUp->apply(OrganizeRelocation{});
    EXPECT_EQ(stores.calls, QStringList{QStringLiteral("refresh")});
    EXPECT_EQ(timer.delay, std::chrono::milliseconds(4000));
    EXPECT_FALSE(started.refresh.isFinished());
    // Gives queued work a chance to run, so the single refresh below shows that the second one
    // waits for the timer and not merely for the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(stores.calls, QStringList{QStringLiteral("refresh")});
    ASSERT_TRUE(timer.run);
    timer.run();
    EXPECT_EQ(stores.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("refresh")}));
    EXPECT_TRUE(started.refresh.isFinished());
    // A timer that fires once more changes nothing.
    timer.run();
    EXPECT_EQ(stores.calls.size(), 2);
}

// Cancelling the future brings the second refresh forward instead of dropping it, so the total
// stays at two. The timer fired afterwards must not add a third.
TEST_F(OrganizeFollowUpTest, ACancelledWaitRefreshesAtOnce)
{
    OrganizeFollowUp::Started started = followUp->apply(OrganizeRelocation{});
    started.refresh.cancel();
    // The refresh may come after cancel has returned, so the test waits for it instead of looking
    // at once.
    ASSERT_TRUE(waitFor([&] { return stores.calls.size() == 2; }));
    timer.run();
    EXPECT_EQ(stores.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("refresh")}));
}

// The stores hold something under 2026/Alp wherever a call depends on a change: ratings, both
// scopes, a routing rule, an assignment and a shot. Without these entries their calls would be
// missing from the list.
TEST_F(OrganizeFollowUpTest, TheStepsRunInTheirOrderAndTheTasksAfterTheReturn)
{
    // The second rating sits in 2026/Alpen, which begins like 2026/Alp but is not inside it. It
    // has to keep its key, so a plain prefix comparison without the slash would fail here.
    stores.ratings = {{QStringLiteral("2026/Alp/a.jpg"), 4}, {QStringLiteral("2026/Alpen/b.jpg"), 2}};
    stores.backup = kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly, QSet<QString>{"2026/Alp"});
    stores.cloud = kelvast::SyncScope(kelvast::SyncScope::Direction::both, QSet<QString>{"2026/Alp"});
    stores.cloudRouting.rules = {followUpRule(kelvast::UploadRule::Scope::adventure(QStringLiteral("2026/Alp")))};
    stores.entries = {
        {AssignmentScope::solo(), followUpAssignment(QStringLiteral("Reel"), {"2026/Alp/a.jpg"}, "2026/Alp")}};
    kelvast::tasks::ShotRequest wish(QUuid::createUuid(), QStringLiteral("Gipfel"), QStringLiteral("ich"),
                                     QDateTime(QDate{2026, 3, 1}, QTime(9, 0), Qt::UTC));
    wish.material = {followUpPath(QStringLiteral("2026/Alp/a.jpg"))};
    wish.adventureID = QStringLiteral("2026/Alp");
    stores.shotEntries = {{AssignmentScope::solo(), wish}};

    const OrganizeFollowUp::Started started = followUp->apply(followUpAlpMove());
    // Compared as a whole, so an added, missing or swapped step fails. The refresh comes last,
    // when the stores already have the new paths.
    const QStringList synchronous{
        QStringLiteral("arrangement"),    QStringLiteral("collections"),
        QStringLiteral("folders"),        QStringLiteral("plannedAdventures"),
        QStringLiteral("projects"),       QStringLiteral("setOwnRatings"),
        QStringLiteral("adventureNotes"), QStringLiteral("rejects"),
        QStringLiteral("setBackupScope"), QStringLiteral("setCloudScope"),
        QStringLiteral("setRouting"),     QStringLiteral("oneDrive 2026/Alp > 2026/Alpen-Tirol"),
        QStringLiteral("refresh")};
    EXPECT_EQ(stores.calls, synchronous);
    EXPECT_EQ(stores.lastRelocation, followUpAlpMove());
    EXPECT_EQ(stores.ratings,
              (QHash<QString, qint64>{{QStringLiteral("2026/Alpen-Tirol/a.jpg"), 4},
                                      {QStringLiteral("2026/Alpen/b.jpg"), 2}}));

    ASSERT_TRUE(waitFor([&] { return started.assignments.isFinished(); }));
    // Everything after the synchronous calls, cut off by their count. The delayed refresh cannot
    // slip in between, since the timer is run by hand further down.
    EXPECT_EQ(stores.calls.mid(synchronous.size()),
              (QStringList{QStringLiteral("updateAssignment Reel"), QStringLiteral("updateShot Gipfel")}));
    ASSERT_EQ(stores.updated.size(), 1);
    EXPECT_EQ(stores.updated[0].material, QList<RelativePath>{followUpPath("2026/Alpen-Tirol/a.jpg")});
    EXPECT_EQ(stores.updated[0].adventureID, QStringLiteral("2026/Alpen-Tirol"));
    ASSERT_EQ(stores.updatedShots.size(), 1);
    EXPECT_EQ(stores.updatedShots[0].adventureID, QStringLiteral("2026/Alpen-Tirol"));
    timer.run();
    EXPECT_EQ(stores.calls.last(), QStringLiteral("refresh"));
    // Without library or backup folder no cache is touched.
    EXPECT_TRUE(started.fingerprints.isFinished());
}

// carried rewrites rules for adventures that moved or lie in a moved folder, and keeps the number,
// order and ids of the rules. The third move concerns a single file, so the adventure 2026/Japan
// stays where it is.
TEST_F(OrganizeFollowUpTest, RoutingRulesFollowMovedAndInnerAdventuresOnly)
{
    const OrganizeRelocation relocation({{QStringLiteral("2026/Alp"), QStringLiteral("2026/Alpen-Tirol")},
                                         {QStringLiteral("2025/Tirol"), QStringLiteral("2024/Tirol")},
                                         {QStringLiteral("2026/Japan/a.jpg"), QStringLiteral("2026/Kyoto/a.jpg")}},
                                        {});
    struct Case {
        const char* what;
        QString before;
        QString after;
    };
    // In the second case 2025/Tirol/Tag1 lies under the move from 2025/Tirol to 2024/Tirol and
    // ends as 2024/Tirol: the rule takes the target of the move and drops the part below it.
    const Case cases[] = {
        {"the moved folder itself", "2026/Alp", "2026/Alpen-Tirol"},
        {"inside a moved folder", "2025/Tirol/Tag1", "2024/Tirol"},
        {"a name that only begins alike", "2026/Alpen", "2026/Alpen"},
        {"an adventure that lost one file", "2026/Japan", "2026/Japan"},
    };
    kelvast::CloudRouting routing;
    // Starred and assignment rules are built without a folder. Placed at both ends, they show that
    // such rules pass through unchanged, and they shift the cases by one, so case i is rule i + 1.
    routing.rules.append(followUpRule(kelvast::UploadRule::Scope::starred(4)));
    for (const Case& c : cases)
        routing.rules.append(followUpRule(kelvast::UploadRule::Scope::adventure(c.before)));
    routing.rules.append(followUpRule(kelvast::UploadRule::Scope::assignments()));
    const kelvast::CloudRouting carried = OrganizeFollowUp::carried(routing, relocation);
    ASSERT_EQ(carried.rules.size(), routing.rules.size());
    EXPECT_EQ(carried.rules.first(), routing.rules.first());
    EXPECT_EQ(carried.rules.last(), routing.rules.last());
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const kelvast::UploadRule& rule = carried.rules[i + 1];
        EXPECT_EQ(rule.scope.folder, cases[i].after) << cases[i].what;
        EXPECT_EQ(rule.id, routing.rules[i + 1].id) << cases[i].what;
    }

    // A routing in which no rule changes is not written.
    stores.cloudRouting.rules = {routing.rules[3], routing.rules[4], routing.rules[0]};
    followUp->apply(relocation);
    EXPECT_FALSE(stores.calls.contains(QStringLiteral("setRouting")));
    // Neither are unmoved ratings and whole-library scopes.
    EXPECT_FALSE(stores.calls.contains(QStringLiteral("setOwnRatings")));
    EXPECT_FALSE(stores.calls.contains(QStringLiteral("setBackupScope")));
    EXPECT_TRUE(stores.calls.filter(QStringLiteral("oneDrive")).isEmpty());
}

// widened adds the new path beside the old one and keeps the direction. From 2026/Alp and
// 2026/Alpen the move makes three folders, since 2026/Alpen is not part of it and gains nothing.
TEST_F(OrganizeFollowUpTest, ScopesAreWidenedAndKeepTheirDirectionAlsoAlongTheInverse)
{
    const kelvast::SyncScope listed(kelvast::SyncScope::Direction::uploadOnly, QSet<QString>{"2026/Alp", "2026/Alpen"});
    EXPECT_EQ(OrganizeFollowUp::widened(listed, followUpAlpMove()),
              kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly,
                                 QSet<QString>{"2026/Alp", "2026/Alpen", "2026/Alpen-Tirol"}));
    // The undo brings the earlier path back; the carried one stays.
    const kelvast::SyncScope carried(kelvast::SyncScope::Direction::both, QSet<QString>{"2026/Alpen-Tirol"});
    EXPECT_EQ(OrganizeFollowUp::widened(carried, followUpAlpMove().inverse()),
              kelvast::SyncScope(kelvast::SyncScope::Direction::both, QSet<QString>{"2026/Alpen-Tirol", "2026/Alp"}));
    // Without a folder list the scope covers the whole library, so the moved folder is in it
    // already. Adding the new path would turn it into a scope for that one folder.
    const kelvast::SyncScope whole(kelvast::SyncScope::Direction::downloadOnly);
    EXPECT_EQ(OrganizeFollowUp::widened(whole, followUpAlpMove()), whole);

    stores.backup = listed;
    stores.cloud = carried;
    // Along the inverse the moved folder is 2026/Alpen-Tirol. The backup list does not have it and
    // stays as it is; the cloud list does and gains 2026/Alp.
    followUp->apply(followUpAlpMove().inverse());
    EXPECT_EQ(stores.backup, listed);
    EXPECT_EQ(stores.cloud.folders, (QSet<QString>{"2026/Alpen-Tirol", "2026/Alp"}));
    // The filter matches the names of both scope setters, so a single hit also shows that the
    // unchanged backup scope was not written.
    EXPECT_EQ(stores.calls.filter(QStringLiteral("Scope")), QStringList{QStringLiteral("setCloudScope")});
}

// The cache is keyed by relative path, so after a move the old key would no longer match the
// photo. The test saves a cache, applies the move and loads the file again to find the entry under
// its new key.
TEST_F(OrganizeFollowUpTest, TheFingerprintCachesOfLibraryAndBackupAreRewrittenOnAWorker)
{
    QTemporaryDir support;
    ASSERT_TRUE(support.isValid());
    stores.support = support.path();
    stores.library = tempPath(QStringLiteral("Bibliothek"));
    stores.backupFolderPath = tempPath(QStringLiteral("Sicherung"));
    // Both photos share one entry, and the expected result uses it again: the move changes a key,
    // not the value stored under it.
    const kelvast::FingerprintCache::Entry entry{120, 1'700'000'000.0, QStringLiteral("abc")};
    kelvast::FingerprintCache cache;
    cache.entries = {{QStringLiteral("2026/Alp/a.jpg"), entry}, {QStringLiteral("2026/Alpen/b.jpg"), entry}};
    cache.volume = QStringLiteral("uuid:1234");
    const QString libraryCache = kelvast::FingerprintStore::cacheFile(support.path(), *stores.library);
    // Has to be on disk before apply, which works from the file and knows nothing of this object.
    cache.save(libraryCache);
    const QString backupCache = kelvast::FingerprintStore::cacheFile(support.path(), *stores.backupFolderPath);

    const OrganizeFollowUp::Started started = followUp->apply(followUpAlpMove());
    // Loading earlier could read the file before it is rewritten. The wait also keeps the
    // temporary folder in place until the worker is done.
    ASSERT_TRUE(waitFor([&] { return started.fingerprints.isFinished(); }));
    const kelvast::FingerprintCache carried = kelvast::FingerprintCache::load(libraryCache);
    EXPECT_EQ(carried.entries,
              (QHash<QString, kelvast::FingerprintCache::Entry>{{QStringLiteral("2026/Alpen-Tirol/a.jpg"), entry},
                                                                {QStringLiteral("2026/Alpen/b.jpg"), entry}}));
    EXPECT_EQ(carried.volume, cache.volume);
    // The backup folder has no cache yet and gets none.
    EXPECT_FALSE(QFileInfo::exists(backupCache));
}

// Five assignments separate the cases: two with moved material whose writing fails, one of a team,
// one that nothing moves and one where only the briefing names the moved photo. That makes three
// attempts, one success and one message.
TEST_F(OrganizeFollowUpTest, OnlyChangedPersonalAssignmentsAreWrittenAndAFailureIsToldOnce)
{
    kelvast::tasks::Assignment withBriefing =
        followUpAssignment(QStringLiteral("Cover"), {"2026/Alpen/x.jpg"}, "2026/Alpen");
    // Material and adventure lie in 2026/Alpen and stay; the moved path appears only in the cover
    // and the crop. A follow-up that looked at the material alone would miss this assignment.
    withBriefing.briefing.cover = kelvast::tasks::BriefingCover{followUpPath("2026/Alp/a.jpg"), std::nullopt};
    withBriefing.briefing.crops = {
        kelvast::tasks::BriefingCrop(followUpPath("2026/Alp/a.jpg"), QStringLiteral("4:5"), 0.1, 0.1, 0.5, 0.5)};
    stores.entries = {
        {AssignmentScope::solo(), followUpAssignment(QStringLiteral("Eins"), {"2026/Alp/a.jpg"}, "2026/Alp")},
        {AssignmentScope::team(QUuid::createUuid()),
         followUpAssignment(QStringLiteral("Team"), {"2026/Alp/a.jpg"}, "2026/Alp")},
        {AssignmentScope::solo(), followUpAssignment(QStringLiteral("Ruhig"), {"2026/Alpen/x.jpg"}, "2026/Alpen")},
        {AssignmentScope::solo(), followUpAssignment(QStringLiteral("Zwei"), {"2026/Alp/a.jpg"}, {})},
        {AssignmentScope::solo(), withBriefing},
    };
    // A returned text means that the write failed. Cover comes after both failing titles, so its
    // update shows that a failure does not stop the rest.
    stores.failure = [](const kelvast::tasks::Assignment& assignment) -> std::optional<QString> {
        if (assignment.title == QStringLiteral("Eins") || assignment.title == QStringLiteral("Zwei"))
            return QStringLiteral("Die Aufgabe ließ sich nicht schreiben.");
        return std::nullopt;
    };

    const OrganizeFollowUp::Started started = followUp->apply(followUpAlpMove());
    ASSERT_TRUE(waitFor([&] { return started.assignments.isFinished(); }));
    // Team is not attempted although its material moved, and Ruhig is left out because carrying it
    // changes nothing.
    EXPECT_EQ(stores.calls.filter(QStringLiteral("update")),
              (QStringList{QStringLiteral("updateAssignment Eins"), QStringLiteral("updateAssignment Zwei"),
                           QStringLiteral("updateAssignment Cover")}));
    EXPECT_EQ(stores.message, QStringLiteral("Die Aufgabe ließ sich nicht schreiben."));
    // Two writes failed with the same text, but the message is set once.
    EXPECT_EQ(stores.messageSets, 1);
    // A failed write is logged among the calls but not kept in updated, which leaves Cover alone.
    ASSERT_EQ(stores.updated.size(), 1);
    const kelvast::tasks::Assignment& cover = stores.updated[0];
    EXPECT_EQ(cover.material, withBriefing.material);
    EXPECT_EQ(cover.adventureID, withBriefing.adventureID);
    EXPECT_EQ(cover.briefing.cover->path, followUpPath("2026/Alpen-Tirol/a.jpg"));
    ASSERT_EQ(cover.briefing.crops.size(), 1);
    EXPECT_EQ(cover.briefing.crops[0].path(), followUpPath("2026/Alpen-Tirol/a.jpg"));
    // Only the path of a crop is replaced; its rect and aspect have to survive.
    EXPECT_EQ(cover.briefing.crops[0].rect(), withBriefing.briefing.crops[0].rect());
    EXPECT_EQ(cover.briefing.crops[0].aspect(), QStringLiteral("4:5"));
}

} // namespace quorvel::testing
