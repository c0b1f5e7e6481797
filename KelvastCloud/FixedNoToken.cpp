/*
 * Both token requests end in a throw, so a caller gets notSignedIn and never a token.
 */
#include "KelvastCloud/FixedNoToken.h"

#include "KelvastCloud/OAuthError.h"

namespace kelvast {

QString FixedNoToken::accessToken(std::stop_token)
{
    throw OAuthError::notSignedIn();
}

QString FixedNoToken::refreshedAccessToken(std::stop_token)
{
    throw OAuthError::notSignedIn();
}

} // namespace kelvast
