// The Instagram connection: the authorization address as exact text, the
// code read back from the callback, the three backend calls against the fake
// backend, and the wording of a connection.

#include "publish/tests/PublishTestSupport.h"

#include "core/Json.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <variant>

namespace kelvast::publish::test {

namespace detail_InstagramConnectionTest {

using ConnectCase = InstagramConnectError::Case;

const QString page = QStringLiteral("https://www.instagram.com/oauth/authorize");
const char* const brandUpper = "6F1C2E1A-9B7D-4C3E-8A55-0D2B3C4D5E6F";
const std::string brandLower = "6f1c2e1a-9b7d-4c3e-8a55-0d2b3c4d5e6f";

InstagramAuthStart start(QString state, QString clientID, QString redirectURI, QStringList scopes)
{
    return {std::move(state), std::move(clientID), std::move(redirectURI), std::move(scopes)};
}

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

PublishAccess::Connection connection(QString username, std::optional<QDateTime> expiresAt)
{
    return {QUuid(), std::move(username), QStringLiteral("ig"), std::move(expiresAt)};
}

} // namespace detail_InstagramConnectionTest

using namespace detail_InstagramConnectionTest;

TEST(InstagramAuthorizeAddress, IsBuiltAsExactText)
{
    const QString defaults = QStringLiteral("instagram_business_basic,instagram_business_content_publish");
    struct Row {
        InstagramAuthStart start;
        QString expected;
    };
    const std::vector<Row> rows = {
        {start("s1", "123", "brevlin://instagram/callback", {}),
         page + "?client_id=123&redirect_uri=brevlin://instagram/callback&response_type=code&scope=" + defaults
             + "&state=s1"},
        {start("s1", "123", "https://api.example.de/ig/cb", {"a", "b"}),
         page + "?client_id=123&redirect_uri=https://api.example.de/ig/cb&response_type=code&scope=a,b&state=s1"},
        {start("a&b=c+d #e", "1 2", "https://x.example/cb?u=1@v", {"x y"}),
         page
             + "?client_id=1%202&redirect_uri=https://x.example/cb%3Fu%3D1@v&response_type=code&scope=x%20y"
               "&state=a%26b%3Dc%2Bd%20%23e"},
        {start("é~._-", "Ä", "brevlin://cb", {"ß"}),
         page + "?client_id=%C3%84&redirect_uri=brevlin://cb&response_type=code&scope=%C3%9F&state=%C3%A9~._-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        EXPECT_EQ(row.start.authorizeURL(page), row.expected);
    }
}

TEST(InstagramAuthorizeAddress, NeedsAnHttpsAuthorizePage)
{
    const InstagramAuthStart attempt = start("s", "c", "brevlin://cb", {"a"});
    for (const char* base : {"", "http://www.instagram.com/oauth/authorize", "https://www.instagram.com/oauth/other",
                             "https://www.instagram.com/oauth/authorize/", "https:///oauth/authorize", "kein link",
                             "brevlin://x/oauth/authorize"}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(attempt.authorizeURL(QString::fromUtf8(base)), std::nullopt);
    }
    // A query or fragment of the setting gives way to the attempt's own.
    EXPECT_EQ(attempt.authorizeURL(page + QStringLiteral("?alt=1#frag")),
              page + QStringLiteral("?client_id=c&redirect_uri=brevlin://cb&response_type=code&scope=a&state=s"));
}

TEST(InstagramAuthorizeAddress, UserSettingTakesThePlaceOfTheBuiltOne)
{
    QTemporaryDir folder;
    platform::Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    // The tests build without an address of their own.
    EXPECT_EQ(InstagramAuth::authorizeURL(defaults), QString());
    defaults.setString(InstagramAuth::authorizeURLKey(), QStringLiteral("https://ig.example.de/oauth/authorize"));
    EXPECT_EQ(InstagramAuth::authorizeURL(defaults), QStringLiteral("https://ig.example.de/oauth/authorize"));
    EXPECT_EQ(InstagramAuth::authorizeURLKey(), QStringLiteral("instagramAuthorizeURL"));
    EXPECT_TRUE(platform::DefaultsKeys::isKnown(QStringLiteral("instagramAuthorizeURL")));
    EXPECT_EQ(InstagramAuth::callbackScheme(), QStringLiteral("brevlin"));
}

TEST(InstagramCallback, ReadsTheCodeOrSaysWhyNot)
{
    struct Row {
        const char* query;
        std::variant<QString, ConnectCase> expected;
    };
    const std::vector<Row> rows = {
        {"?code=abc&state=s1#_", QStringLiteral("abc")},
        {"?error=access_denied&state=s1&code=abc", ConnectCase::denied},
        {"?error=&state=anders", ConnectCase::denied},
        {"?error&state=s1&code=abc", QStringLiteral("abc")},
        {"?code=abc", ConnectCase::stateMismatch},
        {"?state=&code=abc", ConnectCase::stateMismatch},
        {"?state&code=abc", ConnectCase::stateMismatch},
        {"?state=S1&code=abc", ConnectCase::stateMismatch},
        {"?state=s1&state=zwei&code=abc", QStringLiteral("abc")},
        {"?state=zwei&state=s1&code=abc", ConnectCase::stateMismatch},
        {"?STATE=s1&code=abc", ConnectCase::stateMismatch},
        {"", ConnectCase::stateMismatch},
        {"?state=s1&code=abc%23_", QStringLiteral("abc")},
        {"?state=s1&code=%23_", ConnectCase::missingCode},
        {"?state=s1&code=%23_%23_", QStringLiteral("#_")},
        {"?state=s1", ConnectCase::missingCode},
        {"?state=s1&code", ConnectCase::missingCode},
        {"?state=s1&code=", ConnectCase::missingCode},
        {"?state=s1&code=a%2Bb+c&code=zweiter", QStringLiteral("a+b+c")},
        {"?st%61te=s1&code=%C3%A9", QStringLiteral("é")},
    };
    for (const Row& row : rows) {
        const QString callback = QStringLiteral("brevlin://instagram/callback") + QString::fromUtf8(row.query);
        SCOPED_TRACE(row.query);
        try {
            const QString code = InstagramAuth::code(callback, QStringLiteral("s1"));
            ASSERT_TRUE(std::holds_alternative<QString>(row.expected)) << "got " << code.toStdString();
            EXPECT_EQ(code, std::get<QString>(row.expected));
        } catch (const InstagramConnectError& error) {
            ASSERT_TRUE(std::holds_alternative<ConnectCase>(row.expected)) << error.message().toStdString();
            EXPECT_EQ(error.kind(), std::get<ConnectCase>(row.expected));
        }
    }
    EXPECT_EQ(InstagramConnectError(ConnectCase::denied).message(),
              QStringLiteral("Du hast die Anmeldung bei Instagram abgebrochen."));
    EXPECT_EQ(InstagramConnectError(ConnectCase::stateMismatch).message(),
              QStringLiteral("Die Antwort von Instagram passt nicht zu diesem Versuch. Verbinde noch einmal."));
    EXPECT_EQ(InstagramConnectError(ConnectCase::missingCode).message(),
              QStringLiteral("Instagram hat keinen Code geschickt. Verbinde noch einmal."));
}

class InstagramBackendTest : public BackendFixture {};

TEST_F(InstagramBackendTest, StartReadsTheAttempt)
{
    answer("GET", "/instagram/state", 200, R"({"state":"st-1","clientId":"987","redirectUri":"https://b.example/cb"})");
    const InstagramAuthStart attempt = client().instagramStart(id(brandUpper));
    EXPECT_EQ(server.requests().back().target, "/instagram/state?brand=" + brandLower);
    EXPECT_EQ(attempt, start("st-1", "987", "https://b.example/cb", {}));
    EXPECT_EQ(attempt.authorizeURL(page),
              page
                  + QStringLiteral("?client_id=987&redirect_uri=https://b.example/cb&response_type=code"
                                   "&scope=instagram_business_basic,instagram_business_content_publish&state=st-1"));

    answer("GET", "/instagram/state", 200,
           R"({"state":"s","clientId":"c","redirectUri":"r","scopes":["a","b"],"mehr":{}})");
    EXPECT_EQ(client().instagramStart(id(brandUpper)).scopes, (QStringList{"a", "b"}));

    for (const char* body :
         {R"({"state":"s","clientId":"c"})", R"({"state":"s","clientId":"c","redirectUri":"r","scopes":"a"})",
          R"({"state":1,"clientId":"c","redirectUri":"r"})"}) {
        SCOPED_TRACE(body);
        answer("GET", "/instagram/state", 200, body);
        EXPECT_TRUE(failureOf<DecodingError>([&] { client().instagramStart(id(brandUpper)); }));
    }
    answer("GET", "/instagram/state", 403, R"({"code":"NOT_ALLOWED","message":"x"})");
    EXPECT_EQ(failureOf<PublishError>([&] { client().instagramStart(id(brandUpper)); }),
              PublishError(PublishError::Case::notAllowed));
}

TEST_F(InstagramBackendTest, ConnectSendsFourMembersAndReadsTheLink)
{
    const InstagramAuthStart attempt = start("st-1", "987", "https://b.example/cb", {"a"});
    struct Row {
        std::string reply;
        std::optional<QDateTime> expiresAt;
    };
    const std::vector<Row> rows = {
        {R"({"username":"atelier","expiresAt":"2026-05-01T10:00:00.000Z"})", utc(2026, 5, 1, 10, 0)},
        {R"({"username":"atelier","expiresAt":"2026-05-01T10:00:00Z","id":7})", utc(2026, 5, 1, 10, 0)},
        {R"({"username":"atelier","expiresAt":"2026-05-01"})", std::nullopt},
        {R"({"username":"atelier","expiresAt":""})", std::nullopt},
        {R"({"username":"atelier"})", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        answer("POST", "/instagram/connect", 200, row.reply);
        EXPECT_EQ(client().connectInstagram(QStringLiteral("c&de"), attempt, id(brandUpper)),
                  (InstagramLink{QStringLiteral("atelier"), row.expiresAt}));
    }
    const auto sent = server.requests("POST", "/instagram/connect").back();
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(
        Json::parse(sent.body),
        (Json{{"code", "c&de"}, {"state", "st-1"}, {"brand", brandLower}, {"redirectUri", "https://b.example/cb"}}));

    answer("POST", "/instagram/connect", 200, R"({"expiresAt":"2026-05-01T10:00:00Z"})");
    EXPECT_TRUE(
        failureOf<DecodingError>([&] { client().connectInstagram(QStringLiteral("c"), attempt, id(brandUpper)); }));
}

TEST_F(InstagramBackendTest, DisconnectReturnsTheWithdrawnCount)
{
    // The fake backend takes no DELETE; the request is checked as sent.
    auto recorder = std::make_shared<RecordingHTTPClient>();
    const PublishClient recorded(recorder, BackendEndpoint{QStringLiteral("https://b.example.de")},
                                 [] { return QStringLiteral("t"); });
    for (const auto& [body, count] :
         std::vector<std::pair<QByteArray, qint64>>{{R"({"withdrawn":3})", 3}, {R"({"withdrawn":0})", 0}}) {
        recorder->body = body;
        EXPECT_EQ(recorded.disconnectInstagram(id(brandUpper)), count);
    }
    EXPECT_EQ(recorder->requests().back().method, "DELETE");
    EXPECT_EQ(recorder->requests().back().url,
              QStringLiteral("https://b.example.de/instagram/connect?brand=") + QString::fromStdString(brandLower));
    EXPECT_EQ(recorder->requests().back().headers.value("Authorization"), QByteArray("Bearer t"));

    for (const char* body : {"{}", R"({"withdrawn":"3"})", R"({"withdrawn":1.5})"}) {
        SCOPED_TRACE(body);
        recorder->body = body;
        EXPECT_TRUE(failureOf<DecodingError>([&] { recorded.disconnectInstagram(id(brandUpper)); }));
    }
}

TEST(InstagramConnectionWording, LabelAndExpiry)
{
    const QDateTime now = utc(2026, 10, 3, 12, 0);
    const QTimeZone berlin("Europe/Berlin");
    struct Row {
        std::optional<QDateTime> expiresAt;
        QString label;
        bool expired;
    };
    const std::vector<Row> rows = {
        {std::nullopt, QStringLiteral("@atelier · verbunden"), false},
        {now, QStringLiteral("@atelier · abgelaufen"), true},
        {now.addSecs(-1), QStringLiteral("@atelier · abgelaufen"), true},
        {now.addSecs(1), QStringLiteral("@atelier · verbunden bis 3. Okt."), false},
        // 23:30 UTC is already the next day in Berlin.
        {utc(2026, 10, 3, 23, 30), QStringLiteral("@atelier · verbunden bis 4. Okt."), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label.toStdString());
        const auto connected = connection(QStringLiteral("atelier"), row.expiresAt);
        EXPECT_EQ(InstagramConnection::label(connected, now, berlin), row.label);
        EXPECT_EQ(InstagramConnection::isExpired(connected, now), row.expired);
    }
}

TEST(InstagramConnectionWording, MismatchNote)
{
    const auto connected = connection(QStringLiteral("Atelier.Nord"), std::nullopt);
    struct Row {
        std::optional<QString> handle;
        std::optional<QString> note;
    };
    const std::vector<Row> rows = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("atelier.nord"), std::nullopt},
        {QStringLiteral("ATELIER.NORD"), std::nullopt},
        {QStringLiteral("@atelier.nord"),
         QStringLiteral("Verbunden ist @Atelier.Nord, die Marke nennt @@atelier.nord. Freigeben geht erst, wenn beide "
                        "gleich sind.")},
        {QStringLiteral("atelier.süd "),
         QStringLiteral("Verbunden ist @Atelier.Nord, die Marke nennt @atelier.süd . Freigeben geht erst, wenn beide "
                        "gleich sind.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handle.value_or(QStringLiteral("(keiner)")).toStdString());
        EXPECT_EQ(InstagramConnection::mismatch(row.handle, connected), row.note);
    }
}

} // namespace kelvast::publish::test
