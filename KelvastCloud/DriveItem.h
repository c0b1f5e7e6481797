#pragma once

// An item of a OneDrive or SharePoint drive as Microsoft Graph describes it.

#include "core/Json.h"
#include "core/QuickXorHash.h"

#include <QString>

#include <optional>

namespace kelvast {

/// An item as Graph describes it. Unknown keys are ignored.
struct DriveItem {
    struct FileFacet {
        struct Hashes {
            std::optional<QString> quickXorHash;
            bool operator==(const Hashes&) const = default;
        };
        std::optional<Hashes> hashes;
        bool operator==(const FileFacet&) const = default;
    };
    /// Only its presence counts.
    struct FolderFacet {
        bool operator==(const FolderFacet&) const = default;
    };

    QString id;
    QString name;
    std::optional<QString> eTag;
    std::optional<qint64> size;
    std::optional<FileFacet> file;
    std::optional<FolderFacet> folder;
    std::optional<QString> webUrl;

    bool isFolder() const { return folder.has_value(); }
    /// The Base64 QuickXorHash of the file facet, when Graph reports one.
    std::optional<QString> quickXorHash() const;
    /// The fingerprint of size and hash; absent without either or when the
    /// hash is not Base64 of 20 bytes.
    std::optional<Fingerprint> fingerprint() const;

    /// Throws DecodingError when "id" or "name" is missing or a member has
    /// the wrong type.
    static DriveItem fromJson(const Json& json);

    bool operator==(const DriveItem&) const = default;
};

} // namespace kelvast
