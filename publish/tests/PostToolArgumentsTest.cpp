/*
 * Turns JSON arguments of a tool call into a post draft, writes drafts into assignments and checks
 * the texts that name exports, layouts and refusals. The parsing tests start from
 * photoArguments(), a valid set, lay changes over it and pass it to parseBerlin(), which fixes the
 * time zone, the clock and the export lookup. Parsing either returns a complete draft or throws a
 * Failure with a German message, and outcome() makes both comparable as text. Only apply() touches
 * an assignment, and it needs a draft that was parsed before. The messages are compared word for
 * word, so new wording in the parser has to be repeated in the tables.
 */
#include "publish/PostToolArguments.h"

#include "PostFixtures.h"

#include "core/GermanFormat.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

namespace kelvast::publish {

namespace detail_post_tool_arguments_test {

using namespace test::posts;
using tasks::PostAspect;
using tasks::PostBackground;
using tasks::PostOptions;
using tasks::PostUserTag;
using Array = JSONValue::Array;

// A zone with summer time, one hour ahead of UTC in winter and two in summer. The expected UTC
// times and both clock-change rows depend on that.
QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

// Built with refText() rather than written out, so the arguments follow the reference format.
// Bild1.jpg gives "library:Exporte/Bild1.jpg".
QString ref(const char* name)
{
    return PostToolArguments::refText(exportNamed(QString::fromUtf8(name)));
}

// Knows the exports "Bild1.jpg" … "Bild9.jpg", "Clip.mp4" and "Weit.jpg".
std::optional<ExportRef> lookupExport(const QString& text)
{
    // Stands in for the real export list. A name that is not in it, such as Fehlt.jpg, yields
    // std::nullopt, which the parser reports as an unknown export.
    QStringList names{QStringLiteral("Clip.mp4"), QStringLiteral("Weit.jpg")};
    for (int i = 1; i <= 9; ++i)
        names.append(QStringLiteral("Bild%1.jpg").arg(i));
    // Compares the rendered reference, not the file name, so the text has to match completely,
    // including the part before the colon.
    for (const QString& name : names)
        if (PostToolArguments::refText(exportNamed(name)) == text)
            return exportNamed(name);
    return std::nullopt;
}

// `more` carries the page's other keys, such as layout or user_tags. It is a copy, and refs is
// written into it last.
JSONValue page(std::initializer_list<const char*> names, JSONObject more = {})
{
    Array refs;
    for (const char* name : names)
        refs.push_back(ref(name));
    more.insert(QStringLiteral("refs"), refs);
    return more;
}

/// A valid photo post for Berlin, with `changes` set over it.
JSONObject photoArguments(std::initializer_list<JSONObject::Member> changes = {})
{
    // The time has to lie after testNow() to count as valid. 19 November 2026 is already refused
    // as past, so moving the fixture clock can break these tests.
    JSONObject arguments{{QStringLiteral("post_at"), "2026-11-25T18:00"},
                         {QStringLiteral("format"), "photo"},
                         {QStringLiteral("pages"), Array{page({"Bild1.jpg"})}}};
    // A null value is still a value: it overrides the default but does not take the key away.
    // Tests that need a missing key call remove() themselves.
    for (const auto& [key, value] : changes)
        arguments.insert(key, value);
    return arguments;
}

// `current` holds the pages the post already has, from which texts and tags may be carried over.
// `options` are its present options; without them the draft starts from the defaults, as for a new
// post.
PostDraftInput parseBerlin(const JSONObject& arguments, const QList<PostPage>& current = {},
                           const std::optional<PostOptions>& options = std::nullopt)
{
    return PostToolArguments::parse(arguments, berlin(), testNow(), current, options, lookupExport);
}

/// The failure's message, or "angenommen" when the arguments were accepted.
QString outcome(const JSONObject& arguments, const QList<PostPage>& current = {})
{
    // Only the parser's own Failure becomes text. Any other exception passes through and fails the
    // test instead of looking like a refusal.
    try {
        parseBerlin(arguments, current);
        return QStringLiteral("angenommen");
    } catch (const PostToolArguments::Failure& failure) {
        return failure.message();
    }
}

// Converting to UTC first makes times comparable whatever zone the parser left in them. Qt writes
// them without milliseconds and with a trailing Z.
std::string isoUtc(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODate).toStdString();
}

// Gives the page a text and tags that pageOf() is not told about, so a test can see whether they
// survive an edit.
PostPage pageWithAlt(PostLayoutKind layout, const QStringList& names, const char* altText,
                     const QList<PostUserTag>& tags = {})
{
    PostPage result = pageOf(layout, names);
    result.altText = QString::fromUtf8(altText);
    result.userTags = tags;
    return result;
}

} // namespace detail_post_tool_arguments_test

using namespace detail_post_tool_arguments_test;

