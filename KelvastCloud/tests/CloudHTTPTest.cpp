// Authorised requests against the local fake provider: the bearer token,
// one refresh after a 401, and the three providers' error bodies.

#include "KelvastCloud/CloudHTTP.h"
#include "KelvastCloud/FixedNoToken.h"
#include "KelvastCloud/OAuthError.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/CloudTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kelvast {

using test::failure;
using test::LocalServer;

namespace detail_CloudHTTPTest {

class CountingTokens : public AccessTokenProvider {
public:
    QString accessToken(std::stop_token) override
    {
        ++asked;
        return QStringLiteral("erstes");
    }
    QString refreshedAccessToken(std::stop_token) override
    {
        ++refreshed;
        return QStringLiteral("zweites");
    }
    std::atomic<int> asked{0};
    std::atomic<int> refreshed{0};
};

struct CloudHTTPTest : ::testing::Test {
    LocalServer server;
    std::shared_ptr<CountingTokens> tokens = std::make_shared<CountingTokens>();
    CloudHTTP http{std::make_shared<URLSessionHTTPClient>(std::make_shared<HTTPSession>()), tokens};
};

} // namespace detail_CloudHTTPTest

using detail_CloudHTTPTest::CloudHTTPTest;

TEST_F(CloudHTTPTest, OneRefreshAfterA401)
{
    server.script("GET", "/files", {LocalServer::Answer::text(401, ""), LocalServer::Answer::text(200, "[]")});
    const HTTPReply reply = http.send(test::request(server.url("/files")), {});
    EXPECT_EQ(reply.response.status, 200);
    EXPECT_EQ(reply.body, "[]");
    EXPECT_EQ(tokens->refreshed, 1);
    const auto sent = server.requests("GET", "/files");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer erstes");
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer zweites");
}

TEST_F(CloudHTTPTest, A401AfterTheRefreshIsUnauthorizedWithoutAThirdRequest)
{
    server.script("GET", "/files", {LocalServer::Answer::text(401, "")});
    const auto error = failure<CloudServiceError>([&] { http.send(test::request(server.url("/files")), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, CloudServiceError::unauthorized());
    EXPECT_EQ(server.requests("GET", "/files").size(), 2u);
    EXPECT_EQ(tokens->refreshed, 1);
}

TEST_F(CloudHTTPTest, OtherStatusesAreReturnedWithoutARefresh)
{
    server.script("POST", "/upload", {LocalServer::Answer::text(409, "{}")});
    const HTTPReply reply = http.send(test::request(server.url("/upload"), "POST"), {});
    EXPECT_EQ(reply.response.status, 409);
    EXPECT_EQ(tokens->refreshed, 0);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CloudHTTPTest, WithoutASignInNothingIsSent)
{
    CloudHTTP unsigned_{std::make_shared<URLSessionHTTPClient>(std::make_shared<HTTPSession>()),
                        std::make_shared<FixedNoToken>()};
    const auto error = failure<OAuthError>([&] { unsigned_.send(test::request(server.url("/files")), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OAuthError::Kind::notSignedIn);
    EXPECT_TRUE(server.requests().empty());
    FixedNoToken none;
    EXPECT_TRUE(failure<OAuthError>([&] { none.refreshedAccessToken({}); }));
}

TEST(CloudHTTPFailureTest, TheProvidersErrorBodies)
{
    struct Case {
        const char* what;
        int status;
        const char* body;
        std::optional<QString> code;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"Google", 403,
         R"({"error":{"code":403,"message":"The user does not have sufficient permissions.","status":"PERMISSION_DENIED"}})",
         QStringLiteral("PERMISSION_DENIED"), QStringLiteral("The user does not have sufficient permissions.")},
        {"Dropbox", 409,
         R"({"error_summary":"path/conflict/file/..","error":{".tag":"path","path":{".tag":"conflict"}}})",
         QStringLiteral("path/conflict/file/.."), std::nullopt},
        {"Box", 409,
         R"({"type":"error","status":409,"code":"item_name_in_use","message":"Item with the same name already exists"})",
         QStringLiteral("item_name_in_use"), QStringLiteral("Item with the same name already exists")},
        {"summary before code", 400, R"({"error_summary":"too_many_files/","code":"other"})",
         QStringLiteral("too_many_files/"), std::nullopt},
        {"plain text under error", 404, R"({"error":"not_found","message":"weg"})", std::nullopt, std::nullopt},
        {"number as code", 500, R"({"code":17})", std::nullopt, std::nullopt},
        {"null members", 502, R"({"code":null,"error":null,"message":"kaputt"})", std::nullopt,
         QStringLiteral("kaputt")},
        {"HTML", 502, "<html><body>Bad Gateway</body></html>", std::nullopt, std::nullopt},
        {"empty", 500, "", std::nullopt, std::nullopt},
        {"array", 400, "[1,2]", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        HTTPResponse response;
        response.status = c.status;
        EXPECT_EQ(CloudHTTP::failure(QByteArray(c.body), response),
                  CloudServiceError::requestFailed(c.status, c.code, c.message))
            << c.what;
    }
}

} // namespace kelvast
