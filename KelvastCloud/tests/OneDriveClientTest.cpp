// The Graph client's conventions against the fake Graph: addresses,
// authorisation with one refresh, reply decoding, links the server hands
// back, account and quota, SharePoint sites and folder creation.

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/OneDriveNames.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"

#include <gtest/gtest.h>

namespace kelvast {

using test::failure;
using test::FakeGraph;

// Each TEST_F body below becomes a subclass of this class, so the protected base lets it use
// graph, tokens, sleeps and client() directly, and every test starts with a new fixture. Tests
// that need no server use plain TEST under the suite name OneDriveClientValues, because GoogleTest
// does not let TEST and TEST_F share one suite name.
class OneDriveClientTest : public ::testing::Test, protected test::GraphClientFixture {};

TEST(OneDriveClientValues, ChunkSizeIsRoundedToTheUnit)
{
    // The unit is 327680 bytes. A request is rounded down to a multiple of it but never below one
    // unit: 1000000 holds three whole units and gives 983040, 655359 is one byte short of two
    // units and gives one, and zero or a negative request also gives one.
    const std::vector<std::pair<qint64, qint64>> cases{{-5, 327680},     {0, 327680},          {327679, 327680},
                                                       {655359, 327680}, {10485760, 10485760}, {1000000, 983040}};
    for (const auto& [requested, rounded] : cases) {
        const OneDriveClient client(nullptr, nullptr, QStringLiteral("https://graph.example/v1.0"), requested,
                                    DriveLocation::personal());
        EXPECT_EQ(client.uploadChunkSize(), rounded) << requested;
        // Switching to another drive with on() must keep the rounded size.
        EXPECT_EQ(client.on(DriveLocation::drive(QStringLiteral("x"))).uploadChunkSize(), rounded);
    }
}

TEST(OneDriveClientValues, SafeComponentsDropEmptyPartsAndRefuseDots)
{
    // Leading, doubled and trailing slashes yield no component, so differently written paths to
    // one folder compare equal.
    EXPECT_EQ(OneDriveClient::safeComponents(QStringLiteral("/Fotos//2024/")),
              (QStringList{QStringLiteral("Fotos"), QStringLiteral("2024")}));
    EXPECT_TRUE(OneDriveClient::safeComponents(QString()).isEmpty());
    // Spaces belong to the name and are not trimmed here; whether such a name is allowed is
    // decided by OneDriveNames.
    EXPECT_EQ(OneDriveClient::safeComponents(QStringLiteral(" a ")), QStringList{QStringLiteral(" a ")});
    // A "." or ".." component refuses the whole path wherever it stands, instead of being
    // resolved.
    for (const QString& path : {QStringLiteral("a/../b"), QStringLiteral("./a"), QStringLiteral("/a/..")}) {
        const auto error = failure<OneDriveError>([&] { OneDriveClient::safeComponents(path); });
        ASSERT_TRUE(error);
        // The error carries the path exactly as it was passed in, slashes included.
        EXPECT_EQ(*error, OneDriveError::unsafePath(path));
    }
}

TEST(OneDriveClientValues, EncodingKeepsOnlyTheUnreservedSet)
{
    // A slash inside a component turns into %2F, while the slashes that join components stay
    // plain, so "a/b" remains one name. Non-ASCII text is encoded byte by byte from UTF-8, which
    // makes two escapes of "Ä", and even "!" is escaped.
    EXPECT_EQ(OneDriveClient::encodedPath({QStringLiteral("Tag 1!"), QStringLiteral("a/b"), QStringLiteral("Ä~-._")}),
              QStringLiteral("Tag%201%21/a%2Fb/%C3%84~-._"));
    // Drive identifiers can contain "!", so they go through the same encoding as names.
    EXPECT_EQ(DriveLocation::drive(QStringLiteral("b!x")).basePath(), QStringLiteral("/drives/b%21x"));
}

TEST(OneDriveClientValues, OnlyLinksBelowTheBaseOnItsHostAndSchemeAreTrusted)
{
    const OneDriveClient client(nullptr, nullptr, QStringLiteral("https://graph.example/v1.0"), 0,
                                DriveLocation::personal());
    // An accepted link comes back unchanged, query included, because the paging token in it has to
    // reach the server as it was given.
    EXPECT_EQ(client.trustedLink(QStringLiteral("https://graph.example/v1.0/me/drive/items/1/children?$skiptoken=2")),
              QStringLiteral("https://graph.example/v1.0/me/drive/items/1/children?$skiptoken=2"));
    // Each link breaks one condition: another host, another scheme, the base with nothing below
    // it, and two other version paths. "/v1.01/x" begins with the text "/v1.0", so comparing plain
    // prefixes without a component boundary would let it through.
    for (const QString& link :
         {QStringLiteral("https://other.example/v1.0/me/drive"), QStringLiteral("http://graph.example/v1.0/me/drive"),
          QStringLiteral("https://graph.example/v1.0"), QStringLiteral("https://graph.example/v1.01/x"),
          QStringLiteral("https://graph.example/v2.0/me")}) {
        const auto error = failure<OneDriveError>([&] { client.trustedLink(link); });
        ASSERT_TRUE(error) << link.toStdString();
        EXPECT_EQ(error->kind(), OneDriveError::Kind::invalidResponse);
    }
}

TEST_F(OneDriveClientTest, ARefusedTokenIsRefreshedOnceAndASecondRefusalIsUnauthorized)
{
    struct Case {
        const char* name;
        QString first;
        QString afterRefresh;
        // Without a value the repeated request is expected to succeed.
        std::optional<int> failingStatus; // after the refresh
    };
    const std::vector<Case> cases{
        {"401 then 200", QStringLiteral("expired"), QStringLiteral("token-1"), std::nullopt},
        {"401 twice", QStringLiteral("expired"), QStringLiteral("also-expired"), 401},
        {"401 then 403", QStringLiteral("expired"), QStringLiteral("forbidden"), 403},
    };
    // The 403 depends on the token in the request, so in the third case the first request still
    // gets its 401 and only the repeat with the refreshed token meets the 403. Returning nullopt
    // leaves the answer to the fake itself.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.header("Authorization") == "Bearer forbidden")
            return FakeGraph::Answer::error(403, "accessDenied");
        return std::nullopt;
    });
    const OneDriveClient drive = client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first value is the token handed out before the refresh, the second the one that
        // replaces it.
        tokens->set(c.first, c.afterRefresh);
        const int refreshesBefore = tokens->refreshes();
        graph.clearLog();
        try {
            const OneDriveAccount account = drive.account();
            // Getting here in a case with a failing status means that an error was swallowed.
            EXPECT_FALSE(c.failingStatus);
            EXPECT_EQ(account.displayName, QStringLiteral("Mara Sommer"));
        } catch (const OneDriveError& error) {
            ASSERT_TRUE(c.failingStatus);
            // A second 401 has an error of its own, while any other status after the refresh is
            // reported as that status.
            if (*c.failingStatus == 401)
                EXPECT_EQ(error, OneDriveError::unauthorized());
            else
                EXPECT_EQ(error.status(), *c.failingStatus);
        }
        // The counter runs on through all cases, so only the difference belongs to this one.
        EXPECT_EQ(tokens->refreshes() - refreshesBefore, 1);
        // The refused request and its single repeat make two; a third would mean that the client
        // went on after the second refusal.
        EXPECT_EQ(graph.requests().size(), 2u);
    }
}

