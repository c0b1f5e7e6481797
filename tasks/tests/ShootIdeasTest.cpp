/*
 * Checks how the rated files of a shoot become content drafts: which formats are proposed, which
 * files a draft takes and in what order, and which fields it carries. The helpers build a shoot
 * from names, kinds and ratings, and ShootIdeas::drafts turns it into drafts in the order reel,
 * carousel, story, stock, leaving out a format whose conditions are not met. Files count from 4
 * stars up. Without a brand the drafts get default platforms; with one they carry its id and the
 * platform it gives for the format.
 */
#include "tasks/ShootIdeas.h"

#include "tasks/Brand.h"

#include "AssignmentFixtures.h"
#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace shoot_ideas_test {

using testing::path;
using testing::utc;
using F = AssignmentFormat;

// The path lies in the folder that shoot() names. strict() gives an optional that is dereferenced
// at once, so the name must form a valid relative path.
RatedItem rated(const QString& name, MediaKind kind, qint64 rating)
{
    return RatedItem{*RelativePath::strict(QStringLiteral("2026/Alpen/") + name), kind, rating};
}

QStringList names(const QList<RelativePath>& paths)
{
    QStringList result;
    for (const RelativePath& p : paths)
        result.append(p.name());
    return result;
}

QList<F> formats(const QList<ContentDraft>& drafts)
{
    QList<F> result;
    for (const ContentDraft& d : drafts)
        result.append(d.format);
    return result;
}

/// Ids 1, 2, 3, … so tests can see which draft took which.
DraftIDSource counting()
{
    // The counter is shared, so copies of the returned lambda go on counting together. With a
    // plain int captured by value, a copy would carry a count of its own and could hand out an id
    // twice.
    auto next = std::make_shared<int>(0);
    return [next] { return QUuid(uint(++*next), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); };
}

// The folder and the name come back in the drafts as adventureID and originName.
Shoot shoot(QList<RatedItem> items)
{
    return Shoot{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), std::move(items)};
}

