/*
 * Drives OrganizeCloudModel through test doubles for OneDrive, the protection compare and the
 * check itself. A test sets inputs on drive and protection, which together form the key, then
 * awaits refresh, which runs the check only when the key differs from the one last checked.
 * check.answer supplies the next result and check.calls counts the runs, so a test that changes
 * the answer must also change the key. Holding the gate keeps a check running while the test
 * alters inputs. The closing key test needs no fixture and compares key values directly.
 */
#include "Quorvel/tests/OrganizeCloudTestSupport.h"

#include "library/OrganizeCloudOnly.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing::organizecloud;
using kelvast::OrganizeCloudCheck::CloudOnly;
using Summary = OrganizeCloudModel::Summary;

namespace detail_OrganizeCloudModelTest {

// A cloud-only folder in the placed state, for which the summary yields a note. The counts are the
// same at each call, so two folders differ by path and place alone.
CloudOnly needingNote(const QString& path, const QString& place)
{
    CloudOnly folder;
    folder.path = path;
    folder.place = place;
    folder.files = 2;
    folder.bytes = 2000;
    folder.state = CloudOnly::State::placed();
    return folder;
}

// The id is fixed, so two jobs built with the same date differ in their move alone. The key test
// needs that: with a fresh id per job, the case with another target would be unequal through the
// id already.
kelvast::CloudRelocation relocationJob(const QString& from, const QString& to, const QDateTime& date)
{
    return kelvast::CloudRelocation(QUuid(QStringLiteral("{5d0c6a52-0a43-4a8e-9d36-8c1f0c1b7a11}")), date,
                                    QStringLiteral("Bilder"), {{from, to}});
}

} // namespace detail_OrganizeCloudModelTest

using namespace detail_OrganizeCloudModelTest;

// Adds nothing to the shared fixture; the subclass gives these tests a suite name of their own.
class OrganizeCloudModelTest : public CloudOrderTest {};

// Adds the requirements step by step, with the key absent until the last one is met. The plans of
// another library go in together with a compare date and an inventory, which leaves the library as
// the one thing that can still hold the key back.
TEST_F(OrganizeCloudModelTest, TheKeyNeedsAConnectionPlansOfThisLibraryACompareAndAListing)
{
    EXPECT_EQ(model->key(), std::nullopt);
    drive.setState(kelvast::OneDriveService::State::connected);
    EXPECT_TRUE(model->isAvailable());
    EXPECT_EQ(model->key(), std::nullopt);
    protection->setPlannedLibrary(QStringLiteral("/anderswo/Bibliothek"));
    protection->setLastChecked(checkedAt);
    // A default-built inventory already counts as a listing; nullopt is what stands for none.
    protection->setDrive(kelvast::RemoteInventory{});
    EXPECT_EQ(model->key(), std::nullopt) << "plans of another library";
    protection->setPlannedLibrary(library.folder());
    ASSERT_TRUE(model->key().has_value());
    EXPECT_EQ(model->key()->checked, checkedAt);
    EXPECT_EQ(model->key()->mirror, drive.defaultFolder());
    protection->setDrive(std::nullopt);
    EXPECT_EQ(model->key(), std::nullopt) << "no OneDrive listing";

    // Without an inventory there is nothing to check, whatever the key says.
    protection->setDrive(kelvast::RemoteInventory{});
    EXPECT_EQ(await(model->refresh()), std::nullopt);
    EXPECT_EQ(check.calls, 0);
}

