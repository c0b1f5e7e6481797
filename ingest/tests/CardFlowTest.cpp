#include "ingest/CardFlow.h"
#include "IngestTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvast;

TEST(CardFlowTest, NextStep)
{
    using S = CardFlow::Step;
    struct Row {
        const char* name;
        CardFlow::State state;
        S step;
    };
    auto st = [](auto change) {
        CardFlow::State s;
        s.hasSecondPlace = true;
        s.securedOnward = true;
        change(s);
        return s;
    };
    const QList<Row> table = {
        {"released while busy", st([](auto& s) {
             s.isReleased = true;
             s.isBusy = true;
             s.missing = 3;
         }),
         S::free},
        {"busy with missing files", st([](auto& s) {
             s.isBusy = true;
             s.missing = 3;
         }),
         S::waitForCopies},
        {"missing", st([](auto& s) { s.missing = 3; }), S::copy},
        {"failed copy, unchecked", st([](auto& s) {
             s.missing = 3;
             s.copyFailed = true;
             s.uncheckedAlreadyThere = 1;
         }),
         S::checkContents},
        {"failed copy, no second place", st([](auto& s) {
             s.missing = 3;
             s.copyFailed = true;
             s.hasSecondPlace = false;
         }),
         S::needsSecondPlace},
        {"failed copy, not secured", st([](auto& s) {
             s.missing = 3;
             s.copyFailed = true;
             s.securedOnward = false;
         }),
         S::secureOnward},
        {"failed copy, secured", st([](auto& s) {
             s.missing = 3;
             s.copyFailed = true;
         }),
         S::stuck},
        {"held on card", st([](auto& s) { s.heldOnCard = 2; }), S::stuck},
        {"all sent onward", st([](auto&) {}), S::waitForCopies},
        {"no second place", st([](auto& s) { s.hasSecondPlace = false; }), S::needsSecondPlace},
        {"negative counts", st([](auto& s) {
             s.missing = -1;
             s.heldOnCard = -4;
         }),
         S::waitForCopies},
        {"failed content check", st([](auto& s) { s.failedChecks = 1; }), S::stuck},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CardFlow::next(row.state), row.step);
    }
}

TEST(CardFlowTest, UnreadableCheckWithoutStepMakesTheCardStuck)
{
    const CardItem a = ingesttest::item(QStringLiteral("DCIM/A.ARW"));
    const CardItem b = ingesttest::item(QStringLiteral("DCIM/B.ARW"));
    const QList<ImportCheckResult> results{ImportCheckResult::alreadyThere(a, ingesttest::path("t/A.ARW")),
                                           ImportCheckResult::alreadyThere(b, ingesttest::path("t/B.ARW"))};
    const CardSafety::Contents contents{{a.path, CardSafety::ContentCheck::identical},
                                        {b.path, CardSafety::ContentCheck::unreadable}};
    const ImportPlan plan = ImportPlanner::plan(results, ingesttest::path("t"), contents, {}, {});
    EXPECT_TRUE(plan.steps.isEmpty());
    CardFlow::State state;
    state.hasSecondPlace = true;
    state.securedOnward = true;
    state.failedChecks = CardFlow::failedChecks(results, contents, plan);
    EXPECT_EQ(state.failedChecks, 1);
    EXPECT_EQ(CardFlow::next(state), CardFlow::Step::stuck);
    EXPECT_EQ(CardSafety::releaseCheck(results, QHash<RelativePath, qint64>{}, contents),
              CardSafety::ReleaseCheck::revoke);

    // A different file gets a second copy planned: that is work, not a dead end.
    const CardSafety::Contents different{{a.path, CardSafety::ContentCheck::identical},
                                         {b.path, CardSafety::ContentCheck::different}};
    const ImportPlan withCopy = ImportPlanner::plan(results, ingesttest::path("t"), different, {}, {});
    EXPECT_EQ(withCopy.steps.size(), 1);
    EXPECT_EQ(CardFlow::failedChecks(results, different, withCopy), 0);
}

TEST(CardFlowTest, Trail)
{
    using M = Trail::MarkState;
    CardFlow::Progress p;
    Trail t = CardFlow::trail(p);
    EXPECT_EQ(t.summit, QStringLiteral("frei"));
    ASSERT_EQ(t.marks.size(), 3);
    EXPECT_EQ(t.marks.at(0), (Trail::Mark{QStringLiteral("SD-Karte"), M::open}));
    EXPECT_EQ(t.marks.at(1), (Trail::Mark{QStringLiteral("Bibliothek"), M::open}));
    EXPECT_EQ(t.marks.at(2), (Trail::Mark{QStringLiteral("Backup"), M::open}));
    p.isChecked = true;
    p.missing = 3;
    p.secondPlace = CardFlow::SecondPlace::oneDrive;
    t = CardFlow::trail(p);
    EXPECT_EQ(t.marks.at(0).state, M::done);
    EXPECT_EQ(t.marks.at(1).state, M::single);
    EXPECT_EQ(t.marks.at(2), (Trail::Mark{QStringLiteral("OneDrive"), M::open}));
    p.missing = 0;
    p.uncheckedAlreadyThere = 2;
    EXPECT_EQ(CardFlow::trail(p).marks.at(1).state, M::open);
    p.uncheckedAlreadyThere = 0;
    EXPECT_EQ(CardFlow::trail(p).marks.at(1).state, M::done);
    // Files held back for their name lie only on the card: the library step is not done.
    p.heldOnCard = 8;
    EXPECT_EQ(CardFlow::trail(p).marks.at(1).state, M::single);
    p.heldOnCard = 0;
    p.isReleased = true;
    p.secondPlace = CardFlow::SecondPlace::both;
    t = CardFlow::trail(p);
    for (const auto& m : t.marks)
        EXPECT_EQ(m.state, M::done);
    EXPECT_EQ(t.marks.at(2).title, QStringLiteral("Backup · OneDrive"));
}
