#pragma once

// What the library has learned of its files in the providers' own hashes:
// once per distinct content (size and QuickXorHash) and hash kind, the
// MD5, SHA-1 or Dropbox hash of the local file. With it a Google Drive,
// Dropbox or Box listing is matched to library files without downloading
// anything. The application keeps one book for all its cloud targets in
// "ziele/pruefsummen.json".
//
// JSON: {"entries": {"<kind>": {"<size>:<digest>": "<hash>", …}, …}}; the
// key "entries" is required. QuickXorHash is never recorded: it is the
// library's own hash.

#include "KelvastCloud/ContentHashKind.h"
#include "core/QuickXorHash.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace kelvast {

struct ContentHashBook {
    /// Kind raw value → fingerprint key → hash.
    QHash<QString, QHash<QString, QString>> entries;

    bool operator==(const ContentHashBook&) const = default;

    /// "<size>:<digest>", the size in decimal.
    static QString key(const Fingerprint& fingerprint);

    /// The recorded hash; for quickXor the fingerprint's own digest.
    std::optional<QString> hash(const Fingerprint& fingerprint, ContentHashKind kind) const;
    /// Records `hash` lower-cased, replacing an earlier one; quickXor is ignored.
    void record(const QString& hash, const Fingerprint& fingerprint, ContentHashKind kind);
    /// Recorded hashes over all kinds.
    qsizetype count() const;

    QByteArray encode() const;
    /// Throws DecodingError.
    static ContentHashBook decode(const QByteArray& bytes);

    /// The book in `file`; an empty one when the file is missing or
    /// unreadable. A file that does not decode is set aside first.
    static ContentHashBook load(const QString& file);
    /// Writes atomically, creating the folder. Throws PosixError (or the
    /// stored-JSON write refusal).
    void save(const QString& file) const;
};

} // namespace kelvast
