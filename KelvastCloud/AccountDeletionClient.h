#pragma once

// Deleting the maker account: one authorised request to the maker's web
// service with the account's identifier and a bearer token from the account
// model, and the outcome the deletion sheet shows. A reply counts as done
// only when the service says "deleted": true.

#include "KelvastCloud/HTTPClient.h"

#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace kelvast {

enum class AccountDeletionOutcome { deleted, needsSignIn, offline, failed };

namespace accountDeletionOutcome {
/// The German text the sheet shows; none for `deleted`.
std::optional<QString> message(AccountDeletionOutcome outcome);
} // namespace accountDeletionOutcome

class AccountDeletionClient {
public:
    AccountDeletionClient(QString base, std::shared_ptr<const HTTPClient> http);

    /// A client over a transport of its own (the account's live transport).
    static AccountDeletionClient live(QString base);

    const QString& base() const { return m_base; }

    /// "POST" base + "/account/delete" with {"accountId": …} and the bearer
    /// token. Fails with MorvaneAccountError: `unexpectedReply` before
    /// anything is sent when the address is not https (or loopback) and
    /// for a success without "deleted": true; `offline` when the transfer
    /// fails; `signedOut` for "SESSION_EXPIRED" or 401; else `server`.
    /// Blocks: call it off the GUI thread.
    void deleteAccount(const QString& accountID, const QString& token, std::stop_token stop = {}) const;

private:
    QString m_base;
    std::shared_ptr<const HTTPClient> m_http;
};

} // namespace kelvast
