#pragma once

// A fake OAuth provider on the local server: an authorize endpoint that
// answers with the redirect a browser would follow, and a token endpoint that
// checks the form the client sends (field order, the S256 challenge against
// the verifier) and answers as scripted.

#include "KelvastCloud/OAuthClient.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "platform/Keychain.h"
#include "testsupport/LocalServer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kelvast::test {

using FormFields = std::vector<std::pair<std::string, std::string>>;

/// The fields of a form body (or query), percent-decoded, in their order.
inline FormFields formFields(const std::string& encoded)
{
    FormFields fields;
    for (const QByteArray& item : QByteArray::fromStdString(encoded).split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        fields.emplace_back(QByteArray::fromPercentEncoding(name).toStdString(),
                            QByteArray::fromPercentEncoding(value).toStdString());
    }
    return fields;
}

inline std::vector<std::string> namesOf(const FormFields& fields)
{
    std::vector<std::string> names;
    for (const auto& field : fields)
        names.push_back(field.first);
    return names;
}

inline std::string fieldOf(const FormFields& fields, const std::string& name)
{
    for (const auto& field : fields)
        if (field.first == name)
            return field.second;
    return {};
}

inline std::string s256(const std::string& verifier)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

/// An in-memory keychain installed for the life of this object.
class InstalledKeychain {
public:
    explicit InstalledKeychain(
        std::shared_ptr<platform::InMemorySecretStore> store = std::make_shared<platform::InMemorySecretStore>())
        : store(std::move(store)), m_before(platform::Keychain::shared())
    {
        platform::Keychain::setShared(this->store);
    }
    ~InstalledKeychain() { platform::Keychain::setShared(m_before); }
    InstalledKeychain(const InstalledKeychain&) = delete;
    InstalledKeychain& operator=(const InstalledKeychain&) = delete;

    const std::shared_ptr<platform::InMemorySecretStore> store;

private:
    std::shared_ptr<platform::SecretStore> m_before;
};

/// A transport with a session of its own: its connections close with it, so
/// a local server stops without waiting for them.
inline std::shared_ptr<const HTTPClient> ownClient()
{
    return std::make_shared<URLSessionHTTPClient>(std::make_shared<HTTPSession>());
}

inline QDateTime utc(qint64 secondsSince1970)
{
    return QDateTime::fromSecsSinceEpoch(secondsSince1970, QTimeZone::utc());
}

/// An authorization server: "/authorize" remembers the challenge under a
/// new code and redirects to the redirect URI with code and state; "/token"
/// gives tokens for a code whose verifier matches its challenge.
class FakeProvider {
public:
    explicit FakeProvider(std::string redirectURI = "brevlin://oauth") : m_redirect(std::move(redirectURI))
    {
        server.handle("GET", "/authorize", [this](const LocalServer::Request& request) {
            const std::string query = request.target.substr(request.target.find('?') + 1);
            const FormFields fields = formFields(query);
            std::lock_guard lock(m_mutex);
            const std::string code = "code-" + std::to_string(++m_codes);
            m_challenges[code] = fieldOf(fields, "code_challenge");
            return LocalServer::Answer::redirect(302,
                                                 m_redirect + "?code=" + code + "&state=" + fieldOf(fields, "state"));
        });
        server.handle("POST", "/token", [this](const LocalServer::Request& request) { return token(request); });
    }

    OAuthConfiguration configuration() const
    {
        OAuthConfiguration configuration = OAuthConfiguration::withAuthority(
            QStringLiteral("client-1"), QString::fromStdString(m_redirect),
            {QStringLiteral("Files.ReadWrite"), QStringLiteral("offline_access")}, server.url("/"));
        return configuration;
    }

    /// What the next refresh grants answer, in turn (the last one repeats).
    void scriptRefresh(std::vector<LocalServer::Answer> answers)
    {
        std::lock_guard lock(m_mutex);
        m_refreshAnswers = std::move(answers);
        m_nextRefresh = 0;
    }

    /// The access token the next exchange gives.
    std::string exchangeAccessToken = "access-1";
    std::string exchangeRefreshToken = "refresh-1";

    std::vector<LocalServer::Request> tokenRequests() const { return server.requests("POST", "/token"); }

    LocalServer server;

private:
    LocalServer::Answer token(const LocalServer::Request& request)
    {
        const FormFields fields = formFields(request.body);
        std::lock_guard lock(m_mutex);
        if (fieldOf(fields, "grant_type") == "authorization_code") {
            const auto challenge = m_challenges.find(fieldOf(fields, "code"));
            if (challenge == m_challenges.end() || challenge->second != s256(fieldOf(fields, "code_verifier")))
                return LocalServer::Answer::text(400, R"({"error":"invalid_grant"})");
            m_challenges.erase(challenge);
            return LocalServer::Answer::text(200,
                                             R"({"access_token":")" + exchangeAccessToken + R"(","refresh_token":")"
                                                 + exchangeRefreshToken
                                                 + R"(","expires_in":3600,"token_type":"Bearer"})");
        }
        if (m_refreshAnswers.empty())
            return LocalServer::Answer::text(400, R"({"error":"invalid_grant"})");
        const LocalServer::Answer answer = m_refreshAnswers[std::min(m_nextRefresh, m_refreshAnswers.size() - 1)];
        ++m_nextRefresh;
        return answer;
    }

    std::string m_redirect;
    std::mutex m_mutex;
    int m_codes = 0;
    std::map<std::string, std::string> m_challenges;
    std::vector<LocalServer::Answer> m_refreshAnswers;
    std::size_t m_nextRefresh = 0;
};

} // namespace kelvast::test