TEST_F(OneDriveClientTest, RepliesAreDecodedOrBecomeTheirError)
{
    struct Case {
        const char* name;
        FakeGraph::Answer answer;
        OneDriveError expected;
    };
    // A failing status keeps its number even when the body is not JSON, and takes code and message
    // from the body when they are there. A 200 whose body cannot be decoded, or lacks a required
    // field, becomes invalidResponse, so a caller never receives a quota made of defaults.
    const std::vector<Case> cases{
        {"404 without JSON", FakeGraph::Answer{404, "nicht da", {}}, OneDriveError::requestFailed(404)},
        {"404 Graph error", FakeGraph::Answer::error(404, "itemNotFound", "Weg"),
         OneDriveError::requestFailed(404, QStringLiteral("itemNotFound"), QStringLiteral("Weg"))},
        {"200 without the required quota", FakeGraph::Answer::json(200, R"({"id":"d"})"),
         OneDriveError::invalidResponse()},
        {"200 not JSON", FakeGraph::Answer{200, "<html>", {}}, OneDriveError::invalidResponse()},
        {"200 quota of the wrong type", FakeGraph::Answer::json(200, R"({"quota":{"total":"viel","used":1}})"),
         OneDriveError::invalidResponse()},
    };
    const OneDriveClient drive = client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph.setIntercept([&](const FakeGraph::Request&) { return std::optional<FakeGraph::Answer>(c.answer); });
        const auto error = failure<OneDriveError>([&] { drive.quota(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.expected);
    }
}

TEST_F(OneDriveClientTest, AccountAndQuotaFillTheirGaps)
{
    const OneDriveClient drive = client();
    // These are the fake's own figures, read before any intercept replaces them.
    EXPECT_EQ(drive.quota(), (DriveQuota{1000, 400, 12}));
    EXPECT_EQ(graph.requests().back().target, "/me/drive?$select=quota");

    // The address is taken from mail first and from userPrincipalName otherwise. An empty object
    // is no error: it gives an empty name and no address.
    const std::vector<std::pair<std::string, OneDriveAccount>> accounts{
        {R"({"displayName":"A","mail":"a@x","userPrincipalName":"u@x"})", {QStringLiteral("A"), QStringLiteral("a@x")}},
        {R"({"displayName":"A","userPrincipalName":"u@x"})", {QStringLiteral("A"), QStringLiteral("u@x")}},
        {R"({})", {QString(), std::nullopt}},
    };
    for (const auto& [body, expected] : accounts) {
        graph.setIntercept(
            [&](const FakeGraph::Request&) { return std::optional(FakeGraph::Answer::json(200, body)); });
        // The account belongs to the signed-in user, so even a client pointed at another drive
        // must ask /me and not an address below that drive.
        EXPECT_EQ(drive.on(DriveLocation::drive(QStringLiteral("other"))).account(), expected) << body;
        EXPECT_EQ(graph.requests().back().target, "/me?$select=displayName,mail,userPrincipalName");
    }
    // The reply leaves out the third figure of the quota, which then counts as 0, unlike total and
    // used, which the client insists on.
    graph.setIntercept([](const FakeGraph::Request&) {
        return std::optional(FakeGraph::Answer::json(200, R"({"quota":{"total":5,"used":2}})"));
    });
    EXPECT_EQ(drive.quota(), (DriveQuota{5, 2, 0}));
}

TEST_F(OneDriveClientTest, ABusyServerIsWaitedForByTheRetryingClient)
{
    // The first request finds 2, lowers it to 1 and gets 429; the second lowers it to 0 and gets
    // 503; the third finds 0 and passes to the fake. Both statuses therefore have to be retried
    // for the quota to arrive.
    int busy = 2;
    graph.setIntercept([&busy](const FakeGraph::Request&) -> std::optional<FakeGraph::Answer> {
        if (busy-- > 0)
            return FakeGraph::Answer{busy == 1 ? 429 : 503, "busy", {{"Retry-After", "3"}}};
        return std::nullopt;
    });
    EXPECT_EQ(client().quota().total, 1000);
    // Both waits last as long as Retry-After asks, and there is none after the request that
    // succeeded. The fixture records the waits, so their lengths can be compared exactly.
    EXPECT_EQ(sleeps.waits(),
              (std::vector<std::chrono::milliseconds>{std::chrono::seconds(3), std::chrono::seconds(3)}));
}

TEST_F(OneDriveClientTest, RequestsOfADriveAddressItsEncodedIdentifier)
{
    const OneDriveClient library = client().on(DriveLocation::drive(QString::fromStdString(FakeGraph::driveID())));
    graph.addFolder("Projekte/Sommer");
    EXPECT_EQ(library.folders(QStringLiteral("Projekte")), QStringList{QStringLiteral("Sommer")});
    // The "!" of the identifier appears as %21, and the folder path sits between "root:" and a
    // closing colon.
    EXPECT_EQ(graph.requests().front().target, "/drives/b%21Drive-1/root:/Projekte:?$select=id,name,folder");
}

TEST_F(OneDriveClientTest, SitesAreSearchedWithAnEncodedTextAndNamedByTheirBestName)
{
    // The three sites lack more fields from one to the next, so that each step of the name's
    // fallback is used once.
    graph.setSites(R"([{"id":"s1","displayName":"Team","name":"team","webUrl":"https://contoso.example/sites/team"},
                       {"id":"s2","name":"nur-name"},{"id":"s3"}])");
    const auto sites = client().searchSites(QStringLiteral("Foto & Film"));
    // A bare "&" in the search text would end the search parameter and start another one; as %26
    // it stays part of the text.
    EXPECT_EQ(graph.requests().back().target, "/sites?search=Foto%20%26%20Film&$select=id,displayName,name,webUrl");
    ASSERT_EQ(sites.size(), 3);
    EXPECT_EQ(sites[0],
              (SharePointSite{QStringLiteral("s1"), QStringLiteral("Team"),
                              QStringLiteral("https://contoso.example/sites/team")}));
    // The name falls back from displayName to name and at last to the identifier, so a site always
    // has something to show.
    EXPECT_EQ(sites[1].name, QStringLiteral("nur-name"));
    EXPECT_EQ(sites[2].name, QStringLiteral("s3"));

    graph.setLibraries(R"([{"id":"d1","name":"Dokumente","driveType":"documentLibrary"},{"id":"d2"}])");
    const auto libraries = client().libraries(QStringLiteral("host,site!1"));
    // The comma and "!" of a site identifier are escaped as well, which keeps it a single path
    // segment.
    EXPECT_EQ(graph.requests().back().target, "/sites/host%2Csite%211/drives?$select=id,name,driveType");
    // A library without name or type stays in the list with empty strings, as its identifier is
    // enough to open it.
    EXPECT_EQ(
        libraries,
        (QList<DriveSummary>{{QStringLiteral("d1"), QStringLiteral("Dokumente"), QStringLiteral("documentLibrary")},
                             {QStringLiteral("d2"), QString(), QString()}}));
}