// A time without zone is read in the brand's zone: 18:00 in Berlin is 17:00 UTC in November but
// 16:00 UTC in July.
TEST(PostToolArgumentsTest, ReadsPostTimesWithAndWithoutZone)
{
    struct Row {
        // A JSON value instead of a string, so that a number and null can be rows too. Both are
        // answered like a missing time.
        JSONValue given;
        const char* expected; // UTC, or the failure's message
    };
    // Date and time may be joined by T or a space, seconds are optional, and blanks or a tab
    // around them are dropped, but a trailing line break is refused. A zone needs the seconds:
    // 18:00:00Z is read, 18:00Z is not. Offsets are subtracted, so 18:00 at -05:30 is 23:30 UTC.
    // Impossible dates such as 31 November are refused, not rolled over.
    const QList<Row> rows = {
        {"2026-11-25T18:00", "2026-11-25T17:00:00Z"},
        {"2026-11-25T18:00:00Z", "2026-11-25T18:00:00Z"},
        {"2026-11-25T18:00:00+01:00", "2026-11-25T17:00:00Z"},
        {"2026-11-25T18:00:00-05:30", "2026-11-25T23:30:00Z"},
        {"2026-11-25T18:00:15", "2026-11-25T17:00:15Z"},
        {" 2026-11-25 18:00 ", "2026-11-25T17:00:00Z"},
        {"\t2026-11-25 18:00:30", "2026-11-25T17:00:30Z"},
        {"2027-07-01T18:00", "2027-07-01T16:00:00Z"},
        // Clocks go forward at 02:00 on 28 March 2027: the skipped 02:30 is
        // read as the first moment after the gap, 03:00 summer time.
        {"2027-03-28T02:30", "2027-03-28T01:00:00Z"},
        // Clocks go back at 03:00 on 31 October 2027: the repeated 02:30 is
        // read as its first occurrence, in summer time.
        {"2027-10-31T02:30", "2027-10-31T00:30:00Z"},
        {"25.11.2026 18:00", "Die Uhrzeit „25.11.2026 18:00“ verstehe ich nicht, z. B. 2026-11-25T18:00."},
        {"2026-11-25 18:00\n", "Die Uhrzeit „2026-11-25 18:00\n“ verstehe ich nicht, z. B. 2026-11-25T18:00."},
        {"2026-11-31T18:00", "Die Uhrzeit „2026-11-31T18:00“ verstehe ich nicht, z. B. 2026-11-25T18:00."},
        {"2026-11-25T18:00Z", "Die Uhrzeit „2026-11-25T18:00Z“ verstehe ich nicht, z. B. 2026-11-25T18:00."},
        {"morgen", "Die Uhrzeit „morgen“ verstehe ich nicht, z. B. 2026-11-25T18:00."},
        {1764090000, "Es fehlt die Uhrzeit (post_at)."},
        {nullptr, "Es fehlt die Uhrzeit (post_at)."},
    };
    // One column serves both outcomes. A row accepted by mistake compares a time with a message,
    // and a row refused by mistake compares a message with a time, so either way it fails.
    for (const Row& row : rows) {
        const JSONObject arguments = photoArguments({{QStringLiteral("post_at"), row.given}});
        try {
            EXPECT_EQ(isoUtc(parseBerlin(arguments).postAt), row.expected) << row.expected;
        } catch (const PostToolArguments::Failure& failure) {
            EXPECT_EQ(failure.message(), QString::fromUtf8(row.expected));
        }
    }
    JSONObject withoutTime = photoArguments();
    // The key is really absent here, whereas the rows above give it a value of the wrong type. The
    // answer must be the same.
    withoutTime.remove(QStringLiteral("post_at"));
    EXPECT_EQ(outcome(withoutTime), QStringLiteral("Es fehlt die Uhrzeit (post_at)."));
    // A time with its own zone does not depend on the brand's.
    EXPECT_EQ(isoUtc(PostToolArguments::parse(photoArguments({{QStringLiteral("post_at"), "2026-11-25T18:00:00Z"}}),
                                              QTimeZone("America/New_York"), testNow(), {}, std::nullopt, lookupExport)
                         .postAt),
              "2026-11-25T18:00:00Z");
}

