#pragma once

// The fingerprint of any file, read from the disk rather than the cache.

#include "core/QuickXorHash.h"

#include <QString>

#include <array>
#include <cstdint>

namespace kelvast::FileFingerprinter {

/// Size and QuickXorHash of the file at `path` (symbolic links are
/// followed). The file's cached pages are dropped first, so the bytes come
/// from the disk, and again afterwards. Throws PosixError (kNotRegularFile
/// for a pipe, device or folder, without waiting or reading), or
/// VerifiedCopyError::sourceChanged when the file was changed while it was
/// read (its size, times or identity differ after the last read).
Fingerprint fingerprint(const QString& path);

/// The same size and QuickXorHash, read through the page cache, which keeps
/// the pages: the content hash of a file that is read again right after
/// (an export that is hashed and then decoded). Copies prove themselves
/// with `fingerprint`. Throws PosixError (kNotRegularFile as above), or
/// VerifiedCopyError::sourceChanged when the file was changed while it was
/// read.
Fingerprint cachedFingerprint(const QString& path);

/// What a read-back of a copy gives: the fingerprint and the XXH3-128 of
/// the same bytes (big-endian canonical form).
struct Reading {
    Fingerprint fingerprint;
    std::array<std::uint8_t, 16> strongHash{};
    bool operator==(const Reading&) const = default;
};

/// `fingerprint(of:)` plus the XXH3-128 of the bytes. Throws PosixError.
Reading readBack(const QString& path);

} // namespace kelvast::FileFingerprinter
