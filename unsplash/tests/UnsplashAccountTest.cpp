// The operations on the signed-in user's own account against the fake
// Unsplash: the profile and photo-text forms byte for byte, collections page
// by page, and the listing's page limit.

#include "unsplash/UnsplashClient.h"
#include "unsplash/tests/UnsplashFixtures.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

namespace kelvast::unsplash {

namespace detail_UnsplashAccountTest {

using test::apiPhoto;
using test::failure;
using test::InProcessHTTPClient;
using test::LocalServer;

// The number drives every member: 3 gives id "c3", title "Sammlung 3", private because 3 is odd,
// and 3 photos. There is no "description", so a collection read from this has none.
Json apiCollection(int n)
{
    return Json{{"id", "c" + std::to_string(n)},
                {"title", "Sammlung " + std::to_string(n)},
                {"private", n % 2 == 1},
                {"total_photos", n},
                {"links", {{"html", "https://unsplash.com/collections/c" + std::to_string(n)}}}};
}

/// Runs `work` with the C library's numbers and Qt's default locale German
/// where the system has that locale, and restores both.
template <typename F> void inGermanLocale(F&& work)
{
    // The name is copied into a string because the pointer setlocale returns may be overwritten by
    // the next setlocale call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Systems spell the locale differently, so the first name that is accepted wins. A refused
    // name returns null and changes nothing; if all three are refused, work still runs, with only
    // Qt's default set to German.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_ALL, name))
            break;
    // A default-built QLocale takes on the current default, so it has to be created before
    // setDefault replaces it.
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    work();
    QLocale::setDefault(qtBefore);
    std::setlocale(LC_ALL, before.c_str());
}

// GoogleTest builds a new fixture for each test, so the fake server, its log and the clock start
// fresh every time. Within one test they are shared by all clients.
class UnsplashAccountTest : public ::testing::Test {
protected:
    // Every call builds a new client on the same transport and server. Tests that look at what a
    // client remembers between calls keep one in a variable.
    std::unique_ptr<UnsplashClient> client()
    {
        return std::make_unique<UnsplashClient>(QStringLiteral("key-1"), QStringLiteral("tok-2"), http, fake.endpoint(),
                                                clock.clock());
    }

    /// The one request of `method` to `path` that the server saw.
    LocalServer::Request only(const std::string& method, const std::string& path)
    {
        const auto requests = fake.server.requests(method, path);
        // The check is non-fatal because an ASSERT cannot be used in a function that returns a
        // value. The empty request below then keeps front() from being called on an empty list.
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? LocalServer::Request{} : requests.front();
    }