// The order of checks is part of the contract, because only one message comes back. Rows with two
// mistakes pin it: time, format, post style, pages in sequence with their refs before their own
// style, aspect, and finally the rules for a finished post.
TEST(PostToolArgumentsTest, RefusesAtTheFirstBadArgument)
{
    // Well formed but before the test clock, so it passes the reading step and is caught only by
    // the rules. Combined with the aspect 2:3 it must therefore yield the aspect message.
    const JSONValue pastTime = "2026-11-19T18:00";
    struct Row {
        const char* what;
        JSONObject arguments;
        const char* expected;
    };
    // The rules, unlike the reading steps, collect their problems: a carousel with one page and
    // four collaborators gets both sentences in one message, and its caption adds none. Reels are
    // exempt from the time check, which is why the single video with a past time is accepted and
    // the reel of two files is told only about its files.
    const QList<Row> rows = {
        {"time before format", photoArguments({{QStringLiteral("post_at"), "bald"}, {QStringLiteral("format"), "x"}}),
         "Die Uhrzeit „bald“ verstehe ich nicht, z. B. 2026-11-25T18:00."},
        {"format with a capital", photoArguments({{QStringLiteral("format"), "Photo"}}),
         "format ist photo, carousel oder reel."},
        {"format not a string", photoArguments({{QStringLiteral("format"), 1}}),
         "format ist photo, carousel oder reel."},
        {"format before style",
         photoArguments({{QStringLiteral("format"), "story"},
                         {QStringLiteral("style"), JSONObject{{QStringLiteral("layout"), "kreis"}}}}),
         "format ist photo, carousel oder reel."},
        {"layout before background",
         photoArguments({{QStringLiteral("style"),
                          JSONObject{{QStringLiteral("layout"), "kreis"}, {QStringLiteral("background"), "grau"}}}}),
         "layout ist fill, framed, stacked, side_by_side, grid oder panorama, nicht „kreis“."},
        {"background", photoArguments({{QStringLiteral("style"), JSONObject{{QStringLiteral("background"), "grau"}}}}),
         "background ist white, black, paper oder sand, nicht „grau“."},
        {"style before pages",
         photoArguments({{QStringLiteral("style"), JSONObject{{QStringLiteral("background"), "grau"}}},
                         {QStringLiteral("pages"), Array{}}}),
         "background ist white, black, paper oder sand, nicht „grau“."},
        {"empty pages", photoArguments({{QStringLiteral("pages"), Array{}}}), "Es fehlen die Seiten (pages)."},
        {"pages not an array and no current pages", photoArguments({{QStringLiteral("pages"), "Bild1"}}),
         "Es fehlen die Seiten (pages)."},
        {"page without refs", photoArguments({{QStringLiteral("pages"), Array{JSONObject{}}}}),
         "Jede Seite braucht einen Export (refs)."},
        {"page that is no object", photoArguments({{QStringLiteral("pages"), Array{ref("Bild1.jpg")}}}),
         "Jede Seite braucht einen Export (refs)."},
        {"refs without strings",
         photoArguments({{QStringLiteral("pages"), Array{JSONObject{{QStringLiteral("refs"), Array{1, nullptr}}}}}}),
         "Jede Seite braucht einen Export (refs)."},
        {"unknown export before the page's style",
         photoArguments({{QStringLiteral("pages"),
                          Array{page({"Bild1.jpg", "Fehlt.jpg"}, {{QStringLiteral("layout"), "kreis"}})}}}),
         "Den Export „library:Exporte/Fehlt.jpg“ gibt es nicht. list_unplanned_exports zeigt alle."},
        {"page style",
         photoArguments(
             {{QStringLiteral("pages"), Array{page({"Bild1.jpg"}, {{QStringLiteral("background"), "rosa"}})}}}),
         "background ist white, black, paper oder sand, nicht „rosa“."},
        {"second page's refs after the first page",
         photoArguments({{QStringLiteral("pages"), Array{page({"Fehlt.jpg"}), JSONObject{}}}}),
         "Den Export „library:Exporte/Fehlt.jpg“ gibt es nicht. list_unplanned_exports zeigt alle."},
        {"aspect", photoArguments({{QStringLiteral("aspect"), "16:9"}}),
         "aspect ist 4:5, 1:1 oder 1.91:1, nicht „16:9“."},
        {"aspect before the rules",
         photoArguments({{QStringLiteral("aspect"), "2:3"}, {QStringLiteral("post_at"), pastTime}}),
         "aspect ist 4:5, 1:1 oder 1.91:1, nicht „2:3“."},
        {"time in the past", photoArguments({{QStringLiteral("post_at"), pastTime}}),
         "Der Posttermin liegt in der Vergangenheit."},
        {"all rule problems in one sentence",
         photoArguments({{QStringLiteral("format"), "carousel"},
                         {QStringLiteral("caption"), "@a @b #x@y"},
                         {QStringLiteral("collaborators"), Array{"a", "b", "c", "d"}}}),
         "Ein Karussell braucht mindestens 2 Seiten. Höchstens 3 Collabs, hier sind es 4."},
        {"a video as a photo", photoArguments({{QStringLiteral("pages"), Array{page({"Clip.mp4"})}}}),
         "Videos gehen nur als Reel."},
        {"a tag outside",
         photoArguments(
             {{QStringLiteral("pages"),
               Array{page({"Bild1.jpg"},
                          {{QStringLiteral("user_tags"),
                            Array{JSONObject{{QStringLiteral("username"), "anna"}, {QStringLiteral("x"), 1.5}}}}})}}}),
         "Eine Markierung auf Seite 1 liegt außerhalb des Bildes."},
        {"a reel of two, its time not checked",
         photoArguments({{QStringLiteral("format"), "reel"},
                         {QStringLiteral("post_at"), pastTime},
                         {QStringLiteral("pages"), Array{page({"Clip.mp4", "Bild1.jpg"})}}}),
         "Ein Reel ist genau ein Video."},
        {"a reel of one video",
         photoArguments({{QStringLiteral("format"), "reel"},
                         {QStringLiteral("post_at"), pastTime},
                         {QStringLiteral("pages"), Array{page({"Clip.mp4"})}}}),
         "angenommen"},
        {"a valid photo", photoArguments(), "angenommen"},
    };
    // The row's label goes into the output because several rows expect the same message.
    for (const Row& row : rows)
        EXPECT_EQ(outcome(row.arguments), QString::fromUtf8(row.expected)) << row.what;
}

