#include "ingest/ImportPreview.h"
#include "IngestTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvast;
using ingesttest::at;
using ingesttest::item;
using ingesttest::libraryFile;
using ingesttest::path;

class ImportPreviewTest : public ::testing::Test {
protected:
    QTimeZone utc{QByteArrayLiteral("UTC")};
    QTimeZone berlin{QByteArrayLiteral("Europe/Berlin")};
    static CardItem shot(const QString& p, const char* when) { return item(p, 100, at(when)); }
    static QHash<QString, QString> destinations(const ImportPlan& plan)
    {
        QHash<QString, QString> out;
        for (const ImportStep& s : plan.steps)
            out.insert(s.item.path.string(), s.destination.string());
        return out;
    }
};

TEST_F(ImportPreviewTest, SpanCoversTheDayBeforeAndAfter)
{
    const TripSpan span{QStringLiteral("2026/Alpen"), {at("2026-03-10T14:00:00Z"), at("2026-03-12T09:00:00Z")}};
    EXPECT_TRUE(span.covers(at("2026-03-09T00:00:00Z"), utc));
    EXPECT_TRUE(span.covers(at("2026-03-13T23:59:00Z"), utc));
    EXPECT_FALSE(span.covers(at("2026-03-08T23:59:00Z"), utc));
    EXPECT_FALSE(span.covers(at("2026-03-14T00:00:00Z"), utc));
    // Twelve hours away the days start elsewhere.
    const QTimeZone farEast(12 * 3600);
    EXPECT_FALSE(span.covers(at("2026-03-13T23:59:00Z"), farEast));
    EXPECT_TRUE(span.covers(at("2026-03-09T12:00:00Z"), farEast));
    EXPECT_FALSE(span.covers(at("2026-03-09T11:59:59Z"), farEast));
    const TripSpan instant{QStringLiteral("x"), {at("2026-03-10T12:00:00Z"), at("2026-03-10T12:00:00Z")}};
    EXPECT_TRUE(instant.covers(at("2026-03-09T00:00:00Z"), utc));
    EXPECT_TRUE(instant.covers(at("2026-03-11T23:59:59Z"), utc));
    EXPECT_FALSE(instant.covers(at("2026-03-12T00:00:00Z"), utc));
}

TEST_F(ImportPreviewTest, SpanWindowAcrossTheSpringChangeInBerlin)
{
    // Clocks go from 02:00 to 03:00 on 29 March 2026. A trip on 30 March
    // (local) reaches from 29 March 00:00 CET to 1 April 00:00 CEST.
    const TripSpan span{QStringLiteral("2026/Ostern"), {at("2026-03-30T08:00:00Z"), at("2026-03-30T08:00:00Z")}};
    EXPECT_TRUE(span.covers(at("2026-03-28T23:00:00Z"), berlin));
    EXPECT_FALSE(span.covers(at("2026-03-28T22:59:59Z"), berlin));
    EXPECT_TRUE(span.covers(at("2026-03-31T21:59:59Z"), berlin));
    EXPECT_FALSE(span.covers(at("2026-03-31T22:00:00Z"), berlin));
    // And across the autumn change (25 October 2026, 03:00 back to 02:00).
    const TripSpan autumn{QStringLiteral("2026/Herbst"), {at("2026-10-24T10:00:00Z"), at("2026-10-24T10:00:00Z")}};
    EXPECT_TRUE(autumn.covers(at("2026-10-22T22:00:00Z"), berlin));
    EXPECT_FALSE(autumn.covers(at("2026-10-22T21:59:59Z"), berlin));
    EXPECT_TRUE(autumn.covers(at("2026-10-25T22:59:59Z"), berlin));
    EXPECT_FALSE(autumn.covers(at("2026-10-25T23:00:00Z"), berlin));
}

TEST_F(ImportPreviewTest, DatedImportFolder)
{
    const QList<CardItem> newYear{shot(QStringLiteral("A.JPG"), "2026-01-02T10:00:00Z"),
                                  shot(QStringLiteral("B.JPG"), "2025-12-31T10:00:00Z")};
    EXPECT_EQ(ImportPreview::defaultTripFolder(newYear, utc), QStringLiteral("2025/Import 2025-12-31"));
    // Half past midnight in Berlin on the day clocks change is still UTC's day before.
    const QList<CardItem> night{shot(QStringLiteral("A.JPG"), "2026-03-28T23:30:00Z")};
    EXPECT_EQ(ImportPreview::defaultTripFolder(night, berlin), QStringLiteral("2026/Import 2026-03-29"));
    EXPECT_EQ(ImportPreview::defaultTripFolder(night, utc), QStringLiteral("2026/Import 2026-03-28"));
    const QList<CardItem> undated{item(QStringLiteral("A.JPG"), 100, std::nullopt)};
    EXPECT_EQ(ImportPreview::defaultTripFolder(undated, berlin, at("2026-10-24T22:30:00Z")),
              QStringLiteral("2026/Import 2026-10-25"));
}

