#pragma once

// Reading and writing the per-library cache documents (capture metadata,
// pixel sizes), and the rule by which a cache entry still fits its file.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/Json.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace kelvast::cachefile {

/// Largest cache document that is read; a larger one counts as unusable
/// and is not read. The largest real ones are a library's: for 500,000
/// files the capture metadata takes 100 MB (199 bytes an entry), the pixel
/// sizes 68 MB.
inline constexpr qint64 readLimit = 512LL * 1024 * 1024;

/// The whole file, absent when it is missing, no regular file, larger than
/// `limit` (then `*tooLarge` is set, and not a byte is read) or unreadable.
std::optional<QByteArray> read(const QString& path, qint64 limit = readLimit, bool* tooLarge = nullptr);

/// Creates the folder and its missing parents, then replaces the file
/// atomically. Throws PosixError.
void write(const QString& path, const QByteArray& bytes);

/// Takes a document's bytes piece by piece in order; false once a piece
/// could not be written.
using PieceWriter = std::function<bool(const char* data, std::size_t size)>;
/// `write` of bytes that `make` hands to the writer it is given while they
/// are made, so that a large document is never held whole; false from
/// `make` means it could not make them all. Throws PosixError (ECANCELED
/// when `make` gave up); the old file stays as it was on any failure.
void writeMade(const QString& path, const std::function<bool(const PieceWriter& write)>& make);

/// Loads a cache document of type `Cache` (with a static `fromJson`): a
/// missing, unreadable or damaged file gives an empty cache.
template <typename Cache> Cache load(const QString& path)
{
    const auto bytes = read(path);
    if (!bytes)
        return {};
    try {
        return Cache::fromJson(json::parse(*bytes));
    } catch (const DecodingError&) {
        return {};
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

/// An entry taken for (entrySize, entryModified) is valid for a file of
/// `size` and `modified` when the sizes are equal and either both times are
/// absent or both present and equal as seconds since 1970 (no tolerance).
bool entryFits(qint64 entrySize, const std::optional<double>& entryModified, qint64 size,
               const std::optional<QDateTime>& modified);

/// Seconds since 1970 of a modification time, absent when absent.
std::optional<double> modifiedSeconds(const std::optional<QDateTime>& modified);

} // namespace kelvast::cachefile