// Every page value is looked up in the page, then in the post's style, then in the default of the
// layout. Each row checks one step of that chain.
TEST(PostToolArgumentsTest, MergesPageAndPostStyles)
{
    // `style` belongs to the whole post and `pageStyle` to the page. `images` is how many refs the
    // page gets, chosen to suit the layout.
    struct Row {
        const char* what;
        JSONObject style;
        JSONObject pageStyle;
        int images;
        PostLayoutKind layout;
        PostBackground background;
        double margin;
        qint64 span;
    };
    const auto P = PostLayoutKind::panorama;
    const auto W = PostBackground::white;
    // Margins are given in percent and stored as a fraction between 0 and 0.15: 2.5 becomes 0.025,
    // 50 becomes 0.15 and -1 becomes 0. Without one, stacked, side_by_side and grid get 0.03, fill
    // and framed 0. The span is held between 2 and 3, so 7 becomes 3 and 1 becomes 2. Values of
    // the wrong type, such as the margin "5" or the span 3.5, count as not given. In the last row
    // the page's layout and background win while the post's margin 5 still applies.
    const QList<Row> rows = {
        {"nothing given", {}, {}, 1, PostLayoutKind::fill, W, 0, 2},
        {"stacked gets a margin", {}, {{QStringLiteral("layout"), "stacked"}}, 2, PostLayoutKind::stacked, W, 0.03, 2},
        {"stacked with margin 0",
         {},
         {{QStringLiteral("layout"), "stacked"}, {QStringLiteral("margin"), 0}},
         2,
         PostLayoutKind::stacked,
         W,
         0,
         2},
        {"margin 50",
         {},
         {{QStringLiteral("layout"), "stacked"}, {QStringLiteral("margin"), 50}},
         2,
         PostLayoutKind::stacked,
         W,
         0.15,
         2},
        {"margin 2.5 on fill", {}, {{QStringLiteral("margin"), 2.5}}, 1, PostLayoutKind::fill, W, 0.025, 2},
        {"margin -1", {}, {{QStringLiteral("margin"), -1}}, 1, PostLayoutKind::fill, W, 0, 2},
        {"margin as text", {}, {{QStringLiteral("margin"), "5"}}, 1, PostLayoutKind::fill, W, 0, 2},
        {"span 7", {}, {{QStringLiteral("layout"), "panorama"}, {QStringLiteral("span"), 7}}, 1, P, W, 0, 3},
        {"span 1", {}, {{QStringLiteral("layout"), "panorama"}, {QStringLiteral("span"), 1}}, 1, P, W, 0, 2},
        {"span 3.5 is no integer",
         {},
         {{QStringLiteral("layout"), "panorama"}, {QStringLiteral("span"), 3.5}},
         1,
         P,
         W,
         0,
         2},
        {"side_by_side", {}, {{QStringLiteral("layout"), "side_by_side"}}, 2, PostLayoutKind::sideBySide, W, 0.03, 2},
        {"sideBySide", {}, {{QStringLiteral("layout"), "sideBySide"}}, 2, PostLayoutKind::sideBySide, W, 0.03, 2},
        {"layout 3 is ignored", {}, {{QStringLiteral("layout"), 3}}, 1, PostLayoutKind::fill, W, 0, 2},
        {"framed keeps margin 0", {}, {{QStringLiteral("layout"), "framed"}}, 1, PostLayoutKind::framed, W, 0, 2},
        {"post style alone",
         {{QStringLiteral("layout"), "grid"}, {QStringLiteral("background"), "paper"}},
         {},
         4,
         PostLayoutKind::grid,
         PostBackground::paper,
         0.03,
         2},
        {"page style wins",
         {{QStringLiteral("layout"), "grid"}, {QStringLiteral("background"), "black"}, {QStringLiteral("margin"), 5}},
         {{QStringLiteral("layout"), "fill"}, {QStringLiteral("background"), "sand"}},
         1,
         PostLayoutKind::fill,
         PostBackground::sand,
         0.05,
         2},
    };
    for (const Row& row : rows) {
        // Four names are enough for the grid. A row with more images would read past the end of
        // this array.
        static const char* const names[] = {"Bild1.jpg", "Bild2.jpg", "Bild3.jpg", "Bild4.jpg"};
        Array refs;
        for (int i = 0; i < row.images; ++i)
            refs.push_back(ref(names[i]));
        // A copy, since the row is constant. The refs are added here so that the table only has to
        // state a number.
        JSONObject pageObject = row.pageStyle;
        pageObject.insert(QStringLiteral("refs"), refs);
        // A carousel is refused with fewer than two pages, so the same page is passed twice and
        // the first one is checked.
        const PostDraftInput draft =
            parseBerlin(photoArguments({{QStringLiteral("format"), "carousel"},
                                        {QStringLiteral("style"), row.style},
                                        {QStringLiteral("pages"), Array{pageObject, pageObject}}}));
        // Stops the test here if the count is wrong, because first() must not be called on an
        // empty list.
        ASSERT_EQ(draft.pages.size(), 2) << row.what;
        const PostPage& first = draft.pages.first();
        EXPECT_EQ(first.layout, row.layout) << row.what;
        EXPECT_EQ(first.background, row.background) << row.what;
        // Compared with a small tolerance, as turning percent into a fraction can round in the
        // last digit.
        EXPECT_DOUBLE_EQ(first.margin(), row.margin) << row.what;
        EXPECT_EQ(first.span(), row.span) << row.what;
        EXPECT_EQ(first.items.size(), row.images) << row.what;
    }
}

