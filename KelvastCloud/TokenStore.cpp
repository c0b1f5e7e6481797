#include "KelvastCloud/TokenStore.h"

#include "KelvastCloud/KeychainItem.h"
#include "core/Json.h"

#include <QMutexLocker>

namespace kelvast {

std::optional<OAuthTokens> InMemoryTokenStore::load() const
{
    QMutexLocker lock(&m_mutex);
    return m_tokens;
}

void InMemoryTokenStore::save(const OAuthTokens& tokens)
{
    QMutexLocker lock(&m_mutex);
    m_tokens = tokens;
}

void InMemoryTokenStore::remove()
{
    QMutexLocker lock(&m_mutex);
    m_tokens.reset();
}

QByteArray KeychainTokenStore::encode(const OAuthTokens& tokens)
{
    return json::compact(Json{{"accessToken", tokens.accessToken},
                              {"refreshToken", tokens.refreshToken},
                              {"expiresAt", json::secondsSince2001(tokens.expiresAt)}});
}

OAuthTokens KeychainTokenStore::decode(const QByteArray& data)
{
    const Json object = json::parse(data);
    json::requireObject(object);
    const auto text = [&object](const char* key) {
        const Json& value = json::required(object, key);
        if (!value.is_string())
            throw DecodingError(QString::fromLatin1(key));
        return QString::fromStdString(value.get<std::string>());
    };
    OAuthTokens tokens;
    tokens.accessToken = text("accessToken");
    tokens.refreshToken = text("refreshToken");
    tokens.expiresAt = json::decodeSeconds2001(json::required(object, "expiresAt"));
    return tokens;
}

std::optional<OAuthTokens> KeychainTokenStore::load() const
{
    const std::optional<QByteArray> data = KeychainItem{m_service, m_account, false, m_dataProtection}.read();
    if (!data)
        return std::nullopt;
    return decode(*data);
}

void KeychainTokenStore::save(const OAuthTokens& tokens)
{
    KeychainItem{m_service, m_account, false, m_dataProtection}.write(encode(tokens),
                                                                      KeychainItem::Access::afterFirstUnlock);
}

void KeychainTokenStore::remove()
{
    KeychainItem{m_service, m_account, false, m_dataProtection}.remove();
}

} // namespace kelvast
