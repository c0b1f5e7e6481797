#include "publish/InstagramRules.h"

#include "PostFixtures.h"

#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <QHash>

#include <functional>
#include <limits>

namespace kelvast::publish {

namespace detail_instagram_rules_test {

using namespace test::posts;
using tasks::PostOptions;
using tasks::PostUserTag;

// A caption of exactly `count` characters, mixing combining marks, emoji
// with modifiers and joiners, and plain letters: each counts as one.
QString captionOfCharacters(qsizetype count)
{
    static const QString pieces[] = {QStringLiteral("e\u0301"), QStringLiteral("👍🏽"),
                                     QStringLiteral("👨\u200D👩\u200D👧"), QStringLiteral("a"), QStringLiteral("ü")};
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += pieces[i % 5];
    return text;
}

QString repeated(const QString& word, int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(word);
    return words.join(QLatin1Char(' '));
}

Assignment photo()
{
    return postWith(AssignmentFormat::photo, fillPages(1));
}

Assignment carousel(int slides)
{
    return postWith(AssignmentFormat::carousel, fillPages(slides));
}

Assignment withCaption(Assignment post, const QString& caption, std::optional<QString> place = std::nullopt)
{
    post.caption = caption;
    if (place)
        post.postOptions = PostOptions(place, {}, tasks::PostAspect::portrait);
    return post;
}

Assignment withTags(Assignment post, const QList<PostUserTag>& tags, const QString& fileName = QStringLiteral("a.jpg"))
{
    post.postPages = {pageOf(PostLayoutKind::fill, {fileName})};
    post.postPages[0].userTags = tags;
    return post;
}

QList<PostUserTag> tagsAt(int count)
{
    QList<PostUserTag> tags;
    for (int i = 0; i < count; ++i)
        tags.append(PostUserTag(QStringLiteral("freund%1").arg(i), 0.5, 0.5));
    return tags;
}

PostUserTag rawTag(const QString& username, double x, double y)
{
    PostUserTag tag;
    tag.username = username;
    tag.x = x;
    tag.y = y;
    return tag;
}

const InstagramRules::ImageSize noSizes = [](const ExportRef&) { return std::optional<PixelSize>(); };

} // namespace detail_instagram_rules_test

using namespace detail_instagram_rules_test;

TEST(InstagramRulesTest, ConstantsAreInstagramsLimits)
{
    EXPECT_EQ(InstagramRules::captionLimit, 2200);
    EXPECT_EQ(InstagramRules::hashtagLimit, 30);
    EXPECT_EQ(InstagramRules::mentionLimit, 20);
    EXPECT_EQ(InstagramRules::carouselRange.lowerBound, 2);
    EXPECT_EQ(InstagramRules::carouselRange.upperBound, 10);
    EXPECT_EQ(InstagramRules::altTextLimit, 1000);
    EXPECT_EQ(InstagramRules::collaboratorLimit, 3);
    EXPECT_EQ(InstagramRules::userTagLimit, 20);
    EXPECT_EQ(InstagramRules::panoramaMinRatio, 1.5);
    EXPECT_EQ(InstagramRules::width, 1080);
    EXPECT_EQ(InstagramRules::maxBytes, 8000000);
    EXPECT_EQ(InstagramRules::reelExtensions(),
              (QSet<QString>{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")}));
    EXPECT_EQ(InstagramRules::reelMessage(), QStringLiteral("Reels postest du selbst über Edits."));
}

TEST(InstagramRulesTest, ProblemsOfBuiltPosts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString tooLong = QStringLiteral("Der Text ist 2.201 Zeichen lang, Instagram erlaubt 2.200.");
    struct Row {
        const char* what;
        std::function<Assignment()> make;
        bool team;
        QStringList expected;
    };
    const QList<Row> rows = {
        {"team post without time or pages",
         [] { return postWith(AssignmentFormat::carousel, {}, std::nullopt); },
         true,
         {QStringLiteral("Team-Aufträge postet das Team über Edits.")}},
        {"reel without time or pages",
         [] { return postWith(AssignmentFormat::reel, {}, std::nullopt); },
         false,
         {QStringLiteral("Reels postest du selbst über Edits.")}},
        {"a plain photo", [] { return photo(); }, false, {}},
        {"time 60 s ago",
         [] { return postWith(AssignmentFormat::photo, fillPages(1), testNow().addSecs(-60)); },
         false,
         {}},
        {"time 61 s ago",
         [] { return postWith(AssignmentFormat::photo, fillPages(1), testNow().addSecs(-61)); },
         false,
         {QStringLiteral("Der Posttermin liegt in der Vergangenheit.")}},
        {"no time",
         [] { return postWith(AssignmentFormat::photo, fillPages(1), std::nullopt); },
         false,
         {QStringLiteral("Kein Posttermin.")}},
        {"carousel of 1",
         [] { return carousel(1); },
         false,
         {QStringLiteral("Ein Karussell braucht mindestens 2 Seiten.")}},
        {"carousel of 2", [] { return carousel(2); }, false, {}},
        {"carousel of 10", [] { return carousel(10); }, false, {}},
        {"carousel of 11",
         [] { return carousel(11); },
         false,
         {QStringLiteral("Ein Karussell hat höchstens 10 Seiten.")}},
        {"carousel of one span-3 panorama",
         [] {
             return postWith(AssignmentFormat::carousel,
                             {pageOf(PostLayoutKind::panorama, {QStringLiteral("Weit.jpg")}, 3)});
         },
         false,
         {}},
        {"photo with a panorama page",
         [] {
             return postWith(AssignmentFormat::photo, {pageOf(PostLayoutKind::panorama, {QStringLiteral("W.jpg")})});
         },
         false,
         {QStringLiteral("Ein Panorama läuft über mehrere Seiten und geht nur im Karussell.")}},
        {"photo of two pages",
         [] { return postWith(AssignmentFormat::photo, fillPages(2)); },
         false,
         {QStringLiteral("Ein Einzelbild hat genau eine Seite.")}},
        {"story",
         [] { return postWith(AssignmentFormat::story, fillPages(1)); },
         false,
         {QStringLiteral("Posten geht bisher für Einzelbild und Karussell.")}},
        {"caption of 2200 characters", [] { return withCaption(photo(), captionOfCharacters(2200)); }, false, {}},
        {"caption of 2201 characters",
         [] { return withCaption(photo(), captionOfCharacters(2201)); },
         false,
         {tooLong}},
        {"2190 characters and a place line of 10",
         [] { return withCaption(photo(), captionOfCharacters(2190), QStringLiteral("  Berlin ")); },
         false,
         {}},
        {"2191 characters and a place line of 10",
         [] { return withCaption(photo(), captionOfCharacters(2191), QStringLiteral("Berlin")); },
         false,
         {tooLong}},
        {"30 hashtags", [] { return withCaption(photo(), repeated(QStringLiteral("#berg"), 30)); }, false, {}},
        {"31 copies of one hashtag",
         [] { return withCaption(photo(), repeated(QStringLiteral("#berg"), 31)); },
         false,
         {QStringLiteral("Der Text hat 31 Hashtags, Instagram erlaubt 30.")}},
        {"31 of #a#b, one hashtag each",
         [] { return withCaption(photo(), repeated(QStringLiteral("#a#b"), 31)); },
         false,
         {QStringLiteral("Der Text hat 31 Hashtags, Instagram erlaubt 30.")}},
        {"30 of #a#b", [] { return withCaption(photo(), repeated(QStringLiteral("#a#b"), 30)); }, false, {}},
        {"21 mentions",
         [] { return withCaption(photo(), repeated(QStringLiteral("@anna"), 21)); },
         false,
         {QStringLiteral("Der Text hat 21 Erwähnungen, Instagram erlaubt 20.")}},
        {"21 times x@y", [] { return withCaption(photo(), repeated(QStringLiteral("x@y"), 21)); }, false, {}},
        {"alt text of 1000",
         [] {
             Assignment post = photo();
             post.postPages[0].altText = captionOfCharacters(1000);
             return post;
         },
         false,
         {}},
        {"alt text of 1001 on page 2, with spaces counted",
         [] {
             Assignment post = carousel(2);
             post.postPages[1].altText = QStringLiteral(" ") + captionOfCharacters(1000);
             return post;
         },
         false,
         {QStringLiteral("Der Alt-Text von Seite 2 ist länger als 1.000 Zeichen.")}},
        {"tags at 1.0 and 0.0",
         [] { return withTags(photo(), {PostUserTag(QStringLiteral("a"), 1.0, 0.0)}); },
         false,
         {}},
        {"two tags outside",
         [] {
             return withTags(
                 photo(), {PostUserTag(QStringLiteral("a"), 1.01, 0.5), PostUserTag(QStringLiteral("b"), 0.5, -0.1)});
         },
         false,
         {QStringLiteral("Eine Markierung auf Seite 1 liegt außerhalb des Bildes.")}},
        {"a tag at NaN",
         [nan] { return withTags(photo(), {rawTag(QStringLiteral("a"), nan, 0.5)}); },
         false,
         {QStringLiteral("Eine Markierung auf Seite 1 liegt außerhalb des Bildes.")}},
        {"a tag at infinity",
         [] { return withTags(photo(), {rawTag(QStringLiteral("a"), 0.5, std::numeric_limits<double>::infinity())}); },
         false,
         {QStringLiteral("Eine Markierung auf Seite 1 liegt außerhalb des Bildes.")}},
        {"a tag without name",
         [] { return withTags(photo(), {rawTag(QString(), 0.5, 0.5)}); },
         false,
         {QStringLiteral("„“ ist kein Instagram-Name.")}},
        {"tags on Clip.MOV",
         [] { return withTags(photo(), {PostUserTag(QStringLiteral("a"), 0.5, 0.5)}, QStringLiteral("Clip.MOV")); },
         false,
         {QStringLiteral("Videos gehen nur als Reel."),
          QStringLiteral("Markierungen gehen nur bei Bildern (Seite 1).")}},
        {"tags on Clip.avi, no video kind of its own",
         [] { return withTags(photo(), {PostUserTag(QStringLiteral("a"), 0.5, 0.5)}, QStringLiteral("Clip.avi")); },
         false,
         {QStringLiteral("Markierungen gehen nur bei Bildern (Seite 1).")}},
        {"tags on Clip.webm",
         [] { return withTags(photo(), {PostUserTag(QStringLiteral("a"), 0.5, 0.5)}, QStringLiteral("Clip.webm")); },
         false,
         {}},
        {"20 tags", [] { return withTags(photo(), tagsAt(20)); }, false, {}},
        {"21 tags",
         [] { return withTags(photo(), tagsAt(21)); },
         false,
         {QStringLiteral("Seite 1 hat 21 Markierungen, Instagram erlaubt 20.")}},
        {"three collaborators",
         [] {
             Assignment post = photo();
             post.postOptions =
                 PostOptions(std::nullopt, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                             tasks::PostAspect::portrait);
             return post;
         },
         false,
         {}},
        {"four collaborators, two invalid",
         [] {
             Assignment post = photo();
             post.postOptions = PostOptions(
                 std::nullopt,
                 {QStringLiteral("@Anna.B"), QStringLiteral("jörg"), QStringLiteral("c_1"), QStringLiteral("zu-lang")},
                 tasks::PostAspect::portrait);
             return post;
         },
         false,
         {QStringLiteral("Höchstens 3 Collabs, hier sind es 4."), QStringLiteral("„jörg“ ist kein Instagram-Name."),
          QStringLiteral("„zu-lang“ ist kein Instagram-Name.")}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(InstagramRules::problems(row.make(), row.team, testNow(), noSizes), row.expected) << row.what;
}

TEST(InstagramRulesTest, EachLayoutNamesTheImagesItNeeds)
{
    struct Row {
        PostLayoutKind layout;
        int held;
        const char* expected;
    };
    const Row rows[] = {
        {PostLayoutKind::fill, 0, "Seite 2 braucht 1 Bild für „Füllen“, hat aber 0."},
        {PostLayoutKind::fill, 2, "Seite 2 braucht 1 Bild für „Füllen“, hat aber 2."},
        {PostLayoutKind::framed, 0, "Seite 2 braucht 1 Bild für „Mit Rand“, hat aber 0."},
        {PostLayoutKind::framed, 2, "Seite 2 braucht 1 Bild für „Mit Rand“, hat aber 2."},
        {PostLayoutKind::stacked, 1, "Seite 2 braucht 2 Bilder für „Zwei übereinander“, hat aber 1."},
        {PostLayoutKind::stacked, 3, "Seite 2 braucht 2 Bilder für „Zwei übereinander“, hat aber 3."},
        {PostLayoutKind::sideBySide, 1, "Seite 2 braucht 2 Bilder für „Nebeneinander“, hat aber 1."},
        {PostLayoutKind::sideBySide, 3, "Seite 2 braucht 2 Bilder für „Nebeneinander“, hat aber 3."},
        {PostLayoutKind::grid, 3, "Seite 2 braucht 4 Bilder für „Raster 2 × 2“, hat aber 3."},
        {PostLayoutKind::grid, 5, "Seite 2 braucht 4 Bilder für „Raster 2 × 2“, hat aber 5."},
        {PostLayoutKind::panorama, 0, "Seite 2 braucht 1 Bild für „Panorama“, hat aber 0."},
        {PostLayoutKind::panorama, 2, "Seite 2 braucht 1 Bild für „Panorama“, hat aber 2."},
    };
    for (const Row& row : rows) {
        QStringList names;
        for (int i = 0; i < row.held; ++i)
            names.append(QStringLiteral("Teil%1.jpg").arg(i));
        QList<PostPage> pages = fillPages(1);
        pages.append(pageOf(row.layout, names));
        EXPECT_EQ(InstagramRules::problems(postWith(AssignmentFormat::carousel, pages), false, testNow(), noSizes),
                  QStringList{QString::fromUtf8(row.expected)})
            << row.expected;
        // The right number passes.
        names.clear();
        for (qint64 i = 0; i < tasks::imageCount(row.layout); ++i)
            names.append(QStringLiteral("Teil%1.jpg").arg(i));
        pages.last() = pageOf(row.layout, names);
        EXPECT_TRUE(
            InstagramRules::problems(postWith(AssignmentFormat::carousel, pages), false, testNow(), noSizes).isEmpty());
    }
}

TEST(InstagramRulesTest, PanoramaNeedsAWideImageWhenItsSizeIsKnown)
{
    const QString narrow = QStringLiteral("Seite 2: Ein Panorama braucht ein Breitbild (mindestens 3:2 quer).");
    struct Row {
        std::optional<PixelSize> size;
        QStringList expected;
    };
    const QList<Row> rows = {
        {PixelSize{3000, 2000}, {}},
        {PixelSize{2999, 2000}, {narrow}},
        {PixelSize{1080, 1350}, {narrow}},
        {PixelSize{3000, 0}, {}},
        {std::nullopt, {}},
    };
    for (const Row& row : rows) {
        QList<ExportRef> asked;
        const InstagramRules::ImageSize sizes = [&](const ExportRef& ref) {
            asked.append(ref);
            return row.size;
        };
        const QList<PostPage> pages = {pageOf(PostLayoutKind::fill, {QStringLiteral("Vorn.jpg")}),
                                       pageOf(PostLayoutKind::panorama, {QStringLiteral("Weit.jpg")})};
        EXPECT_EQ(InstagramRules::problems(postWith(AssignmentFormat::carousel, pages), false, testNow(), sizes),
                  row.expected)
            << (row.size ? row.size->width : -1);
        // Only the panorama's image is looked up.
        EXPECT_EQ(asked, QList<ExportRef>{exportNamed(QStringLiteral("Weit.jpg"))});
    }
    // Without a size function nothing is judged.
    const QList<PostPage> pages = {pageOf(PostLayoutKind::panorama, {QStringLiteral("Weit.jpg")})};
    EXPECT_TRUE(InstagramRules::problems(postWith(AssignmentFormat::carousel, pages), false, testNow(), {}).isEmpty());
}

TEST(InstagramRulesTest, EveryFindingInItsOrder)
{
    Assignment post = postWith(AssignmentFormat::carousel, {}, testNow().addDays(-1));
    for (int i = 0; i < 11; ++i)
        post.postPages.append(pageOf(PostLayoutKind::fill, {QStringLiteral("Bild%1.jpg").arg(i)}));
    post.postPages[0] = pageOf(PostLayoutKind::stacked, {QStringLiteral("Film.mp4")});
    post.postPages[0].userTags = {PostUserTag(QStringLiteral("a"), 2, 0), PostUserTag(QStringLiteral("b c"), 0, 0)};
    post.postPages[2].altText = captionOfCharacters(1001);
    post.caption = captionOfCharacters(2170) + QLatin1Char(' ') + repeated(QStringLiteral("@x"), 21) + QLatin1Char(' ')
        + repeated(QStringLiteral("#y"), 31);
    post.postOptions =
        PostOptions(std::nullopt, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d!")},
                    tasks::PostAspect::portrait);
    const QStringList expected = {
        QStringLiteral("Der Posttermin liegt in der Vergangenheit."),
        QStringLiteral("Ein Karussell hat höchstens 10 Seiten."),
        QStringLiteral("Der Text ist 2.326 Zeichen lang, Instagram erlaubt 2.200."),
        QStringLiteral("Der Text hat 31 Hashtags, Instagram erlaubt 30."),
        QStringLiteral("Videos gehen nur als Reel."),
        QStringLiteral("Der Text hat 21 Erwähnungen, Instagram erlaubt 20."),
        QStringLiteral("Der Alt-Text von Seite 3 ist länger als 1.000 Zeichen."),
        QStringLiteral("Seite 1 braucht 2 Bilder für „Zwei übereinander“, hat aber 1."),
        QStringLiteral("Markierungen gehen nur bei Bildern (Seite 1)."),
        QStringLiteral("Eine Markierung auf Seite 1 liegt außerhalb des Bildes."),
        QStringLiteral("„b c“ ist kein Instagram-Name."),
        QStringLiteral("Höchstens 3 Collabs, hier sind es 4."),
        QStringLiteral("„d!“ ist kein Instagram-Name."),
    };
    EXPECT_EQ(InstagramRules::problems(post, false, testNow(), noSizes), expected);
}

TEST(InstagramRulesTest, ReelProblemsLookAtTheVideoAndTheCaptionOnly)
{
    const auto reel = [](const QStringList& names) {
        QList<PostPage> pages;
        if (!names.isEmpty())
            pages.append(pageOf(PostLayoutKind::fill, names));
        return postWith(AssignmentFormat::reel, pages, std::nullopt);
    };
    const InstagramRules::FileExists gone = [](const ExportRef&) { return false; };
    const InstagramRules::FileExists there = [](const ExportRef&) { return true; };
    struct Row {
        const char* what;
        Assignment post;
        InstagramRules::FileExists fileExists;
        QStringList expected;
    };
    const QList<Row> rows = {
        {"Reise.M4V unchecked", reel({QStringLiteral("Reise.M4V")}), {}, {}},
        {"Reise.mp4 still there", reel({QStringLiteral("Reise.mp4")}), there, {}},
        {"Reise.mov gone",
         reel({QStringLiteral("Reise.mov")}),
         gone,
         {QStringLiteral("„Reise.mov“ ist nicht mehr da.")}},
        {"Reise.mov gone, unchecked", reel({QStringLiteral("Reise.mov")}), {}, {}},
        {"Reise.avi",
         reel({QStringLiteral("Reise.avi")}),
         gone,
         {QStringLiteral("„Reise.avi“ ist kein Video (MP4 oder MOV).")}},
        {"no pages", reel({}), {}, {QStringLiteral("Es fehlt die Videodatei.")}},
        {"two videos",
         reel({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")}),
         there,
         {QStringLiteral("Ein Reel ist genau ein Video.")}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(InstagramRules::reelProblems(row.post, row.fileExists), row.expected) << row.what;

    // Two items on two pages count together.
    Assignment twoPages = reel({QStringLiteral("a.mp4")});
    twoPages.postPages.append(pageOf(PostLayoutKind::fill, {QStringLiteral("b.mp4")}));
    EXPECT_EQ(InstagramRules::reelProblems(twoPages), QStringList{QStringLiteral("Ein Reel ist genau ein Video.")});

    // Caption checks apply; time, mentions, alternative texts, tags and
    // collaborators are not looked at.
    Assignment busy = reel({QStringLiteral("Reise.mp4")});
    busy.caption = captionOfCharacters(2140) + QLatin1Char(' ') + repeated(QStringLiteral("@x"), 25) + QLatin1Char(' ')
        + repeated(QStringLiteral("#y"), 31);
    busy.postPages[0].altText = captionOfCharacters(1200);
    busy.postPages[0].userTags = {rawTag(QStringLiteral("!"), 5, 5)};
    busy.postOptions = PostOptions(QStringLiteral("Hamburg"),
                                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
                                   tasks::PostAspect::portrait);
    EXPECT_EQ(InstagramRules::reelProblems(busy),
              (QStringList{QStringLiteral("Der Text ist 2.319 Zeichen lang, Instagram erlaubt 2.200."),
                           QStringLiteral("Der Text hat 31 Hashtags, Instagram erlaubt 30.")}));
}

TEST(InstagramRulesTest, CaptionAsPosted)
{
    struct Row {
        const char* caption;
        std::optional<const char*> place;
        const char* expected;
    };
    const Row rows[] = {
        {"  Herbst am See \n\n", std::nullopt, "Herbst am See"},
        {"Herbst am See", "  Schwerin\n", "Herbst am See\n\n📍 Schwerin"},
        {" \n ", "Schwerin", "📍 Schwerin"},
        {"Herbst", " \t", "Herbst"},
        {"", std::nullopt, ""},
    };
    for (const Row& row : rows) {
        Assignment post = postWith(AssignmentFormat::photo, fillPages(1));
        post.caption = QString::fromUtf8(row.caption);
        if (row.place)
            post.postOptions = PostOptions(QString::fromUtf8(*row.place), {}, tasks::PostAspect::portrait);
        EXPECT_EQ(InstagramRules::caption(post), QString::fromUtf8(row.expected)) << row.caption;
    }
    // Options without a place add nothing.
    Assignment post = postWith(AssignmentFormat::photo, fillPages(1));
    post.caption = QStringLiteral("Text");
    post.postOptions = PostOptions(std::nullopt, {QStringLiteral("anna")}, tasks::PostAspect::square);
    EXPECT_EQ(InstagramRules::caption(post), QStringLiteral("Text"));
}

TEST(InstagramRulesTest, ScannersFindTagsAtTheStartOrAfterWhiteSpace)
{
    struct Row {
        const char* text;
        QStringList hashtags;
        QStringList mentions;
    };
    const QList<Row> rows = {
        {"#a#b", {QStringLiteral("#a")}, {}},
        {"x#y x@y", {}, {}},
        {"Hallo #Welt und #über_2024! #Welt", {"#Welt", QStringLiteral("#über_2024"), "#Welt"}, {}},
        {"a\u00A0#nbsp a\u2028#zeile\n#neu\t#tab", {"#nbsp", "#zeile", "#neu", "#tab"}, {}},
        {"#١٢٣ #日本 #🙂 # ##doppelt", {QStringLiteral("#١٢٣"), QStringLiteral("#日本")}, {}},
        {"@anna.b_1 und @Üli (@klammer) @x-y", {}, {"@anna.b_1", "@x"}},
        {"@Anna #x@y", {"#x"}, {"@Anna"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(InstagramRules::hashtags(QString::fromUtf8(row.text)), row.hashtags) << row.text;
        EXPECT_EQ(InstagramRules::mentions(QString::fromUtf8(row.text)), row.mentions) << row.text;
    }
}

} // namespace kelvast::publish
