#pragma once

// Do two files anywhere on disk hold the same bytes? Answered by size and
// QuickXorHash read from the disk now, never by name, date or a cache.

#include <QString>

namespace kelvast::ContentComparer {

/// True when both files have the same size and digest. Throws PosixError
/// when either cannot be read; the second is not read when the first fails.
bool isIdentical(const QString& first, const QString& second);

} // namespace kelvast::ContentComparer
