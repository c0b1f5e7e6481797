#pragma once

// The places in the application that a widget can open, as "brevlin://"
// links. Other "brevlin" links (sign-in callbacks, team invitations) are no
// glance links and are left to their own handlers.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace kelvast {

enum class GlanceLink { start, importing, cloud, settings, shotWishes, release, assignments, posts };

namespace glanceLink {
inline const QString scheme = QStringLiteral("brevlin");
/// The eight links in their fixed order.
QList<GlanceLink> allCases();
/// The link's text, which is the host of its URL.
QString rawValue(GlanceLink link);
std::optional<GlanceLink> fromRawValue(const QString& text);
/// "brevlin://" and the link's text.
QUrl url(GlanceLink link);
/// The link of a URL text: scheme "brevlin" and a host that is a link's
/// text, both without regard to case; path, query and fragment do not
/// matter. The host is taken as the text writes it, so a percent-encoded
/// host ("brevlin://%66reigabe") is no link. (A QUrl has already decoded
/// such a host, which is why this takes the text.)
std::optional<GlanceLink> parse(const QString& url);
} // namespace glanceLink

} // namespace kelvast
