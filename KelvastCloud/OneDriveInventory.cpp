// The remote inventory: a walk of a drive folder tree with several folder
// listings in flight on worker threads, merged one listing at a time on the
// calling thread.

#include "KelvastCloud/OneDriveClient.h"

#include "KelvastCloud/OneDriveError.h"
#include "core/Unicode.h"

#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace kelvast {

RemoteInventory OneDriveClient::inventory(const QString& path, int concurrency, const Progress& progress,
                                          std::stop_token stop) const
{
    return walk(path, concurrency, progress, stop).inventory;
}

OneDriveClient::WalkResult OneDriveClient::walk(const QString& path, int concurrency, const Progress& progress,
                                                std::stop_token stop) const
{
    const QStringList components = safeComponents(path);
    const HTTPReply reply = get(itemPath(components) + QStringLiteral("?$select=id,name,size,file,folder"), stop);
    WalkResult result;
    if (reply.response.status == 404)
        return result;
    const DriveItem root = decodeReply<DriveItem>(reply);
    if (!root.isFolder())
        throw OneDriveError::remoteRootIsNotAFolder(components.join(QLatin1Char('/')));
    result.rootID = root.id;

    const int limit = std::max(1, concurrency);
    std::stop_source inner;
    const std::stop_callback forward(stop, [&inner] { inner.request_stop(); });

    struct Finished {
        Listing listing;
        std::exception_ptr error;
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Finished> finished;
    QThreadPool pool;
    pool.setMaxThreadCount(limit);
    pool.setExpiryTimeout(-1);

    QList<Folder> stack{Folder{root.id, QString()}};
    int inFlight = 0;
    const std::stop_token innerToken = inner.get_token();
    const auto startListings = [&] {
        while (inFlight < limit && !stack.isEmpty()) {
            Folder folder = stack.takeLast();
            ++inFlight;
            pool.start([this, folder = std::move(folder), innerToken, &mutex, &arrived, &finished] {
                Finished done;
                try {
                    done.listing = listFolder(folder, innerToken);
                } catch (...) {
                    done.error = std::current_exception();
                }
                {
                    const std::lock_guard lock(mutex);
                    finished.push_back(std::move(done));
                }
                arrived.notify_one();
            });
        }
    };

    RemoteInventory& found = result.inventory;
    std::exception_ptr failure;
    startListings();
    while (inFlight > 0) {
        Finished done;
        {
            std::unique_lock lock(mutex);
            arrived.wait(lock, [&finished] { return !finished.empty(); });
            done = std::move(finished.front());
            finished.pop_front();
        }
        --inFlight;
        if (done.error) {
            // The first failure ends the walk; the listings in flight are
            // stopped and waited for.
            if (!failure) {
                failure = done.error;
                inner.request_stop();
            }
            continue;
        }
        if (failure)
            continue;
        Listing& listing = done.listing;
        if (listing.skipped)
            found.skippedFolders.append(*listing.skipped);
        for (auto& [id, node] : listing.nodes)
            result.nodes.insert(id, std::move(node));
        stack.append(listing.folders);
        for (const auto& [text, item] : std::as_const(listing.files)) {
            const std::optional<RelativePath> relative = RelativePath::make(text);
            if (!relative) {
                found.unusablePaths.append(text);
                continue;
            }
            const std::optional<Fingerprint> fingerprint = item.fingerprint();
            if (!fingerprint) {
                found.withoutHash.append(*relative);
                continue;
            }
            found.inventory.insert(*relative, *fingerprint);
            found.itemIDs.insert(*relative, item.id);
        }
        if (progress)
            progress(qint64(found.inventory.size() + found.withoutHash.size()));
        startListings();
    }
    if (failure)
        std::rethrow_exception(failure);
    std::sort(found.withoutHash.begin(), found.withoutHash.end());
    std::sort(found.skippedFolders.begin(), found.skippedFolders.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    std::sort(found.unusablePaths.begin(), found.unusablePaths.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return result;
}

OneDriveClient::Listing OneDriveClient::listFolder(const Folder& folder, std::stop_token stop) const
{
    Listing listing;
    QList<DriveItem> items;
    try {
        items = childrenPages(
            itemURL(folder.id) + QStringLiteral("/children?$top=1000&$select=id,name,size,file,folder"), stop);
    } catch (const OneDriveError& error) {
        if (error.kind() != OneDriveError::Kind::requestFailed
            || (error.status() != 403 && error.status() != 404 && error.status() != 423))
            throw;
        listing.skipped = folder.prefix;
        return listing;
    }
    for (DriveItem& item : items) {
        if (!item.file && !item.folder)
            continue;
        const QString path = folder.prefix.isEmpty() ? item.name : folder.prefix + QLatin1Char('/') + item.name;
        OneDriveSnapshot::Node node;
        node.name = item.name;
        node.parent = folder.id;
        node.isFolder = item.isFolder();
        node.size = item.size;
        node.quickXorHash = item.quickXorHash();
        listing.nodes.append({item.id, std::move(node)});
        if (item.isFolder())
            listing.folders.append(Folder{item.id, path});
        else
            listing.files.append({path, std::move(item)});
    }
    return listing;
}

} // namespace kelvast