TEST(OneDriveClientValues, DriveLabelJoinsNameAndHost)
{
    const QUrl web(QStringLiteral("https://contoso.sharepoint.com/sites/team"));
    // Only the host of the web address is shown, and the separator appears only when both parts
    // exist. With one part missing the other stands alone, and with neither the label is empty.
    EXPECT_EQ((DriveInfo{"1", "Dokumente", "documentLibrary", web}).label(),
              QStringLiteral("Dokumente · contoso.sharepoint.com"));
    EXPECT_EQ((DriveInfo{"1", "", "documentLibrary", web}).label(), QStringLiteral("contoso.sharepoint.com"));
    EXPECT_EQ((DriveInfo{"1", "Dokumente", "", std::nullopt}).label(), QStringLiteral("Dokumente"));
    EXPECT_EQ((DriveInfo{"1", "", "", std::nullopt}).label(), QString());
}

TEST_F(OneDriveClientTest, WebAddressesFromTheServiceAreTakenOnlyWhenHttps)
{
    graph.addFolder("Lieferung");
    const OneDriveClient drive = client();
    // The scheme decides alone. A refused address counts as no address, so the calls below return
    // an empty optional and do not throw.
    const std::vector<std::pair<std::string, bool>> cases{{"https://contoso.example/x", true},
                                                          {"http://contoso.example/x", false},
                                                          {"javascript:alert(1)", false},
                                                          {"file:///etc/passwd", false}};
    for (const auto& [address, taken] : cases) {
        SCOPED_TRACE(address);
        graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
            // Only requests that select webUrl get the altered reply; others go on to the fake, so
            // the calls can make further requests undisturbed.
            if (request.target.find("webUrl") == std::string::npos)
                return std::nullopt;
            return FakeGraph::Answer::json(
                200, nlohmann::json{{"id", "1"}, {"name", "Lieferung"}, {"webUrl", address}}.dump());
        });
        // The address reaches callers by three routes, and the scheme rule has to hold on each of
        // them.
        EXPECT_EQ(drive.link(QStringLiteral("Lieferung"), {}).has_value(), taken);
        EXPECT_EQ(drive.webURL(QStringLiteral("Lieferung")).has_value(), taken);
        EXPECT_EQ(drive.driveInfo().webURL.has_value(), taken);
    }
    // An empty intercept hands all answers back to the fake.
    graph.setIntercept({});
    // An empty path means the drive's root, which is addressed without the colon form used for
    // paths.
    EXPECT_EQ(drive.link(QString(), {}), QUrl(QStringLiteral("https://contoso.example/drive/Root-ID")));
    EXPECT_EQ(graph.requests().back().target, "/me/drive/root?$select=webUrl");
    // A missing item is an ordinary outcome here and gives no value instead of an error.
    EXPECT_EQ(drive.link(QStringLiteral("Fehlt"), {}), std::nullopt);
    EXPECT_EQ(drive.webURL(QStringLiteral("Fehlt")), std::nullopt);
}

