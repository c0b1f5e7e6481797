#pragma once

// The date form of a JSON document. Records that fix no date form of their
// own (library files, capture facts) take one of these from the caller, since
// different stored files write dates differently.

#include "core/Json.h"

#include <QDateTime>

namespace kelvast::json {

struct DateCoding {
    /// Writes a date as a JSON value.
    Json (*encode)(const QDateTime& date) = nullptr;
    /// Reads a JSON value as a date; throws DecodingError.
    QDateTime (*decode)(const Json& value) = nullptr;

    /// A number of seconds since 1970-01-01 00:00 UTC.
    static DateCoding secondsSince1970();
    /// A number of seconds since 2001-01-01 00:00 UTC (the earlier
    /// platform's default coder).
    static DateCoding secondsSince2001();
    /// ISO-8601 text in whole seconds, UTC ("2026-03-01T09:30:00Z").
    static DateCoding iso8601();
};

} // namespace kelvast::json
