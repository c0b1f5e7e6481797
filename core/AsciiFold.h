#pragma once

// Keys compared where only the letter case of A–Z may differ: a key that is
// either plain ASCII as written or already case-folded hashes and compares
// right when A–Z are lowered on the fly, since folded text holds no A–Z.
// A word of eight UTF-8 bytes or four UTF-16 units is lowered at once.

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kelvast::asciifold {

/// The units A–Z of a word of `Unit`s (char: eight, char16_t: four) become
/// a–z; every other unit stays, also each unit of a multi-unit sequence.
template <typename Unit> inline std::uint64_t lowered(std::uint64_t x)
{
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    constexpr int bits = 8 * int(sizeof(Unit));
    constexpr std::uint64_t ones = sizeof(Unit) == 1 ? 0x0101010101010101ull : 0x0001000100010001ull;
    constexpr std::uint64_t top = std::uint64_t(1) << (bits - 1);
    constexpr std::uint64_t high = top * ones;
    const std::uint64_t low = x & ~high;
    const std::uint64_t atLeastA = (low + (top - 'A') * ones) & high;
    const std::uint64_t aboveZ = (low + (top - 'Z' - 1) * ones) & high;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~x;
    return x | (upper >> (bits - 6)); // the top bit of a unit moved to 0x20
}

/// `n` units (at most a word) from `p`.
template <typename Unit> inline std::uint64_t loadWord(const Unit* p, qsizetype n)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, size_t(n) * sizeof(Unit));
    return v;
}

/// A hash of the `n` units at `p` with A–Z lowered.
template <typename Unit> inline std::uint32_t hash(const Unit* p, qsizetype n, std::uint64_t seed = 0)
{
    constexpr qsizetype lanes = qsizetype(8 / sizeof(Unit));
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ std::uint64_t(n) ^ seed;
    qsizetype i = 0;
    for (; i + lanes <= n; i += lanes) {
        h = (h ^ lowered<Unit>(loadWord(p + i, lanes))) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    if (i < n) {
        h = (h ^ lowered<Unit>(loadWord(p + i, n - i))) * 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 31;
    }
    return std::uint32_t(h ^ (h >> 32));
}

/// Whether two texts are the same with A–Z lowered.
template <typename Unit> inline bool equal(const Unit* a, qsizetype na, const Unit* b, qsizetype nb)
{
    if (na != nb)
        return false;
    constexpr qsizetype lanes = qsizetype(8 / sizeof(Unit));
    for (qsizetype i = 0; i < na; i += lanes) {
        const qsizetype k = std::min(lanes, na - i);
        const std::uint64_t x = loadWord(a + i, k);
        const std::uint64_t y = loadWord(b + i, k);
        if (x != y && lowered<Unit>(x) != lowered<Unit>(y))
            return false;
    }
    return true;
}

} // namespace kelvast::asciifold
