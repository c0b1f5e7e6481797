#pragma once

// The values that cross the cloud destination interface: who is signed in,
// what a listing found, and what an upload stored.

#include "core/RelativePath.h"

#include <QHash>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

/// Who is signed in at a target.
struct CloudAccountInfo {
    QString displayName;
    std::optional<QString> email;

    bool operator==(const CloudAccountInfo&) const = default;
};

size_t qHash(const CloudAccountInfo& info, size_t seed = 0);

/// One file found at a target.
struct CloudRemoteFile {
    qint64 size = 0;
    /// The provider's content hash in its own hash kind, always lower case;
    /// absent when the provider reports none.
    std::optional<QString> hash;
    /// The provider's item identifier; may be empty.
    QString id;

    CloudRemoteFile() = default;
    /// Stores the hash lower-cased.
    CloudRemoteFile(qint64 size, const std::optional<QString>& hash, const QString& id);

    bool operator==(const CloudRemoteFile&) const = default;
};

/// Every file below a listed folder, by its path relative to that folder,
/// and the subfolders the provider refused to list.
struct CloudListing {
    QHash<RelativePath, CloudRemoteFile> files;
    QStringList skippedFolders;

    bool operator==(const CloudListing&) const = default;
};

/// What one upload stored: the provider's item identifier of the new file
/// and the content hash the provider reports for it.
struct CloudUploadReceipt {
    QString id;
    QString providerHash;

    bool operator==(const CloudUploadReceipt&) const = default;
};

} // namespace kelvast
