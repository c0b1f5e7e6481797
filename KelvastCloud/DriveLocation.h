#pragma once

// Which drive of a Microsoft account a OneDrive client works on: the
// account's own drive, or a document library (or another drive) by its
// Graph drive identifier.

#include "core/Json.h"

#include <QString>

namespace kelvast {

class DriveLocation {
public:
    enum class Kind { personal, drive };

    /// The signed-in account's own OneDrive.
    static DriveLocation personal() { return DriveLocation(Kind::personal, {}); }
    /// A drive by its Graph identifier, for example a SharePoint document library.
    static DriveLocation drive(QString id) { return DriveLocation(Kind::drive, std::move(id)); }

    Kind kind() const { return m_kind; }
    /// The drive identifier of `drive` (empty for `personal`).
    const QString& id() const { return m_id; }

    /// "/me/drive", or "/drives/" followed by the identifier percent-encoded
    /// with the unreserved characters of RFC 3986 as the only ones left as
    /// they are.
    QString basePath() const;

    bool operator==(const DriveLocation&) const = default;

private:
    DriveLocation(Kind kind, QString id) : m_kind(kind), m_id(std::move(id)) {}

    Kind m_kind;
    QString m_id;
};

} // namespace kelvast

namespace nlohmann {

/// {"personal":{}} or {"drive":{"id":"<id>"}}. Reading anything else, also
/// an object with no key or with more than one, throws DecodingError.
/// (A serializer of its own: a drive location has no empty state.)
template <> struct adl_serializer<kelvast::DriveLocation> {
    static void to_json(json& j, const kelvast::DriveLocation& location);
    static kelvast::DriveLocation from_json(const json& j);
};

} // namespace nlohmann
