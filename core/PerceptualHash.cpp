#include "core/PerceptualHash.h"

#include <bit>

namespace kelvast {

std::optional<PerceptualHash> PerceptualHash::dHash(std::span<const float> gray, int gridWidth, int gridHeight)
{
    if (gridWidth != width || gridHeight != height || gray.size() != std::size_t(width * height))
        return std::nullopt;
    std::uint64_t bits = 0;
    for (int row = 0; row < height; ++row) {
        const float* values = gray.data() + row * width;
        for (int column = 0; column < width - 1; ++column) {
            // A NaN on either side compares as not smaller and gives 0.
            const bool darker = values[column + 1] < values[column];
            bits = (bits << 1) | (darker ? 1u : 0u);
        }
    }
    return PerceptualHash{bits};
}

int PerceptualHash::distance(const PerceptualHash& other) const
{
    return std::popcount(bits ^ other.bits);
}

void to_json(Json& j, const PerceptualHash& hash)
{
    j = Json{{"bits", hash.bits}};
}

void from_json(const Json& j, PerceptualHash& hash)
{
    const Json& bits = json::required(j, "bits");
    // A non-negative integer reads as unsigned; anything else (negative,
    // fractional, beyond 64 bits, not a number) does not fit.
    if (bits.is_number_unsigned()) {
        hash.bits = bits.get<std::uint64_t>();
        return;
    }
    if (bits.is_number_integer() && bits.get<std::int64_t>() >= 0) {
        hash.bits = std::uint64_t(bits.get<std::int64_t>());
        return;
    }
    throw DecodingError(QStringLiteral("Vorzeichenlose 64-Bit-Zahl erwartet: bits"));
}

} // namespace kelvast
