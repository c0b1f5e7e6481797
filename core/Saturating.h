#pragma once

// Sums of sizes and counts that come from disks, listings and peers: they
// stop at the ends of the 64-bit range instead of overflowing.

#include <QtGlobal>

#include <limits>

namespace kelvast {

inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

inline qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

} // namespace kelvast
