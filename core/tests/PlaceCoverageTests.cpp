#include "core/PlaceCoverage.h"
#include "core/TransferEstimate.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <cmath>
#include <limits>
#include <vector>

namespace kelvast {

namespace detail_placecoverage_tests {

Fingerprint pcPrint(qint64 size, char digit)
{
    return Fingerprint(size, QString(40, QLatin1Char(digit)));
}

std::vector<double> pcTimes(const TransferEstimate& estimate)
{
    std::vector<double> times;
    for (const auto& sample : estimate.samples)
        times.push_back(sample.time);
    return times;
}

} // namespace detail_placecoverage_tests

using namespace detail_placecoverage_tests;

TEST(PlaceCoverageTest, CountsFilesPresentByContent)
{
    const QList<Fingerprint> files = {pcPrint(10, 'a'), pcPrint(20, 'b'), pcPrint(10, 'a'), pcPrint(30, 'c')};
    const QSet<Fingerprint> place = {pcPrint(10, 'a'), pcPrint(30, 'c'), pcPrint(99, 'f')};
    EXPECT_EQ(PlaceCoverage::of(files, place), (PlaceCoverage{3, 4})); // the duplicate counts twice

    // Same digest but another size is another content.
    EXPECT_EQ(PlaceCoverage::of({pcPrint(11, 'a')}, place), (PlaceCoverage{0, 1}));
    // The digest is compared in lowercase whatever the listing said.
    EXPECT_EQ(PlaceCoverage::of({Fingerprint(20, QString(40, QLatin1Char('B')))}, QSet<Fingerprint>{pcPrint(20, 'b')}),
              (PlaceCoverage{1, 1}));
    EXPECT_EQ(PlaceCoverage::of(files, QSet<Fingerprint>{}), (PlaceCoverage{0, 4}));
    EXPECT_FALSE(PlaceCoverage::of({}, place).has_value());
    EXPECT_FALSE(PlaceCoverage::of(files, std::nullopt).has_value());
}

TEST(PlaceCoverageTest, LabelsAndFraction)
{
    struct Row {
        qint64 have;
        qint64 total;
        const char* percent;
        const char* count;
        bool complete;
    };
    const Row rows[] = {
        {0, 10, "0 %", "0 von 10", false},
        {1, 1000, "< 1 %", "1 von 1.000", false},
        {4, 1000, "< 1 %", "4 von 1.000", false},
        {5, 1000, "1 %", "5 von 1.000", false},
        {1, 2, "50 %", "1 von 2", false},
        {985, 1000, "99 %", "985 von 1.000", false},
        {999, 1000, "99 %", "999 von 1.000", false},
        {10, 10, "100 %", "10", true},
        {11, 10, "100 %", "10", true},
        {1234, 1234, "100 %", "1.234", true},
        {3, 1234, "< 1 %", "3 von 1.234", false},
        {0, 0, "0 %", "0 von 0", false},
        {3, 0, "< 1 %", "3 von 0", false},
        {std::numeric_limits<qint64>::max() - 1, std::numeric_limits<qint64>::max(), "99 %",
         "9.223.372.036.854.775.806 von 9.223.372.036.854.775.807", false},
    };
    for (const Row& row : rows) {
        const PlaceCoverage coverage{row.have, row.total};
        EXPECT_EQ(coverage.percentLabel().toStdString(), row.percent) << row.have << "/" << row.total;
        EXPECT_EQ(coverage.countLabel().toStdString(), row.count) << row.have << "/" << row.total;
        EXPECT_EQ(coverage.isComplete(), row.complete) << row.have << "/" << row.total;
    }
    EXPECT_DOUBLE_EQ((PlaceCoverage{1, 4}).fraction(), 0.25);
    EXPECT_DOUBLE_EQ((PlaceCoverage{3, 0}).fraction(), 0.0);
    EXPECT_DOUBLE_EQ((PlaceCoverage{3, -2}).fraction(), 0.0);
    EXPECT_EQ(qHash(PlaceCoverage{1, 4}), qHash(PlaceCoverage{1, 4}));
}

TEST(SecureStatusTest, FromComparisonAndSecondPlace)
{
    struct Row {
        std::optional<qint64> single;
        bool hasSecondPlace;
        SecureStatus expected;
        const char* label;
        bool warning;
    };
    const Row rows[] = {
        {3, false, SecureStatus::noSecondPlace(), "Kein zweiter Ort", true},
        {std::nullopt, false, SecureStatus::noSecondPlace(), "Kein zweiter Ort", true},
        {std::nullopt, true, SecureStatus::unchecked(), "Noch nicht verglichen", false},
        {0, true, SecureStatus::twice(), "Zweimal gesichert", false},
        {-4, true, SecureStatus::twice(), "Zweimal gesichert", false},
        {12, true, SecureStatus::single(12), "Nur einmal: 12", true},
        {12345, true, SecureStatus::single(12345), "Nur einmal: 12.345", true},
    };
    for (const Row& row : rows) {
        const SecureStatus status = SecureStatus::of(row.single, row.hasSecondPlace);
        EXPECT_EQ(status, row.expected) << row.label;
        EXPECT_EQ(status.label().toStdString(), row.label);
        EXPECT_EQ(status.isWarning(), row.warning) << row.label;
    }
    EXPECT_NE(SecureStatus::single(1), SecureStatus::single(2));
    EXPECT_NE(SecureStatus::single(0), SecureStatus::twice());
    // The count of cases other than single plays no part.
    EXPECT_EQ((SecureStatus{SecureStatus::Kind::twice, 7}), SecureStatus::twice());
    EXPECT_EQ(qHash(SecureStatus{SecureStatus::Kind::twice, 7}), qHash(SecureStatus::twice()));
}

TEST(TransferEstimateTest, SlidingWindowKeepsTheLastSampleBeforeItsStart)
{
    TransferEstimate estimate(10);
    estimate.record(0, 0);
    EXPECT_FALSE(estimate.bytesPerSecond().has_value());
    estimate.record(500, 5);
    estimate.record(1100, 11);
    EXPECT_EQ(pcTimes(estimate), (std::vector<double>{0, 5, 11}));
    EXPECT_DOUBLE_EQ(*estimate.bytesPerSecond(), 100.0);
    estimate.record(1600, 16);
    EXPECT_EQ(pcTimes(estimate), (std::vector<double>{5, 11, 16}));
    EXPECT_DOUBLE_EQ(*estimate.bytesPerSecond(), 1100.0 / 11.0);
    // A long pause: still two samples kept.
    estimate.record(1700, 100);
    EXPECT_EQ(pcTimes(estimate), (std::vector<double>{16, 100}));
    EXPECT_DOUBLE_EQ(*estimate.bytesPerSecond(), 100.0 / 84.0);
}

TEST(TransferEstimateTest, StartsOverWhenCounterOrClockGoesBack)
{
    TransferEstimate estimate(10);
    estimate.record(1000, 1);
    estimate.record(2000, 2);
    estimate.record(500, 3); // smaller byte total: a new transfer
    EXPECT_EQ(estimate.samples, (QList<TransferEstimate::Sample>{{3, 500}}));
    EXPECT_FALSE(estimate.bytesPerSecond().has_value());
    estimate.record(800, 4);
    estimate.record(900, 2); // clock went back
    EXPECT_EQ(estimate.samples, (QList<TransferEstimate::Sample>{{2, 900}}));
    // Same time twice: no speed.
    estimate.record(1000, 2);
    EXPECT_EQ(estimate.samples.size(), 2);
    EXPECT_FALSE(estimate.bytesPerSecond().has_value());
    // A time that is not a number is ignored.
    estimate.record(1200, std::nan(""));
    estimate.record(1200, std::numeric_limits<double>::infinity());
    EXPECT_EQ(estimate.samples.size(), 2);
    estimate.reset();
    EXPECT_TRUE(estimate.samples.isEmpty());
}

TEST(TransferEstimateTest, RemainingTime)
{
    TransferEstimate estimate(10);
    EXPECT_EQ(estimate.remaining(100, 100), std::optional<double>(0.0));
    EXPECT_EQ(estimate.remaining(150, 100), std::optional<double>(0.0));
    EXPECT_FALSE(estimate.remaining(0, 100).has_value());
    estimate.record(0, 0);
    estimate.record(1000, 2);
    EXPECT_DOUBLE_EQ(*estimate.remaining(1000, 6000), 10.0);
    // No progress: no estimate.
    TransferEstimate stalled(10);
    stalled.record(1000, 0);
    stalled.record(1000, 5);
    EXPECT_FALSE(stalled.remaining(1000, 6000).has_value());
    // Extreme values do not overflow.
    EXPECT_GT(*estimate.remaining(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()), 0.0);
}

} // namespace kelvast
