#pragma once

// The access-key rule and the addresses of the Unsplash client.
//
// No access key is built in: every key comes from the user (the
// application keeps it in the keychain and passes it in). The API and web
// site bases are build settings (QUORVEL_UNSPLASH_API_BASE,
// QUORVEL_UNSPLASH_WEB_BASE) that a non-empty user-defaults text of the same
// name ("unsplashApiBase", "unsplashWebBase") takes the place of.

#include <QString>

#include <optional>

namespace kelvast::platform {
class Defaults;
}

namespace kelvast::unsplash::UnsplashConfig {

/// The key built into the application: empty.
QString accessKey();
/// The stored key trimmed of whitespace and line breaks; empty when absent.
QString effectiveAccessKey(const std::optional<QString>& stored);
/// The application's name at the Unsplash service: "Morvane Kelvast".
QString applicationName();

/// "unsplashApiBase".
QString apiBaseKey();
/// "unsplashWebBase".
QString webBaseKey();
/// The build settings themselves.
QString builtInApiBase();
QString builtInWebBase();
/// The API base: the user-defaults text when it is not empty, else the
/// build setting ("https://api.unsplash.com" unless configured otherwise).
QString apiBase(const platform::Defaults& defaults);
/// The web site base, likewise ("https://unsplash.com").
QString webBase(const platform::Defaults& defaults);
/// The web site's host name, as the texts that name the site show it
/// ("unsplash.com").
QString webHost(const platform::Defaults& defaults);
/// A page of the web site: `base` without trailing "/" followed by `path`
/// (which begins with "/").
QString webAddress(const QString& base, const QString& path);

} // namespace kelvast::unsplash::UnsplashConfig
