#include "KelvastCloud/AccountDeletionClient.h"

#include "KelvastCloud/MorvaneAccountClient.h"
#include "core/Json.h"

namespace kelvast {

std::optional<QString> accountDeletionOutcome::message(AccountDeletionOutcome outcome)
{
    switch (outcome) {
    case AccountDeletionOutcome::deleted:
        return std::nullopt;
    case AccountDeletionOutcome::needsSignIn:
        return QStringLiteral("Deine Anmeldung ist abgelaufen. Melde dich neu an, dann löschst du das Konto.");
    case AccountDeletionOutcome::offline:
        return QStringLiteral("Keine Verbindung. Dein Konto ist noch da. Versuch es gleich noch mal.");
    case AccountDeletionOutcome::failed:
        break;
    }
    return QStringLiteral("Das hat nicht geklappt. Dein Konto ist noch da. Versuch es später noch mal.");
}

AccountDeletionClient::AccountDeletionClient(QString base, std::shared_ptr<const HTTPClient> http)
    : m_base(std::move(base)), m_http(std::move(http))
{}

AccountDeletionClient AccountDeletionClient::live(QString base)
{
    return AccountDeletionClient(std::move(base), MorvaneAccountClient::liveTransport());
}

void AccountDeletionClient::deleteAccount(const QString& accountID, const QString& token, std::stop_token stop) const
{
    using Error = MorvaneAccountError;
    HTTPRequest request;
    request.method = "POST";
    request.url = m_base + QStringLiteral("/account/delete");
    if (!MorvaneAccountClient::mayCarrySession(request.url))
        throw Error(Error::Kind::unexpectedReply);
    request.timeout = std::chrono::seconds(60);
    request.headers.set("Authorization", "Bearer " + token.toUtf8());
    request.headers.set("Accept", "application/json");
    request.headers.set("Content-Type", "application/json");
    request.body = json::compact(Json{{"accountId", accountID}});

    const HTTPReply reply = MorvaneAccountClient::sendOrOffline(*m_http, request, std::move(stop));
    if (!MorvaneAccountClient::isSuccess(reply.response.status)) {
        std::optional<QString> code;
        try {
            const Json object = json::parse(reply.body);
            if (object.is_object()) {
                if (const Json* value = json::optionalMember(object, "code"); value && value->is_string())
                    code = value->get<QString>();
            }
        } catch (const DecodingError&) {
        }
        if (code == QLatin1String("SESSION_EXPIRED") || reply.response.status == 401)
            throw Error(Error::Kind::signedOut);
        throw Error::server(reply.response.status);
    }
    bool deleted = false;
    try {
        const Json object = json::parse(reply.body);
        if (object.is_object()) {
            const Json* value = json::optionalMember(object, "deleted");
            deleted = value && value->is_boolean() && value->get<bool>();
        }
    } catch (const DecodingError&) {
    }
    if (!deleted)
        throw Error(Error::Kind::unexpectedReply);
}

} // namespace kelvast