// Coordinates are fractions of the image from 0 to 1, with 0.5 as the fallback for whatever is
// missing or not a number.
TEST(PostToolArgumentsTest, ReadsFocusAndUserTagsOfAPage)
{
    struct Row {
        JSONValue focus;
        tasks::PostFocus expected;
    };
    // Focus values outside the range are pulled to its edge: x 2 becomes 1 and y -1 becomes 0.
    // Each axis falls back on its own, so a bad x leaves a good y alone, and a focus that is no
    // object gives the centre.
    const QList<Row> rows = {
        {JSONObject{{QStringLiteral("x"), 2}, {QStringLiteral("y"), -1}}, tasks::PostFocus(1, 0)},
        {JSONObject{{QStringLiteral("x"), 0.25}}, tasks::PostFocus(0.25, 0.5)},
        {JSONObject{{QStringLiteral("x"), "1"}, {QStringLiteral("y"), 0.75}}, tasks::PostFocus(0.5, 0.75)},
        {"mitte", tasks::PostFocus(0.5, 0.5)},
    };
    for (const Row& row : rows) {
        const PostDraftInput draft = parseBerlin(
            photoArguments({{QStringLiteral("format"), "carousel"},
                            {QStringLiteral("pages"),
                             Array{page({"Bild1.jpg", "Bild2.jpg"},
                                        {{QStringLiteral("layout"), "stacked"}, {QStringLiteral("focus"), row.focus}}),
                                   page({"Bild3.jpg"})}}}));
        // The focus is given once per page but stored per image, so both images of the stacked
        // page must have it.
        for (const tasks::PostItem& item : draft.pages[0].items)
            EXPECT_EQ(item.focus, row.expected) << row.focus.jsonString().toStdString();
        // The second page gives no focus, so it must get the centre and nothing from its
        // neighbour.
        EXPECT_EQ(draft.pages[1].items[0].focus, tasks::PostFocus(0.5, 0.5));
    }

    // Five entries of which two survive. Names lose blanks and the leading @ and become lower
    // case. Entries without a name, with a number as name or without an object are dropped
    // silently. The text "0.3" is no number, so tag b lands in the middle.
    const Array tags{JSONObject{{QStringLiteral("username"), " @Name.Example"},
                                {QStringLiteral("x"), 0.2},
                                {QStringLiteral("y"), 1}},
                     JSONObject{{QStringLiteral("x"), 0.1}}, JSONObject{{QStringLiteral("username"), 5}}, "anna",
                     JSONObject{{QStringLiteral("username"), "b"}, {QStringLiteral("x"), "0.3"}}};
    const PostDraftInput draft = parseBerlin(
        photoArguments({{QStringLiteral("pages"), Array{page({"Bild1.jpg"}, {{QStringLiteral("user_tags"), tags}})}}}));
    EXPECT_EQ(draft.pages[0].userTags,
              (QList<PostUserTag>{PostUserTag(QStringLiteral("name.example"), 0.2, 1),
                                  PostUserTag(QStringLiteral("b"), 0.5, 0.5)}));
}

// Covers editing a post that has pages already: what stays when pages are left out, and what new
// pages inherit.
TEST(PostToolArgumentsTest, KeepsOrCarriesOverWhatThePostHas)
{
    const PostUserTag anna(QStringLiteral("anna"), 0.2, 0.3);
    // Bild1.jpg starts two pages with different texts, to show which of them counts. Bild3.jpg
    // appears only as the second image, so it must not pass anything on.
    const QList<PostPage> current = {
        pageWithAlt(PostLayoutKind::fill, {QStringLiteral("Bild1.jpg")}, "Alt eins", {anna}),
        pageWithAlt(PostLayoutKind::stacked, {QStringLiteral("Bild2.jpg"), QStringLiteral("Bild3.jpg")}, "Alt zwei"),
        pageWithAlt(PostLayoutKind::fill, {QStringLiteral("Bild1.jpg")}, "Alt doppelt"),
    };

    // Without "pages" every page keeps images, texts and tags and takes the
    // post's style.
    JSONObject restyle =
        photoArguments({{QStringLiteral("format"), "carousel"},
                        {QStringLiteral("style"), JSONObject{{QStringLiteral("background"), "sand"}}}});
    // The key has to be gone altogether, since photoArguments() always brings a page of its own.
    restyle.remove(QStringLiteral("pages"));
    const PostDraftInput restyled = parseBerlin(restyle, current);
    ASSERT_EQ(restyled.pages.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        // Derived from the current page with nothing but the new background, so a lost image, text
        // or tag makes the comparison fail.
        PostPage expected = current[i];
        expected.background = PostBackground::sand;
        EXPECT_EQ(restyled.pages[i], expected);
    }

    // New pages that start with an export a current page started with take
    // over its alternative text and tags (the first such page counts), but
    // never replace their own.
    const JSONObject replace = photoArguments(
        {{QStringLiteral("format"), "carousel"},
         {QStringLiteral("pages"),
          Array{page({"Bild2.jpg"}), page({"Bild1.jpg", "Bild4.jpg"}, {{QStringLiteral("layout"), "side_by_side"}}),
                page({"Bild1.jpg"},
                     {{QStringLiteral("user_tags"), Array{JSONObject{{QStringLiteral("username"), "ben"}}}}}),
                page({"Bild3.jpg"})}}});
    // Matching goes by the first image, not by position: the first new page starts with Bild2.jpg
    // and gets "Alt zwei" from the second current page. The third brings its own tag for ben and
    // so inherits only the text. The fourth starts with Bild3.jpg, which starts no current page,
    // and gets nothing.
    const PostDraftInput replaced = parseBerlin(replace, current);
    ASSERT_EQ(replaced.pages.size(), 4);
    EXPECT_EQ(replaced.pages[0].altText, QStringLiteral("Alt zwei"));
    EXPECT_TRUE(replaced.pages[0].userTags.isEmpty());
    EXPECT_EQ(replaced.pages[1].altText, QStringLiteral("Alt eins"));
    EXPECT_EQ(replaced.pages[1].userTags, QList<PostUserTag>{anna});
    EXPECT_EQ(replaced.pages[2].altText, QStringLiteral("Alt eins"));
    EXPECT_EQ(replaced.pages[2].userTags, QList<PostUserTag>{PostUserTag(QStringLiteral("ben"), 0.5, 0.5)});
    EXPECT_EQ(replaced.pages[3].altText, std::nullopt);

    // "alt_texts" sets every page by position.
    JSONObject texts = replace;
    // Once the list is present it overrides what would be carried over. "Neu" is trimmed; the
    // number, the blank text and the missing fourth entry all leave their page without a text,
    // although pages two and three would otherwise have inherited "Alt eins".
    texts.insert(QStringLiteral("alt_texts"), Array{"  Neu\n", 5, " "});
    const PostDraftInput withTexts = parseBerlin(texts, current);
    EXPECT_EQ(withTexts.pages[0].altText, QStringLiteral("Neu"));
    for (qsizetype i = 1; i < 4; ++i)
        EXPECT_EQ(withTexts.pages[i].altText, std::nullopt) << i;
    // An empty list is not the same as no list: it clears every text.
    texts.insert(QStringLiteral("alt_texts"), Array{});
    // The loop refers to a member of the returned draft, which keeps the whole temporary alive
    // until the loop ends. A function call in between would not.
    for (const PostPage& result : parseBerlin(texts, current).pages)
        EXPECT_EQ(result.altText, std::nullopt);
    // The tags stay.
    EXPECT_EQ(parseBerlin(texts, current).pages[1].userTags, QList<PostUserTag>{anna});
}