// Shows both ways in which refresh avoids work: a stored summary for an unchanged key, and one
// running check shared by callers who ask for the same key.
TEST_F(OrganizeCloudModelTest, TwoRefreshesWithoutChangeCheckOnce)
{
    ready();
    QSignalSpy checking(model.get(), &OrganizeCloudModel::isCheckingChanged);
    QSignalSpy summaries(model.get(), &OrganizeCloudModel::summaryChanged);
    const std::optional<Summary> first = await(model->refresh());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->mirror, drive.defaultFolder());
    EXPECT_EQ(model->summary(), first);
    EXPECT_EQ(model->checkedKey(), model->key());
    EXPECT_EQ(check.calls, 1);
    // One signal when the check starts and one when it ends.
    EXPECT_EQ(checking.count(), 2);
    EXPECT_EQ(summaries.count(), 1);

    // Not awaited, because the future has to be finished on return. The counts below stay at one
    // check and two signals.
    QFuture<std::optional<Summary>> second = model->refresh();
    EXPECT_TRUE(second.isFinished()) << "an unchanged key answers at once";
    EXPECT_EQ(second.result(), first);
    EXPECT_FALSE(model->isChecking());
    EXPECT_EQ(check.calls, 1);
    EXPECT_EQ(checking.count(), 2);

    // Two refreshes for one new key while the check computes share it.
    check.held = true;
    // The quota is part of the key, so a new one is enough to make refresh check a second time.
    drive.setQuota(kelvast::DriveQuota{1000, 400, 0});
    QFuture<std::optional<Summary>> third = model->refresh();
    QFuture<std::optional<Summary>> fourth = model->refresh();
    EXPECT_TRUE(model->isChecking());
    EXPECT_EQ(checking.count(), 3);
    // Both futures are requested before the release, so neither can find the check already
    // finished.
    check.gate.release();
    EXPECT_TRUE(await(third).has_value());
    EXPECT_TRUE(await(fourth).has_value());
    EXPECT_EQ(check.calls, 2);
    // The shared check adds one start and one end to the two signals from before, although two
    // callers waited for it.
    EXPECT_EQ(checking.count(), 4);
    EXPECT_FALSE(model->isChecking());
}

// A result is kept only if the key it was computed for still holds when the check ends. Here the
// compare date moves on by 600 seconds in between, so the result belongs to a key that is no
// longer current.
TEST_F(OrganizeCloudModelTest, ACompareThatEndsWhileACheckRunsDropsItsResult)
{
    ready();
    check.held = true;
    QFuture<std::optional<Summary>> running = model->refresh();
    // Waits until the check has begun. With the date changed earlier, the check might simply start
    // with the new key, and nothing would be dropped.
    ASSERT_TRUE(waitFor([this] { return check.calls == 1; }));
    EXPECT_TRUE(model->isChecking());
    protection->setLastChecked(checkedAt.addSecs(600));
    check.gate.release();
    EXPECT_EQ(await(running), std::nullopt) << "the summary stored before: none";
    EXPECT_EQ(model->summary(), std::nullopt);
    EXPECT_EQ(model->checkedKey(), std::nullopt);
    EXPECT_FALSE(model->isChecking());

    // Later checks run through without the gate. The next refresh has no checked key to match, so
    // it checks again and stores the key with the later date.
    check.held = false;
    ASSERT_TRUE(await(model->refresh()).has_value());
    EXPECT_EQ(check.calls, 2);
    ASSERT_TRUE(model->checkedKey().has_value());
    EXPECT_EQ(model->checkedKey()->checked, checkedAt.addSecs(600));
}

// After a new choice two folders are in play: key follows the chosen one at once, while
// mirrorFolder keeps to the folder of the stored summary until a refresh has run.
TEST_F(OrganizeCloudModelTest, AFolderChoiceChangesTheKeyAndSigningOutClearsTheSummary)
{
    ready();
    ASSERT_TRUE(await(model->refresh()).has_value());
    const std::optional<OrganizeCloudModel::Key> before = model->key();
    QSignalSpy inputs(model.get(), &OrganizeCloudModel::inputsChanged);
    drive.choose(QStringLiteral("Fotos/Bibliothek"));
    // A lower bound only: how often a single choice signals is left open.
    EXPECT_GE(inputs.count(), 1);
    EXPECT_NE(model->key(), before);
    EXPECT_EQ(model->mirrorFolder(), drive.defaultFolder()) << "the summary's folder until the next check";
    ASSERT_TRUE(await(model->refresh()).has_value());
    EXPECT_EQ(check.calls, 2);
    EXPECT_EQ(check.lastMirror, QStringLiteral("Fotos/Bibliothek"));
    EXPECT_EQ(model->mirrorFolder(), QStringLiteral("Fotos/Bibliothek"));

    drive.setState(kelvast::OneDriveService::State::signedOut);
    EXPECT_FALSE(model->isAvailable());
    // The refresh without a connection is what the next lines look at: it answers nullopt, leaves
    // no summary and no checked key behind, and does not run the check.
    EXPECT_EQ(await(model->refresh()), std::nullopt);
    EXPECT_EQ(model->summary(), std::nullopt);
    EXPECT_EQ(model->checkedKey(), std::nullopt);
    EXPECT_EQ(check.calls, 2);
}

