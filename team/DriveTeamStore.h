#pragma once

// The team metadata store of a team connection: the record files on the
// OneDrive or SharePoint drive that holds the project folder, written under
// the server's eTag guard.

#include "KelvastCloud/OneDriveClient.h"
#include "team/TeamMetadataStore.h"

namespace kelvast::team {

class DriveTeamStore : public TeamMetadataStore {
public:
    /// `client` is bound to the drive that holds the project folder.
    explicit DriveTeamStore(OneDriveClient client) : m_client(std::move(client)) {}

    const OneDriveClient& client() const { return m_client; }

    /// The file below the drive root; OneDriveError for anything but a
    /// missing file, `metadataTooLarge` above 2 MiB.
    std::optional<VersionedData> read(const QString& path, std::stop_token stop = {}) const override;
    /// Only ".json" files inside a ".kelvast" folder (`notMetadata`
    /// otherwise), at most 2 MiB (`TeamStoreError::tooLarge`, nothing sent).
    /// When the drive already holds exactly these bytes the
    /// write counts as done with the drive's eTag.
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop = {}) const override;
    /// The file names in file-browser order.
    QStringList fileNames(const QString& folder, std::stop_token stop = {}) const override;

private:
    OneDriveClient m_client;
};

} // namespace kelvast::team
