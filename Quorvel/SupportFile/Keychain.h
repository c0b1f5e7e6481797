#pragma once

// The names under which this installation keeps its secrets in the
// keychain, shared by the account session and the team service.

#include "KelvastCloud/KeychainScope.h"

namespace quorvel {

/// The keychain scope of this installation, named after the program's
/// desktop file when it has one.
kelvast::KeychainScope installationKeychain();

} // namespace quorvel
