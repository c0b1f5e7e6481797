#pragma once

// The address of the update feed: the name of its entry in the application's
// information list and the rule that decides whether a value found there is
// a usable feed address. The update check starts only with an address that
// passes.

#include <QUrl>
#include <QVariant>

#include <optional>

namespace kelvast::UpdateFeed {

/// The key of the feed address in the application's information list.
inline constexpr char infoKey[] = "SUFeedURL";

/// The feed address in `infoValue`, or absent. Accepted is text only that,
/// after trimming tabs and spaces (every Unicode space separator, but no line
/// breaks) at both ends, is a valid address with the scheme https (any
/// letter case) and a non-empty host. A missing value, a number, a list, an
/// empty or blank text, http and every other scheme give absent.
std::optional<QUrl> url(const QVariant& infoValue);

} // namespace kelvast::UpdateFeed
