#pragma once

// Hashing an optional value alongside the other fields of a record: an
// absent value and a present one always hash apart.

#include <QHashFunctions>

#include <optional>

namespace kelvast {

template <typename T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : ::qHash(false, seed);
}

} // namespace kelvast