// moveInOneDrive queues a job and sets comparesAfterMoves only with a summary, a move in it and a
// connection. The test lacks one of these at a time, and the flag has to stay false each time.
TEST_F(OrganizeCloudModelTest, MovingInOneDriveNeedsMovesAndAConnection)
{
    ready();
    model->moveInOneDrive();
    EXPECT_FALSE(model->comparesAfterMoves()) << "no summary";
    ASSERT_TRUE(await(model->refresh()).has_value());
    model->moveInOneDrive();
    EXPECT_FALSE(model->comparesAfterMoves()) << "no moves";
    EXPECT_TRUE(drive.relocations().jobs.isEmpty());

    check.answer.moves = {{QStringLiteral("Alt/Alpen"), QStringLiteral("2024/Alpen")}};
    // The changed answer alone would go unseen, since refresh returns the stored summary for an
    // unchanged key. A compare date 60 seconds later forces a new check.
    protection->setLastChecked(checkedAt.addSecs(60));
    ASSERT_TRUE(await(model->refresh()).has_value());
    drive.setState(kelvast::OneDriveService::State::signedOut);
    model->moveInOneDrive();
    EXPECT_FALSE(model->comparesAfterMoves()) << "not connected";
    // No refresh ran while signed out, so the summary with its one move is still there and can be
    // queued right after reconnecting.
    drive.setState(kelvast::OneDriveService::State::connected);
    model->moveInOneDrive();
    EXPECT_TRUE(model->comparesAfterMoves());
    ASSERT_EQ(drive.relocations().jobs.size(), 1);
    EXPECT_EQ(drive.relocations().jobs[0].moves(), check.answer.moves);
    EXPECT_EQ(model->summary()->moves, check.answer.moves) << "the summary stays as it is";
    EXPECT_NE(model->key(), model->checkedKey()) << "the queue is part of the key";

    model->retryMoves();
    EXPECT_EQ(drive.retries, 1);
}

// comparesAfterMoves is a wish that an outdated summary fulfils once. It survives a refresh during
// a running compare and is used up when a compare starts.
TEST_F(OrganizeCloudModelTest, AnOutdatedSummaryStartsTheCompareOnlyWhenNoneRuns)
{
    ready();
    check.answer.isOutdated = true;
    model->setComparesAfterMoves(true);
    Protection::CompareProgress progress;
    progress.libraryPlace = QStringLiteral("Bibliothek");
    protection->setCompare(progress);
    EXPECT_TRUE(model->isComparing());
    ASSERT_TRUE(await(model->refresh()).has_value());
    EXPECT_EQ(protection->compares, 0);
    EXPECT_TRUE(model->comparesAfterMoves());

    protection->setCompare(std::nullopt);
    // A new quota gives a new key, so refresh runs the check again and meets the outdated answer
    // now that no compare is running.
    drive.setQuota(kelvast::DriveQuota{5000, 1000, 10});
    ASSERT_TRUE(await(model->refresh()).has_value());
    EXPECT_EQ(protection->compares, 1);
    EXPECT_FALSE(model->comparesAfterMoves());

    // Without the wish an outdated summary starts nothing.
    drive.setQuota(kelvast::DriveQuota{5000, 1200, 10});
    ASSERT_TRUE(await(model->refresh()).has_value());
    EXPECT_EQ(protection->compares, 1);
}

