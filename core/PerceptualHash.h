#pragma once

// A 64-bit difference hash of a picture: it stays almost the same when a
// photo is re-encoded, resized or lightly edited, so an edited version can be
// matched to its recording and two copies of one picture recognised.

#include "core/Json.h"

#include <QHashFunctions>

#include <cstdint>
#include <optional>
#include <span>

namespace kelvast {

struct PerceptualHash {
    /// Columns and rows of the gray grid the hash is computed from.
    static constexpr int width = 9;
    static constexpr int height = 8;
    /// The largest distance at which two hashes show the same subject.
    static constexpr int sameSubject = 10;

    std::uint64_t bits = 0;

    /// The difference hash of a 9 × 8 brightness grid in row order (value
    /// r·9 + c is row r from the top, column c from the left). A bit is 1
    /// where the next value to the right is strictly smaller; row 0,
    /// column 0 is bit 63. Absent unless the grid is exactly 9 × 8 with 72
    /// values.
    static std::optional<PerceptualHash> dHash(std::span<const float> gray, int width, int height);

    /// Number of differing bits, 0 to 64.
    int distance(const PerceptualHash& other) const;

    bool operator==(const PerceptualHash&) const = default;
};

inline size_t qHash(const PerceptualHash& hash, size_t seed = 0) noexcept
{
    return ::qHash(quint64(hash.bits), seed);
}

/// {"bits": <unsigned number>}; the number may lie above the signed 64-bit range.
void to_json(Json& j, const PerceptualHash& hash);
void from_json(const Json& j, PerceptualHash& hash);

} // namespace kelvast
