// The records of the Unsplash client: how replies decode and map, the rate
// limit's hour, the error sentences, the texts of a photo, and the stored
// forms.

#include "unsplash/UnsplashRecords.h"
#include "unsplash/UnsplashConfig.h"
#include "unsplash/UnsplashError.h"
#include "unsplash/UnsplashProfile.h"
#include "unsplash/tests/UnsplashFixtures.h"

#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvast::unsplash {

namespace detail_UnsplashRecordsTest {

using test::apiPhoto;
using test::failure;

// Serializes the JSON so that a test passes through the parsing of raw bytes as a real reply does.
QByteArray bytes(const Json& json)
{
    return QByteArray::fromStdString(json.dump());
}

// Runs both steps a reply takes, decoding into the API record and mapping to the app's record.
// Either may throw, so a case that must fail does not say which step refuses it.
UnsplashPhoto mapped(const Json& json)
{
    return UnsplashPhoto::fromAPI(decodeReply<APIPhoto>(bytes(json)));
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// The fixture gives likes, views and downloads different values, 7, 1007 and 57, and each address
// its own query. A mapping that mixes up two fields therefore fails.
TEST(UnsplashRecordsTest, APhotoReplyMapsEveryFieldAndIgnoresUnknownKeys)
{
    const UnsplashPhoto photo = mapped(apiPhoto("Abc_12-x", 7));
    EXPECT_EQ(photo.id, QStringLiteral("Abc_12-x"));
    EXPECT_EQ(photo.uploadedAt, utc(2024, 5, 1, 8, 30, 0));
    EXPECT_EQ(photo.pixels, (PixelSize{6000, 4000}));
    EXPECT_EQ(photo.description, std::nullopt);
    EXPECT_EQ(photo.likes, 7);
    EXPECT_EQ(photo.views, 1007);
    EXPECT_EQ(photo.downloads, 57);
    EXPECT_EQ(photo.pageURL, QUrl(QStringLiteral("https://unsplash.com/photos/Abc_12-x")));
    EXPECT_EQ(photo.thumbURL, QUrl(QStringLiteral("https://images.unsplash.com/photo-Abc_12-x?w=200")));
    EXPECT_EQ(photo.fullURL, QUrl(QStringLiteral("https://images.unsplash.com/photo-Abc_12-x?q=85")));
    EXPECT_EQ(photo.downloadLocation,
              QUrl(QStringLiteral("https://api.unsplash.com/photos/Abc_12-x/download?ixid=M3w")));
    // The values are positional: make, model, exposure time, f-number, focal length, ISO. ISO is a
    // number, the others stay text as the service sends them.
    const UnsplashExif exif{QStringLiteral("SONY"), QStringLiteral("ILCE-7RM5"), QStringLiteral("1/250"),
                            QStringLiteral("8.0"),  QStringLiteral("35.0"),      100};
    EXPECT_EQ(photo.exif, exif);
}

// Each case damages or trims a valid reply in one place and then either inspects the mapped photo
// or expects invalidResponse.
TEST(UnsplashRecordsTest, PhotoRepliesDecodeAndMapByTheRulesOrFailAsInvalidResponse)
{
    struct Case {
        const char* name;
        // Edits the valid reply in place before it is turned into bytes.
        std::function<void(Json&)> change;
        /// Absent: the reply must fail.
        std::function<void(const UnsplashPhoto&)> check;
    };
    // 64 characters is the longest ID accepted. The next case appends one more and must fail.
    const std::string id64(64, 'a');
    const Case cases[] = {
        {"id of 64 allowed characters", [&](Json& j) { j["id"] = id64; },
         [&](const UnsplashPhoto& p) { EXPECT_EQ(p.id.size(), 64); }},
        {"id of 65 characters", [&](Json& j) { j["id"] = id64 + "b"; }, {}},
        {"id with a dot", [](Json& j) { j["id"] = "ab.c"; }, {}},
        {"id with a non-ASCII letter", [](Json& j) { j["id"] = "caf\xc3\xa9"; }, {}},
        {"empty id", [](Json& j) { j["id"] = ""; }, {}},
        {"id that is a number", [](Json& j) { j["id"] = 12; }, {}},
        {"small but no thumb", [](Json& j) { j["urls"].erase("thumb"); },
         [](const UnsplashPhoto& p) {
             EXPECT_EQ(p.thumbURL, QUrl(QStringLiteral("https://images.unsplash.com/photo-x1?w=400")));
         }},
        {"neither thumb nor small",
         [](Json& j) {
             j["urls"].erase("thumb");
             // One key is erased and the other set to null, and both count as absent. With no
             // address left for the preview the reply fails.
             j["urls"]["small"] = nullptr;
         },
         {}},
        {"raw but no full", [](Json& j) { j["urls"].erase("full"); },
         [](const UnsplashPhoto& p) {
             // The ixid query belongs to raw, which takes the place of a missing full address.
             EXPECT_EQ(p.fullURL, QUrl(QStringLiteral("https://images.unsplash.com/photo-x1?ixid=M3w")));
         }},
        {"neither full nor raw",
         [](Json& j) {
             j["urls"].erase("full");
             j["urls"].erase("raw");
         },
         {}},
        {"no download location", [](Json& j) { j["links"].erase("download_location"); }, {}},
        {"no page address", [](Json& j) { j["links"].erase("html"); }, {}},
        {"links missing", [](Json& j) { j.erase("links"); }, {}},
        {"width null", [](Json& j) { j["width"] = nullptr; }, {}},
        {"width as 6000.0", [](Json& j) { j["width"] = 6000.0; }, {}},
        {"likes beyond 64 bits", [](Json& j) { j["likes"] = 9223372036854775808ull; }, {}},
        {"likes missing", [](Json& j) { j.erase("likes"); }, [](const UnsplashPhoto& p) { EXPECT_EQ(p.likes, 0); }},
        {"description as text", [](Json& j) { j["description"] = "Gipfel"; },
         [](const UnsplashPhoto& p) { EXPECT_EQ(p.description, QStringLiteral("Gipfel")); }},
        {"exif with only iso",
         [](Json& j) {
             // ISO and aperture alone give no EXIF record at all, while a model alone, in the next
             // case, is enough for one.
             j["exif"] = Json{{"iso", 200}, {"aperture", "2.8"}};
         },
         [](const UnsplashPhoto& p) { EXPECT_EQ(p.exif, std::nullopt); }},
        {"exif with only model",
         [](Json& j) {
             // The null make reads as absent and does not fail the reply.
             j["exif"] = Json{{"model", "X100V"}, {"make", nullptr}};
         },
         [](const UnsplashPhoto& p) { EXPECT_EQ(p.exif, (UnsplashExif{.model = QStringLiteral("X100V")})); }},
        {"exif iso as text", [](Json& j) { j["exif"]["iso"] = "100"; }, {}},
        {"statistics without views",
         [](Json& j) {
             // Each count falls back by itself: views come from the top-level 5, while downloads
             // still come from the statistics.
             j["statistics"].erase("views");
             j["views"] = 5;
         },
         [](const UnsplashPhoto& p) {
             EXPECT_EQ(p.views, 5);
             EXPECT_EQ(p.downloads, 50);
         }},
        {"no statistics and no counts",
         [](Json& j) {
             j.erase("statistics");
             j.erase("likes");
         },
         [](const UnsplashPhoto& p) {
             // Unknown views and downloads stay absent, so they can be told from a real zero.
             // Missing likes, however, become 0.
             EXPECT_EQ(p.views, std::nullopt);
             EXPECT_EQ(p.downloads, std::nullopt);
             EXPECT_EQ(p.likes, 0);
         }},
        {"total missing in statistics", [](Json& j) { j["statistics"]["views"].erase("total"); }, {}},
        {"date with a fraction and an offset", [](Json& j) { j["created_at"] = "2024-05-01T10:30:00.123+02:00"; },
         [](const UnsplashPhoto& p) { EXPECT_EQ(p.uploadedAt, utc(2024, 5, 1, 8, 30, 0)); }},
        {"date null", [](Json& j) { j["created_at"] = nullptr; },
         [](const UnsplashPhoto& p) { EXPECT_EQ(p.uploadedAt, std::nullopt); }},
        {"date that is not ISO 8601", [](Json& j) { j["created_at"] = "01.05.2024 08:30"; }, {}},
        {"date without a zone", [](Json& j) { j["created_at"] = "2024-05-01T08:30:00"; }, {}},
        {"address that does not parse", [](Json& j) { j["urls"]["thumb"] = "https://exa mple.com/x"; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the change of one from reaching the next.
        Json json = apiPhoto("x1");
        c.change(json);
        if (c.check) {
            c.check(mapped(json));
        } else {
            // failure hands back the error that was thrown, or nothing. A reply that is wrongly
            // accepted therefore differs from invalidResponse too and fails the case.
            const auto error = failure([&] { mapped(json); });
            EXPECT_EQ(error, UnsplashError::invalidResponse());
        }
    }
}

TEST(UnsplashRecordsTest, OneUnreadableDateOrPhotoFailsTheWholePage)
{
    Json page = Json::array({apiPhoto("a"), apiPhoto("b"), apiPhoto("c")});
    EXPECT_EQ(decodeReply<QList<APIPhoto>>(bytes(page)).size(), 3);
    // Just the middle photo is damaged, yet the good ones on either side are not returned. A page
    // is complete or it is an error.
    page[1]["created_at"] = "gestern";
    EXPECT_EQ(failure([&] { decodeReply<QList<APIPhoto>>(bytes(page)); }), UnsplashError::invalidResponse());
    // The bodies are an empty reply, text that is not JSON, an object where a list belongs, a list
    // whose item is no object, and null.
    for (const char* body : {"", "kein json", "{\"id\":\"a\"}", "[1]", "null"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(failure([&] { decodeReply<QList<APIPhoto>>(QByteArray(body)); }), UnsplashError::invalidResponse());
    }
}

TEST(UnsplashRecordsTest, DatesReadWithAndWithoutFractionAndNameTheTextWhenUnreadable)
{
    EXPECT_EQ(decodeUnsplashDate(Json("2024-05-01T08:30:00Z")), utc(2024, 5, 1, 8, 30, 0));
    // The fraction is dropped, not rounded: half a second past 08:30:00 still gives 08:30:00.
    EXPECT_EQ(decodeUnsplashDate(Json("2024-05-01T08:30:00.5Z")), utc(2024, 5, 1, 8, 30, 0));
    // An offset of -02:30 lies behind UTC, so 06:00 becomes 08:30.
    EXPECT_EQ(decodeUnsplashDate(Json("2024-05-01T06:00:00-02:30")), utc(2024, 5, 1, 8, 30, 0));
    // Called directly, the reader throws a DecodingError that carries the unreadable text. Through
    // decodeReply the same kind of fault surfaces as invalidResponse, as in the page test above.
    const auto error = failure<DecodingError>([] { decodeUnsplashDate(Json("Mai 2024")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->detail(), QStringLiteral("Kein Datum: Mai 2024"));
    // A JSON number is refused as well and not taken for a timestamp.
    EXPECT_TRUE(failure<DecodingError>([] { decodeUnsplashDate(Json(1714552200)); }));
}

// The name in the reply wins when it has one, as anna_b does over the asked anna. The asked name
// fills in for an empty one.
TEST(UnsplashRecordsTest, ProfileTotalsKeepTheAskedNameAndDefaultToZero)
{
    const auto stats = [](const Json& json) {
        return UnsplashProfileStatistics::fromAPI(decodeReply<APIUserStatistics>(bytes(json)), QStringLiteral("anna"));
    };
    const Json full{{"username", "anna_b"},
                    {"views", {{"total", 12345}, {"historical", {{"change", 321}}}}},
                    {"downloads", {{"total", 77}, {"historical", {{"quantity", 30}}}}}};
    // The download history has a quantity but no change, and change is what is read. So the views
    // of the last 30 days are 321 and the downloads of that span stay absent.
    EXPECT_EQ(stats(full), (UnsplashProfileStatistics{QStringLiteral("anna_b"), 12345, 77, 321, std::nullopt}));
    // Missing totals become 0, but the two 30-day values stay absent.
    EXPECT_EQ(stats(Json{{"username", ""}}), (UnsplashProfileStatistics{QStringLiteral("anna"), 0, 0}));
    // An empty username is accepted, a missing one makes the reply unreadable.
    EXPECT_EQ(failure([&] { stats(Json{{"views", {{"total", 1}}}}); }), UnsplashError::invalidResponse());
}

TEST(UnsplashRecordsTest, TheBudgetIsUsedUpForExactlyAnHourAfterRemainingZeroWasSeen)
{
    const QDateTime seen = utc(2026, 3, 1, 9, 0, 0);
    // The fields are the hourly limit, the requests remaining, and the time at which that was
    // seen.
    const UnsplashRateLimit zero{50, 0, seen};
    // The hour is half open: 3599 seconds later the budget is still used up, 3600 seconds later it
    // is free again.
    EXPECT_TRUE(zero.isExhausted(seen.addSecs(3599)));
    EXPECT_FALSE(zero.isExhausted(seen.addSecs(3600)));
    // A clock that reads ten seconds before the sighting still counts as within the hour.
    EXPECT_TRUE(zero.isExhausted(seen.addSecs(-10)));
    // Without the time of the sighting there is no hour to wait for, so zero remaining does not
    // block.
    EXPECT_FALSE((UnsplashRateLimit{50, 0, std::nullopt}).isExhausted(seen));
    EXPECT_FALSE((UnsplashRateLimit{50, 1, seen}).isExhausted(seen));
    EXPECT_FALSE(UnsplashRateLimit{}.isExhausted(seen));
    // Called without a time, the check uses the current one, so the sighting has to be taken from
    // the clock here.
    EXPECT_TRUE((UnsplashRateLimit{50, 0, QDateTime::currentDateTimeUtc()}).isExhausted());

    // Numbers are grouped in the German way, with a dot for thousands.
    EXPECT_EQ((UnsplashRateLimit{5000, 4999, seen}).sentence(),
              QStringLiteral("4.999 von 5.000 Anfragen diese Stunde frei"));
    // The sentence needs both numbers. If either is unknown there is none, rather than one with a
    // gap.
    EXPECT_EQ((UnsplashRateLimit{std::nullopt, 3, seen}).sentence(), std::nullopt);
    EXPECT_EQ((UnsplashRateLimit{50, std::nullopt, seen}).sentence(), std::nullopt);
}

TEST(UnsplashRecordsTest, ErrorsSayTheirSentenceAndCompareByCaseAndStatus)
{
    EXPECT_EQ(UnsplashError::requestFailed(503).message(), QStringLiteral("Unsplash hat mit Fehler 503 geantwortet."));
    // The status is a code and not a quantity, so 1234 appears without the dot that the rate
    // limit's sentence would put in.
    EXPECT_EQ(UnsplashError::requestFailed(1234).message(),
              QStringLiteral("Unsplash hat mit Fehler 1234 geantwortet."));
    EXPECT_EQ(UnsplashError::missingAccessKey().message(),
              QStringLiteral("Ohne Access Key kann Quorvel Unsplash nicht fragen."));
    EXPECT_EQ(UnsplashError::rateLimited().message(),
              QStringLiteral("Unsplash lässt diese Stunde keine weiteren Anfragen zu. Quorvel macht später weiter."));
    EXPECT_EQ(UnsplashError::notFound().message(), QStringLiteral("Diesen Benutzernamen kennt Unsplash nicht."));
    EXPECT_EQ(UnsplashError::invalidResponse().message(), QStringLiteral("Die Antwort von Unsplash war nicht lesbar."));
    // Two failed requests are equal only if their status is equal too.
    EXPECT_NE(UnsplashError::requestFailed(500), UnsplashError::requestFailed(502));
    EXPECT_NE(UnsplashError::notFound(), UnsplashError::invalidResponse());
}

TEST(UnsplashRecordsTest, StoredFormsReadBackAndLeaveAbsentFieldsOut)
{
    // Writing and reading take the same date coding. It has to match on both sides for the round
    // trip to hold.
    const json::DateCoding dates = json::DateCoding::iso8601();
    UnsplashPhoto photo = mapped(apiPhoto("p1", 3));
    EXPECT_EQ(UnsplashPhoto::fromJson(photo.toJson(dates), dates), photo);
    const Json stored = photo.toJson(dates);
    EXPECT_EQ(stored["uploadedAt"], "2024-05-01T08:30:00Z");
    EXPECT_EQ(stored["pixels"], (Json{{"height", 4000}, {"width", 6000}}));
    // The f-number is stored as text, which keeps the 8.0 as it was received.
    EXPECT_EQ(stored["exif"]["fNumber"], "8.0");

    // Absent fields must vanish from the stored form and not appear as null. The description needs
    // no reset, since the fixture has none.
    photo.uploadedAt.reset();
    photo.views.reset();
    photo.exif = UnsplashExif{.make = QStringLiteral("FUJIFILM")};
    const Json sparse = photo.toJson(dates);
    for (const char* key : {"uploadedAt", "views", "description"})
        EXPECT_FALSE(sparse.contains(key)) << key;
    EXPECT_EQ(sparse["exif"], (Json{{"make", "FUJIFILM"}}));
    EXPECT_EQ(UnsplashPhoto::fromJson(sparse, dates), photo);
    Json broken = sparse;
    // The preview address is required in the stored form. Its absence throws the DecodingError
    // itself, not the client's invalidResponse.
    broken.erase("thumbURL");
    EXPECT_THROW(UnsplashPhoto::fromJson(broken, dates), DecodingError);

    // The 30-day views are absent and the 30-day downloads are 1, so the stored form must carry
    // just the second of the two keys.
    const UnsplashProfileStatistics stats{QStringLiteral("anna"), 10, 2, std::nullopt, 1};
    EXPECT_EQ(stats.toJson(),
              (Json{{"username", "anna"}, {"views", 10}, {"downloads", 2}, {"downloadsLast30Days", 1}}));
    EXPECT_EQ(UnsplashProfileStatistics::fromJson(stats.toJson()), stats);
}

TEST(UnsplashRecordsTest, UserAndCollectionObjectsConvertWithTheirDefaults)
{
    const auto profile = [](const Json& json) { return UnsplashProfile::fromAPI(decodeReply<APIUser>(bytes(json))); };
    // A null name is replaced by the username, so both read anna.
    const UnsplashProfile bare = profile(Json{{"id", "u1"}, {"username", "anna"}, {"name", nullptr}});
    EXPECT_EQ(bare,
              (UnsplashProfile{
                  .id = QStringLiteral("u1"), .username = QStringLiteral("anna"), .name = QStringLiteral("anna")}));
    const UnsplashProfile full = profile(Json{{"id", "u1"},
                                              {"username", "anna"},
                                              {"name", ""},
                                              {"portfolio_url", "https://anna.example"},
                                              {"total_photos", 12},
                                              {"downloads", 99},
                                              {"profile_image", {{"small", "https://i.example/s"}}},
                                              {"bio", "Berge"}});
    // An empty name is kept as it is; the username steps in for the null above. Qt treats a null
    // and an empty string as equal here.
    EXPECT_EQ(full.name, QString());
    EXPECT_EQ(full.portfolioURL, QStringLiteral("https://anna.example"));
    EXPECT_EQ(full.totalPhotos, 12);
    EXPECT_EQ(full.downloads, 99);
    // The reply offers a small image, but the profile takes the medium one and does not fall back
    // to small.
    EXPECT_EQ(full.profileImageURL, std::nullopt);
    EXPECT_EQ(profile(Json{{"id", "u1"}, {"username", "a"}, {"profile_image", {{"medium", "https://i.example/m"}}}})
                  .profileImageURL,
              QUrl(QStringLiteral("https://i.example/m")));
    EXPECT_EQ(UnsplashProfile::fromJson(full.toJson()), full);
    // The username is required, unlike the name.
    EXPECT_EQ(failure([&] { profile(Json{{"id", "u1"}}); }), UnsplashError::invalidResponse());

    const auto collection = [](const Json& json) {
        return UnsplashCollection::fromAPI(decodeReply<APICollection>(bytes(json)));
    };
    // A links object without a page address is fine for a collection, whereas a photo without one
    // fails. Description, privacy and photo count take their defaults.
    EXPECT_EQ(
        collection(Json{{"id", "c1"}, {"title", "Alpen"}, {"links", Json::object()}}),
        (UnsplashCollection{QStringLiteral("c1"), QStringLiteral("Alpen"), std::nullopt, false, 0, std::nullopt}));
    const UnsplashCollection shown = collection(Json{{"id", "c1"},
                                                     {"title", "Alpen"},
                                                     {"private", true},
                                                     {"total_photos", 4},
                                                     {"links", {{"html", "https://unsplash.com/collections/c1"}}}});
    EXPECT_TRUE(shown.isPrivate);
    EXPECT_EQ(shown.pageURL, QUrl(QStringLiteral("https://unsplash.com/collections/c1")));
    EXPECT_EQ(UnsplashCollection::fromJson(shown.toJson()), shown);
    // A default covers a missing value, not one of the wrong type: private given as text fails the
    // reply.
    EXPECT_EQ(failure([&] {
                  collection(Json{{"id", "c1"}, {"title", "A"}, {"private", "yes"}});
              }),
              UnsplashError::invalidResponse());
}

TEST(UnsplashRecordsTest, TagsAreCleanedTrimmedLowerCasedStrippedOfHashesAndDeduplicated)
{
    struct Case {
        QStringList raw;
        QStringList cleaned;
    };
    // Tags are trimmed first and lose their outer hashes second, without another trim, so "# Wald"
    // keeps its inner space as " wald". A hash inside a tag stays, empty results drop out, and the
    // first of two equal tags sets the position. Lower-casing does not fold ß to ss, so strasse
    // and straße remain two tags, and İ becomes i followed by a combining dot.
    const Case cases[] = {
        {{QStringLiteral(" #Berg "), QStringLiteral("berg"), QString(), QStringLiteral("#"), QStringLiteral("ALPEN"),
          QStringLiteral("a#b")},
         {QStringLiteral("berg"), QStringLiteral("alpen"), QStringLiteral("a#b")}},
        {{QStringLiteral("#"), QStringLiteral(" ")}, {}},
        {{QStringLiteral("# Wald")}, {QStringLiteral(" wald")}},
        {{QStringLiteral("##STRASSE##"), QStringLiteral("straße"), QStringLiteral("\tÄrger\n")},
         {QStringLiteral("strasse"), QStringLiteral("straße"), QStringLiteral("ärger")}},
        {{QStringLiteral("İstanbul")}, {QString::fromUtf8("i\xcc\x87stanbul")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnsplashPhotoMetadata::cleanTags(c.raw), c.cleaned) << c.raw.join(QLatin1Char('|')).toStdString();
}

TEST(UnsplashRecordsTest, PhotoTextsKnowWhenTheyAreEmptyAndMergeTitleIntoTheDescription)
{
    UnsplashPhotoMetadata texts;
    EXPECT_TRUE(texts.isEmpty());
    texts.latitude = 47.5;
    texts.longitude = 11.2;
    // Coordinates alone do not count as texts.
    EXPECT_TRUE(texts.isEmpty());
    // What counts is that the place name is present, not what it says. Even an empty one makes the
    // texts non-empty, as do a blank title and a single empty tag below.
    texts.locationName = QString();
    EXPECT_FALSE(texts.isEmpty());
    EXPECT_FALSE((UnsplashPhotoMetadata{.title = QStringLiteral(" ")}).isEmpty());
    EXPECT_FALSE((UnsplashPhotoMetadata{.tags = {QString()}}).isEmpty());

    struct Case {
        QString title;
        QString description;
        QString combined;
    };
    const Case cases[] = {
        {QStringLiteral("Gipfel"), QStringLiteral("  Morgenlicht am Grat\n"),
         QStringLiteral("Gipfel\n\nMorgenlicht am Grat")},
        {QStringLiteral("   "), QStringLiteral("Zwei Worte"), QStringLiteral("Zwei Worte")},
        {QStringLiteral("Nur Titel "), QString(), QStringLiteral("Nur Titel")},
        {QString(), QString(), QString()},
    };
    // Title and description are trimmed and joined by a blank line. A part that is blank after
    // trimming is left out together with the separator, so a lone title or description stands
    // without extra lines.
    for (const Case& c : cases)
        EXPECT_EQ((UnsplashPhotoMetadata{.title = c.title, .description = c.description}).combinedDescription(),
                  c.combined);

    UnsplashPhotoMetadata stored{QStringLiteral("T"),
                                 QStringLiteral("D"),
                                 QStringLiteral("Watzmann"),
                                 std::nullopt,
                                 QStringLiteral("Deutschland"),
                                 47.554,
                                 12.92,
                                 {QStringLiteral("#Berg")}};
    // The tag #Berg comes back with its hash and capital letter, so storing does not run
    // cleanTags.
    EXPECT_EQ(UnsplashPhotoMetadata::fromJson(stored.toJson()), stored);
    EXPECT_FALSE(stored.toJson().contains("city"));
    Json missingTags = stored.toJson();
    // The list of tags must be present in the stored form, while the absent city above is simply
    // left out.
    missingTags.erase("tags");
    EXPECT_THROW(UnsplashPhotoMetadata::fromJson(missingTags), DecodingError);
}

TEST(UnsplashRecordsTest, ConfigTrimsTheKeyAndTakesTheBasesFromDefaultsOverTheBuild)
{
    // The build under test carries no access key of its own, so an absent key below ends up empty.
    EXPECT_EQ(UnsplashConfig::accessKey(), QString());
    EXPECT_EQ(UnsplashConfig::effectiveAccessKey(QStringLiteral(" k\n")), QStringLiteral("k"));
    EXPECT_EQ(UnsplashConfig::effectiveAccessKey(std::nullopt), QString());
    EXPECT_EQ(UnsplashConfig::applicationName(), QStringLiteral("Morvane Kelvast"));

    QTemporaryDir folder;
    // The defaults live in a file inside the temporary folder, so the test neither reads nor
    // changes the settings of the user who runs it.
    platform::Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    EXPECT_EQ(UnsplashConfig::apiBase(defaults), QStringLiteral("https://api.unsplash.com"));
    EXPECT_EQ(UnsplashConfig::webBase(defaults), QStringLiteral("https://unsplash.com"));
    defaults.setString(QStringLiteral("unsplashApiBase"), QStringLiteral("https://api.test.example"));
    // An empty entry counts as not set, so the web base falls back to the build's value while the
    // API base keeps its override.
    defaults.setString(QStringLiteral("unsplashWebBase"), QString());
    EXPECT_EQ(UnsplashConfig::apiBase(defaults), QStringLiteral("https://api.test.example"));
    EXPECT_EQ(UnsplashConfig::webBase(defaults), QStringLiteral("https://unsplash.com"));
    EXPECT_EQ(UnsplashConfig::webHost(defaults), QStringLiteral("unsplash.com"));
    defaults.setString(QStringLiteral("unsplashWebBase"), QStringLiteral("https://web.test.example:8443/"));
    // The host comes without scheme, port and trailing slash.
    EXPECT_EQ(UnsplashConfig::webHost(defaults), QStringLiteral("web.test.example"));
    // Both overrides must also be listed among the known defaults keys, which are kept apart from
    // the config that reads them.
    for (const char* key : {"unsplashApiBase", "unsplashWebBase"})
        EXPECT_TRUE(platform::DefaultsKeys::isKnown(QString::fromLatin1(key))) << key;
}

} // namespace detail_UnsplashRecordsTest

} // namespace kelvast::unsplash
