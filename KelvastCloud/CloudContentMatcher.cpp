#include "KelvastCloud/CloudContentMatcher.h"

#include "KelvastCloud/ContentHasher.h"
#include "core/Unicode.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvast::CloudContentMatcher {

namespace detail_cloudcontentmatcher {

std::vector<std::pair<RelativePath, Fingerprint>> byPath(const Listing& listing)
{
    std::vector<std::pair<RelativePath, Fingerprint>> sorted(listing.constKeyValueBegin(), listing.constKeyValueEnd());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return sorted;
}

} // namespace detail_cloudcontentmatcher

Listing needsHashing(const CloudListing& listing, ContentHashKind kind, const Listing& library,
                     const ContentHashBook& book)
{
    Listing chosen;
    if (kind == ContentHashKind::quickXor)
        return chosen;
    QSet<qint64> sizes;
    for (const CloudRemoteFile& file : listing.files) {
        if (file.hash)
            sizes.insert(file.size);
    }
    QSet<Fingerprint> taken;
    for (const auto& [path, fingerprint] : detail_cloudcontentmatcher::byPath(library)) {
        if (!sizes.contains(fingerprint.size) || book.hash(fingerprint, kind) || taken.contains(fingerprint))
            continue;
        taken.insert(fingerprint);
        chosen.insert(path, fingerprint);
    }
    return chosen;
}

void fill(const Listing& entries, const QString& root, ContentHashKind kind, ContentHashBook& book,
          const std::function<void(int)>& progress, const std::function<bool()>& isCancelled)
{
    int number = 0;
    for (const auto& [path, fingerprint] : detail_cloudcontentmatcher::byPath(entries)) {
        ++number;
        if (isCancelled && isCancelled())
            return;
        if (const std::optional<QString> file = path.url(root)) {
            try {
                const ContentHashReader::Result read = ContentHashReader::read(*file, kind);
                if (read.fingerprint == fingerprint)
                    book.record(read.hash, fingerprint, kind);
            } catch (...) {
                // A file that is gone or unreadable only stays unknown.
            }
        }
        if (progress)
            progress(number);
    }
}

RemoteInventory remoteInventory(const CloudListing& listing, ContentHashKind kind, const Listing& library,
                                const ContentHashBook& book)
{
    QHash<QString, Fingerprint> reverse;
    if (kind != ContentHashKind::quickXor) {
        // Equal content for the provider under two library fingerprints: the
        // first in path order stands for both.
        for (const auto& [path, fingerprint] : detail_cloudcontentmatcher::byPath(library)) {
            if (const std::optional<QString> hash = book.hash(fingerprint, kind)) {
                const QString key = QString::number(fingerprint.size) + QLatin1Char(':') + *hash;
                if (!reverse.contains(key))
                    reverse.insert(key, fingerprint);
            }
        }
    }
    RemoteInventory inventory;
    for (auto file = listing.files.constBegin(); file != listing.files.constEnd(); ++file) {
        const CloudRemoteFile& remote = file.value();
        if (!remote.hash) {
            inventory.withoutHash.append(file.key());
            continue;
        }
        Fingerprint fingerprint;
        if (kind == ContentHashKind::quickXor) {
            fingerprint = Fingerprint(remote.size, *remote.hash);
        } else {
            const auto known = reverse.constFind(QString::number(remote.size) + QLatin1Char(':') + *remote.hash);
            fingerprint = known != reverse.constEnd()
                ? known.value()
                : Fingerprint(remote.size, toString(kind) + QLatin1Char(':') + *remote.hash);
        }
        inventory.inventory.insert(file.key(), fingerprint);
        if (!remote.id.isEmpty())
            inventory.itemIDs.insert(file.key(), remote.id);
    }
    std::sort(inventory.withoutHash.begin(), inventory.withoutHash.end());
    inventory.skippedFolders = listing.skippedFolders;
    std::stable_sort(inventory.skippedFolders.begin(), inventory.skippedFolders.end(),
                     [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return inventory;
}

Listing occupied(const RemoteInventory& inventory)
{
    Listing taken = inventory.inventory;
    for (const RelativePath& path : inventory.withoutHash) {
        if (!taken.contains(path))
            taken.insert(path, Fingerprint(1, QStringLiteral("ohne-pruefsumme:") + path.string()));
    }
    return taken;
}

} // namespace kelvast::CloudContentMatcher
