#pragma once

// The kinds of place outside the library that recordings are backed up to.
// The raw value is also the provider's stable identifier and its stored form.

#include "KelvastCloud/ContentHashKind.h"
#include "core/Json.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {

enum class CloudProvider { oneDrive, googleDrive, dropbox, box, folder };

/// Every provider, in declaration order.
inline constexpr std::array<CloudProvider, 5> allCloudProviders{CloudProvider::oneDrive, CloudProvider::googleDrive,
                                                                CloudProvider::dropbox, CloudProvider::box,
                                                                CloudProvider::folder};

/// Raw value and identifier: "oneDrive", "googleDrive", "dropbox", "box", "folder".
QString toString(CloudProvider provider);
/// Exactly one of the five raw values (case-sensitive), else absent; never a default.
std::optional<CloudProvider> cloudProviderFromString(const QString& text);

namespace cloudprovider {

/// The name shown to the user: "OneDrive", "Google Drive", "Dropbox", "Box", "Ordner".
QString title(CloudProvider provider);
/// The symbol shown beside the title: "cloud", or "folder" for folder targets.
QString symbol(CloudProvider provider);
/// The hash in which the provider reports file contents.
ContentHashKind hashKind(CloudProvider provider);

} // namespace cloudprovider

inline size_t qHash(CloudProvider provider, size_t seed = 0) noexcept
{
    return ::qHash(int(provider), seed);
}

/// Stored as the raw value; any other text fails to decode.
void to_json(Json& j, CloudProvider provider);
void from_json(const Json& j, CloudProvider& provider);

} // namespace kelvast