TEST_F(ImportPreviewTest, SuggestedTripFolder)
{
    const QList<CardItem> shots{shot(QStringLiteral("A.JPG"), "2026-03-10T10:00:00Z"),
                                shot(QStringLiteral("B.JPG"), "2026-03-12T10:00:00Z")};
    int calls = 0;
    std::optional<DateRange> asked;
    auto lookup = [&](std::optional<QString> answer) {
        return [&, answer](const DateRange& range) {
            ++calls;
            asked = range;
            return answer;
        };
    };
    EXPECT_EQ(ImportPreview::suggestedTripFolder(shots, std::nullopt, lookup(QStringLiteral("2026/Alpen")), utc),
              QStringLiteral("2026/Alpen"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked, (DateRange{at("2026-03-10T10:00:00Z"), at("2026-03-12T10:00:00Z")}));
    const RecentTripFolder exact{QStringLiteral("2026/Rom"), at("2026-03-07T10:00:00Z")};
    EXPECT_EQ(ImportPreview::suggestedTripFolder(shots, exact, lookup(QStringLiteral("/abs")), utc),
              QStringLiteral("2026/Rom"));
    const RecentTripFolder tooOld{QStringLiteral("2026/Rom"), at("2026-03-07T09:59:59Z")};
    EXPECT_EQ(ImportPreview::suggestedTripFolder(shots, tooOld, lookup(std::nullopt), utc),
              QStringLiteral("2026/Import 2026-03-10"));
    const RecentTripFolder after{QStringLiteral("2026/Rom"), at("2026-03-12T10:00:00Z")};
    EXPECT_EQ(ImportPreview::suggestedTripFolder(shots, after, lookup(std::nullopt), utc), QStringLiteral("2026/Rom"));
    calls = 0;
    const QList<CardItem> undated{item(QStringLiteral("A.JPG"), 100, std::nullopt)};
    EXPECT_EQ(ImportPreview::suggestedTripFolder(undated, after, lookup(QStringLiteral("x")), utc,
                                                 at("2026-05-01T10:00:00Z")),
              QStringLiteral("2026/Import 2026-05-01"));
    EXPECT_EQ(calls, 0);
    const auto dates = json::DateCoding::secondsSince2001();
    EXPECT_EQ(RecentTripFolder::fromJson(after.toJson(dates), dates), after);
}

TEST_F(ImportPreviewTest, TripFolderOfThePreview)
{
    const QList<CardItem> undated{item(QStringLiteral("DCIM/100MSDCF/A.JPG"), 100, std::nullopt)};
    const QDateTime now = at("2026-05-01T10:00:00Z");
    EXPECT_EQ(ImportPreview::make(undated, {}, std::nullopt, utc, {}, {}, {}, now).tripFolder,
              QStringLiteral("2026/Import 2026-05-01"));
    const QList<CardItem> dated{shot(QStringLiteral("DCIM/100MSDCF/A.JPG"), "2026-03-10T10:00:00Z")};
    for (const QString& bad : {QStringLiteral("/abs"), QStringLiteral("a/../b")}) {
        EXPECT_EQ(ImportPreview::make(dated, {}, bad, utc, {}, {}, {}, now).tripFolder,
                  QStringLiteral("2026/Import 2026-03-10"));
    }
    const ImportPreview p = ImportPreview::make(dated, {}, QStringLiteral("2026//Alpen/./"), utc, {}, {}, {}, now);
    EXPECT_EQ(p.tripFolder, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(p.newShots, dated);
    EXPECT_EQ(destinations(p.plan).value(QStringLiteral("DCIM/100MSDCF/A.JPG")),
              QStringLiteral("2026/Alpen/fotos/100MSDCF/A.JPG"));
    EXPECT_TRUE(p.outside.isEmpty());
    EXPECT_EQ(p.summary(), ImportCheck::Summary(0, 1, 0));
    EXPECT_EQ(p.newShotsDateRange(), (DateRange{at("2026-03-10T10:00:00Z"), at("2026-03-10T10:00:00Z")}));
    EXPECT_FALSE(ImportPreview::make(undated, {}, std::nullopt, utc, {}, {}, {}, now).newShotsDateRange());
}

TEST_F(ImportPreviewTest, ShotsOfAnotherTripGoThere)
{
    const QList<CardItem> items{shot(QStringLiteral("DCIM/100MSDCF/A.JPG"), "2026-03-10T10:00:00Z"),
                                shot(QStringLiteral("DCIM/100MSDCF/B.JPG"), "2026-05-20T10:00:00Z"),
                                item(QStringLiteral("DCIM/100MSDCF/B.XMP"), 5, at("2026-05-20T10:00:00Z"))};
    const QList<TripSpan> spans{
        {QStringLiteral("2026/Alpen"), {at("2026-03-09T00:00:00Z"), at("2026-03-11T00:00:00Z")}},
        {QStringLiteral("2026/Rom"), {at("2026-05-19T00:00:00Z"), at("2026-05-21T00:00:00Z")}}};
    const ImportPreview p = ImportPreview::make(items, {}, QStringLiteral("2026/Alpen"), utc, {}, {}, spans);
    const auto d = destinations(p.plan);
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/A.JPG")), QStringLiteral("2026/Alpen/fotos/100MSDCF/A.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/B.JPG")), QStringLiteral("2026/Rom/fotos/100MSDCF/B.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/B.XMP")), QStringLiteral("2026/Rom/fotos/100MSDCF/B.XMP"));
    EXPECT_EQ(p.outside, (QList<ImportPreview::Outside>{{QStringLiteral("2026/Rom"), 1, 100}}));
}

TEST_F(ImportPreviewTest, StraysChainOnAClaimedTripAndClusterElsewhere)
{
    // The trip holds a file of this card already, so it is claimed.
    QList<CardItem> items{shot(QStringLiteral("DCIM/100MSDCF/OLD.JPG"), "2026-03-10T10:00:00Z")};
    const char* times[] = {"2026-03-14T10:00:00Z", "2026-03-16T10:00:00Z", "2026-03-18T10:00:00Z",
                           "2026-03-26T10:00:00Z", "2026-03-27T10:00:00Z", "2026-04-10T10:00:00Z"};
    for (int i = 0; i < 6; ++i)
        items << shot(QStringLiteral("DCIM/100MSDCF/S%1.JPG").arg(i), times[i]);
    const QList<LibraryFile> library{libraryFile(QStringLiteral("2026/Alpen/fotos/100MSDCF/OLD.JPG"))};
    const QList<TripSpan> spans{
        {QStringLiteral("2026/Alpen"), {at("2026-03-09T10:00:00Z"), at("2026-03-12T10:00:00Z")}}};
    const ImportPreview p = ImportPreview::make(items, library, QStringLiteral("2026/Alpen"), berlin, {}, {}, spans);
    const auto d = destinations(p.plan);
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/S0.JPG")), QStringLiteral("2026/Alpen/fotos/100MSDCF/S0.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/S1.JPG")), QStringLiteral("2026/Alpen/fotos/100MSDCF/S1.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/S2.JPG")), QStringLiteral("2026/Alpen/fotos/100MSDCF/S2.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/S3.JPG")),
              QStringLiteral("2026/Import 2026-03-26/fotos/100MSDCF/S3.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/S4.JPG")),
              QStringLiteral("2026/Import 2026-03-26/fotos/100MSDCF/S4.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/S5.JPG")),
              QStringLiteral("2026/Import 2026-04-10/fotos/100MSDCF/S5.JPG"));
    EXPECT_EQ(p.outside,
              (QList<ImportPreview::Outside>{{QStringLiteral("2026/Import 2026-03-26"), 2, 200},
                                             {QStringLiteral("2026/Import 2026-04-10"), 1, 100}}));
}

TEST_F(ImportPreviewTest, UnclaimedTripLosesAllStraysInGroups)
{
    const QList<CardItem> items{shot(QStringLiteral("DCIM/A.JPG"), "2026-06-01T10:00:00Z"),
                                shot(QStringLiteral("DCIM/B.JPG"), "2026-06-04T10:00:00Z"),
                                shot(QStringLiteral("DCIM/C.JPG"), "2026-06-07T10:00:01Z")};
    const QList<TripSpan> spans{
        {QStringLiteral("2026/Alpen"), {at("2026-03-09T10:00:00Z"), at("2026-03-12T10:00:00Z")}}};
    const ImportPreview p = ImportPreview::make(items, {}, QStringLiteral("2026/Alpen"), utc, {}, {}, spans);
    const auto d = destinations(p.plan);
    EXPECT_EQ(d.value(QStringLiteral("DCIM/A.JPG")), QStringLiteral("2026/Import 2026-06-01/fotos/DCIM/A.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/B.JPG")), QStringLiteral("2026/Import 2026-06-01/fotos/DCIM/B.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/C.JPG")), QStringLiteral("2026/Import 2026-06-07/fotos/DCIM/C.JPG"));
}