TEST(ShootIdeas, WhichDraftsAreMade)
{
    // The rows mark the thresholds. One video is enough for a reel; a story needs two rated files
    // of whatever kind, a sidecar included; a carousel appears with three photos but not with two;
    // stock needs a five-star photo, so a five-star sidecar does not bring it about.
    struct Case {
        const char* name;
        QList<RatedItem> items;
        QList<F> formats;
    };
    const Case cases[] = {
        {"nothing rated high", {rated("a.jpg", MediaKind::photo, 3), rated("b.mp4", MediaKind::video, 2)}, {}},
        {"one video", {rated("a.mp4", MediaKind::video, 4)}, {F::reel}},
        {"two photos", {rated("a.jpg", MediaKind::photo, 4), rated("b.jpg", MediaKind::photo, 4)}, {F::story}},
        {"two photos, one five-star",
         {rated("a.jpg", MediaKind::photo, 5), rated("b.jpg", MediaKind::photo, 4)},
         {F::story, F::stock}},
        {"sidecar counts only as rated",
         {rated("a.xmp", MediaKind::sidecar, 5), rated("b.jpg", MediaKind::photo, 4)},
         {F::story}},
        {"all four",
         {rated("a.jpg", MediaKind::photo, 5), rated("b.jpg", MediaKind::photo, 4), rated("c.jpg", MediaKind::photo, 4),
          rated("d.mp4", MediaKind::video, 5)},
         {F::reel, F::carousel, F::story, F::stock}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formats(ShootIdeas::drafts(shoot(c.items), nullptr, utc(2026, 3, 1))), c.formats) << c.name;
}

TEST(ShootIdeas, ReelTakesTheFirstSixVideosThenSortsThem)
{
    QList<RatedItem> items;
    // v7 and v8 have five stars but stand behind the first six videos, so they are cut before the
    // ratings are compared.
    const qint64 ratings[] = {4, 5, 4, 4, 5, 4, 5, 5};
    for (int i = 0; i < 8; ++i)
        items.append(rated(QStringLiteral("v%1.mp4").arg(i + 1), MediaKind::video, ratings[i]));
    const QList<ContentDraft> drafts = ShootIdeas::drafts(shoot(items), nullptr, utc(2026, 3, 1));
    ASSERT_FALSE(drafts.isEmpty());
    const ContentDraft& reel = drafts.first();
    EXPECT_EQ(reel.format, F::reel);
    // Five stars come first, and equal ratings keep the order of the shoot: v2, v5, then v1, v3,
    // v4, v6.
    EXPECT_EQ(names(reel.material), (QStringList{"v2.mp4", "v5.mp4", "v1.mp4", "v3.mp4", "v4.mp4", "v6.mp4"}));
    EXPECT_EQ(reel.body, ShootIdeas::reelOutline());
    // The length is in UTF-8 bytes, where the "ä" takes two.
    EXPECT_EQ(reel.body.toUtf8().size(), 144);
    EXPECT_EQ(reel.body.toUtf8(),
              QByteArray("## Hook (0 bis 3 s)\nWas h\xC3\xA4lt in der ersten Sekunde?\n\n## Mitte\n"
                         "Was passiert, in welcher Reihenfolge?\n\n## Schluss\n"
                         "Letztes Bild, Satz oder Aufruf."));
    // The story takes the first five rated items, then sorts them.
    const ContentDraft& story = drafts.last();
    // The story is last because five-star videos do not lead to a stock draft.
    EXPECT_EQ(story.format, F::story);
    EXPECT_EQ(names(story.material), (QStringList{"v2.mp4", "v5.mp4", "v1.mp4", "v3.mp4", "v4.mp4"}));
}

TEST(ShootIdeas, CarouselTakesTheTenBestPhotosAndNumbersThem)
{
    QList<RatedItem> items;
    // p12 with 3 stars is out. Unlike the reel, the carousel sorts before it cuts: p11 comes
    // second although it stands eleventh in the shoot, and p10 and p13 are the ones left over.
    const qint64 ratings[] = {4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 5, 3, 4};
    for (int i = 0; i < 13; ++i)
        items.append(rated(QStringLiteral("p%1.jpg").arg(i + 1), MediaKind::photo, ratings[i]));
    const QList<ContentDraft> drafts = ShootIdeas::drafts(shoot(items), nullptr, utc(2026, 3, 1));
    // Stops the test on a mismatch, since the lines below index into the list.
    ASSERT_EQ(formats(drafts), (QList<F>{F::carousel, F::story, F::stock}));
    const ContentDraft& carousel = drafts.first();
    const QStringList expected{"p3.jpg", "p11.jpg", "p1.jpg", "p2.jpg", "p4.jpg",
                               "p5.jpg", "p6.jpg",  "p7.jpg", "p8.jpg", "p9.jpg"};
    EXPECT_EQ(names(carousel.material), expected);
    QStringList lines;
    // Numbers start at 1 and follow the sorted material, so the text and the files must stay in
    // the same order.
    for (qsizetype i = 0; i < expected.size(); ++i)
        lines.append(QString::number(i + 1) + QStringLiteral(". ") + expected[i]);
    EXPECT_EQ(carousel.body, lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(carousel.body.startsWith(QStringLiteral("1. p3.jpg\n2. p11.jpg\n")));
    EXPECT_FALSE(carousel.body.endsWith(QLatin1Char('\n')));
    // Stock takes the five-star photos alone, without filling up with lower ones.
    EXPECT_EQ(names(drafts.last().material), (QStringList{"p3.jpg", "p11.jpg"}));
    EXPECT_EQ(drafts[1].material.size(), 5);
}

TEST(ShootIdeas, CommonFieldsAndReason)
{
    // Seven of the eight files count: h.jpg has 2 stars, while the sidecar f.xmp is included. The
    // reason text gives this 7 in all four drafts, however many files a draft itself takes.
    QList<RatedItem> items{rated("a.jpg", MediaKind::photo, 5), rated("b.jpg", MediaKind::photo, 4),
                           rated("c.jpg", MediaKind::photo, 4), rated("d.mp4", MediaKind::video, 4),
                           rated("e.mp4", MediaKind::video, 5), rated("f.xmp", MediaKind::sidecar, 4),
                           rated("g.jpg", MediaKind::photo, 5), rated("h.jpg", MediaKind::photo, 2)};
    const QDateTime now = utc(2026, 3, 1, 12);
    const QList<ContentDraft> drafts = ShootIdeas::drafts(shoot(items), nullptr, now, counting());
    ASSERT_EQ(drafts.size(), 4);
    const std::tuple<const char*, const char*, Platform> rows[] = {
        {"Reel Alpen", "reel-30", Platform::instagram},
        {"Karussell Alpen", "karussell-10", Platform::instagram},
        {"Story Alpen", "story-serie", Platform::instagram},
        {"Stock-Auswahl Alpen", "stock-einreichung", Platform::unsplash},
    };
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        const ContentDraft& d = drafts[i];
        const auto& [title, templateID, platform] = rows[i];
        // One id is drawn per draft, in list order, so the first draft has 1 and the fourth has 4.
        EXPECT_EQ(d.id, QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(d.title, QString::fromUtf8(title));
        EXPECT_EQ(d.templateID, QString::fromUtf8(templateID));
        EXPECT_EQ(d.platform, platform);
        EXPECT_FALSE(d.brandID);
        EXPECT_EQ(d.adventureID, QStringLiteral("2026/Alpen"));
        EXPECT_EQ(d.reason, QStringLiteral("Aus 7 Aufnahmen ab 4 Sternen in Alpen"));
        EXPECT_EQ(d.origin, DraftOrigin::adventure);
        EXPECT_EQ(d.originName, QStringLiteral("Alpen"));
        // A new draft starts open and undecided, with hook and caption left for a person to fill
        // in.
        EXPECT_EQ(d.state(), DraftState::open);
        EXPECT_EQ(d.created, now);
        EXPECT_FALSE(d.pillar);
        EXPECT_TRUE(d.hook.isEmpty());
        EXPECT_TRUE(d.caption.isEmpty());
        EXPECT_FALSE(d.assignmentID());
        EXPECT_FALSE(d.decided());
    }
    // Story and stock come without a body, unlike the reel with its outline and the carousel with
    // its list.
    EXPECT_TRUE(drafts[2].body.isEmpty());
    EXPECT_TRUE(drafts[3].body.isEmpty());

    BrandProfile brand(testing::uuid("9B2D4F6A-1C3E-4A5B-8D7F-0E1F2A3B4C5D"), QStringLiteral("Marke"), now);
    brand.setHandle(QStringLiteral("@marke"), Platform::tiktok);
    for (const ContentDraft& d : ShootIdeas::drafts(shoot(items), &brand, now)) {
        EXPECT_EQ(d.brandID, brand.id);
        // The expected platform is asked of the brand for the draft's format, so this checks that
        // the brand's choice replaces the defaults above.
        EXPECT_EQ(d.platform, brand.platform(d.format));
    }
}

} // namespace shoot_ideas_test

} // namespace kelvast::tasks