TEST_F(OneDriveClientTest, EnsureFolderCreatesLevelByLevelAndStopsAtARefusal)
{
    graph.addFolder("A");
    const OneDriveClient drive = client();
    drive.ensureFolder(QStringLiteral("/A/B c/D/"), {});
    ASSERT_TRUE(graph.item("A/B c/D"));
    const auto posts = graph.requests("POST", "children");
    // A exists already and is posted all the same: the conflict it causes counts as success and
    // the walk goes on below it. So three components make three requests, each addressed to the
    // parent of the folder it creates.
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].target, "/me/drive/root/children");
    EXPECT_EQ(posts[1].target, "/me/drive/root:/A:/children");
    EXPECT_EQ(posts[2].target, "/me/drive/root:/A/B%20c:/children");
    // The name stands unescaped in the JSON body, although the same name is escaped in the address
    // of the next request. The conflict behaviour "fail" keeps the server from creating a renamed
    // second folder.
    EXPECT_EQ(posts[1].body, R"({"@microsoft.graph.conflictBehavior":"fail","folder":{},"name":"B c"})");

    graph.clearLog();
    // Slashes alone leave no component, so there is nothing to create and nothing is sent.
    drive.ensureFolder(QStringLiteral("///"), {});
    EXPECT_TRUE(graph.requests().empty());

    // Creating X goes through and only creating Y inside it is refused.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "POST" && request.target == "/me/drive/root:/X:/children")
            return FakeGraph::Answer::error(403, "accessDenied");
        return std::nullopt;
    });
    graph.clearLog();
    const auto error = failure<OneDriveError>([&] { drive.ensureFolder(QStringLiteral("X/Y/Z"), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 403);
    // Levels created before the refusal stay in place; nothing is rolled back.
    EXPECT_TRUE(graph.item("X"));
    EXPECT_FALSE(graph.item("X/Y"));
    // One request was for X and one for Y. None follows for Z, whose parent does not exist.
    EXPECT_EQ(graph.requests("POST", "children").size(), 2u);
}

TEST(OneDriveNamesTest, TheFirstBrokenRuleIsNamed)
{
    // An empty result stands for an allowed name, which lets both outcomes share one table.
    const auto sentence = [](const QString& name) { return OneDriveNames::problem(name).value_or(QString()); };
    const QString forbidden = QStringLiteral("„a:b“ enthält „:“, das OneDrive nicht erlaubt.");
    // Several names break two rules and so fix their order: "a*b " reports the character before
    // the trailing space, and "con.x_vti_" reports the reserved name before "_vti_". "Bild. " ends
    // in a space, so its dot is not at the end. Tabs at the edges and a length of 300 raise no
    // problem.
    const std::vector<std::pair<QString, QString>> cases{
        {QString(), QStringLiteral("Ein leerer Name ist in OneDrive nicht erlaubt.")},
        {QStringLiteral("a:b"), forbidden},
        {QStringLiteral("a*b?c"), QStringLiteral("„a*b?c“ enthält „*“, das OneDrive nicht erlaubt.")},
        {QStringLiteral("a*b "), QStringLiteral("„a*b “ enthält „*“, das OneDrive nicht erlaubt.")},
        {QStringLiteral("Bild. "),
         QStringLiteral("„Bild. “ beginnt oder endet mit einem Leerzeichen, das erlaubt OneDrive nicht.")},
        {QStringLiteral(" Bild"),
         QStringLiteral("„ Bild“ beginnt oder endet mit einem Leerzeichen, das erlaubt OneDrive nicht.")},
        {QStringLiteral("Bild."), QStringLiteral("„Bild.“ endet mit einem Punkt, das erlaubt OneDrive nicht.")},
        {QStringLiteral("~$Bericht.docx"),
         QStringLiteral("„~$Bericht.docx“ beginnt mit „~$“, das erlaubt OneDrive nicht.")},
        {QStringLiteral("a_VTI_b"), QStringLiteral("„a_VTI_b“ enthält „_vti_“, das erlaubt OneDrive nicht.")},
        {QStringLiteral("con.x_vti_"), QStringLiteral("„con.x_vti_“ ist in OneDrive ein reservierter Name.")},
        {QStringLiteral("\tBild\t"), QString()},
        {QString(300, QLatin1Char('x')), QString()},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(sentence(name), expected) << name.toStdString();
    // Device names are compared without regard to case and only up to the first dot, so
    // "Con.tar.gz" is judged as "con".
    for (const QString& reserved :
         {QStringLiteral("CON"), QStringLiteral("con.txt"), QStringLiteral("Con.tar.gz"), QStringLiteral("lpt5.doc"),
          QStringLiteral("COM0"), QStringLiteral(".lock"), QStringLiteral("Desktop.ini")})
        EXPECT_EQ(sentence(reserved),
                  QStringLiteral("„") + reserved + QStringLiteral("“ ist in OneDrive ein reservierter Name."));
    // Near misses: two digits after "com", a device name as the extension, or a longer stem.
    // ".lock" and "desktop.ini" are reserved only as the whole name, so "x.lock" and
    // "desktop.ini.bak" pass.
    for (const QString& allowed : {QStringLiteral("console"), QStringLiteral("com10"), QStringLiteral("x.con"),
                                   QStringLiteral("conx"), QStringLiteral("x.lock"), QStringLiteral("desktop.ini.bak")})
        EXPECT_EQ(sentence(allowed), QString()) << allowed.toStdString();
}

TEST(OneDriveNamesTest, EachForbiddenCharacterIsFoundAlsoBeforeACombiningMark)
{
    for (const QChar c : QStringLiteral("\"*:<>?/\\|")) {
        // The character followed by a combining acute accent forms one
        // user-perceived character of its own: still refused.
        const QString name = QStringLiteral("a") + c + QChar(0x0301) + QStringLiteral("b");
        // The message quotes the forbidden character alone, without the accent that follows it in
        // the name.
        EXPECT_EQ(OneDriveNames::problem(name),
                  QStringLiteral("„") + name + QStringLiteral("“ enthält „") + c
                      + QStringLiteral("“, das OneDrive nicht erlaubt."))
            << QString(c).toStdString();
    }
}

TEST(OneDriveNamesTest, APathNamesItsFirstBrokenComponent)
{
    // An empty list is the drive's root and has no name that could be wrong.
    EXPECT_EQ(OneDriveNames::problem(QStringList{}), std::nullopt);
    // "c*d" is broken too, but the check goes from the top and reports only the first.
    EXPECT_EQ(
        OneDriveNames::problem(QStringList{QStringLiteral("Fotos"), QStringLiteral("a:b"), QStringLiteral("c*d")}),
        QStringLiteral("„a:b“ enthält „:“, das OneDrive nicht erlaubt."));
    // The components count as already split, so a slash inside one is a forbidden character and
    // not a separator.
    EXPECT_EQ(OneDriveNames::problem(QStringList{QStringLiteral("a/b")}),
              QStringLiteral("„a/b“ enthält „/“, das OneDrive nicht erlaubt."));
    EXPECT_EQ(OneDriveNames::problem(QStringList{QStringLiteral("Fotos"), QStringLiteral("2024")}), std::nullopt);
    const OneDriveClient client(nullptr, nullptr, QStringLiteral("https://graph.example/v1.0"), 0,
                                DriveLocation::personal());
    // The client gives the same sentence as the name rules, so callers that know only the client
    // get identical wording.
    EXPECT_EQ(client.nameProblem({QStringLiteral("CON")}), OneDriveNames::problem(QStringLiteral("CON")));
    EXPECT_EQ(client.placeName(), QStringLiteral("OneDrive"));
    EXPECT_EQ(client.provider(), CloudProvider::oneDrive);
}

} // namespace kelvast
