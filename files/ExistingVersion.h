#pragma once

// Where a copy should go in a folder that may already hold files of the
// same name: onto a file with the same content (copy nothing), or to the
// first free name of a fixed sequence. A file with other content is never
// replaced.

#include "core/QuickXorHash.h"

#include <QString>

#include <functional>

namespace kelvast::ExistingVersion {

struct Decision {
    enum class Kind {
        useExisting, // a file with the same fingerprint lies at `url`; copy nothing
        copy, // nothing lay at `url` when asked; copy there
    };
    Kind kind = Kind::copy;
    QString url;

    static Decision useExisting(const QString& url) { return {Kind::useExisting, url}; }
    static Decision copyTo(const QString& url) { return {Kind::copy, url}; }
    bool operator==(const Decision&) const = default;
};

/// The fingerprint of the file at a path; may throw (counts as other content).
using FingerprintOf = std::function<Fingerprint(const QString&)>;

/// Tries `preferred`, then "<stem> (<short>).<ext>", then "<stem> (<short>-2).<ext>"
/// up to "-50"; a free name is taken, a name holding the same size and digest
/// is used as it is. When all 51 hold other content, "<stem> (<short>-<8 UUID
/// characters>).<ext>" without a test. Never throws.
Decision destination(const Fingerprint& fingerprint, const QString& preferred, const FingerprintOf& fingerprintOf);

} // namespace kelvast::ExistingVersion
