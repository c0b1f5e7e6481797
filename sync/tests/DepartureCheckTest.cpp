#include "sync/DepartureCheck.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::listing;
using kelvast::synctest::path;

TEST(DepartureCheckTest, SingleCopiesAndTheirDistinctBytes)
{
    const DepartureCheck empty = DepartureCheck::evaluate({}, {}, std::nullopt);
    EXPECT_EQ(empty.singleFiles, 0);
    EXPECT_EQ(empty.singleBytes, 0);
    EXPECT_TRUE(empty.isSafe());
    EXPECT_EQ(empty.uploadSeconds(), 0);

    const Fingerprint same = fp(1000, "aaaa");
    const Listing library = listing({
        {"a.jpg", same}, // count 1
        {"kopie.jpg", same}, // no count, same content: bytes once
        {"b.jpg", fp(500, "bbbb")}, // count 2
        {"c.jpg", fp(250, "cccc")}, // no count
    });
    const QHash<RelativePath, qint64> copies = {{path("a.jpg"), 1}, {path("b.jpg"), 2}};
    const DepartureCheck check = DepartureCheck::evaluate(library, copies, std::nullopt);
    EXPECT_EQ(check.singleFiles, 3);
    EXPECT_EQ(check.singleBytes, 1250);
    EXPECT_FALSE(check.isSafe());

    const DepartureCheck noCounts = DepartureCheck::evaluate(library, {}, std::nullopt);
    EXPECT_EQ(noCounts.singleFiles, 4);
}

TEST(DepartureCheckTest, SpeedAndUploadTime)
{
    const Listing library = listing({{"gross.mov", fp(3600000000, "ffff")}});
    struct Case {
        std::optional<double> measured;
        double expectedSpeed;
        bool measuredFlag;
    };
    const Case cases[] = {
        {std::nullopt, 2000000, false}, {0.0, 2000000, false},    {-5.0, 2000000, false},
        {std::nan(""), 2000000, false}, {500000.0, 500000, true},
    };
    for (const Case& c : cases) {
        const DepartureCheck check = DepartureCheck::evaluate(library, {}, c.measured);
        EXPECT_EQ(check.bytesPerSecond, c.expectedSpeed);
        EXPECT_EQ(check.speedIsMeasured, c.measuredFlag);
    }
    const DepartureCheck assumed = DepartureCheck::evaluate(library, {}, std::nullopt);
    EXPECT_EQ(assumed.uploadSeconds(), 1800);
    EXPECT_EQ(DepartureCheck::roughDuration(assumed.uploadSeconds()), QStringLiteral("etwa 30 Minuten"));

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    EXPECT_TRUE(assumed.fits(now.addSecs(1800), now));
    EXPECT_FALSE(assumed.fits(now.addSecs(1799), now));
    EXPECT_TRUE(DepartureCheck::evaluate({}, {}, std::nullopt).fits(now, now));
}

TEST(DepartureCheckTest, RoughDurationTable)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {-10, "unter einer Minute"}, {59, "unter einer Minute"}, {60, "etwa 5 Minuten"},     {750, "etwa 15 Minuten"},
        {3240, "etwa 55 Minuten"},   {3300, "etwa eine Stunde"}, {5340, "etwa eine Stunde"}, {5400, "etwa 2 Stunden"},
        {129599, "etwa 36 Stunden"}, {129600, "etwa 2 Tage"},    {360000, "etwa 4 Tage"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DepartureCheck::roughDuration(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}
