#pragma once

// Any folder the computer reaches (a local folder, an external disk, a
// network share, the sync folder of a provider's desktop program) as a
// backup target, used like a cloud provider. Its content hash is the
// QuickXorHash itself, so listed files compare directly with the library.
//
// Every upload is a verified copy that never replaces anything; a name
// that is taken counts as uploaded only when it holds a regular file with
// exactly the expected content. A fingerprint cache file keeps the hashes
// of unchanged files between listings.
//
// The target's root must still be the folder it was: when a disk is
// unplugged, its mount point is left behind as an empty folder on the
// system disk (or vanishes), and listing it would show every file as
// missing while uploads would rebuild the tree on the system disk. So the
// root must exist and lie on the volume it was first found non-empty or
// first written to; that volume is kept in the cache file's "volume" field
// (without a cache file only the existence test applies). Otherwise
// listing, ensureFolder and uploads fail with
// CloudServiceError::notConfigured(folder). The root and the folders above
// it are never created here.
//
// Linux has no "dataless" mark for files whose content is elsewhere: the
// placeholders of FUSE sync clients are read like any file.

#include "KelvastCloud/CloudDestination.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace kelvast {

class FolderDestination : public CloudDestination {
public:
    /// `cacheFile`: the fingerprint cache of this target; absent means no
    /// cache (every listing reads every file, and only the root's existence
    /// is checked).
    FolderDestination(QString root, QString placeName, std::optional<QString> cacheFile);

    /// The cache file name of a connection: "ziel-" + id + ".json".
    static QString cacheFileName(const QString& connectionID);

    /// The name proposed for a picked folder: the provider of a known sync
    /// folder, the disk's name below a mount root, else the last component.
    static QString suggestedName(const QString& folder);

    const QString& root() const { return m_root; }
    const std::optional<QString>& cacheFile() const { return m_cacheFile; }

    CloudProvider provider() const override { return CloudProvider::folder; }
    QString placeName() const override { return m_placeName; }
    /// The place name; no address.
    CloudAccountInfo accountInfo(std::stop_token stop) const override;
    /// The files below `folder` with their QuickXorHash (none when a file
    /// cannot be read); empty when the folder does not exist. Problems of
    /// the scan list `folder` as skipped.
    CloudListing listing(const QString& folder, const std::function<void(qint64)>& progress,
                         std::stop_token stop) const override;
    /// Creates the folder and the missing ones between it and the root.
    void ensureFolder(const QString& folder, std::stop_token stop) const override;
    CloudUploadReceipt uploadFile(const QString& localFile, const QString& remotePath, const Fingerprint& expected,
                                  const std::function<void(qint64)>& progress, const std::function<bool()>& isCancelled,
                                  std::stop_token stop) const override;
    /// The folder's file address (the root for an empty path); never absent.
    std::optional<QUrl> link(const QString& path, std::stop_token stop) const override;
    /// The shared name rules, then "„<segment>“ enthält „:“, …".
    std::optional<QString> nameProblem(const QStringList& segments) const override;

private:
    /// The volume the root lies on, checked as above. Throws notConfigured.
    QString checkedRoot() const;
    /// Records `volume` in the cache file when it holds none yet.
    void rememberVolume(const QString& volume) const;
    QString pathBelowRoot(const QStringList& segments) const;

    QString m_root;
    QString m_placeName;
    std::optional<QString> m_cacheFile;

    /// The volume found in the cache file, once known (it never changes
    /// after it was recorded), so uploads do not read the cache each time.
    struct Recorded {
        std::mutex mutex;
        std::optional<QString> volume;
    };
    std::shared_ptr<Recorded> m_recorded = std::make_shared<Recorded>();
};

} // namespace kelvast
