/*
 * Obtains the login state and the access token through a server that is addressed with the user's
 * account token. Both public calls go through send, which adds the account token and turns
 * transport failures into an offline error. A 200 reply with the expected members gives the
 * result; anything else ends in refuse, which picks the error to throw. Parsing helpers return
 * none instead of throwing for malformed replies, so that both cases meet in that one place.
 */
#include "unsplash/UnsplashTokenExchange.h"

#include "KelvastCloud/MorvaneAccountClient.h"
#include "core/Json.h"

#include <QStringList>

namespace kelvast::unsplash {

namespace detail_UnsplashTokenExchange {

/// The text member `key` of a reply object; none when the body is no such
/// object.
std::optional<QString> textMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const Json* member = json::optionalMember(object, key);
    // A member of another type, such as a number, counts as missing and is not converted.
    if (!member || !member->is_string())
        return std::nullopt;
    return member->get<QString>();
}

std::optional<Json> parsed(const QByteArray& body)
{
    try {
        return json::parse(body);
    } catch (const DecodingError&) {
        // Text that does not parse becomes none, which lets the callers go on to their general
        // failure.
        return std::nullopt;
    }
}

/// The token of a 200 reply: "access_token", "scope" and "created_at"
/// (seconds since 1970), all required.
std::optional<UnsplashToken> tokenOf(const Json& reply)
{
    const auto accessToken = textMember(reply, "access_token");
    const auto scope = textMember(reply, "scope");
    // The member is looked up only in an object; a list or a bare value as reply leaves the
    // pointer null and is rejected below.
    const Json* created = reply.is_object() ? json::optionalMember(reply, "created_at") : nullptr;
    if (!accessToken || !scope || !created || !created->is_number())
        return std::nullopt;
    const auto createdAt = json::dateFromSeconds1970(created->get<double>());
    if (!createdAt)
        return std::nullopt;

    UnsplashToken token{*accessToken, {}, *createdAt};
    QString names = *scope;
    // Scope names may be separated by plus signs or spaces: "public+read_photos" and "public
    // read_photos" both split into the same two names. Empty pieces from doubled separators are
    // dropped.
    names.replace(u'+', u' ');
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts)) {
        // An unknown scope name is skipped rather than failing the login, so the token may end up
        // with fewer scopes than the reply lists, or none.
        if (const auto known = unsplashScope::fromRawValue(name))
            token.scopes.append(*known);
    }
    return token;
}

} // namespace detail_UnsplashTokenExchange

MorvaneUnsplashTokenExchange::MorvaneUnsplashTokenExchange(QString base, std::shared_ptr<const HTTPClient> http,
                                                           AccountToken accountToken)
    : m_base(std::move(base)), m_http(std::move(http)), m_accountToken(std::move(accountToken))
{}

HTTPReply MorvaneUnsplashTokenExchange::send(const QByteArray& method, const QString& path,
                                             const std::optional<QByteArray>& body, std::stop_token stop) const
{
    // A missing token source, one that throws, and an absent or empty token all lead to the same
    // accountRequired error, before a request is built.
    std::optional<QString> token;
    try {
        if (m_accountToken)
            token = m_accountToken();
    } catch (const std::exception&) {
        token.reset();
    }
    if (!token || token->isEmpty())
        throw UnsplashAuthError::accountRequired();

    HTTPRequest request;
    request.method = method;
    request.url = m_base + path;
    // The request carries the maker account's token: a base that is no
    // address, or one without TLS outside this computer, gets nothing.
    if (!m_http || !MorvaneAccountClient::mayCarrySession(request.url))
        throw UnsplashAuthError::offline();
    request.timeout = requestTimeout;
    request.headers.set("Accept", "application/json");
    request.headers.set("Authorization", "Bearer " + token->toUtf8());
    // The content type is set only together with a body, so the GET for the state goes out without
    // one.
    if (body) {
        request.headers.set("Content-Type", "application/json");
        request.body = *body;
    }
    try {
        // A reply that arrives is returned whatever its status; judging it is left to the caller.
        return m_http->send(request, std::move(stop));
    } catch (const std::exception&) {
        throw UnsplashAuthError::offline();
    }
}

// Each path ends in a throw, which is why the callers have no return after calling it.
void MorvaneUnsplashTokenExchange::refuse(const HTTPReply& reply)
{
    using namespace detail_UnsplashTokenExchange;
    // Tested before the body is read, so a 401 asks for the account even when the reply brings its
    // own code and message.
    if (reply.response.status == 401)
        throw UnsplashAuthError::accountRequired();
    if (const auto failure = parsed(reply.body)) {
        const auto code = textMember(*failure, "code");
        const auto message = textMember(*failure, "message");
        // Code and message are used only as a pair; with just one of them the general failure
        // below applies.
        if (code && message)
            throw UnsplashAuthError::exchangeFailed(*code, *message);
    }
    throw UnsplashAuthError::exchangeFailed(QStringLiteral("SERVER"),
                                            QStringLiteral("Die Anmeldung hat nicht geklappt."));
}

QString MorvaneUnsplashTokenExchange::state(std::stop_token stop) const
{
    using namespace detail_UnsplashTokenExchange;
    const HTTPReply reply = send("GET", QStringLiteral("/unsplash/state"), std::nullopt, std::move(stop));
    // A 200 reply without a readable "state" text falls through to refuse as well, instead of
    // returning an empty state.
    if (reply.response.status == 200) {
        if (const auto body = parsed(reply.body)) {
            if (const auto state = textMember(*body, "state"))
                return *state;
        }
    }
    refuse(reply);
}

UnsplashToken MorvaneUnsplashTokenExchange::exchange(const QString& code, const QString& redirectURI,
                                                     const QString& state, std::stop_token stop) const
{
    using namespace detail_UnsplashTokenExchange;
    // The state is sent along with the code and the redirect address, all three unchanged as the
    // caller passed them.
    const Json body{{"code", code}, {"redirect_uri", redirectURI}, {"state", state}};
    const HTTPReply reply = send("POST", QStringLiteral("/unsplash/token"), json::compact(body), std::move(stop));
    if (reply.response.status == 200) {
        if (const auto answer = parsed(reply.body)) {
            // An incomplete token reply gives none here and is treated like a refusal, so the
            // caller gets either a token with its required members or an exception.
            if (auto token = tokenOf(*answer))
                return *std::move(token);
        }
    }
    refuse(reply);
}

} // namespace kelvast::unsplash