    test::FakeUnsplash fake;
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
    // Built from session, which must therefore stay declared above it: members are initialised in
    // declaration order.
    std::shared_ptr<const HTTPClient> http = std::make_shared<URLSessionHTTPClient>(session);
    test::TestClock clock;
};

TEST_F(UnsplashAccountTest, ProfileUpdatesSendExactlyThePresentFieldsAsAForm)
{
    struct Case {
        const char* name;
        UnsplashProfileUpdate update;
        /// Empty: no body and no content type.
        std::string body;
    };
    // Fields not named in an initialiser stay absent, while QString() is a present, empty value;
    // hence "bio=" in the second case and no body in the first. The last case is filled by
    // position, first name first, yet expects its keys in alphabetical order. Its outer blanks
    // survive as "%20", "ö" becomes the two UTF-8 bytes "%C3%B6", and "+" must become "%2B"
    // because form readers take a bare plus for a blank.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"an empty bio clears it", {.bio = QString()}, "bio="},
        {"the portfolio goes under url",
         {.portfolioURL = QStringLiteral("https://anna.example/a?b=1")},
         "url=https%3A%2F%2Fanna.example%2Fa%3Fb%3D1"},
        {"every field, sorted by name, values unchanged",
         {QStringLiteral("Anna Lena"), QStringLiteral("Berg+Tal"), QStringLiteral(" Höhen & Tiefen "),
          QStringLiteral("Bad Tölz"), QStringLiteral("x"), QStringLiteral("anna_b")},
         "bio=%20H%C3%B6hen%20%26%20Tiefen%20&first_name=Anna%20Lena&instagram_username=anna_b"
         "&last_name=Berg%2BTal&location=Bad%20T%C3%B6lz&url=x"},
    };
    fake.server.handle("PUT", "/me", [&](const LocalServer::Request&) {
        // The bio "neu" is sent by none of the cases, so finding it in the result proves that the
        // profile comes from the reply and not from the update. id and username are the members
        // APIUser requires.
        return fake.json(Json{{"id", "u1"}, {"username", "anna"}, {"bio", "neu"}});
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // only() counts every matching request in the log, so the requests of earlier cases have
        // to go first.
        fake.server.clearLog();
        EXPECT_EQ(client()->updateProfile(c.update).bio, QStringLiteral("neu"));
        const LocalServer::Request request = only("PUT", "/me");
        EXPECT_EQ(request.body, c.body);
        if (c.body.empty())
            EXPECT_FALSE(request.hasHeader("Content-Type"));
        else
            EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-2");
    }
}

TEST_F(UnsplashAccountTest, PhotoTextsBecomeTheFormByteForByteWhateverTheLocale)
{
    struct Case {
        const char* name;
        UnsplashPhotoMetadata texts;
        std::string body;
    };
    // The description is trimmed and joined to the title by an empty line, "%0A%0A"; a blank title
    // adds nothing. Tags are trimmed, lose the leading "#" and are lowercased: " #Berg " and
    // "berg" collapse into one, empty ones vanish, and the inner "#" of "a#b" stays as "%23". Tags
    // that all vanish still send "tags=", which differs from sending no tags. Coordinates get six
    // decimals, so -0.12345678 rounds to -0.123457.
    const Case cases[] = {
        {"title merged into the description",
         {.title = QStringLiteral("Gipfel"), .description = QStringLiteral("  Morgenlicht\n")},
         "description=Gipfel%0A%0AMorgenlicht"},
        {"a blank title",
         {.title = QStringLiteral("  "), .description = QStringLiteral("Zwei Worte")},
         "description=Zwei%20Worte"},
        {"the tag table",
         {.tags = {QStringLiteral(" #Berg "), QStringLiteral("berg"), QString(), QStringLiteral("#"),
                   QStringLiteral("ALPEN"), QStringLiteral("a#b")}},
         "tags=berg%2Calpen%2Ca%23b"},
        {"tags that clean to nothing", {.tags = {QStringLiteral("#"), QStringLiteral(" ")}}, "tags="},
        {"coordinates only",
         {.latitude = 47.5, .longitude = -0.12345678},
         "location%5Blatitude%5D=47.500000&location%5Blongitude%5D=-0.123457"},
        {"place texts, an empty one included",
         {.locationName = QStringLiteral("Zugspitze"), .city = QString(), .country = QStringLiteral("Deutschland")},
         "location%5Bcity%5D=&location%5Bcountry%5D=Deutschland&location%5Bname%5D=Zugspitze"},
        {"nothing at all", {}, ""},
    };
    fake.server.handle("PUT", "/photos/p1", [&](const LocalServer::Request&) { return fake.json(apiPhoto("p1")); });
    // German writes a decimal comma. A formatter that followed the locale would produce
    // "47,500000" here and break the coordinate case as well as the direct checks after the loop.
    inGermanLocale([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            fake.server.clearLog();
            EXPECT_EQ(client()->updatePhoto(QStringLiteral("p1"), c.texts).id, QStringLiteral("p1"));
            const LocalServer::Request request = only("PUT", "/photos/p1");
            EXPECT_EQ(request.body, c.body);
            EXPECT_EQ(request.hasHeader("Content-Type"), !c.body.empty());
        }
        EXPECT_EQ(UnsplashClient::coordinate(47.5), QStringLiteral("47.500000"));
        EXPECT_EQ(UnsplashClient::coordinate(-0.12345678), QStringLiteral("-0.123457"));
        EXPECT_EQ(UnsplashClient::coordinate(-180), QStringLiteral("-180.000000"));
    });
}

TEST_F(UnsplashAccountTest, AnUpdatedPhotoThatBreaksTheRulesFailsTheUpdate)
{
    Json photo = apiPhoto("p1");
    // The wire record accepts a photo without this link, so the expected failure has to come from
    // the step that turns the record into an UnsplashPhoto.
    photo["links"].erase("download_location");
    fake.server.script("PUT", "/photos/p1", {LocalServer::Answer::text(200, photo.dump())});
    // An empty object fails earlier, in APIPhoto::fromJson, for want of "id". The fake is given
    // the path in decoded form, while the target checked at the end shows the blank as sent,
    // "%20".
    fake.server.script("PUT", "/photos/p x", {LocalServer::Answer::text(200, "{}")});
    EXPECT_EQ(failure([&] { client()->updatePhoto(QStringLiteral("p1"), {.description = QStringLiteral("x")}); }),
              UnsplashError::invalidResponse());
    EXPECT_EQ(failure([&] { client()->updatePhoto(QStringLiteral("p x"), {}); }), UnsplashError::invalidResponse());
    EXPECT_EQ(fake.server.requests().back().target, "/photos/p%20x");
}

TEST_F(UnsplashAccountTest, CollectionsAreReadPageAfterPageUntilOneIsShort)
{
    // A full page cannot show that it was the last, so 30 collections cost a second, empty
    // request. 29 end on the first page, and 65 need three pages of 30, 30 and 5.
    for (const auto& [count, pages] : {std::pair{29, 1u}, std::pair{30, 2u}, std::pair{65, 3u}}) {
        SCOPED_TRACE(count);
        fake.server.clearLog();
        // count is copied into the handler, which the fake keeps, so the handler holds no
        // reference to the loop's own variable.
        fake.server.handle("GET", "/users/anna/collections", [&, count = count](const LocalServer::Request& request) {
            const int page = test::pageOf(request);
            Json list = Json::array();
            // For 65 collections page 3 runs from 60 to 64; for 30 collections page 2 would start
            // at 30 and stays empty.
            for (int i = (page - 1) * 30; i < std::min(count, page * 30); ++i)
                list.push_back(apiCollection(i));
            return fake.json(list);
        });
        const QList<UnsplashCollection> collections = client()->collections(QStringLiteral("anna"));
        ASSERT_EQ(collections.size(), count);
        // The last entry shows that the pages were joined in order: for 65 it is "c64", public
        // because 64 is even, with 64 photos and no description.
        EXPECT_EQ(
            collections.back(),
            (UnsplashCollection{QStringLiteral("c%1").arg(count - 1), QStringLiteral("Sammlung %1").arg(count - 1),
                                std::nullopt, (count - 1) % 2 == 1, count - 1,
                                QUrl(QStringLiteral("https://unsplash.com/collections/c%1").arg(count - 1))}));
        const auto requests = fake.server.requests();
        // Fatal, because the loop below indexes the list up to pages.
        ASSERT_EQ(requests.size(), pages);
        for (std::size_t page = 0; page < pages; ++page)
            EXPECT_EQ(requests[page].target,
                      "/users/anna/collections?page=" + std::to_string(page + 1) + "&per_page=30");
    }

    // Page 1 succeeds in full and page 2 fails. The caller gets the error of the second request
    // and not the 30 collections already read.
    fake.server.handle("GET", "/users/anna/collections", [&](const LocalServer::Request& request) {
        if (test::pageOf(request) == 2)
            return LocalServer::Answer::text(503, "");
        Json list = Json::array();
        for (int i = 0; i < 30; ++i)
            list.push_back(apiCollection(i));
        return fake.json(list);
    });
    EXPECT_EQ(failure([&] { client()->collections(QStringLiteral("anna")); }), UnsplashError::requestFailed(503));
}

TEST(UnsplashListingLimitTest, AServerThatNeverEndsStopsTheListingAfterTenThousandPages)
{
    // Thirty entries make a full page, and the same body answers every request, so the listing
    // never meets a short page and only the page limit can end it. Each entry carries just the id
    // and title that APICollection requires.
    Json page = Json::array();
    for (int i = 0; i < 30; ++i)
        page.push_back(Json{{"id", "c" + std::to_string(i)}, {"title", "t"}});
    const QByteArray body = QByteArray::fromStdString(page.dump());
    // Answering in the process spares ten thousand round trips to a local server.
    auto in = std::make_shared<InProcessHTTPClient>([&](const HTTPRequest&) {
        return HTTPReply{body, HTTPResponse{200, {}, {}}};
    });
    UnsplashClient unsplash(QStringLiteral("key-1"), std::nullopt, in, QStringLiteral("https://api.unsplash.com"));
    EXPECT_EQ(failure([&] { unsplash.collections(QStringLiteral("anna")); }), UnsplashError::invalidResponse());
    const auto log = in->log();
    // The log holds exactly maxPages requests and ends with page 10000, so the limit is met before
    // another page is asked for.
    ASSERT_EQ(log.size(), std::size_t(UnsplashClient::maxPages));
    EXPECT_EQ(log.back().url, QStringLiteral("https://api.unsplash.com/users/anna/collections?page=10000&per_page=30"));
}

TEST_F(UnsplashAccountTest, CollectionsAreCreatedAndChangedWithTheirForms)
{
    fake.server.handle("POST", "/collections",
                       [&](const LocalServer::Request&) { return fake.json(apiCollection(3)); });
    fake.server.handle("PUT", "/collections/c 3",
                       [&](const LocalServer::Request&) { return fake.json(apiCollection(3)); });
    auto unsplash = client();

    // On creation an empty description is left out of the form altogether, whereas privacy is sent
    // even when false.
    EXPECT_EQ(unsplash->createCollection(QStringLiteral("Alpen & Seen"), QString(), false).id, QStringLiteral("c3"));
    EXPECT_EQ(only("POST", "/collections").body, "private=false&title=Alpen%20%26%20Seen");
    fake.server.clearLog();
    unsplash->createCollection(QStringLiteral("A"), QStringLiteral("Nur Gipfel"), true);
    EXPECT_EQ(only("POST", "/collections").body, "description=Nur%20Gipfel&private=true&title=A");

    struct Case {
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<bool> isPrivate;
        std::string body;
    };
    // In an update an empty description is sent, as "description=", because here it means clearing
    // the old text; an absent one leaves the field out. With nothing to change the request still
    // goes out, without a body or content type.
    const Case cases[] = {
        {std::nullopt, QString(), std::nullopt, "description="},
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {QStringLiteral("Neu"), std::nullopt, false, "private=false&title=Neu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        fake.server.clearLog();
        // The expected true comes from the reply, apiCollection(3) being odd and so private. It
        // holds even for the last case, which sends false.
        EXPECT_TRUE(unsplash->updateCollection(QStringLiteral("c 3"), c.title, c.description, c.isPrivate).isPrivate);
        const auto requests = fake.server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, "/collections/c%203");
        EXPECT_EQ(requests[0].body, c.body);
        EXPECT_EQ(requests[0].hasHeader("Content-Type"), !c.body.empty());
    }
}

TEST_F(UnsplashAccountTest, AddingAndRemovingPhotosDoesNotReadTheReply)
{
    // A body that is not JSON would fail any attempt to read it, so the addPhoto call returning
    // normally is itself the check. The status still counts: the 404 below becomes notFound.
    fake.server.script("POST", "/collections/c1/add", {LocalServer::Answer::text(201, "kein JSON")});
    fake.server.script("POST", "/collections/c2/add", {LocalServer::Answer::text(404, "")});
    client()->addPhoto(QStringLiteral("p 1"), QStringLiteral("c1"));
    EXPECT_EQ(only("POST", "/collections/c1/add").body, "photo_id=p%201");
    EXPECT_EQ(failure([&] { client()->addPhoto(QStringLiteral("p1"), QStringLiteral("c2")); }),
              UnsplashError::notFound());

    // The fake server refuses every DELETE; this one stays in the process.
    auto in = std::make_shared<InProcessHTTPClient>([](const HTTPRequest&) {
        return HTTPReply{"<html>", HTTPResponse{200, {}, {}}};
    });
    UnsplashClient unsplash(QStringLiteral("key-1"), std::nullopt, in, QStringLiteral("https://api.unsplash.com"));
    // The slash in the id has to be sent as "%2F"; left bare it would split the id into two path
    // segments. The HTML reply shows that removal does not read the body either.
    unsplash.removePhoto(QStringLiteral("p1"), QStringLiteral("c/1"));
    ASSERT_EQ(in->log().size(), 1u);
    const HTTPRequest removal = in->log()[0];
    EXPECT_EQ(removal.method, "DELETE");
    EXPECT_EQ(removal.url, QStringLiteral("https://api.unsplash.com/collections/c%2F1/remove"));
    EXPECT_EQ(removal.body, "photo_id=p1");
}

TEST_F(UnsplashAccountTest, TheProfileAndACollectionPageAreRead)
{
    fake.server.handle("GET", "/me", [&](const LocalServer::Request&) {
        return fake.json(Json{{"id", "u1"},
                              {"username", "anna"},
                              {"total_likes", 4},
                              {"profile_image", {{"medium", "https://images.unsplash.com/profile-1?h=64"}}}});
    });
    fake.server.handle("GET", "/collections/c1/photos", [&](const LocalServer::Request& request) {
        Json list = Json::array();
        // Page 1 lists "b" before "a", so a client that sorted the photos would fail the check on
        // first[0]. Later pages are empty lists, which must read as no photos and not as an error.
        if (test::pageOf(request) == 1)
            list = Json::array({apiPhoto("b"), apiPhoto("a")});
        return fake.json(list);
    });
    // One client is kept for the whole test because rateLimit() is asked at the end about the
    // requests made through it.
    auto unsplash = client();
    const UnsplashProfile me = unsplash->me();
    // The reply has no "name", so the profile falls back to the username.
    EXPECT_EQ(me.name, QStringLiteral("anna"));
    EXPECT_EQ(me.totalLikes, 4);
    EXPECT_EQ(me.profileImageURL, QUrl(QStringLiteral("https://images.unsplash.com/profile-1?h=64")));

    const QList<UnsplashPhoto> first = unsplash->photosInCollection(QStringLiteral("c1"), 1);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].id, QStringLiteral("b"));
    EXPECT_TRUE(unsplash->photosInCollection(QStringLiteral("c1"), 2).isEmpty());
    EXPECT_EQ(fake.server.requests().back().target, "/collections/c1/photos?page=2&per_page=30");
    EXPECT_EQ(unsplash->rateLimit().remaining, 47);
    EXPECT_EQ(unsplash->rateLimit().sentence(), QStringLiteral("47 von 50 Anfragen diese Stunde frei"));
}

} // namespace detail_UnsplashAccountTest

} // namespace kelvast::unsplash
