/*
 * Checks how posts become the tiles of a profile grid: the grid's shape, the picture and crop of a
 * tile, which posts appear, in what order, and how two planned times are exchanged. Posts come
 * from a shared fixture and are altered field by field before they are passed in. Two selections
 * are compared with literal expectations: tiles takes a list by brand and platform, while profile
 * applies stricter rules that depend on the moment passed as now. The functions under test are
 * static, so no state carries over between tests.
 */
#include "tasks/FeedPreview.h"

#include "PostPlanFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::tasks::detail_feed_preview_test {

using namespace postplan_testing;

// The literal must be a valid relative path, since the result of strict is dereferenced unchecked.
RelativePath file(const char* text)
{
    return *RelativePath::strict(QString::fromUtf8(text));
}

// The rectangle is the same for each crop, so two crops in these tests differ only by path or
// aspect.
BriefingCrop crop(const char* path, const char* aspect)
{
    return BriefingCrop(file(path), QString::fromUtf8(aspect), 0.1, 0.1, 0.8, 0.8);
}

QStringList tileTitles(const QList<FeedPreview::Tile>& tiles)
{
    QStringList result;
    for (const auto& tile : tiles)
        result.append(tile.assignment.title);
    return result;
}

// The aspect is also the key by which a tile finds its crop, so a change in this table alters the
// outcome of the cover rows below: "4:5" matches on Instagram, "9:16" on TikTok.
TEST(FeedPreviewGrid, ColumnsAndAspectPerPlatform)
{
    struct Row {
        Platform platform;
        int columns;
        const char* aspect;
    } rows[] = {
        {Platform::instagram, 3, "4:5"}, {Platform::facebook, 3, "4:5"}, {Platform::linkedin, 3, "4:5"},
        {Platform::threads, 3, "4:5"},   {Platform::tiktok, 3, "9:16"},  {Platform::snapchat, 3, "9:16"},
        {Platform::youtube, 3, "16:9"},  {Platform::vimeo, 3, "16:9"},   {Platform::pinterest, 2, "2:3"},
        {Platform::x, 3, "16:9"},        {Platform::spotify, 3, "4:5"},  {Platform::custom, 3, "4:5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toString(row.platform).toStdString());
        EXPECT_EQ(FeedPreview::columns(row.platform), row.columns);
        EXPECT_EQ(FeedPreview::aspect(row.platform), QString::fromUtf8(row.aspect));
    }
}

// A set cover wins and gets a crop only if one matches both its path and the platform's aspect.
// Without a cover, the first crop of the right aspect supplies picture and crop together. Failing
// that, the first material is shown uncropped, and with no material the tile stays empty. In
// "first matching crop", c.jpg is passed over for its 1:1 aspect, b.jpg is taken and d.jpg is
// never reached.
TEST(FeedPreviewTiles, CoverAndTheCropMadeForIt)
{
    struct Row {
        const char* name;
        Platform platform;
        std::optional<const char*> cover;
        QList<BriefingCrop> crops;
        QList<const char*> material;
        std::optional<const char*> tileCover;
        std::optional<BriefingCrop> tileCrop;
    } rows[] = {
        {"cover with its crop",
         Platform::instagram,
         "a.jpg",
         {crop("a.jpg", "4:5")},
         {"m.jpg"},
         "a.jpg",
         crop("a.jpg", "4:5")},
        {"cover with a crop of another picture",
         Platform::instagram,
         "a.jpg",
         {crop("b.jpg", "4:5")},
         {},
         "a.jpg",
         std::nullopt},
        {"crop without cover",
         Platform::instagram,
         std::nullopt,
         {crop("b.jpg", "4:5")},
         {"m.jpg"},
         "b.jpg",
         crop("b.jpg", "4:5")},
        {"first matching crop",
         Platform::instagram,
         std::nullopt,
         {crop("c.jpg", "1:1"), crop("b.jpg", "4:5"), crop("d.jpg", "4:5")},
         {},
         "b.jpg",
         crop("b.jpg", "4:5")},
        {"no cover, no matching crop",
         Platform::instagram,
         std::nullopt,
         {crop("b.jpg", "9:16")},
         {"m.jpg", "n.jpg"},
         "m.jpg",
         std::nullopt},
        {"4:5 crop on TikTok",
         Platform::tiktok,
         std::nullopt,
         {crop("b.jpg", "4:5")},
         {"m.jpg"},
         "m.jpg",
         std::nullopt},
        {"9:16 crop on TikTok",
         Platform::tiktok,
         "b.jpg",
         {crop("b.jpg", "4:5"), crop("b.jpg", "9:16")},
         {},
         "b.jpg",
         crop("b.jpg", "9:16")},
        {"nothing at all", Platform::instagram, std::nullopt, {}, {}, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Assignment a = post(QStringLiteral("Bild"), local(2026, 3, 18, 9));
        a.platform = row.platform;
        if (row.cover)
            a.briefing.cover = BriefingCover{file(*row.cover), std::nullopt};
        a.briefing.crops = row.crops;
        for (const char* material : row.material)
            a.material.append(file(material));
        const auto tiles = FeedPreview::tiles({a}, planBrand().id, row.platform, local(2026, 3, 1));
        ASSERT_EQ(tiles.size(), 1);
        // The explicit optional gives the conditional a type that nullopt can convert to; a bare
        // path and nullopt have none in common.
        EXPECT_EQ(tiles[0].cover, row.tileCover ? std::optional(file(*row.tileCover)) : std::nullopt);
        EXPECT_EQ(tiles[0].crop, row.tileCrop);
        EXPECT_EQ(tiles[0].id(), a.id);
    }
}

TEST(FeedPreviewTiles, DatedPostsOfThePlatformAndBrandNewestFirst)
{
    const QUuid brandID = planBrand().id;
    // Missing post pages do not keep a post out of tiles, whereas profile leaves such an idea out.
    Assignment idea = post(QStringLiteral("Idee"), local(2026, 3, 20, 9));
    idea.status = AssignmentStatus::idea;
    idea.postPages.clear();
    Assignment posted = post(QStringLiteral("Online"), local(2026, 3, 10, 9));
    posted.status = AssignmentStatus::posted;
    // The actual time differs from the planned one by a day, which shows below that the tile's
    // date is taken from postedAt.
    posted.postedAt = local(2026, 3, 11, 9);
    Assignment postedUndated = post(QStringLiteral("Online ohne Zeit"), local(2026, 3, 5, 9));
    // Without postedAt the tile falls back to the planned time, 5 March.
    postedUndated.status = AssignmentStatus::posted;
    Assignment otherBrand = post(QStringLiteral("Andere Marke"), local(2026, 3, 12, 9));
    otherBrand.brandID = QUuid::createUuid();
    Assignment noBrand = post(QStringLiteral("Ohne Marke"), local(2026, 3, 13, 9));
    noBrand.brandID.reset();
    Assignment tiktok = post(QStringLiteral("TikTok"), local(2026, 3, 14, 9));
    tiktok.platform = Platform::tiktok;
    Assignment noPlatform = post(QStringLiteral("Ohne Plattform"), local(2026, 3, 14, 9));
    noPlatform.platform.reset();
    Assignment archived = post(QStringLiteral("Archiviert"), local(2026, 3, 14, 9));
    archived.archived = true;
    // Neither deletedAt nor a failed release takes a post out of tiles; the archived flag does.
    Assignment deleted = post(QStringLiteral("Gelöscht"), local(2026, 3, 15, 9));
    deleted.deletedAt = local(2026, 3, 2);
    deleted.release = release(PostJobState::failed);
    const QList<Assignment> posts{
        idea,   posted,     postedUndated, otherBrand, noBrand,
        tiktok, noPlatform, archived,      deleted,    post(QStringLiteral("Ohne Datum"), std::nullopt)};

    // Of the ten posts four remain. Another or no brand, another or no platform, the archived flag
    // and a missing date each remove a post.
    const auto mine = FeedPreview::tiles(posts, brandID, Platform::instagram, local(2026, 4, 1));
    EXPECT_EQ(tileTitles(mine),
              (QStringList{QStringLiteral("Idee"), QStringLiteral("Gelöscht"), QStringLiteral("Online"),
                           QStringLiteral("Online ohne Zeit")}));
    ASSERT_EQ(mine.size(), 4);
    // The idea's date of 20 March lies before the 1 April passed in, yet it counts as planned: the
    // flag does not follow from comparing dates.
    EXPECT_TRUE(mine[0].isPlanned);
    EXPECT_FALSE(mine[2].isPlanned);
    EXPECT_EQ(mine[2].date, local(2026, 3, 11, 9));
    EXPECT_EQ(mine[3].date, local(2026, 3, 5, 9));

    // No brand means no brand filter, so the post of the other brand and the one without a brand
    // join in, six in all.
    const auto everyBrand = FeedPreview::tiles(posts, std::nullopt, Platform::instagram, local(2026, 4, 1));
    EXPECT_EQ(
        tileTitles(everyBrand),
        (QStringList{QStringLiteral("Idee"), QStringLiteral("Gelöscht"), QStringLiteral("Ohne Marke"),
                     QStringLiteral("Andere Marke"), QStringLiteral("Online"), QStringLiteral("Online ohne Zeit")}));
    EXPECT_EQ(tileTitles(FeedPreview::tiles(posts, std::nullopt, Platform::tiktok, local(2026, 4, 1))),
              QStringList{QStringLiteral("TikTok")});
}

TEST(FeedPreviewTiles, SameDateOrdersByComposedTitleDescending)
{
    const QDateTime at = local(2026, 3, 18, 9);
    // "Äpfel" written with a combining diaeresis composes to U+00C4, which
    // sorts after "Z".
    const QList<Assignment> posts{post(QStringLiteral("Zebra"), at), post(QStringLiteral("A\u0308pfel"), at),
                                  post(QStringLiteral("Berg"), at), post(QStringLiteral("Berg"), at),
                                  post(QStringLiteral("Früher"), at.addSecs(-1))};
    // Newest comes first, so the post one second earlier ends up last whatever its title. Among
    // equal times the first letters decide in descending order: U+00C4 is 196, "Z" 90 and "B" 66.
    // Left uncomposed, the first title would begin with a plain "A", 65, and fall behind both
    // "Berg" posts.
    const auto tiles = FeedPreview::tiles(posts, std::nullopt, Platform::instagram, at);
    EXPECT_EQ(tileTitles(tiles),
              (QStringList{QStringLiteral("A\u0308pfel"), QStringLiteral("Zebra"), QStringLiteral("Berg"),
                           QStringLiteral("Berg"), QStringLiteral("Früher")}));
    // Equal date and title leave the input order in place, which only the ids can show.
    EXPECT_EQ(tiles[2].id(), posts[2].id);
    EXPECT_EQ(tiles[3].id(), posts[3].id);
}

TEST(FeedPreviewProfile, OnlineAndComingPostsOfThePlan)
{
    const BrandProfile brand = planBrand();
    // The rows are placed around 15:00 on 18 March, because both the hour and the calendar day
    // decide.
    const QDateTime now = local(2026, 3, 18, 15);
    using Change = std::function<void(Assignment&)>;
    auto reel = [](Assignment& a) { a.format = AssignmentFormat::reel; };
    // A row without a date expects no tile at all, and its isPlanned value is then not looked at.
    struct Row {
        const char* name;
        std::optional<QDateTime> postAt;
        Change change;
        QDateTime when;
        std::optional<QDateTime> date;
        bool isPlanned;
    } rows[] = {
        {"planned later", now.addSecs(60), {}, now, now.addSecs(60), true},
        {"planned an hour ago", now.addSecs(-3600), {}, now, std::nullopt, true},
        {"an hour ago, release ready", now.addSecs(-3600),
         [](Assignment& a) { a.release = release(PostJobState::ready); }, now, now.addSecs(-3600), true},
        {"due reel an hour ago", now.addSecs(-3600), reel, now, now.addSecs(-3600), true},
        {"due reel, withdrawn release", now.addSecs(-3600),
         [&](Assignment& a) {
             // The withdrawn release does not hide a due reel. Such a reel stays for the rest of
             // its day: planned for 14:00 it is shown at 15:00 but gone at 00:01 the next day, and
             // one from 23:00 the evening before is gone as well.
             reel(a);
             a.release = release(PostJobState::withdrawn);
         },
         now, now.addSecs(-3600), true},
        {"due reel, the next day", now.addSecs(-3600), reel, local(2026, 3, 19, 0, 1), std::nullopt, true},
        {"due reel from yesterday evening", local(2026, 3, 17, 23), reel, now, std::nullopt, true},
        {"failed release, planned later", now.addSecs(60),
         [](Assignment& a) { a.release = release(PostJobState::failed); }, now, std::nullopt, true},
        {"failed release, posted", now.addSecs(-60),
         [](Assignment& a) {
             // A failed release outweighs the posted status, so the post is dropped although it is
             // marked as online.
             a.status = AssignmentStatus::posted;
             a.release = release(PostJobState::failed);
         },
         now, std::nullopt, false},
        {"posted", local(2026, 3, 10, 9),
         [](Assignment& a) {
             a.status = AssignmentStatus::posted;
             a.postedAt = local(2026, 3, 11, 8);
         },
         now, local(2026, 3, 11, 8), false},
        {"published, not yet marked posted", local(2026, 3, 10, 9),
         [](Assignment& a) { a.release = release(PostJobState::published); }, now, local(2026, 3, 10, 9), false},
        {"posted without any date", std::nullopt, [](Assignment& a) { a.status = AssignmentStatus::posted; }, now,
         std::nullopt, false},
        {"idea without post pages", now.addDays(2),
         [](Assignment& a) {
             a.status = AssignmentStatus::idea;
             a.postPages.clear();
         },
         now, std::nullopt, true},
        {"planned without time", std::nullopt, {}, now, std::nullopt, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Assignment a = post(QStringLiteral("Hafen"), row.postAt);
        // Rows without a change hold an empty function, and calling that would throw.
        if (row.change)
            row.change(a);
        const auto tiles = FeedPreview::profile({a}, brand, row.when);
        if (!row.date) {
            EXPECT_TRUE(tiles.isEmpty());
            continue;
        }
        ASSERT_EQ(tiles.size(), 1);
        EXPECT_EQ(tiles[0].date, *row.date);
        EXPECT_EQ(tiles[0].isPlanned, row.isPlanned);
        // No row sets a cover, crop or material, so the tile must have no picture.
        EXPECT_EQ(tiles[0].cover, std::nullopt);
        EXPECT_EQ(tiles[0].crop, std::nullopt);
    }
}

TEST(FeedPreviewSwap, ExchangesPlannedTimesAndSaysSo)
{
    Assignment morning = post(QStringLiteral("Morgenlicht"), local(2026, 3, 18, 9));
    Assignment harbour = post(QStringLiteral("Hafen"), local(2026, 3, 20, 18));
    // The result is a pair of changed copies in argument order. The originals serve as the
    // yardstick for the comparisons that follow.
    const auto swapped = FeedPreview::swappedDates(morning, harbour);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->first.postAt, harbour.postAt);
    EXPECT_EQ(swapped->second.postAt, morning.postAt);
    // Comparing whole posts shows that only the planned time moves and all other compared fields
    // stay.
    Assignment expectedFirst = morning;
    expectedFirst.postAt = harbour.postAt;
    EXPECT_EQ(swapped->first, expectedFirst);
    const auto back = FeedPreview::swappedDates(swapped->first, swapped->second);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, morning);
    EXPECT_EQ(back->second, harbour);

    // The copies get ids of their own, so a refusal below comes from the status or the missing
    // time and not from a shared identity.
    Assignment posted = harbour;
    posted.id = QUuid::createUuid();
    posted.status = AssignmentStatus::posted;
    Assignment untimed = harbour;
    untimed.id = QUuid::createUuid();
    untimed.postAt.reset();
    // A post cannot be swapped with itself. The other refusals are checked in both argument
    // orders, because either side alone must be enough to prevent the exchange.
    EXPECT_EQ(FeedPreview::swappedDates(morning, morning), std::nullopt);
    EXPECT_EQ(FeedPreview::swappedDates(morning, posted), std::nullopt);
    EXPECT_EQ(FeedPreview::swappedDates(posted, morning), std::nullopt);
    EXPECT_EQ(FeedPreview::swappedDates(untimed, morning), std::nullopt);
    EXPECT_EQ(FeedPreview::swappedDates(morning, untimed), std::nullopt);

    EXPECT_EQ(FeedPreview::swapSentence(morning, harbour),
              QStringLiteral("„Morgenlicht“ und „Hafen“ tauschen ihre Posttermine."));
}

} // namespace kelvast::tasks::detail_feed_preview_test
