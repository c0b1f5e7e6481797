/*
 * Stores backups in a folder reached through the file system, with the volume it lies on as the
 * guard against a lost disk. Listing, folder creation and upload ask checkedRoot for the volume
 * and hand it on to the scan, the guard or the copy, so that a disk lost in between is noticed
 * too. The two writing operations call rememberVolume only after they succeeded; listing puts the
 * volume into the cache it saves. Copies of a destination share one remembered volume behind a
 * mutex, which is not held during disk access.
 */
#include "KelvastCloud/FolderDestination.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudPath.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/ContentHasher.h"
#include "core/MountRoots.h"
#include "files/FingerprintCache.h"
#include "files/LibraryScanner.h"
#include "files/Posix.h"
#include "files/ReadOnlyFile.h"
#include "files/VerifiedCopier.h"
#include "files/VerifiedCopyError.h"
#include "files/VolumeCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>
#include <utility>

namespace kelvast {

namespace detail_folderdestination {

CloudServiceError missingRoot()
{
    return CloudServiceError::notConfigured(CloudProvider::folder);
}

QString withoutTrailingSlashes(QString path)
{
    // The length test keeps the root: // becomes / and not the empty text.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The file at a taken target name holds `expected` exactly. Only a regular
// file (as lstat sees it, so never through a link) is opened; a folder, a
// FIFO or a device at the name is never opened at all.
bool holdsExactly(const QString& target, const Fingerprint& expected)
{
    struct stat info {};
    if (posix::lstat(QFile::encodeName(target).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The size is compared before the file is opened, so a file of another length costs no full
    // read.
    if (qint64(info.st_size) != expected.size)
        return false;
    // A file that cannot be opened or read counts as different, so uploadFile reports remoteExists
    // rather than a finished upload.
    try {
        ReadOnlyFile file(target, ReadOnlyFile::LastLink::refuse);
        return ContentHashReader::read(file, ContentHashKind::quickXor).fingerprint == expected;
    } catch (...) {
        return false;
    }
}

} // namespace detail_folderdestination

FolderDestination::FolderDestination(QString root, QString placeName, std::optional<QString> cacheFile)
    : m_root(std::move(root)), m_placeName(std::move(placeName)), m_cacheFile(std::move(cacheFile))
{}

QString FolderDestination::cacheFileName(const QString& connectionID)
{
    return QStringLiteral("ziel-") + connectionID + QStringLiteral(".json");
}

QString FolderDestination::suggestedName(const QString& folder)
{
    // A relative folder is completed only for the rules and the volume name; the fallback at the
    // end works on the text as given.
    const QString absolute = QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder);
    const QString path = detail_folderdestination::withoutTrailingSlashes(QDir::cleanPath(absolute));
    struct Rule {
        const char* contains;
        const char* name;
    };
    static constexpr Rule rules[] = {
        {"/Library/Mobile Documents/", "iCloud Drive"}, {"/Library/CloudStorage/GoogleDrive", "Google Drive"},
        {"/Library/CloudStorage/Dropbox", "Dropbox"},   {"/Library/CloudStorage/OneDrive", "OneDrive"},
        {"/Library/CloudStorage/Box", "Box"},           {"/SynologyDrive", "Synology Drive"},
    };
    for (const Rule& rule : rules) {
        // The added slash lets a rule that ends in one match the folder itself, as with
        // /Users/a/Library/Mobile Documents. Rules without a closing slash also match longer names
        // such as GoogleDrive-work. The first match wins.
        if ((path + QLatin1Char('/')).contains(QLatin1String(rule.contains)))
            return QString::fromUtf8(rule.name);
    }
    if (const std::optional<QString> volume = MountRoots::volumeName(path))
        return *volume;
    const QString given = detail_folderdestination::withoutTrailingSlashes(folder);
    if (given == QLatin1String("/"))
        return given;
    return given.section(QLatin1Char('/'), -1);
}

CloudAccountInfo FolderDestination::accountInfo(std::stop_token) const
{
    return CloudAccountInfo{m_placeName, std::nullopt};
}

QString FolderDestination::pathBelowRoot(const QStringList& segments) const
{
    const QString root = detail_folderdestination::withoutTrailingSlashes(m_root);
    if (segments.isEmpty())
        return root;
    // A root of / gets no second slash: the segments a and b give /a/b there, and /mnt/x/a/b below
    // /mnt/x.
    return (root == QLatin1String("/") ? root : root + QLatin1Char('/')) + segments.join(QLatin1Char('/'));
}

QString FolderDestination::checkedRoot() const
{
    if (!QFileInfo(m_root).isDir())
        throw detail_folderdestination::missingRoot();
    std::optional<QString> recorded;
    {
        std::lock_guard lock(m_recorded->mutex);
        recorded = m_recorded->volume;
    }
    // The cache file is read only while no volume is in memory, and without the lock, so other
    // threads do not wait for the disk.
    if (!recorded && m_cacheFile) {
        recorded = FingerprintStore::load(*m_cacheFile).volume;
        if (recorded) {
            std::lock_guard lock(m_recorded->mutex);
            m_recorded->volume = recorded;
        }
    }
    if (recorded) {
        if (!VolumeCheck::liesOnVolume(m_root, *recorded))
            throw detail_folderdestination::missingRoot();
        return *recorded;
    }
    // With no record yet the present volume is accepted but not stored here: an empty mount point
    // left behind must not become the reference.
    const std::optional<QString> current = VolumeCheck::identityOf(m_root);
    if (!current)
        throw detail_folderdestination::missingRoot();
    return *current;
}

void FolderDestination::rememberVolume(const QString& volume) const
{
    // Without a cache file nothing is kept in memory either, so checkedRoot determines the volume
    // anew each time.
    if (!m_cacheFile)
        return;
    {
        std::lock_guard lock(m_recorded->mutex);
        if (m_recorded->volume)
            return;
    }
    try {
        // A volume already in the file is kept. The memory is set only after the update succeeded,
        // so a failed one is tried again after the next write.
        FingerprintStore::update(*m_cacheFile, [&](FingerprintCache& cache) {
            if (!cache.volume)
                cache.volume = volume;
        });
        std::lock_guard lock(m_recorded->mutex);
        m_recorded->volume = volume;
    } catch (...) {
        // Without the record only the existence test guards the next use.
    }
}

CloudListing FolderDestination::listing(const QString& folder, const std::function<void(qint64)>& progress,
                                        std::stop_token stop) const
{
    const QString path = pathBelowRoot(CloudPath::segments(folder));
    FingerprintCache cache = m_cacheFile ? FingerprintStore::load(*m_cacheFile) : FingerprintCache{};
    if (cache.volume) {
        std::lock_guard lock(m_recorded->mutex);
        m_recorded->volume = cache.volume;
    }
    // This comes before the existence test, else a lost disk would pass for an empty listing.
    const QString volume = checkedRoot();
    CloudListing result;
    if (!QFileInfo::exists(path))
        return result;

    LibraryScanner::Scan scan;
    try {
        scan = LibraryScanner::scanChecked(path, volume);
    } catch (const VolumeMissingError&) {
        throw detail_folderdestination::missingRoot();
    }
    if (!scan.isComplete())
        result.skippedFolders.append(folder);

    bool changed = false;
    if (!cache.volume && !scan.files.isEmpty()) {
        cache.volume = volume;
        changed = true;
    }
    // Both the cancelled and the finished listing save, so hashes computed before a cancel are not
    // lost. Nothing is written when the cache did not change.
    const auto save = [&] {
        if (m_cacheFile && changed) {
            try {
                cache.save(*m_cacheFile);
            } catch (...) {
                // A cache that cannot be saved only costs time next time.
            }
        }
    };
    qint64 recorded = 0;
    for (const LibraryFile& file : scan.files) {
        if (stop.stop_requested()) {
            save();
            throw CancelledError();
        }
        std::optional<QString> hash;
        // The lookup takes size and modification time besides the path, so that an edited file is
        // read again instead of keeping its old hash.
        if (const std::optional<Fingerprint> known = cache.cached(file.path, file.size, file.modified)) {
            hash = known->digest;
        } else if (const std::optional<QString> location = file.path.url(path)) {
            try {
                hash = cache.fingerprint(*location, file.path, file.size, file.modified).digest;
                changed = true;
            } catch (...) {
                // Listed without a hash.
            }
        }
        result.files.insert(file.path, CloudRemoteFile(file.size, hash, file.path.string()));
        ++recorded;
        if (progress)
            progress(recorded);
    }
    save();
    return result;
}

void FolderDestination::ensureFolder(const QString& folder, std::stop_token) const
{
    const QStringList segments = CloudPath::segments(folder);
    const QString volume = checkedRoot();
    // The root is checked even for an empty path, so a missing disk is reported although there is
    // nothing to create.
    if (segments.isEmpty())
        return;
    try {
        const VolumeCheck::Guard guard(ChosenFolder{m_root, volume});
        int opened = -1;
        // The folders are given relative to the guard's open descriptor, not as a full path that
        // would be resolved anew. The call returns an error number, and on success leaves an open
        // descriptor that must be closed here.
        const int error = posix::makeFolders(guard.descriptor(),
                                             QFile::encodeName(segments.join(QLatin1Char('/'))).toStdString(), &opened);
        if (error != 0)
            throw PosixError(error);
        posix::close(opened);
    } catch (const VolumeMissingError&) {
        throw detail_folderdestination::missingRoot();
    }
    rememberVolume(volume);
}

CloudUploadReceipt FolderDestination::uploadFile(const QString& localFile, const QString& remotePath,
                                                 const Fingerprint& expected,
                                                 const std::function<void(qint64)>& progress,
                                                 const std::function<bool()>& isCancelled, std::stop_token stop) const
{
    const QStringList segments = CloudPath::segments(remotePath);
    if (segments.isEmpty())
        throw CloudServiceError::unsafePath(remotePath);
    // Cancellation is asked for once, before the copy; the copy itself is given no stop token.
    if ((isCancelled && isCancelled()) || stop.stop_requested())
        throw CancelledError();
    const QString volume = checkedRoot();
    const QString target = pathBelowRoot(segments);
    const QString id = segments.join(QLatin1Char('/'));
    // The expected digest stays in the receipt when the file was already there; a copy replaces it
    // with the digest it returned.
    CloudUploadReceipt receipt{id, expected.digest};
    try {
        receipt.providerHash = VerifiedCopier::copy(localFile, target, ChosenFolder{m_root, volume}, expected).digest;
    } catch (const VolumeMissingError&) {
        throw detail_folderdestination::missingRoot();
    } catch (const VerifiedCopyError& error) {
        if (error.kind() != VerifiedCopyError::Kind::destinationExists)
            throw;
        if (!detail_folderdestination::holdsExactly(target, expected))
            throw CloudTransferError::remoteExists(id);
    }
    rememberVolume(volume);
    if (progress)
        progress(expected.size);
    return receipt;
}

std::optional<QUrl> FolderDestination::link(const QString& path, std::stop_token) const
{
    const QStringList segments = CloudPath::segments(path);
    if (segments.isEmpty())
        return QUrl::fromLocalFile(m_root);
    // The closing slash marks the address as a folder. Nothing here tests whether the folder
    // exists.
    return QUrl::fromLocalFile(pathBelowRoot(segments) + QLatin1Char('/'));
}

std::optional<QString> FolderDestination::nameProblem(const QStringList& segments) const
{
    if (std::optional<QString> problem = CloudPath::basicProblem(segments, m_placeName))
        return problem;
    // The first segment with a colon is reported: for a, b:c and d:e that is b:c.
    for (const QString& segment : segments) {
        if (segment.contains(QLatin1Char(':')))
            return QStringLiteral("„") + segment
                + QStringLiteral("“ enthält „:“, das nehmen Sync-Ordner und NAS nicht sicher an.");
    }
    return std::nullopt;
}

} // namespace kelvast