// cloudOnlyNotes refreshes by itself: the test never calls refresh, yet the summary is there
// afterwards and the check count rises.
TEST_F(OrganizeCloudModelTest, NoteActionsCarryTheOneNowAndNoneForAnOutdatedSummary)
{
    ready();
    EXPECT_TRUE(await(model->cloudOnlyNotes(std::nullopt)).isEmpty());
    EXPECT_EQ(check.calls, 0) << "without a library nothing is checked";

    check.answer.cloudOnly = {needingNote(QStringLiteral("Alt/Alpen"), QStringLiteral("2024/Alpen")),
                              needingNote(QStringLiteral("Alt/Rom"), QStringLiteral("2025/Rom"))};
    const QList<kelvast::OrganizeCleanup::Action> actions =
        await(model->cloudOnlyNotes(QStringLiteral("/home/anna/Bilder/Bibliothek")));
    ASSERT_EQ(actions.size(), 2);
    // Two actions but one reading of the clock, so both carry the same time.
    EXPECT_EQ(clockReads, 1);
    const QList<kelvast::OrganizeCloudOnly::Note> notes = model->summary()->notes();
    for (qsizetype i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i],
                  kelvast::OrganizeCloudOnly::action(notes[i], QStringLiteral("/home/anna/Bilder/Bibliothek"), now));

    check.answer.isOutdated = true;
    // New date, new key: without it the summary from before would still answer and the list would
    // hold two actions again.
    protection->setLastChecked(checkedAt.addSecs(60));
    EXPECT_TRUE(await(model->cloudOnlyNotes(QStringLiteral("/home/anna/Bilder/Bibliothek"))).isEmpty());
    EXPECT_EQ(check.calls, 2);
}

// Equality and hash have to cover the same fields, or equal keys could get different hashes and a
// set would miss them. Each unequal case changes one field of base and expects both to notice.
TEST(OrganizeCloudModelKey, EqualityAndHashFollowAllFiveFields)
{
    using Key = OrganizeCloudModel::Key;
    const QDateTime at(QDate(2026, 3, 14), QTime(20, 15), QTimeZone::utc());
    Key base{at, QStringLiteral("Bilder"), kelvast::SyncScope(), {}, std::nullopt};
    base.relocations.jobs = {relocationJob(QStringLiteral("Alt/Alpen"), QStringLiteral("2024/Alpen"), at)};
    // Works on a copy, so base stays the same for all cases and a case differs from it by its own
    // change alone.
    const auto changed = [&base](const std::function<void(Key&)>& change) {
        Key key = base;
        change(key);
        return key;
    };
    const struct {
        const char* name;
        Key other;
        bool equal;
    } cases[] = {
        {"the same", changed([](Key&) {}), true},
        {"another compare", changed([](Key& k) { k.checked = k.checked.addSecs(1); }), false},
        {"another folder", changed([](Key& k) { k.mirror = QStringLiteral("Fotos"); }), false},
        {"another scope",
         changed([](Key& k) { k.scope = kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly); }), false},
        {"a quota of zeros against none", changed([](Key& k) {
             // Three zeros are still a quota and must not equal nullopt, so the hash has to tell a
             // present value from none as well.
             k.quota = kelvast::DriveQuota{0, 0, 0};
         }),
         false},
        {"one job with a problem",
         changed([](Key& k) { k.relocations.jobs[0].problem = QStringLiteral("Keine Verbindung"); }), false},
        {"one job with another target", changed([at](Key& k) {
             k.relocations.jobs = {relocationJob(QStringLiteral("Alt/Alpen"), QStringLiteral("2023/Alpen"), at)};
         }),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.name;
        // Unequal keys may share a hash in general; for these fixed values a difference shows that
        // the changed field goes into it.
        EXPECT_EQ(qHash(base) == qHash(c.other), c.equal) << c.name;
    }

    // Quotas: equal when all three numbers are, and hashed over each.
    const Key quota = changed([](Key& k) { k.quota = kelvast::DriveQuota{1000, 400, 20}; });
    const struct {
        kelvast::DriveQuota other;
        bool equal;
    } quotas[] = {
        {{1000, 400, 20}, true}, {{1001, 400, 20}, false}, {{1000, 401, 20}, false}, {{1000, 400, 21}, false}};
    // After the equal first row, each row raises one number by 1, so a number left out of the
    // comparison or the hash would make its row fail.
    for (const auto& q : quotas) {
        const Key other = changed([&q](Key& k) { k.quota = q.other; });
        EXPECT_EQ(quota == other, q.equal);
        EXPECT_EQ(qHash(quota) == qHash(other), q.equal);
    }
    // base goes in twice and is kept once, which takes a hash and an equality that agree.
    QSet<Key> keys{base, quota, base};
    EXPECT_EQ(keys.size(), 2);
}
