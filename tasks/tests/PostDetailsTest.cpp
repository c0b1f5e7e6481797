/*
 * Checks how post data is read from JSON, normalised and written back, together with the raw names
 * that JSON relies on. Reading is strict where a value is essential and lenient where a default
 * will do: a bad release state or a missing item list throws DecodingError, while an unknown
 * layout or aspect falls back. Writing leaves out values equal to their defaults, so the tests
 * compare whole JSON objects to catch extra keys. The constructors clean up their input too, and
 * several tests set them against the decoding path.
 */
#include "tasks/Platform.h"
#include "tasks/PostPage.h"
#include "tasks/PostRelease.h"

#include "TasksTestSupport.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

using testing::parse;

TEST(Platform, RawValuesAndSuggestions)
{
    ASSERT_EQ(allPlatforms.size(), 17u);
    EXPECT_EQ(toString(Platform::applePodcasts), QStringLiteral("applePodcasts"));
    EXPECT_EQ(toString(Platform::adobeStock), QStringLiteral("adobeStock"));
    // Going through toString and back must return the same platform, so two platforms sharing one
    // raw name would fail here.
    for (Platform platform : allPlatforms)
        EXPECT_EQ(platformFromString(toString(platform)), platform);
    // Only the exact camelCase spelling is accepted: display labels, lower case, hyphens and the
    // empty string all give no platform.
    for (const char* other : {"Instagram", "applepodcasts", "apple-podcasts", ""})
        EXPECT_FALSE(platformFromString(QLatin1String(other))) << other;
    // The same unknown name that gives an empty optional from platformFromString becomes an
    // exception when it is decoded from JSON.
    EXPECT_THROW(Json("Instagram").get<Platform>(), DecodingError);

    using P = Platform;
    using F = AssignmentFormat;
    // Lists compare by order as well as content, so moving a platform within a suggestion list
    // fails the test. The rows name their platforms in the order of allPlatforms.
    const struct {
        F format;
        QList<P> expected;
    } cases[] = {
        {F::photo, {P::instagram, P::facebook, P::linkedin, P::pinterest, P::x, P::threads}},
        {F::carousel, {P::instagram, P::tiktok, P::facebook, P::linkedin, P::x, P::threads}},
        {F::reel,
         {P::instagram, P::tiktok, P::youtube, P::facebook, P::linkedin, P::pinterest, P::x, P::threads, P::snapchat}},
        {F::story, {P::instagram, P::facebook, P::snapchat}},
        {F::youtube, {P::youtube, P::vimeo}},
        {F::podcast, {P::youtube, P::spotify, P::applePodcasts}},
        {F::stock, {P::unsplash, P::adobeStock, P::shutterstock}},
        {F::delivery, {P::client}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(suggestedPlatforms(c.format), c.expected) << toString(c.format).toStdString();
    EXPECT_EQ(formats(Platform::custom), QList<F>(allAssignmentFormats.begin(), allAssignmentFormats.end()));
    EXPECT_EQ(formats(Platform::tiktok), (QList<F>{F::reel, F::carousel}));
    // Index 1 fixes the carousel as Facebook's second rule, so the order of the rules is part of
    // what is tested.
    EXPECT_EQ(formatRules(Platform::facebook)[1], (FormatRule{F::carousel, QStringLiteral("1:1"), std::nullopt}));
}

TEST(PostJobState, ActiveStates)
{
    // Rows follow allPostJobStates by index. The first four states count as active, and the last
    // three, published, failed and withdrawn, do not.
    const struct {
        const char* raw;
        bool active;
    } cases[] = {{"uploading", true},  {"ready", true},   {"prepared", true},  {"running", true},
                 {"published", false}, {"failed", false}, {"withdrawn", false}};
    // Stops the test before the loop if the sizes differ, since the loop uses the table's length
    // to index allPostJobStates.
    ASSERT_EQ(std::size(cases), allPostJobStates.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(toString(allPostJobStates[i]), QLatin1String(cases[i].raw));
        EXPECT_EQ(postJobStateFromString(QLatin1String(cases[i].raw)), allPostJobStates[i]);
        EXPECT_EQ(isActive(allPostJobStates[i]), cases[i].active) << cases[i].raw;
    }
}

TEST(PostRelease, JsonForm)
{
    // The fields shared by the samples below, without the outer braces, so that each sample can
    // append its own state and optional fields.
    const std::string required =
        R"("jobID":"0f8fad5b-d9cb-469f-a165-70867728950e","by":"lena@x.de","at":"2026-03-05T14:30:00.000Z")";
    const auto read = parse("{" + required + R"(,"state":"running","permalink":"https://www.instagram.com/p/Abc-1/"})")
                          .get<PostRelease>();
    EXPECT_EQ(read.state, PostJobState::running);
    EXPECT_EQ(read.permalink, QUrl(QStringLiteral("https://www.instagram.com/p/Abc-1/")));
    // Keys that are absent leave these fields empty, and the comparison below shows that they are
    // not written as null either.
    EXPECT_FALSE(read.mediaID || read.error);
    // The job ID is read in lower case and written in upper case, so the expected text swaps in
    // the upper-case form. The other fields come back unchanged, including the milliseconds in the
    // time.
    EXPECT_EQ(Json(read),
              parse("{"
                    + QString::fromStdString(required)
                          .replace(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"),
                                   QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"))
                          .toStdString()
                    + R"(,"state":"running","permalink":"https://www.instagram.com/p/Abc-1/"})"));
    // In order: a state in the wrong case, no state, an error that is a number, an empty permalink
    // and no jobID. An optional field may be absent here, but a wrong value in it is refused
    // rather than dropped.
    for (const std::string& bad :
         {"{" + required + R"(,"state":"Running"})", "{" + required + "}",
          "{" + required + R"(,"state":"failed","error":3})", "{" + required + R"(,"state":"ready","permalink":""})",
          std::string(R"({"by":"a","at":"2026-03-05T14:30:00Z","state":"ready"})")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse(bad).get<PostRelease>(), DecodingError);
    }
}

TEST(PostPage, JsonFormAndFallbacks)
{
    const std::string item =
        R"({"ref":{"root":"library","path":"2026/a.jpg","contentHash":"h1"},"focus":{"x":0.25,"y":1.5}})";
    PostPage page = parse(R"({"items":[)" + item + R"(],"layout":"stacked"})").get<PostPage>();
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.items[0].focus.y, 1.5) << "a stored focus is taken as it is";
    EXPECT_EQ(page.layout, PostLayoutKind::stacked);
    // Background, margin and span still have their defaults, so the written object holds nothing
    // but items and layout, exactly as it was read.
    EXPECT_EQ(Json(page), parse(R"({"items":[)" + item + R"(],"layout":"stacked"})"));
    page.setMargin(0.03);
    page.background = PostBackground::sand;
    const Json written = page;
    EXPECT_EQ(written["margin"], 0.03);
    EXPECT_EQ(written["background"], "sand");
    // Changing the margin and background adds just those two keys; the untouched span stays out.
    EXPECT_FALSE(written.contains("span"));

    // Everything but the items is of the wrong type or unknown, and the user tag lacks its y. None
    // of it throws: each value falls back to its default, and the incomplete tag is dropped.
    const auto fallbacks = parse(R"({"items":[],"layout":"mosaic","background":1,"margin":"0.1","span":7,)"
                                 R"("altText":false,"userTags":[{"username":"a","x":0.1}]})")
                               .get<PostPage>();
    EXPECT_EQ(fallbacks, PostPage({}, PostLayoutKind::fill, PostBackground::white, 0, 3));
    // Numbers of the right type but out of range are clamped instead of replaced by the default: a
    // margin of 0.4 becomes 0.15 and a span of 1 becomes 2.
    const auto clamped = parse(R"({"items":[],"layout":"panorama","margin":0.4,"span":1})").get<PostPage>();
    EXPECT_EQ(clamped.margin(), 0.15);
    EXPECT_EQ(clamped.span(), 2);
    // The clamped span is written because 2 differs from the default of 3.
    EXPECT_EQ(Json(clamped)["span"], 2);

    // The lenient reading stops at the items: a missing list, a path that climbs out with "..",
    // and an item without a focus each reject the whole page.
    for (const std::string& bad :
         {std::string(R"({"layout":"fill"})"),
          std::string(
              R"({"items":[{"ref":{"root":"library","path":"../a.jpg","contentHash":"h"},"focus":{"x":0,"y":0}}]})"),
          std::string(R"({"items":[{"ref":{"root":"library","path":"a.jpg","contentHash":"h"}}]})")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse(bad).get<PostPage>(), DecodingError);
    }
    // The constructor clamps as decoding does, here at the lower ends: -0.2 becomes 0 and a span
    // of -4 becomes 2.
    EXPECT_EQ(PostPage({}, PostLayoutKind::fill, PostBackground::white, -0.2).margin(), 0);
    EXPECT_EQ(PostPage({}, PostLayoutKind::fill, PostBackground::white, 0, -4).span(), 2);
    // The constructor limits both coordinates to 0 to 1, unlike decoding, which kept the stored
    // 1.5 above.
    EXPECT_EQ(PostFocus(-1, 2), PostFocus(0, 1));
}

TEST(PostOptions, CollaboratorsAreNormalised)
{
    const PostOptions options(
        std::nullopt,
        {QStringLiteral("lena"), QStringLiteral(" @@Lena\n"), QString(), QStringLiteral("@"), QStringLiteral("Kai.B")},
        PostAspect::portrait);
    // " @@Lena\n" normalises to "lena" and is dropped as a duplicate; the empty string and the
    // lone "@" leave nothing and are dropped too. The remaining names keep the order of their
    // first appearance.
    EXPECT_EQ(options.collaborators(), (QStringList{QStringLiteral("lena"), QStringLiteral("kai.b")}));
    // The missing place and the portrait aspect are left out, portrait being the default.
    EXPECT_EQ(Json(options), parse(R"({"collaborators":["lena","kai.b"]})"));
    EXPECT_EQ(Json(PostOptions()), Json::object());

    // Normalising once gives a name that normalises to itself, so a stored
    // name reads back as it was written.
    for (const char* typed : {"@ Kai", "@ @Lena", " @\n@ anna.b ", "@@"}) {
        // Spaces and "@" can alternate, so stripping each of them once is not enough: "@ @Lena"
        // would still start with "@". Both must go until neither leads, which may leave an empty
        // name, as with "@@".
        const QString once = PostUserTag::normalized(QString::fromUtf8(typed));
        EXPECT_EQ(PostUserTag::normalized(once), once) << typed;
        EXPECT_FALSE(once.startsWith(QLatin1Char(' ')) || once.startsWith(QLatin1Char('@'))) << typed;
    }
    EXPECT_EQ(PostUserTag(QStringLiteral("@ @Lena"), 0.5, 0.5).username, QStringLiteral("lena"));
    const PostOptions spaced(std::nullopt, {QStringLiteral("@ Kai")}, PostAspect::portrait);
    EXPECT_EQ(Json(spaced).get<PostOptions>(), spaced);

    const auto read =
        parse(R"({"place":"Wien","collaborators":["@Anna","anna"],"aspect":"1.91:1"})").get<PostOptions>();
    EXPECT_EQ(read.place, QStringLiteral("Wien"));
    // Stored names pass through the same normalising, so "@Anna" and "anna" become one entry.
    EXPECT_EQ(read.collaborators(), QStringList{QStringLiteral("anna")});
    EXPECT_EQ(read.aspect, PostAspect::landscape);
    // A place that is a number, collaborators that are not a list and an unknown aspect each give
    // the default, so the result equals empty options.
    const auto fallbacks = parse(R"({"place":1,"collaborators":"anna","aspect":"16:9"})").get<PostOptions>();
    EXPECT_EQ(fallbacks, PostOptions());
    // Leniency covers single fields only; the value itself must be an object.
    EXPECT_THROW(parse("[]").get<PostOptions>(), DecodingError);
}

} // namespace kelvast::tasks
