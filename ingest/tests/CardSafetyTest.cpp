#include "ingest/CardSafety.h"
#include "IngestTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace kelvast;
using ingesttest::item;
using ingesttest::path;

class CardSafetyTest : public ::testing::Test {
protected:
    CardItem photo = item(QStringLiteral("DCIM/A.ARW"));
    CardItem xmp = item(QStringLiteral("DCIM/A.XMP"));
    RelativePath photoLib = path("t/fotos/A.ARW");
    RelativePath xmpLib = path("t/fotos/A.XMP");

    QList<ImportCheckResult> bothThere() const
    {
        return {ImportCheckResult::alreadyThere(photo, photoLib), ImportCheckResult::alreadyThere(xmp, xmpLib)};
    }
    CardSafety::Contents bothIdentical() const
    {
        return {{photo.path, CardSafety::ContentCheck::identical}, {xmp.path, CardSafety::ContentCheck::identical}};
    }
};

TEST_F(CardSafetyTest, EmptyCard)
{
    EXPECT_EQ(CardSafety::standing({}, std::nullopt, {}), CardSafety::Standing{});
    EXPECT_EQ(CardSafety::verdict({}, std::nullopt, {}), CardSafety::Verdict::safeToFormat());
    EXPECT_EQ(CardSafety::releaseCheck({}, QHash<RelativePath, qint64>{}, {}), CardSafety::ReleaseCheck::pending);
}

TEST_F(CardSafetyTest, StandingCountsShotsOnly)
{
    const QHash<RelativePath, qint64> copies{{photoLib, 2}, {xmpLib, 2}};
    EXPECT_EQ(CardSafety::standing(bothThere(), copies, bothIdentical()), (CardSafety::Standing{1, 1, 1, 1}));
    const QList<ImportCheckResult> sidecarOnly{ImportCheckResult::alreadyThere(xmp, xmpLib)};
    EXPECT_EQ(CardSafety::standing(sidecarOnly, copies, bothIdentical()), (CardSafety::Standing{0, 0, 0, 0}));
    EXPECT_EQ(CardSafety::verdict(sidecarOnly, std::nullopt, {}), CardSafety::Verdict::onlyOneCopy(1));
    CardItem blocked = photo;
    blocked.isBlocked = true;
    const QList<ImportCheckResult> blockedThere{ImportCheckResult::alreadyThere(blocked, photoLib)};
    EXPECT_EQ(CardSafety::standing(blockedThere, copies, {}), (CardSafety::Standing{1, 0, 0, 0}));
    EXPECT_EQ(CardSafety::verdict(blockedThere, copies, {}), CardSafety::Verdict::missing(1));
}

TEST_F(CardSafetyTest, VerdictsAndReleaseChecks)
{
    using R = CardSafety::ReleaseCheck;
    const QHash<RelativePath, qint64> twice{{photoLib, 2}, {xmpLib, 3}};
    const QHash<RelativePath, qint64> once{{photoLib, 1}, {xmpLib, 2}};
    EXPECT_EQ(CardSafety::verdict(bothThere(), std::nullopt, bothIdentical()), CardSafety::Verdict::onlyOneCopy(2));
    EXPECT_EQ(CardSafety::releaseCheck(bothThere(), std::nullopt, bothIdentical()), R::pending);
    EXPECT_EQ(CardSafety::releaseCheck(bothThere(), QHash<RelativePath, qint64>{}, bothIdentical()), R::revoke);
    EXPECT_EQ(CardSafety::verdict(bothThere(), once, bothIdentical()), CardSafety::Verdict::onlyOneCopy(1));
    EXPECT_EQ(CardSafety::releaseCheck(bothThere(), once, bothIdentical()), R::revoke);
    EXPECT_EQ(CardSafety::verdict(bothThere(), twice, bothIdentical()), CardSafety::Verdict::safeToFormat());
    EXPECT_EQ(CardSafety::releaseCheck(bothThere(), twice, bothIdentical()), R::release);
    // One file without a content check: safe, but not released yet.
    const CardSafety::Contents onlyPhoto{{photo.path, CardSafety::ContentCheck::identical}};
    EXPECT_EQ(CardSafety::verdict(bothThere(), twice, onlyPhoto), CardSafety::Verdict::safeToFormat());
    EXPECT_EQ(CardSafety::releaseCheck(bothThere(), twice, onlyPhoto), R::pending);
    EXPECT_EQ(CardSafety::releaseCheck(bothThere(), twice, {}), R::pending);
    for (auto bad : {CardSafety::ContentCheck::different, CardSafety::ContentCheck::unreadable}) {
        CardSafety::Contents contents = bothIdentical();
        contents[xmp.path] = bad;
        EXPECT_EQ(CardSafety::releaseCheck(bothThere(), twice, contents), R::revoke);
        EXPECT_EQ(CardSafety::verdict(bothThere(), twice, contents), CardSafety::Verdict::missing(1));
    }
    const QList<ImportCheckResult> clash{ImportCheckResult::nameClash(photo, photoLib),
                                         ImportCheckResult::alreadyThere(xmp, xmpLib)};
    EXPECT_EQ(CardSafety::verdict(clash, twice, bothIdentical()), CardSafety::Verdict::missing(1));
    EXPECT_EQ(CardSafety::releaseCheck(clash, twice, bothIdentical()), R::revoke);
}