// Options that are not mentioned stay as they are. What a value of the wrong type does differs
// from key to key, and the rows record it.
TEST(PostToolArgumentsTest, ReadsOptionsTitleAndCaption)
{
    // None of the three values is a default, so an option reset by accident can't pass for one
    // that was kept.
    const PostOptions current(QStringLiteral("Schwerin"), {QStringLiteral("anna")}, PostAspect::square);
    struct Row {
        const char* what;
        JSONObject changes;
        PostOptions expected;
    };
    // The place is cleared by any value that is blank or no string, null included, whereas
    // collaborators that are no array and an aspect that is no string are ignored. Collaborator
    // names are normalised before duplicates are removed, so "@Ben" and "ben" become one, and the
    // number and the empty text drop out. The landscape ratio may be written with a decimal comma.
    const QList<Row> rows = {
        {"nothing changes", {}, current},
        {"place trimmed",
         {{QStringLiteral("place"), " Wismar\n"}},
         PostOptions(QStringLiteral("Wismar"), {QStringLiteral("anna")}, PostAspect::square)},
        {"blank place",
         {{QStringLiteral("place"), "  "}},
         PostOptions(std::nullopt, {QStringLiteral("anna")}, PostAspect::square)},
        {"place not a string",
         {{QStringLiteral("place"), nullptr}},
         PostOptions(std::nullopt, {QStringLiteral("anna")}, PostAspect::square)},
        {"collaborators",
         {{QStringLiteral("collaborators"), Array{"@Ben", "ben", 5, "", "carla"}}},
         PostOptions(QStringLiteral("Schwerin"), {QStringLiteral("ben"), QStringLiteral("carla")}, PostAspect::square)},
        {"collaborators not an array", {{QStringLiteral("collaborators"), "ben"}}, current},
        {"aspect 1,91:1",
         {{QStringLiteral("aspect"), "1,91:1"}},
         PostOptions(QStringLiteral("Schwerin"), {QStringLiteral("anna")}, PostAspect::landscape)},
        {"aspect 4:5",
         {{QStringLiteral("aspect"), "4:5"}},
         PostOptions(QStringLiteral("Schwerin"), {QStringLiteral("anna")}, PostAspect::portrait)},
        {"aspect not a string", {{QStringLiteral("aspect"), 1.91}}, current},
    };
    // The present options are passed along here, while the page list stays empty because
    // photoArguments() supplies the page.
    for (const Row& row : rows) {
        JSONObject arguments = photoArguments();
        for (const auto& [key, value] : row.changes)
            arguments.insert(key, value);
        EXPECT_EQ(parseBerlin(arguments, {}, current).options, row.expected) << row.what;
    }
    // A new post starts from the default options.
    const PostDraftInput fresh = parseBerlin(photoArguments());
    EXPECT_EQ(fresh.options, PostOptions());
    EXPECT_EQ(fresh.title, std::nullopt);
    EXPECT_EQ(fresh.caption, QString());
    EXPECT_EQ(fresh.format, AssignmentFormat::photo);

    // Parsing hands title and caption on with their blanks. Trimming the title is left to apply(),
    // as the next test shows.
    const PostDraftInput named = parseBerlin(
        photoArguments({{QStringLiteral("title"), " Herbst "}, {QStringLiteral("caption"), " Text #see "}}));
    EXPECT_EQ(named.title, QStringLiteral(" Herbst "));
    EXPECT_EQ(named.caption, QStringLiteral(" Text #see "));
    // Wrong types are not refused here: a title that is no string counts as not given, and such a
    // caption becomes empty.
    const PostDraftInput numbers =
        parseBerlin(photoArguments({{QStringLiteral("title"), 5}, {QStringLiteral("caption"), true}}));
    EXPECT_EQ(numbers.title, std::nullopt);
    EXPECT_EQ(numbers.caption, QString());
}

