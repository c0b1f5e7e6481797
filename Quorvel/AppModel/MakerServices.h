#pragma once

// The addresses of the maker's services. They are settings, none of them a
// secret: a build can fill them in (CMake options QUORVEL_ACCOUNT_AUTH_BASE,
// QUORVEL_ACCOUNT_ORIGIN, QUORVEL_MAKER_SERVICE_BASE), and a text of the same
// name in the user defaults takes their place. A build without them has no
// account service: every request then ends before anything is sent.

#include "KelvastCloud/CloudProviderConfig.h"
#include "KelvastCloud/CloudTargetsService.h"
#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/MorvaneAccountClient.h"
#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/OneDriveService.h"
#include "platform/Defaults.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel::MakerServices {

/// "accountAuthBase": https base of the account service's authentication
/// interface, without a trailing "/".
QString authBaseKey();
/// "accountOrigin": the web origin the account service trusts.
QString originKey();
/// "makerServiceBase": https base of the maker's web service (account
/// deletion, publishing, Unsplash).
QString serviceBaseKey();

/// "microsoftClientID", "googleClientID", "dropboxAppKey", "boxClientID",
/// "boxRedirectHost", in this order.
QStringList providerKeys();
/// The providers' sign-in settings: each stored text when not empty, else
/// the build's value.
kelvast::CloudProviderConfig::Settings providerSettings(const kelvast::platform::Defaults& defaults);
/// The same from the standard settings.
kelvast::CloudProviderConfig::Settings providerSettings();
/// The sign-in of a provider from the settings, the Box client secret from
/// the keychain; none when the provider is not set up.
std::optional<kelvast::CloudProviderConfig::SignIn> providerSignIn(kelvast::CloudProvider provider,
                                                                   const kelvast::platform::Defaults& defaults);
/// The link schemes besides "brevlin" that end a sign-in of a set-up
/// provider; the desktop registration lists them too.
QStringList callbackSchemes(const kelvast::platform::Defaults& defaults);
/// The same from the standard settings.
QStringList callbackSchemes();

/// The keychain names this installation uses, from its desktop id.
kelvast::KeychainScope keychainScope();
/// The account service's endpoint from the settings.
kelvast::MorvaneAccountEndpoint accountEndpoint(const kelvast::platform::Defaults& defaults);
/// The maker's web service from the settings.
QString serviceBase(const kelvast::platform::Defaults& defaults);

/// The one account model of the program: live clients for the configured
/// addresses, the session in the keychain under the account "default" (in
/// memory only in the sealed scope), the system clock.
std::unique_ptr<kelvast::MorvaneAccountModel> makeAccountModel(const kelvast::platform::Defaults& defaults);

/// "graphBaseURL": Microsoft Graph, API version 1.0 (tests point it at
/// 127.0.0.1).
QString graphBaseKey();
QString graphBase(const kelvast::platform::Defaults& defaults);

/// "microsoftAuthority": the identity platform's authority of the
/// Microsoft sign-in, empty by default, so the published one is used; so is
/// it for an address that is neither https nor on this computer.
QString microsoftAuthorityKey();
QString microsoftAuthority(const kelvast::platform::Defaults& defaults);
/// The Microsoft sign-in with these scopes: the client id and the
/// authority from the settings.
kelvast::OAuthConfiguration microsoftSignIn(const kelvast::platform::Defaults& defaults, const QStringList& scopes);

/// The OneDrive connection of the program: the support folder and its
/// instance guard, the Microsoft sign-in from the settings, the tokens in
/// the keychain under "default" (in memory only in the sealed scope).
std::unique_ptr<kelvast::OneDriveService> makeOneDrive(kelvast::platform::Defaults& defaults);
/// The further cloud targets: the stored list with its set-aside, the
/// providers' sign-ins from the settings, their tokens in the keychain.
std::unique_ptr<kelvast::CloudTargetsService> makeCloudTargets(kelvast::platform::Defaults& defaults);

} // namespace quorvel::MakerServices
