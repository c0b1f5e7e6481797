#pragma once

// The referral rule of every link from the application to the Unsplash web
// site: earlier "utm_" items go, then "utm_source" and "utm_medium" are
// appended. Pure functions without state.

#include <QString>
#include <QUrl>

namespace kelvast::unsplash::UnsplashAttribution {

/// "morvane_kelvast".
QString utmSource();
/// "referral".
QString utmMedium();

/// The same address with the referral items: every query item whose name
/// begins with "utm_" (exact case) dropped, the others kept in order with
/// their exact encoded text, then "utm_source" and "utm_medium". An address
/// that cannot be taken apart comes back unchanged.
QUrl link(const QUrl& url);
/// The profile page "<web site>/@<username>" with the referral items; the
/// web site base is the build setting unless the application passes its
/// configured one.
QUrl profile(const QString& username);
QUrl profile(const QString& username, const QString& webBase);
/// "Foto von <name> auf Unsplash".
QString text(const QString& photographer);

} // namespace kelvast::unsplash::UnsplashAttribution