// Follows one draft from the arguments into an assignment, then applies a changed copy to the same
// assignment.
TEST(PostToolArgumentsTest, ParseChangesNothingAndApplyWritesTheDraft)
{
    // The page has a text that the arguments don't mention, so finding it in the post later proves
    // that inherited values travel through the draft.
    const QList<PostPage> current = {pageWithAlt(PostLayoutKind::fill, {QStringLiteral("Bild1.jpg")}, "Alt")};
    const QList<PostPage> before = current;
    const PostDraftInput draft = parseBerlin(photoArguments({{QStringLiteral("title"), "  Herbst am See "},
                                                             {QStringLiteral("caption"), " Text "},
                                                             {QStringLiteral("place"), "Schwerin"}}),
                                             current);
    EXPECT_EQ(current, before);

    // Format, pages and title differ from the draft's, so the checks below see a real write and
    // not a value that was there before.
    Assignment post = postWith(AssignmentFormat::carousel, {}, std::nullopt);
    post.title = QStringLiteral("Alt");
    const QUuid brand = QUuid::createUuid();
    PostToolArguments::apply(draft, post, brand);
    // The title is trimmed when it is written, the caption keeps its blanks.
    EXPECT_EQ(post.title, QStringLiteral("Herbst am See"));
    EXPECT_EQ(post.format, AssignmentFormat::photo);
    EXPECT_EQ(post.platform, tasks::Platform::instagram);
    EXPECT_EQ(post.brandID, brand);
    EXPECT_EQ(post.postPages, draft.pages);
    EXPECT_EQ(post.postPages[0].altText, QStringLiteral("Alt"));
    EXPECT_EQ(post.caption, QStringLiteral(" Text "));
    EXPECT_EQ(post.postAt, draft.postAt);
    // Only the place was given, so the rest must be the defaults: no collaborators and portrait.
    EXPECT_EQ(post.postOptions, PostOptions(QStringLiteral("Schwerin"), {}, PostAspect::portrait));
    EXPECT_EQ(post.status, tasks::AssignmentStatus::planned);

    // A blank title keeps the old one, default options are stored as none,
    // and a status past idea stays.
    PostDraftInput plain = draft;
    plain.title = QStringLiteral(" \n");
    // The first apply() stored a place, so the check for std::nullopt also shows that old options
    // are removed and not just left alone.
    plain.options = PostOptions();
    post.status = tasks::AssignmentStatus::readyToPost;
    PostToolArguments::apply(plain, post, brand);
    EXPECT_EQ(post.title, QStringLiteral("Herbst am See"));
    EXPECT_EQ(post.postOptions, std::nullopt);
    EXPECT_EQ(post.status, tasks::AssignmentStatus::readyToPost);
}