TEST_F(CardSafetyTest, EmptyFilesCountAsHeldOnceCompared)
{
    // An empty file is never copied onward, so no other place lists it.
    CardItem empty = item(QStringLiteral("DCIM/EMPTY.JPG"), 0);
    const RelativePath emptyLib = path("t/fotos/EMPTY.JPG");
    const QList<ImportCheckResult> results{ImportCheckResult::alreadyThere(photo, photoLib),
                                           ImportCheckResult::alreadyThere(empty, emptyLib)};
    const CardSafety::Contents contents{{photo.path, CardSafety::ContentCheck::identical},
                                        {empty.path, CardSafety::ContentCheck::identical}};
    const QHash<RelativePath, qint64> copies{{photoLib, 2}, {emptyLib, 1}};
    EXPECT_EQ(CardSafety::releaseCheck(results, copies, contents), CardSafety::ReleaseCheck::release);
    EXPECT_EQ(CardSafety::standing(results, copies, contents).twice, 2);
    EXPECT_EQ(CardSafety::releaseCheck(results, std::nullopt, contents), CardSafety::ReleaseCheck::pending);
    // Still needs its content check and its place in the library.
    EXPECT_EQ(CardSafety::releaseCheck(results, copies, {{photo.path, CardSafety::ContentCheck::identical}}),
              CardSafety::ReleaseCheck::pending);
    const QList<ImportCheckResult> emptyMissing{ImportCheckResult::alreadyThere(photo, photoLib),
                                                ImportCheckResult::missing(empty)};
    EXPECT_EQ(CardSafety::releaseCheck(emptyMissing, copies, contents), CardSafety::ReleaseCheck::revoke);
}

TEST_F(CardSafetyTest, ReleaseOnlyWhenEveryFileIsSafe)
{
    std::mt19937 random(20261216);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    int releases = 0;
    for (int round = 0; round < 4000; ++round) {
        const int count = pick(5);
        QList<ImportCheckResult> results;
        QHash<RelativePath, qint64> counts;
        CardSafety::Contents contents;
        for (int i = 0; i < count; ++i) {
            const QString name =
                QStringLiteral("DCIM/F%1.%2").arg(i).arg(pick(2) ? QStringLiteral("ARW") : QStringLiteral("XMP"));
            CardItem it = item(name, pick(4) == 0 ? 0 : 100 + i);
            it.isBlocked = pick(12) == 0;
            const RelativePath lib = path(QStringLiteral("lib/") + name);
            switch (pick(6)) {
            case 0:
                results.push_back(ImportCheckResult::missing(it));
                break;
            case 1:
                results.push_back(ImportCheckResult::nameClash(it, lib));
                break;
            default:
                results.push_back(ImportCheckResult::alreadyThere(it, lib));
                break;
            }
            if (pick(5) != 0)
                counts.insert(lib, pick(4));
            switch (pick(7)) {
            case 0:
                break;
            case 1:
                contents.insert(it.path, CardSafety::ContentCheck::different);
                break;
            case 2:
                contents.insert(it.path, CardSafety::ContentCheck::unreadable);
                break;
            default:
                contents.insert(it.path, CardSafety::ContentCheck::identical);
                break;
            }
        }
        const CardSafety::Copies copies = pick(4) == 0 ? CardSafety::Copies() : CardSafety::Copies(counts);
        if (CardSafety::releaseCheck(results, copies, contents) != CardSafety::ReleaseCheck::release)
            continue;
        ++releases;
        ASSERT_FALSE(results.isEmpty());
        ASSERT_TRUE(copies.has_value());
        for (const ImportCheckResult& r : results) {
            ASSERT_TRUE(r.isAlreadyThere());
            ASSERT_FALSE(r.item.isBlocked);
            ASSERT_EQ(contents.value(r.item.path, CardSafety::ContentCheck::different),
                      CardSafety::ContentCheck::identical);
            // Two places: counted so, or an empty file the library holds.
            ASSERT_TRUE(r.item.size == 0 || copies->value(*r.path, 0) >= 2);
        }
    }
    EXPECT_GT(releases, 20); // the generator does reach the release case
}

TEST_F(CardSafetyTest, Fits)
{
    EXPECT_TRUE(CardSafety::fits(0, 0, 0));
    EXPECT_TRUE(CardSafety::fits(1, 10, 9));
    EXPECT_FALSE(CardSafety::fits(1, 10, 10));
    EXPECT_FALSE(CardSafety::fits(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 1));
}
