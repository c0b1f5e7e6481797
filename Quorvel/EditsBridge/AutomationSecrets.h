#pragma once

// Secrets of the automation connections (the Edits key, the Unsplash access
// key), kept in the keychain under one service and never in the user
// defaults, a file or a log. In the debug keychain scope the service has
// ".debug" appended; in the sealed scope nothing is read or kept.

#include "KelvastCloud/KeychainScope.h"

#include <QString>

#include <optional>

namespace quorvel::AutomationSecrets {

/// "com.brevlin.Brevlin.automation".
QString service();
/// "editsToken": the key of the Edits automation.
QString editsTokenAccount();
/// "unsplashAccessKey": the Unsplash access key.
QString unsplashAccessKeyAccount();

/// The text stored for the account; none without an item, without data,
/// when the keychain cannot be read or the bytes are no UTF-8.
std::optional<QString> read(const QString& account);
std::optional<QString> read(const QString& account, kelvast::KeychainScope scope);

/// Stores the text for the account as its UTF-8 bytes, or removes the item
/// when the text is empty. A failure of the keychain is not reported.
void write(const QString& text, const QString& account);
void write(const QString& text, const QString& account, kelvast::KeychainScope scope);

} // namespace quorvel::AutomationSecrets
