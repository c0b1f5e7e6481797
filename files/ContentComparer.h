#pragma once

// Do two files anywhere on disk hold the same bytes? Answered by size and
// QuickXorHash read from the disk now, never by name, date or a cache; the
// XXH3-128 of the same bytes must agree too.

#include <QString>

namespace kelvast::ContentComparer {

/// True when both files have the same size, digest and XXH3-128. Throws PosixError
/// when either cannot be read and VerifiedCopyError::sourceChanged when
/// either was changed while it was read; the second is not read when the
/// first fails.
bool isIdentical(const QString& first, const QString& second);

} // namespace kelvast::ContentComparer
