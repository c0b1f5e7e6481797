#include "team/DriveTeamStore.h"

namespace kelvast::team {

static_assert(TeamMetadataStore::fileSizeLimit == OneDriveClient::metadataSizeLimit,
              "the drive store writes no file that it would refuse to read");

std::optional<VersionedData> DriveTeamStore::read(const QString& path, std::stop_token stop) const
{
    std::optional<DriveFileVersion> file = m_client.readSmallFile(path, stop);
    if (!file)
        return std::nullopt;
    return VersionedData{std::move(file->data), std::move(file->eTag)};
}

QString DriveTeamStore::write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                              std::stop_token stop) const
{
    checkSize(data, path);
    try {
        return m_client.writeMetadata(data, path, ifMatch, stop);
    } catch (const MetadataWriteConflict& conflict) {
        throw TeamStoreError::conflict(conflict.path());
    }
}

QStringList DriveTeamStore::fileNames(const QString& folder, std::stop_token stop) const
{
    return m_client.fileNames(folder, stop);
}

} // namespace kelvast::team
