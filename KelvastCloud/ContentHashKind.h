#pragma once

// The content hash in which a cloud provider reports a file's content. Every
// hash text of the cloud layer is lower-case hexadecimal, two digits per byte.

#include "core/Json.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {

enum class ContentHashKind {
    /// QuickXorHash, 40 hexadecimal digits (OneDrive, folder targets).
    quickXor,
    /// MD5, 32 digits (Google Drive).
    md5,
    /// SHA-1, 40 digits (Box).
    sha1,
    /// SHA-256 over the SHA-256 digests of 4 MiB blocks, 64 digits (Dropbox).
    dropbox,
};

/// Every kind, in declaration order.
inline constexpr std::array<ContentHashKind, 4> allContentHashKinds{ContentHashKind::quickXor, ContentHashKind::md5,
                                                                    ContentHashKind::sha1, ContentHashKind::dropbox};

/// Raw value: "quickXor", "md5", "sha1", "dropbox".
QString toString(ContentHashKind kind);
/// Exactly one of the four raw values (case-sensitive), else absent.
std::optional<ContentHashKind> contentHashKindFromString(const QString& text);

inline size_t qHash(ContentHashKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}

/// Stored as the raw value; any other text fails to decode.
void to_json(Json& j, ContentHashKind kind);
void from_json(const Json& j, ContentHashKind& kind);

} // namespace kelvast
