#pragma once

// The verified copy: one file to a new place, never over anything that
// lies there, proved equal to the source before its name appears.
//
// The bytes go first to a hidden partial file next to the target
// (".<name>.<UUID>.brevlin-partial"). Reading the source overlaps writing
// the partial (two 8 MiB buffers, one writer thread). The source's
// QuickXorHash and XXH3-128 are taken as it is read; after the partial is
// flushed to the medium and dropped from the cache it is read back from the
// disk, and both hashes must agree. Only then is the partial committed under
// the target name without replacing anything, and the folder flushed.
//
// Every call blocks its thread; run it away from the GUI thread.

#include "core/QuickXorHash.h"

#include <QString>

#include <optional>

namespace kelvast::VerifiedCopier {

/// Copies `from` to `to` and returns the copy's fingerprint (the bytes read
/// from the source). `expected`, when given, must agree with it.
/// Throws VerifiedCopyError (destinationExists, verificationFailed) or
/// PosixError. On any failure nothing under `to` was written, replaced or
/// removed, and the partial file is gone. The destination's folder is
/// created when missing and stays.
Fingerprint copy(const QString& from, const QString& to, const std::optional<Fingerprint>& expected = std::nullopt);

/// A fresh hidden partial name next to `target`: a dot, the target's name,
/// a dot, a new UUID (uppercase) and ".brevlin-partial". A name too long to
/// carry all of that is shortened, so the partial name stays within the
/// file system's limit of 255 bytes.
QString partialURL(const QString& target);

/// Moves `partial` to `target` without replacing anything there, then
/// flushes the folder. Throws VerifiedCopyError::destinationExists or
/// PosixError; on failure the partial stays where it is.
void commit(const QString& partial, const QString& target);

} // namespace kelvast::VerifiedCopier