// Decides by platform, pages, deletion, status and release. Each row departs from one editable
// post in a single point, so a failing row names the rule that broke.
TEST(PostToolArgumentsTest, OnlyPostsNotYetOutMayBeChanged)
{
    const auto instagramPost = [] {
        Assignment post = postWith(AssignmentFormat::photo, fillPages(1));
        post.platform = tasks::Platform::instagram;
        return post;
    };
    // Leaves the status untouched, so the result depends on the state of the release alone.
    const auto released = [&](tasks::PostJobState state) {
        Assignment post = instagramPost();
        post.release = tasks::PostRelease{QUuid::createUuid(), QStringLiteral("anna"), testNow(),   state,
                                          std::nullopt,        std::nullopt,           std::nullopt};
        return post;
    };
    struct Row {
        const char* what;
        Assignment post;
        bool editable;
    };
    Assignment noPlatform = instagramPost();
    noPlatform.platform.reset();
    Assignment tiktok = instagramPost();
    tiktok.platform = tasks::Platform::tiktok;
    Assignment noPages = instagramPost();
    noPages.postPages.clear();
    Assignment deleted = instagramPost();
    deleted.deletedAt = testNow();
    Assignment posted = instagramPost();
    posted.status = tasks::AssignmentStatus::posted;
    // A release blocks editing from the upload through to publication. Once it has failed or was
    // withdrawn, the post may be changed again.
    const QList<Row> rows = {
        {"planned", instagramPost(), true},
        {"no platform", noPlatform, false},
        {"tiktok", tiktok, false},
        {"no pages", noPages, false},
        {"deleted", deleted, false},
        {"posted", posted, false},
        {"uploading", released(tasks::PostJobState::uploading), false},
        {"ready", released(tasks::PostJobState::ready), false},
        {"prepared", released(tasks::PostJobState::prepared), false},
        {"running", released(tasks::PostJobState::running), false},
        {"published", released(tasks::PostJobState::published), false},
        {"failed", released(tasks::PostJobState::failed), true},
        {"withdrawn", released(tasks::PostJobState::withdrawn), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PostToolArguments::isEditablePost(row.post), row.editable) << row.what;
}

TEST(PostToolArgumentsTest, ListLimitNamesAndReferences)
{
    // An empty optional leaves the key out, which is different from passing a JSON value of the
    // wrong type.
    struct Row {
        std::optional<JSONValue> limit;
        qint64 expected;
    };
    // Integers are held between 1 and 40, so -5 becomes 1 and 100 becomes 40. Whatever is no
    // integer, such as the text "10", the number 10.5 or a missing key, gives the default of 24.
    const QList<Row> rows = {
        {0, 1}, {-5, 1}, {1, 1}, {10, 10}, {40, 40}, {100, 40}, {"10", 24}, {10.5, 24}, {std::nullopt, 24},
    };
    for (const Row& row : rows) {
        JSONObject arguments;
        if (row.limit)
            arguments.insert(QStringLiteral("limit"), *row.limit);
        EXPECT_EQ(PostToolArguments::limit(arguments), row.expected);
    }
    // Numbers read from text: 10.0 is an integer there.
    EXPECT_EQ(PostToolArguments::limit(*JSONValue::parse(QByteArray("{\"limit\": 10.0}")).objectValue()), 10);

    // The reference joins the first value and the path with a colon and keeps the blank in the
    // path as it is. The third value "h" does not appear in it.
    EXPECT_EQ(PostToolArguments::refText(ExportRef{QStringLiteral("a1b2c3d4e5f6"),
                                                   *RelativePath::make(QStringLiteral("Sommer/Bild 1.jpg")),
                                                   QStringLiteral("h")}),
              QStringLiteral("a1b2c3d4e5f6:Sommer/Bild 1.jpg"));

    // In the same order as allPostLayoutKinds, which the loop reads by index, so a layout inserted
    // there needs its name at the same place here.
    const QStringList names{QStringLiteral("fill"),         QStringLiteral("framed"), QStringLiteral("stacked"),
                            QStringLiteral("side_by_side"), QStringLiteral("grid"),   QStringLiteral("panorama")};
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(PostToolArguments::layoutName(tasks::allPostLayoutKinds[size_t(i)]), names[i]);
}

// A line is put together from parts separated by dots: the reference, the adventure or "ohne
// Abenteuer", then video, shape and capture date where they are known. Unknown parts leave no gap.
TEST(PostToolArgumentsTest, ExportLinesNameWhatAnExportIs)
{
    // Sets only the reference and the time of first sight, so everything else in a line comes from
    // what a case adds.
    const auto entry = [](const char* name) {
        tasks::ExportLedger::Entry result;
        result.ref = exportNamed(QString::fromUtf8(name));
        result.firstSeen = testNow();
        return result;
    };
    struct Row {
        tasks::ExportLedger::Entry entry;
        const char* expected;
    };
    auto adventure = entry("a.jpg");
    adventure.adventureID = QStringLiteral("Abenteuer/2026 Alpen");
    auto portrait = entry("a.jpg");
    portrait.pixelWidth = 1080;
    portrait.pixelHeight = 1350;
    auto landscape = entry("a.jpg");
    landscape.pixelWidth = 1920;
    landscape.pixelHeight = 1080;
    // 1000 to 1040 is a ratio of about 0.96 and still counts as square, while 1080 to 1350, at
    // 0.8, is upright.
    auto nearlySquare = entry("a.jpg");
    nearlySquare.pixelWidth = 1000;
    nearlySquare.pixelHeight = 1040;
    // A height of 0 gives no usable ratio. The size is then left out as a whole, just as when one
    // side is missing.
    auto noHeight = entry("a.jpg");
    noHeight.pixelWidth = 1000;
    noHeight.pixelHeight = 0;
    auto onlyWidth = entry("a.jpg");
    onlyWidth.pixelWidth = 1000;
    // The length is rounded to whole seconds before it is split: 89.5 becomes 90 and reads 1:30
    // min. The 44.4 of the next video stay below a minute and read 44 s.
    auto video = entry("Clip.mp4");
    video.duration = 89.5;
    video.pixelWidth = 1080;
    video.pixelHeight = 1920;
    auto shortVideo = entry("Clip.mov");
    shortVideo.duration = 44.4;
    // A length of 0 counts as unknown, so the line says only that it is a video.
    auto noLength = entry("Clip.m4v");
    noLength.duration = 0;
    // A length alone does not make a video: for a .jpg it is ignored.
    auto lengthOfAPhoto = entry("a.jpg");
    lengthOfAPhoto.duration = 12;
    const QList<Row> rows = {
        {entry("a.jpg"), "library:Exporte/a.jpg · ohne Abenteuer"},
        {adventure, "library:Exporte/a.jpg · Abenteuer/2026 Alpen"},
        {portrait, "library:Exporte/a.jpg · ohne Abenteuer · hoch, 1080 × 1350"},
        {landscape, "library:Exporte/a.jpg · ohne Abenteuer · quer, 1920 × 1080"},
        {nearlySquare, "library:Exporte/a.jpg · ohne Abenteuer · quadratisch, 1000 × 1040"},
        {noHeight, "library:Exporte/a.jpg · ohne Abenteuer"},
        {onlyWidth, "library:Exporte/a.jpg · ohne Abenteuer"},
        {video, "library:Exporte/Clip.mp4 · ohne Abenteuer · Video, 1:30 min, hoch, 1080 × 1920"},
        {shortVideo, "library:Exporte/Clip.mov · ohne Abenteuer · Video, 44 s"},
        {noLength, "library:Exporte/Clip.m4v · ohne Abenteuer · Video"},
        {lengthOfAPhoto, "library:Exporte/a.jpg · ohne Abenteuer"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PostToolArguments::exportLine(row.entry), QString::fromUtf8(row.expected)) << row.expected;

    // The capture date in the computer's time zone.
    auto captured = adventure;
    captured.captureDate = instant(2026, 10, 3, 12, 5);
    // Formatted in the zone of the computer running the test, so the expected text is right
    // wherever it runs.
    const QString day = GermanFormat::dayTime(*captured.captureDate, QTimeZone::systemTimeZone());
    // The expected text comes from a formatter, so its shape is checked on its own. Otherwise a
    // wrong format could stand on both sides of the comparison below and go unnoticed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d\.\d\d\.\d{4}, \d\d:\d\d$)")).match(day).hasMatch())
        << day.toStdString();
    EXPECT_EQ(PostToolArguments::exportLine(captured),
              QStringLiteral("library:Exporte/a.jpg · Abenteuer/2026 Alpen · Aufnahme ") + day);
}

// Equality and hash both go by the message, so two failures created separately with the same text
// are interchangeable as keys.
TEST(PostToolArgumentsTest, FailuresCompareByMessage)
{
    const PostToolArguments::Failure a(QStringLiteral("Es fehlen die Seiten (pages)."));
    EXPECT_EQ(a, PostToolArguments::Failure(QStringLiteral("Es fehlen die Seiten (pages).")));
    EXPECT_FALSE(a == PostToolArguments::Failure(QStringLiteral("anders")));
    // The second failure is rebuilt from the message of the first, so equal hashes can't come from
    // comparing an object with itself.
    EXPECT_EQ(PostToolArguments::qHash(a), PostToolArguments::qHash(PostToolArguments::Failure(a.message())));
    EXPECT_STREQ(a.what(), "Es fehlen die Seiten (pages).");
}

} // namespace kelvast::publish
