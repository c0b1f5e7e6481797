#include "KelvastCloud/CloudTargetSync.h"

#include "KelvastCloud/CloudContentMatcher.h"

namespace kelvast::CloudTargetSync {

RemoteInventory compare(const CloudDestination& destination, const QString& folder, const Listing& library,
                        const QString& libraryRoot, ContentHashBook& book, const std::function<void(qint64)>& progress,
                        const std::function<bool()>& isCancelled, std::stop_token stop)
{
    const CloudListing listing = destination.listing(folder, progress, stop);
    const ContentHashKind kind = cloudprovider::hashKind(destination.provider());
    const Listing wanted = CloudContentMatcher::needsHashing(listing, kind, library, book);
    // No progress while hashing: the callback counts listed files only.
    CloudContentMatcher::fill(wanted, libraryRoot, kind, book, {}, isCancelled);
    return CloudContentMatcher::remoteInventory(listing, kind, library, book);
}

SyncPlan plan(const CloudRouting& routing, const Listing& library, Realm realm, const RemoteInventory& remote,
              const CloudRouting::Context& context)
{
    return routing.plan(library, realm, CloudContentMatcher::occupied(remote), context);
}

void apply(const CloudSyncReport& report, RemoteInventory& remote, ContentHashBook& book, ContentHashKind kind)
{
    for (const Transfer& transfer : report.done)
        if (transfer.from == Side::local)
            remote.inventory.insert(transfer.destination, transfer.fingerprint);
    if (kind == ContentHashKind::quickXor)
        return;
    for (auto entry = report.providerHashes.cbegin(); entry != report.providerHashes.cend(); ++entry)
        book.record(entry.value(), entry.key(), kind);
}

} // namespace kelvast::CloudTargetSync
