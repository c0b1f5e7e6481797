#pragma once

// The token provider of folder targets: they sign in nowhere, so both
// questions are answered "not signed in". A folder target never asks.

#include "KelvastCloud/TokenManager.h"

namespace kelvast {

class FixedNoToken : public AccessTokenProvider {
public:
    /// Throws OAuthError::notSignedIn.
    QString accessToken(std::stop_token stop) override;
    /// Throws OAuthError::notSignedIn.
    QString refreshedAccessToken(std::stop_token stop) override;
};

} // namespace kelvast
